#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <string>
#include <string_view>

// What the Win32 windows share: the font, control making, sizes and the modal loop.

std::wstring wideText(std::string_view utf8);
std::string utf8Text(std::wstring_view wide);
std::wstring windowText(HWND window);

// "MS Sans Serif" with a character height of 11 pixels, as both windows are laid out for.
HFONT windowFont();

struct ControlPlan {
  const wchar_t* windowClass;
  int id;
  int x, y, w, h;
  const wchar_t* caption;
  DWORD style;
  DWORD exStyle = 0;
  bool growToCaption = false;  // a static text wider than its caption needs
};
// A child control in the window font; with growToCaption it grows to its caption where that is
// wider.
HWND makeControl(HWND parent, const ControlPlan& control);

// A top-level window of the given client size (the frame comes from AdjustWindowRectEx),
// centred on the owner's window, or on the work area without one.
HWND makeTopWindow(const wchar_t* windowClass, const wchar_t* caption, int clientW, int clientH,
                   HWND owner, void* self);
void registerWindowClass(const wchar_t* name, WNDPROC proc);

// Tab and Shift+Tab among the tab stops, as a dialog moves on (WM_NEXTDLGCTL).
void moveFocus(HWND window, WPARAM wParam, LPARAM lParam);

// Runs the message loop of a modal window until done is set; the owner is disabled meanwhile,
// and Tab, Enter (IDOK) and Escape (IDCANCEL) work as in a dialog.
void runModal(HWND window, HWND owner, const bool& done);

// For tests: each modal window that opens takes the next action (with its handle) once shown.
std::deque<std::function<void(HWND)>>& modalActions();
