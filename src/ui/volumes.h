#pragma once

#include <QString>
#include <QStringList>

// A "drive" of the folder dialog is a mounted volume, named by the folder it is mounted on.

// Root folders of the mounted volumes, sorted; "/" is always among them.
QStringList mountedVolumeRoots();

// The volume of an absolute path: the root that is the longest leading part of it, compared
// folder by folder. A relative or empty path lies on no volume: "".
QString driveOf(const QString& path, const QStringList& roots);
