// The window program on Windows: the units start (logging, then the field data), then the main
// window and the message loop; they end in reverse.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include "program_places.h"
#include "program_run.h"
#include "win32_interaction.h"
#include "win32_main_window.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  // The shell answers for the folder dialog's icons, through COM.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  Win32Interaction screen;
  const ProgramPlaces places = runningProgramPlaces();
  ProgramRun run(places, screen);
  Win32MainWindow form(run, places.dataFolder);
  form.show(show);
  return runMessageLoop();
}
