#pragma once

#include <QDialog>

#include "history_dialog_logic.h"

class QKeyEvent;
class QLabel;
class QPushButton;
class QTreeWidget;

// The dialog "Verlauf": the states kept in the history of the main window's target folder,
// newest first, "Zurückholen" and "Schließen". A view over HistoryDialogLogic. Enter is
// Zurückholen, Escape is Schließen.
class TVerlauf : public QDialog {
 public:
  TVerlauf(HistoryDialogLogic& logic, QWidget* owner = nullptr);

  void ZurueckholenClick();

  QLabel* Heading;
  QTreeWidget* List;
  QLabel* Note;
  QPushButton* Btn_zurueckholen;
  QPushButton* Btn_schliessen;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  std::optional<std::size_t> highlighted() const;

  HistoryDialogLogic& logic_;
  bool placed_ = false;
};
