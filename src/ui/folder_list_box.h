#pragma once

#include <QHash>
#include <QListWidget>
#include <QStringList>

// The folder list of the folder dialog: the current folder, the folders above it and its
// subfolders. Opening an entry (double click, Enter) makes it the current folder. Each drive
// (mounted volume) keeps the folder last shown on it, as its current folder.
class FolderListBox : public QListWidget {
 public:
  FolderListBox(QStringList volumeRoots, QWidget* parent);

  // The current folder, without a trailing "/" except for the root.
  QString directory() const { return directory_; }
  // false, and nothing changes, when path is not an existing folder given absolutely.
  bool setDirectory(const QString& path);
  QString drive() const;
  // Shows the drive's current folder, unless the list already shows that drive. false for a
  // drive that is not mounted.
  bool setDrive(const QString& root);
  // Reads the entries again; the current folder stays.
  void reread();

  const QStringList& volumeRoots() const { return roots_; }

 private:
  QString driveFolder(const QString& root) const;

  QStringList roots_;
  QString directory_;
  QHash<QString, QString> lastFolderOfDrive_;
};
