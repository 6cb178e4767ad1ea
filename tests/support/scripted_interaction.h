#pragma once

#include <deque>
#include <string>
#include <vector>

#include "interaction.h"

// The interaction port for tests: records every box and cursor change and answers boxes from a
// queue. A box with no answer left fails the test at once.
class ScriptedInteraction : public Interaction {
 public:
  struct Box {
    BoxKind kind;
    Text title;
    Text text;
    BoxButtons buttons;
    int helpContext;
  };

  // Queues answers; OK boxes take BoxResult::Ok.
  ScriptedInteraction& answer(BoxResult r) {
    answers.push_back(r);
    return *this;
  }
  ScriptedInteraction& answerOk(int count = 1) {
    for (int i = 0; i < count; ++i) answers.push_back(BoxResult::Ok);
    return *this;
  }

  BoxResult messageBox(BoxKind kind, const Text& text, BoxButtons buttons,
                       int helpContext) override;
  void setCursor(CursorShape shape) override { cursors.push_back(shape); }

  std::deque<BoxResult> answers;
  std::vector<Box> boxes;
  std::vector<CursorShape> cursors;
  // Box texts in UTF-8, for readable assertions.
  std::vector<std::string> texts() const;
};
