#include "win32_interaction.h"

#include <windows.h>

#include "win32_window.h"

namespace {
UINT iconOf(BoxKind kind) {
  switch (kind) {
    case BoxKind::Warning:
      return MB_ICONWARNING;
    case BoxKind::Error:
      return MB_ICONERROR;
    case BoxKind::Information:
      return MB_ICONINFORMATION;
    case BoxKind::Confirmation:
      break;
  }
  return MB_ICONQUESTION;
}

// Box texts break lines with LF CR; the system's boxes want CR LF.
std::wstring screenText(const Text& text) {
  std::string s = toUtf8(text);
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((s[i] == '\n' || s[i] == '\r') && i + 1 < s.size() && s[i + 1] != s[i] &&
        (s[i + 1] == '\n' || s[i + 1] == '\r')) {
      out += "\r\n";
      ++i;
    } else if (s[i] == '\n') {
      out += "\r\n";
    } else {
      out += s[i];
    }
  }
  return wideText(out);
}
// The system's box names its buttons in the language of Windows; the program's are German.
HHOOK captionHook = nullptr;

LRESULT CALLBACK germanCaptions(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) {
    HWND box = reinterpret_cast<HWND>(wParam);
    SetDlgItemTextW(box, IDYES, L"&Ja");
    SetDlgItemTextW(box, IDNO, L"&Nein");
    SetDlgItemTextW(box, IDOK, L"OK");
    UnhookWindowsHookEx(captionHook);
    captionHook = nullptr;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

BoxResult Win32Interaction::messageBox(BoxKind kind, const Text& text, BoxButtons buttons, int) {
  HWND owner = GetActiveWindow();
  // The box waits for the user, so it shows the normal cursor even while work is under way.
  if (busy_) SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  captionHook = SetWindowsHookExW(WH_CBT, germanCaptions, nullptr, GetCurrentThreadId());
  const int pressed =
      MessageBoxW(owner, screenText(text).c_str(), wideText(toUtf8(boxTitle(kind))).c_str(),
                  iconOf(kind) | (buttons == BoxButtons::YesNo ? MB_YESNO : MB_OK) |
                      (owner == nullptr ? MB_TASKMODAL : MB_APPLMODAL));
  if (captionHook != nullptr) UnhookWindowsHookEx(captionHook);
  captionHook = nullptr;
  if (busy_) SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  if (buttons == BoxButtons::Ok) return BoxResult::Ok;
  return pressed == IDYES ? BoxResult::Yes : BoxResult::No;
}

void Win32Interaction::setCursor(CursorShape shape) {
  busy_ = shape == CursorShape::Busy;
  SetCursor(LoadCursorW(nullptr, busy_ ? IDC_WAIT : IDC_ARROW));
}
