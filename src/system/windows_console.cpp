#include "windows_console.h"

#include <algorithm>
#include <cstring>

#include "stop_request.h"
#include "windows_support.h"

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

namespace {

// The length of text up to the end of its last whole UTF-8 character: a sequence at its end that
// lacks bytes is left out. Malformed bytes count as whole; the conversion shows them as U+FFFD.
std::size_t wholeCharacters(const char* text, std::size_t size) {
  for (std::size_t back = 1; back <= 4 && back <= size; ++back) {
    const auto b = static_cast<unsigned char>(text[size - back]);
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte: its lead is further back
    const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return length > back ? size - back : size;
  }
  return size;
}

}  // namespace

ConsoleWriter::ConsoleWriter(HANDLE console) : console_(console) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

ConsoleWriter::~ConsoleWriter() {
  writeWholeCharacters();
  // A character that never got its last byte is shown as what it is, malformed.
  write(pbase(), static_cast<std::size_t>(pptr() - pbase()));
}

bool ConsoleWriter::write(const char* utf8, std::size_t size) {
  const std::wstring wide = widen(std::string_view(utf8, size));
  for (std::size_t done = 0; done < wide.size();) {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
    if (!WriteConsoleW(console_, wide.data() + done, chunk, &written, nullptr) || written == 0)
      return false;
    done += written;
  }
  return true;
}

bool ConsoleWriter::writeWholeCharacters() {
  const auto held = static_cast<std::size_t>(pptr() - pbase());
  const std::size_t whole = wholeCharacters(pbase(), held);
  const bool ok = write(pbase(), whole);
  std::memmove(buffer_.data(), pbase() + whole, held - whole);
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  pbump(static_cast<int>(held - whole));
  return ok;
}

ConsoleWriter::int_type ConsoleWriter::overflow(int_type c) {
  // What stays behind is at most three bytes of one character: there is room for c.
  if (!writeWholeCharacters()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int ConsoleWriter::sync() {
  return writeWholeCharacters() ? 0 : -1;
}

ConsoleReader::int_type ConsoleReader::underflow() {
  if (gptr() != egptr()) return traits_type::to_int_type(*gptr());
  std::wstring wide;
  if (pendingHigh_ != 0) wide += pendingHigh_;
  pendingHigh_ = 0;
  std::array<wchar_t, 512> typed{};
  DWORD n = 0;
  if (!ReadConsoleW(console_, typed.data(), static_cast<DWORD>(typed.size()), &n, nullptr) ||
      n == 0) {
    // Ctrl+C ends the read with nothing; its handler, in a thread of its own, may not have noted
    // the request yet. The caller's safe point after the read is to find it.
    for (int i = 0; i < 50 && stoprequest::pending() == 0; ++i) Sleep(10);
    return traits_type::eof();
  }
  wide.append(typed.data(), n);
  if (wide.front() == L'\x1A') return traits_type::eof();
  if (const wchar_t last = wide.back(); last >= 0xD800 && last <= 0xDBFF) {
    pendingHigh_ = last;
    wide.pop_back();
  }
  got_.clear();
  for (const char c : narrow(wide))
    if (c != '\r') got_ += c;
  if (got_.empty()) return underflow();
  setg(got_.data(), got_.data(), got_.data() + got_.size());
  return traits_type::to_int_type(*gptr());
}
