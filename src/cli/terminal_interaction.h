#pragma once

#include <iosfwd>

#include "cli_arguments.h"
#include "interaction.h"

// Message boxes on a terminal: each box is written to err as "<title>: <text>" in UTF-8; a
// question adds " [j/n] " and takes one line of in as its answer ("j", "ja", "y", "yes" or "n",
// "nein", "no", in any case; a line that is neither is asked again, the third time taken as No
// (NotUnderstood), as is the end of input (NoAnswer)), unless every question is answered
// beforehand. The protocol on out is
// flushed first, so both read in order.
class TerminalInteraction : public Interaction {
 public:
  TerminalInteraction(std::istream& in, std::ostream& out, std::ostream& err, AnswerMode mode)
      : in_(in), out_(out), err_(err), mode_(mode) {}

  BoxResult messageBox(BoxKind kind, const Text& text, BoxButtons buttons,
                       int helpContext) override;
  void setCursor(CursorShape) override {}

 private:
  BoxResult ask();

  std::istream& in_;
  std::ostream& out_;
  std::ostream& err_;
  AnswerMode mode_;
};

// A text for the terminal: UTF-8, its LF CR line breaks as plain line feeds, no other control
// character (see withoutControls).
std::string terminalText(const Text& text);
