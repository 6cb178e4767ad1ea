/*
 * Runs the folder dialog once and reads its folder only after it was accepted.
 */
#include "folder_chooser.h"

#include "DirDialog3.h"

std::optional<QString> chooseFolderWithDialog(QWidget* owner, const QString& startFolder) {
  TSelectDir dialog(owner);
  dialog.SetStartDir(startFolder);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.GetSelectedDir();
}
