#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include "qt_interaction.h"
#include "volumes.h"

class FolderListBox;
class QComboBox;
class QKeyEvent;
class QPushButton;

// The modal dialog in which the user picks a data folder: a drive box above a folder list, "Ok",
// "Abbruch" and "Neu". A view over FolderBrowser, which decides what happens. Enter is Ok,
// Escape is Abbruch; "Neu" asks for the name of the new subfolder in a box of its own.
class TSelectDir : public QDialog {
 public:
  // ui: where a folder that could not be made is told (the screen when none is given).
  explicit TSelectDir(QWidget* owner = nullptr, QStringList volumeRoots = mountedVolumeRoots(),
                      Interaction* ui = nullptr);

  // Points the drive box and the folder list at the folder and remembers it. Gives up silently
  // at the first step that fails (no drive, missing folder); SelectedDir then stays as it was.
  void SetStartDir(const QString& path);
  QString GetSelectedDir() const;

  void DriveComboBox1Exit();
  void Btn_NeuClick();
  void BitBtnOKClick();

  // Abbruch, Escape and the close box: the folders made here go again (when still empty).
  void reject() override;

  QComboBox* DriveComboBox1;
  FolderListBox* DirectoryListBox1;
  QPushButton* Btn_ok;
  QPushButton* Btn_cancel;
  QPushButton* Btn_neu;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void showDriveOfList();

  QtInteraction screen_;
  Interaction& ui_;
  bool placed_ = false;
};
