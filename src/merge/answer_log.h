#pragma once

#include "ULogging.h"
#include "interaction.h"

// The user's side of the interaction port as a program run sees it: every box goes to the front
// end's own port, and each answer to a question is logged (ABLAUF), so that the log shows later
// what the user decided.
class AnswerLog : public Interaction {
 public:
  AnswerLog(Interaction& ui, ULogging& log) : ui_(ui), log_(log) {}

  BoxResult messageBox(BoxKind kind, const Text& text, BoxButtons buttons,
                       int helpContext) override;
  void setCursor(CursorShape shape) override { ui_.setCursor(shape); }

 private:
  Interaction& ui_;
  ULogging& log_;
};

// The log line of one answer: the question on one line, then the answer.
Text answerLogText(const Text& question, BoxResult answer);
