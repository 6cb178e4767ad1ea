#include "terminal_interaction.h"

#include <istream>
#include <ostream>

std::string terminalText(const Text& text) {
  const std::string utf8 = toUtf8(text);
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    out += utf8[i];
    if (utf8[i] == '\n' && i + 1 < utf8.size() && utf8[i + 1] == '\r') ++i;
  }
  return out;
}

BoxResult TerminalInteraction::messageBox(BoxKind kind, const Text& text, BoxButtons buttons, int) {
  out_.flush();
  err_ << terminalText(boxTitle(kind)) << ": " << terminalText(text);
  if (buttons == BoxButtons::Ok) {
    err_ << '\n';
    return BoxResult::Ok;
  }
  err_ << " [j/n] ";
  return ask();
}

BoxResult TerminalInteraction::ask() {
  if (mode_ != AnswerMode::Ask) {
    const bool yes = mode_ == AnswerMode::AllYes;
    err_ << (yes ? "j" : "n") << '\n';
    return yes ? BoxResult::Yes : BoxResult::No;
  }
  err_.flush();
  std::string line;
  if (!std::getline(in_, line)) {
    // Nobody there to answer: the cautious answer.
    err_ << '\n';
    return BoxResult::No;
  }
  const char c = line.empty() ? '\0' : line[0];
  return c == 'j' || c == 'J' || c == 'y' || c == 'Y' ? BoxResult::Yes : BoxResult::No;
}
