/*
 * Saves a picture of the window and the texts of its entry fields, then ends the program, if an
 * environment variable names the picture file. An event filter on the native window waits for the
 * first exposure, and a zero timer then does the saving from the event loop. It has to be
 * installed before the window is shown, or that exposure could be missed.
 */
#include "shown_window_check.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

namespace {

class ExposeWatch : public QObject {
 public:
  // The window is the parent and deletes the watch, so the reference to it stays valid.
  ExposeWatch(QWidget& window, QString target)
      : QObject(&window), window_(window), target_(std::move(target)) {}

  bool eventFilter(QObject*, QEvent* event) override {
    // Expose events also come when a window gets covered or hidden, hence the isExposed test;
    // done_ keeps later ones from starting a second save.
    if (event->type() == QEvent::Expose && !done_ && window_.windowHandle()->isExposed()) {
      done_ = true;
      // Let the first paint finish before taking the picture.
      QTimer::singleShot(0, this, [this] { finish(); });
    }
    // The event is only observed and goes on to the window, which needs it to paint.
    return false;
  }

 private:
  void finish() {
    const bool saved = window_.grab().save(target_, "PNG") && saveFieldTexts();
    if (!saved) std::fprintf(stderr, "cannot save %s\n", qPrintable(target_));
    QCoreApplication::exit(saved ? 0 : 1);
  }

  // What the entry fields showed, so that a check can read the folders the window offered.
  bool saveFieldTexts() const {
    const QFileInfo picture(target_);
    QFile out(picture.path() + QLatin1Char('/') + picture.completeBaseName() + ".txt");
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    QByteArray lines;
    for (const QLineEdit* edit : window_.findChildren<QLineEdit*>())
      lines += edit->text().toUtf8() + '\n';
    return out.write(lines) == lines.size();
  }

  QWidget& window_;
  QString target_;
  bool done_ = false;
};

}  // namespace

void watchForShownWindowCheck(QWidget& window) {
  const char* target = std::getenv("SCHLAGMERGE_SHOWN_WINDOW");
  if (target == nullptr || *target == '\0') return;
  // Asking for the id makes Qt create the native window; before that windowHandle() is null.
  window.winId();
  window.windowHandle()->installEventFilter(
      new ExposeWatch(window, QString::fromLocal8Bit(target)));
}
