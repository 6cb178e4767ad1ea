#pragma once

#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "folder_chooser.h"
#include "main_window_logic.h"

class ProgramRun;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// The main window: the folders of both sources and of the target, the year list, Start and the
// protocol of the merge run. A view over MainWindowLogic, which decides what happens.
class TForm1 : public QWidget, private MainWindowView {
 public:
  // dataFolder: where the data folders Quelle1, Quelle2 and Ziel are offered at the start (see
  // ProgramPlaces); they need not exist.
  TForm1(ProgramRun& run, QString dataFolder, FolderChooser chooseFolder = chooseFolderWithDialog,
         QWidget* parent = nullptr);

  void FormCreate();
  void Edit1Exit();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Button5Click();
  void Button6Click();
  void Button7Click();

  // Row source of a printed protocol, one protocol line per row.
  void frUserDataset1First(QObject* sender);
  void frUserDataset1Next(QObject* sender);
  void frUserDataset1CheckEOF(QObject* sender, bool& eof);
  void frReport1GetValue(const QString& name, QVariant& value);

  // The lines of Memo1; the first is the empty line it starts with.
  QStringList protocolLines() const;

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QLineEdit* Edit3;
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button3;
  QPlainTextEdit* Memo1;
  QPushButton* Button4;
  QPushButton* Button5;
  QListWidget* ListBox1;
  QPushButton* Button6;
  QPushButton* Button7;  // "Verlauf…"

  std::int32_t ReportLine = 0;
  std::int32_t Erntejahr = 0;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit* editOf(FolderField field) const;
  void keepAYearSelected();

  // MainWindowView
  std::string folderText(FolderField field) const override;
  void setFolderText(FolderField field, const std::string& text) override;
  void showYears(const std::vector<std::string>& items,
                 std::optional<std::size_t> selected) override;
  std::optional<std::size_t> selectedYear() const override;
  void appendProtocolLine(const std::string& line) override;
  void mergeEnded() override;
  std::optional<std::string> chooseFolder(const std::string& startFolder) override;
  void showHistory(HistoryDialogLogic& dialog) override;
  void close() override { QWidget::close(); }

  QString dataFolder_;
  FolderChooser chooseFolder_;
  MainWindowLogic logic_;
  bool centred_ = false;
};
