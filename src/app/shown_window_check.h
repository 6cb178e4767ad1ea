#pragma once

class QWidget;

// For the start-up checks of the build and of the package: when SCHLAGMERGE_SHOWN_WINDOW names a
// PNG file, the program saves the window's picture there as soon as the window is on the screen,
// the texts of its entry fields (one a line, UTF-8, in the order they were made) beside it in a
// file of the same name ending in .txt, and ends with 0. Without the variable nothing happens.
void watchForShownWindowCheck(QWidget& window);
