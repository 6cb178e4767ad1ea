#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include "volumes.h"

class FolderListBox;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLineEdit;
class QPushButton;

// The modal dialog in which the user picks a data folder: a drive box above a folder list, "Ok",
// "Abbruch" and "Neu", and a hidden panel for creating a subfolder of the shown folder.
class TSelectDir : public QDialog {
 public:
  explicit TSelectDir(QWidget* owner = nullptr, QStringList volumeRoots = mountedVolumeRoots());

  // Points the drive box and the folder list at the folder and remembers it. Gives up silently
  // at the first step that fails (no drive, missing folder); SelectedDir then stays as it was.
  void SetStartDir(const QString& path);
  QString GetSelectedDir() const { return SelectedDir; }

  void DriveComboBox1Exit();
  void Btn_NeuClick();
  void BtnApplyClick();
  void Edit_NeuKeyDown(QKeyEvent* key);
  void BitBtnOKClick();

  QComboBox* DriveComboBox1;
  FolderListBox* DirectoryListBox1;
  QPushButton* Btn_ok;
  QPushButton* Btn_cancel;
  QPushButton* Btn_neu;
  QFrame* Panel1;
  QLineEdit* Edit_Neu;
  QPushButton* BtnApply;

 protected:
  // No button is the dialog's default or cancel button: Enter and Escape do nothing by
  // themselves.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void showDriveOfList();

  QString SelectedDir;
};
