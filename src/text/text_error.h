#pragma once

#include <exception>
#include <stdexcept>

#include "text.h"

// A failure of our own whose message is meant for the user, as it is.
class TextError : public std::runtime_error {
 public:
  explicit TextError(const Text& text) : std::runtime_error(text.cp1252()), text_(text) {}
  const Text& text() const { return text_; }

 private:
  Text text_;
};

// The message of any failure: our own as they are, those of the standard library (which speak
// UTF-8 or plain ASCII) converted.
inline Text exceptionText(const std::exception& e) {
  if (const auto* own = dynamic_cast<const TextError*>(&e)) return own->text();
  return Text::fromUtf8(e.what());
}
