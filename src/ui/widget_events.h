#pragma once

#include <QObject>
#include <functional>

class QWidget;

// The window toolkit's control events that Qt does not offer as signals. Each installs an event
// filter owned by the widget.

// Enter: the widget receives the input focus from the user or the program. Regaining the focus
// because the window became active again (after a message box or dialog) is no enter.
void onEnter(QWidget* widget, std::function<void()> handler);
// Exit: the widget loses the focus to another control of its window.
void onExit(QWidget* widget, std::function<void()> handler);
