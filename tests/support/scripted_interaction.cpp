/*
 * Plays the user for code that asks questions, taking answers in the order they were queued.
 */
#include "scripted_interaction.h"

#include <gtest/gtest.h>

#include <stdexcept>

BoxResult ScriptedInteraction::messageBox(BoxKind kind, const Text& text, BoxButtons buttons,
                                          int helpContext) {
  // Recorded before the queue is checked, so that an unexpected box is listed too.
  boxes.push_back({kind, boxTitle(kind), text, buttons, helpContext});
  if (answers.empty()) {
    ADD_FAILURE() << "unexpected message box: " << toUtf8(text);
    // ADD_FAILURE does not leave the function; the throw does.
    throw std::logic_error("unexpected message box");
  }
  const BoxResult r = answers.front();
  answers.pop_front();
  return r;
}

std::vector<std::string> ScriptedInteraction::texts() const {
  std::vector<std::string> out;
  for (const Box& b : boxes) out.push_back(toUtf8(b.text));
  return out;
}
