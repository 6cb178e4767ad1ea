// Saves a picture of the Win32 main window, as it shows a finished merge of the sample data, as
// a 24-bit BMP: window_picture.exe DATA_FOLDER OUT.bmp [--history]. With --history the target is
// merged into a second time and the picture shows the dialog "Verlauf" over the window.
// scripts/windows-screenshot.sh makes the README's pictures with it under Wine and Xvfb.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "program_run.h"
#include "win32_interaction.h"
#include "win32_main_window.h"
#include "win32_window.h"

namespace {

// Every question answered Yes, as the user of the picture would.
struct YesToAll : Interaction {
  BoxResult messageBox(BoxKind, const Text&, BoxButtons buttons, int) override {
    return buttons == BoxButtons::Ok ? BoxResult::Ok : BoxResult::Yes;
  }
  void setCursor(CursorShape) override {}
};

void pumpFor(DWORD ms) {
  const DWORD end = GetTickCount() + ms;
  while (GetTickCount() < end) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    Sleep(10);
  }
}

bool saveBmp(HWND window, const wchar_t* path) {
  RECT r;
  GetWindowRect(window, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // What the screen shows: the window with its frame and every control as drawn.
  SetForegroundWindow(window);
  BitBlt(dc, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  GdiFlush();
  const DWORD stride = DWORD((w * 3 + 3) & ~3), size = stride * DWORD(h);
  BITMAPFILEHEADER file{0x4D42, DWORD(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + size),
                        0, 0, DWORD(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER))};
  FILE* out = _wfopen(path, L"wb");
  bool ok = out != nullptr && fwrite(&file, sizeof file, 1, out) == 1 &&
            fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
            fwrite(bits, 1, size, out) == size;
  if (out != nullptr) ok = fclose(out) == 0 && ok;
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const bool history = argc == 4 && std::wstring(argv[3]) == L"--history";
  if (argc != 3 && !history) {
    std::fputs("usage: window_picture DATA_FOLDER OUT.bmp [--history]\n", stderr);
    return 2;
  }
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  YesToAll answers;
  const std::string data = utf8Text(argv[1]);
  ProgramRun run(data + "\\schlagmerge.exe", answers);
  Win32MainWindow form(run, data);
  form.show(SW_SHOW);
  pumpFor(300);
  SendMessageW(form.item(Win32MainWindow::Button4), BM_CLICK, 0, 0);
  pumpFor(700);
  if (!history) return saveBmp(form.hwnd(), argv[2]) ? 0 : 1;
  form.logic().Button4Click();
  bool saved = false;
  modalActions().push_back([&](HWND dialog) {
    pumpFor(700);
    saved = saveBmp(form.hwnd(), argv[2]);
    PostMessageW(dialog, WM_CLOSE, 0, 0);
  });
  SendMessageW(form.item(Win32MainWindow::Button7), BM_CLICK, 0, 0);
  return saved ? 0 : 1;
}
