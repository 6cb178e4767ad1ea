#include "volumes.h"

#include <QDir>

#include "drives.h"

QStringList mountedVolumeRoots() {
  QStringList roots;
  for (const std::string& root : driveRoots()) roots << QString::fromStdString(root);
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
