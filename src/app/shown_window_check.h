#pragma once

class QWidget;

// For the build's start-up check: when SCHLAGMERGE_SHOWN_WINDOW names a PNG file, the program
// saves the window's picture there as soon as the window is on the screen and ends with 0.
// Without the variable nothing happens.
void watchForShownWindowCheck(QWidget& window);
