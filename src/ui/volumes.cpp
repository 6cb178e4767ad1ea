/*
 * Offers the drive list and the folder browser's driveOf to Qt code, converting between QString
 * and UTF-8 strings on the way.
 */
#include "volumes.h"

#include "drives.h"
#include "folder_browser.h"

QStringList mountedVolumeRoots() {
  QStringList roots;
  for (const std::string& root : driveRoots()) roots << QString::fromStdString(root);
  return roots;
}

QString driveOf(const QString& path, const QStringList& roots) {
  std::vector<std::string> r;
  for (const QString& root : roots) r.push_back(root.toStdString());
  return QString::fromStdString(driveOf(path.toStdString(), r));
}
