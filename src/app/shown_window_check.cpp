#include "shown_window_check.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

namespace {

class ExposeWatch : public QObject {
 public:
  ExposeWatch(QWidget& window, QString target)
      : QObject(&window), window_(window), target_(std::move(target)) {}

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Expose && !done_ && window_.windowHandle()->isExposed()) {
      done_ = true;
      // Let the first paint finish before taking the picture.
      QTimer::singleShot(0, this, [this] { finish(); });
    }
    return false;
  }

 private:
  void finish() {
    const bool saved = window_.grab().save(target_, "PNG");
    if (!saved) std::fprintf(stderr, "cannot save %s\n", qPrintable(target_));
    QCoreApplication::exit(saved ? 0 : 1);
  }

  QWidget& window_;
  QString target_;
  bool done_ = false;
};

}  // namespace

void watchForShownWindowCheck(QWidget& window) {
  const char* target = std::getenv("SCHLAGMERGE_SHOWN_WINDOW");
  if (target == nullptr || *target == '\0') return;
  window.winId();
  window.windowHandle()->installEventFilter(
      new ExposeWatch(window, QString::fromLocal8Bit(target)));
}
