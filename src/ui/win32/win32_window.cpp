/*
 * Holds what the program's windows share: text conversion, the common font, creation of windows
 * and controls, focus movement and the modal loop. A window class is registered first, then
 * makeTopWindow creates a hidden window and makeControl fills it. runModal shows that window and
 * pumps messages until the caller's flag becomes true.
 */
#include "win32_window.h"

#include <algorithm>

#include "windows_support.h"

std::wstring wideText(std::string_view utf8) {
  return widen(utf8);
}

std::string utf8Text(std::wstring_view wide) {
  return narrow(wide);
}

std::wstring windowText(HWND window) {
  // One more character makes room for the terminating null. The reported length may exceed the
  // real one, so the string is then cut to the count actually copied.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), int(text.size()))));
  return text;
}

HFONT windowFont() {
  // Created at the first call and shared by the controls, so no caller may delete it. The negative
  // height asks for 11 units of character height, without internal leading.
  static const HFONT font =
      CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
  return font;
}

namespace {
int captionWidth(HWND control, const wchar_t* caption) {
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, windowFont());
  SIZE size{};
  GetTextExtentPoint32W(dc, caption, int(wcslen(caption)), &size);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return size.cx;
}
}  // namespace

HWND makeControl(HWND parent, const ControlPlan& s) {
  HWND control = CreateWindowExW(s.exStyle, s.windowClass, s.caption, WS_CHILD | s.style, s.x, s.y,
                                 s.w, s.h, parent, reinterpret_cast<HMENU>(INT_PTR(s.id)),
                                 GetModuleHandleW(nullptr), nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(windowFont()), FALSE);
  // The planned width is a minimum: a plan of 77 with a caption measuring 90 becomes 90, while one
  // measuring 70 stays at 77.
  if (s.growToCaption) {
    const int width = std::max(s.w, captionWidth(control, s.caption));
    SetWindowPos(control, nullptr, 0, 0, width, s.h, SWP_NOMOVE | SWP_NOZORDER);
  }
  return control;
}

void registerWindowClass(const wchar_t* name, WNDPROC proc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  // A dialog may be opened many times, but a class name can be registered just once per module.
  // cbSize has to be set before this query.
  if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &wc)) return;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

HWND makeTopWindow(const wchar_t* windowClass, const wchar_t* caption, int clientW, int clientH,
                   HWND owner, void* self) {
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  // The given size is that of the client area; the frame and caption are added around it.
  RECT frame{0, 0, clientW, clientH};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  const int w = frame.right - frame.left, h = frame.bottom - frame.top;
  RECT over{};
  if (owner != nullptr)
    GetWindowRect(owner, &over);
  else
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &over, 0);
  // Centres on the owner, or on the work area without one. With an owner from 100 to 700 and w =
  // 400, x is (100 + 700 - 400) / 2 = 200, leaving 100 on each side.
  const int x = (over.left + over.right - w) / 2, y = (over.top + over.bottom - h) / 2;
  return CreateWindowExW(exStyle, windowClass, caption, style, x, y, w, h, owner, nullptr,
                         GetModuleHandleW(nullptr), self);
}

void moveFocus(HWND window, WPARAM wParam, LPARAM lParam) {
  // With lParam set, wParam is the control itself; otherwise a nonzero wParam means backwards.
  HWND next = lParam != 0 ? reinterpret_cast<HWND>(wParam)
                          : GetNextDlgTabItem(window, GetFocus(), wParam != 0);
  if (next == nullptr) return;
  SetFocus(next);
  wchar_t cls[16] = {};
  GetClassNameW(next, cls, 16);
  // Single-line boxes get their whole text selected, as in a dialog. Multi-line ones are left out,
  // since typing would then replace all their text. The comparison ignores case because the system
  // names the class "Edit".
  if (_wcsicmp(cls, L"Edit") == 0 && !(GetWindowLongW(next, GWL_STYLE) & ES_MULTILINE))
    SendMessageW(next, EM_SETSEL, 0, -1);
}

std::deque<std::function<void(HWND)>>& modalActions() {
  static std::deque<std::function<void(HWND)>> actions;
  return actions;
}

void runModal(HWND window, HWND owner, const bool& done) {
  if (owner != nullptr) EnableWindow(owner, FALSE);
  ShowWindow(window, SW_SHOW);
  if (!modalActions().empty()) {
    // Taken off the queue before it runs, so an action that opens another modal window leaves the
    // next entry for that one.
    const auto action = std::move(modalActions().front());
    modalActions().pop_front();
    action(window);
  }
  MSG msg;
  // done is a reference to the caller's flag, which the window's handlers change while messages
  // are dispatched. If the action above already set it, the loop is not entered.
  while (!done) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      // WM_QUIT was taken from the queue here, so it is posted again for the outer loop to end as
      // well.
      PostQuitMessage(int(msg.wParam));
      break;
    }
    if (!IsDialogMessageW(window, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  if (owner != nullptr) {
    // The owner is enabled before the window is hidden. While it is still disabled it cannot take
    // the activation, and another program's window could come to the front.
    EnableWindow(owner, TRUE);
    SetActiveWindow(owner);
  }
  ShowWindow(window, SW_HIDE);
}
