/*
 * Calls a handler when a widget gains or loses the focus, through an event filter that only
 * watches and lets the event pass on.
 */
#include "widget_events.h"

#include <QFocusEvent>
#include <QWidget>
#include <utility>

namespace {

class EventHook : public QObject {
 public:
  using Test = std::function<void(QObject*, QEvent*)>;
  // The widget is the hook's parent and deletes it, so the callers need not keep the pointer from
  // new.
  EventHook(QWidget* widget, Test test) : QObject(widget), test_(std::move(test)) {
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    test_(watched, event);
    return false;  // the widget still sees every event
  }

 private:
  Test test_;
};

bool windowFocusChange(const QFocusEvent* e) {
  return e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason;
}

}  // namespace

void onEnter(QWidget* widget, std::function<void()> handler) {
  new EventHook(widget, [h = std::move(handler)](QObject*, QEvent* e) {
    // The type is tested first because only a focus event may be cast to QFocusEvent.
    if (e->type() == QEvent::FocusIn && !windowFocusChange(static_cast<QFocusEvent*>(e))) h();
  });
}

void onExit(QWidget* widget, std::function<void()> handler) {
  new EventHook(widget, [h = std::move(handler)](QObject*, QEvent* e) {
    if (e->type() == QEvent::FocusOut && !windowFocusChange(static_cast<QFocusEvent*>(e))) h();
  });
}
