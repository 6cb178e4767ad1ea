// Saves a picture of the Qt main window as it shows a finished merge of the sample data:
// window_picture DATA_FOLDER OUT.png [--history]. With --history the target is merged into a
// second time and the picture shows the dialog "Verlauf" over the window.
// scripts/window-screenshot.sh makes the README's pictures with it under Xvfb.
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <clocale>
#include <cstdio>

#include "UHaupt.h"
#include "history_dialog.h"
#include "program_run.h"

namespace {

// Every question answered Yes, as the user of the picture would.
struct YesToAll : Interaction {
  BoxResult messageBox(BoxKind, const Text&, BoxButtons buttons, int) override {
    return buttons == BoxButtons::Ok ? BoxResult::Ok : BoxResult::Yes;
  }
  void setCursor(CursorShape) override {}
};

bool saveScreenArea(const QWidget& window, const QString& path) {
  QApplication::processEvents();
  const QRect r = window.frameGeometry();
  return window.screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(path, "PNG");
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 3 || argc > 4) {
    std::fputs("usage: window_picture DATA_FOLDER OUT.png [--history]\n", stderr);
    return 2;
  }
  YesToAll answers;
  const std::string data = argv[1];
  ProgramRun run(data + "/schlagmerge", answers);
  QApplication app(argc, argv);
  std::setlocale(LC_ALL, "C");
  const bool history = argc == 4 && QString(argv[3]) == QLatin1String("--history");
  const QString out = QString::fromLocal8Bit(argv[2]);
  TForm1 form(run, QString::fromStdString(data));
  form.show();
  int status = 1;
  QTimer::singleShot(300, [&] {
    form.Button4Click();
    if (!history) {
      status = saveScreenArea(form, out) ? 0 : 1;
      QApplication::quit();
      return;
    }
    form.Button4Click();
    QTimer::singleShot(300, [&] {
      auto* dialog = dynamic_cast<TVerlauf*>(QApplication::activeModalWidget());
      status = dialog != nullptr && saveScreenArea(form, out) ? 0 : 1;
      if (dialog != nullptr) dialog->reject();
      QApplication::quit();
    });
    form.Button7Click();
  });
  app.exec();
  return status;
}
