#include "terminal_interaction.h"

#include <istream>
#include <optional>
#include <ostream>
#include <string_view>

#include "stop_request.h"

std::string terminalText(const Text& text) {
  const std::string utf8 = toUtf8(text);
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    out += utf8[i];
    if (utf8[i] == '\n' && i + 1 < utf8.size() && utf8[i + 1] == '\r') ++i;
  }
  return withoutControls(out);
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

namespace {

constexpr int kTries = 3;

// The answer a line gives, if it is one: a word of either language, in any case, blanks around
// it (and the carriage return of a Windows line end) ignored.
std::optional<BoxResult> answerOf(std::string_view line) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!line.empty() && blank(line.front())) line.remove_prefix(1);
  while (!line.empty() && blank(line.back())) line.remove_suffix(1);
  std::string word(line);
  for (char& c : word)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (word == "j" || word == "ja" || word == "y" || word == "yes") return BoxResult::Yes;
  if (word == "n" || word == "nein" || word == "no") return BoxResult::No;
  return std::nullopt;
}

}  // namespace

BoxResult TerminalInteraction::ask() {
  if (mode_ != AnswerMode::Ask) {
    const bool yes = mode_ == AnswerMode::AllYes;
    err_ << (yes ? "j" : "n") << '\n';
    return yes ? BoxResult::Yes : BoxResult::No;
  }
  for (int tries = 1;; ++tries) {
    err_.flush();
    // A stop request ends the wait for an answer: the signal interrupts the read, and whatever
    // came, the run stops. One that came before the wait began stops it before it begins.
    stoprequest::checkpoint();
    std::string line;
    const bool answered = static_cast<bool>(std::getline(in_, line));
    stoprequest::checkpoint();
    if (!answered) {
      // Nobody there to answer: the cautious answer, told as what it is.
      err_ << '\n';
      return BoxResult::NoAnswer;
    }
    if (const auto answer = answerOf(line)) return *answer;
    // A slip of the finger is asked again, not taken for either answer.
    if (tries == kTries) {
      err_ << "Nicht verstanden: Nein\n";
      return BoxResult::NotUnderstood;
    }
    err_ << "Bitte j oder n eingeben [j/n] ";
  }
}
