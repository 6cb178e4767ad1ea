#include <QApplication>
#include <QIcon>
#include <clocale>

#include "UHaupt.h"
#include "program_places.h"
#include "program_run.h"
#include "qt_interaction.h"
#include "shown_window_check.h"

int main(int argc, char* argv[]) {
  // The units start first (logging, then the field data), then the application object and the
  // main window; they end in reverse.
  QtInteraction screen;
  const ProgramPlaces places = runningProgramPlaces();
  ProgramRun run(places, screen);
  QApplication app(argc, argv);
  // Desktops find the menu entry, and with it the icon, by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral("schlagmerge"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("schlagmerge")));
  // Qt adopts the user's C locale; the program's own number formatting stays "C".
  std::setlocale(LC_ALL, "C");
  TForm1 form(run, QString::fromStdString(places.dataFolder));
  watchForShownWindowCheck(form);
  form.show();
  return app.exec();
}
