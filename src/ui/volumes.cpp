#include "volumes.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

QStringList mountedVolumeRoots() {
  QStringList roots{QStringLiteral("/")};
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
    // Single files mounted into place (a container's /etc/hosts) hold no folders.
    if (volume.isValid() && QFileInfo(volume.rootPath()).isDir()) roots << volume.rootPath();
  roots.sort();
  roots.removeDuplicates();
  return roots;
}

QString driveOf(const QString& path, const QStringList& roots) {
  if (!path.startsWith(QLatin1Char('/'))) return {};
  const QString clean = QDir::cleanPath(path);
  QString best;
  for (const QString& root : roots) {
    const bool contains =
        root == QLatin1String("/") || clean == root || clean.startsWith(root + QLatin1Char('/'));
    if (contains && root.size() > best.size()) best = root;
  }
  return best;
}
