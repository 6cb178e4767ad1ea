#pragma once

// Keys typed into a Windows console, as its input buffer gets them from a keyboard.
#include <windows.h>

#include <string>
#include <vector>

// Each character one key press; "\r" is the Enter key.
inline bool typeInto(HANDLE consoleInput, const std::wstring& keys) {
  std::vector<INPUT_RECORD> records;
  for (const wchar_t c : keys) {
    INPUT_RECORD r{};
    r.EventType = KEY_EVENT;
    r.Event.KeyEvent.bKeyDown = TRUE;
    r.Event.KeyEvent.wRepeatCount = 1;
    r.Event.KeyEvent.uChar.UnicodeChar = c;
    r.Event.KeyEvent.wVirtualKeyCode = c == L'\r' ? VK_RETURN : 0;
    records.push_back(r);
  }
  DWORD written = 0;
  return WriteConsoleInputW(consoleInput, records.data(), static_cast<DWORD>(records.size()),
                            &written) &&
         written == records.size();
}
