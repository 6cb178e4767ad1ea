#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

// Lets the user choose a folder, starting at the given one: the chosen folder, or nothing when
// the user cancelled. The main window asks through this, so tests can answer in its place.
using FolderChooser =
    std::function<std::optional<QString>(QWidget* owner, const QString& startFolder)>;

// One use of the folder dialog: created for the owner, started at the folder, shown modally,
// released.
std::optional<QString> chooseFolderWithDialog(QWidget* owner, const QString& startFolder);
