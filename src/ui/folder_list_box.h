#pragma once

#include <QListWidget>
#include <QStringList>

#include "folder_browser.h"

// The folder list of the folder dialog, showing a FolderBrowser: the current folder, the folders
// above it and its subfolders. Opening an entry (double click) makes it the current folder.
class FolderListBox : public QListWidget {
 public:
  FolderListBox(QStringList volumeRoots, QWidget* parent);

  FolderBrowser& browser() { return browser_; }
  // The current folder, without a trailing "/" except for the root.
  QString directory() const { return QString::fromStdString(browser_.folder()); }
  // false, and nothing changes, when path is not an existing folder given absolutely.
  bool setDirectory(const QString& path);
  QString drive() const { return QString::fromStdString(browser_.drive()); }
  // Shows the drive's current folder, unless the list already shows that drive. false for a
  // drive that is not mounted.
  bool setDrive(const QString& root);
  // Reads the entries again; the current folder stays.
  void reread();
  // Shows the browser's rows as they are now.
  void showRows();
  // The highlighted row, if any.
  std::optional<std::size_t> highlightedRow() const;

  QStringList volumeRoots() const;

 private:
  FolderBrowser browser_;
};
