#pragma once

class QWidget;

// A dialog opened from the main window stands in its middle: called once, when it is first
// shown.
void standInOwnersMiddle(QWidget& dialog);
