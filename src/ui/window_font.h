#pragma once

#include <QFont>

// The font of both windows: "MS Sans Serif" with a character height of 11 pixels, or the nearest
// sans font of that height where the system lacks it. Given in pixels, since every control
// position is in pixels too.
QFont windowFont();
