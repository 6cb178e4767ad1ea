#pragma once

#include "text.h"

// How the core talks to the user: modal message boxes and the screen cursor. The window, the
// command line and the tests each supply their own implementation.
enum class BoxKind { Warning, Error, Information, Confirmation };
enum class BoxButtons { Ok, YesNo };
// NotUnderstood and NoAnswer come from a terminal only: a question answered three times with
// neither word, or the input ended. They count as No wherever the answer is acted on; the line that
// tells how a run ended names them, since the user declined nothing.
enum class BoxResult { Ok, Yes, No, NotUnderstood, NoAnswer };
enum class CursorShape { Busy, Default, Arrow };

// The box title of each kind ("Warnung", "Fehler", "Information", "Bestätigen").
Text boxTitle(BoxKind kind);
// Why a question did not get its Yes, as a closing line tells it: ifNo when the user said No.
Text notYesReason(BoxResult answer, const Text& ifNo);

class Interaction {
 public:
  virtual ~Interaction() = default;
  // A line break inside text is LF CR. helpContext 0 means none.
  virtual BoxResult messageBox(BoxKind kind, const Text& text, BoxButtons buttons,
                               int helpContext) = 0;
  virtual void setCursor(CursorShape shape) = 0;
};

// Shows one cursor shape for a scope and another when the scope is left, on every way out
// (a return, a failure); end() leaves it early with a shape of its own.
class ScopedCursor {
 public:
  ScopedCursor(Interaction& ui, CursorShape during, CursorShape after) : ui_(ui), after_(after) {
    ui_.setCursor(during);
  }
  ~ScopedCursor() {
    if (active_) ui_.setCursor(after_);
  }
  ScopedCursor(const ScopedCursor&) = delete;
  ScopedCursor& operator=(const ScopedCursor&) = delete;
  void end(CursorShape shape) {
    if (!active_) return;
    active_ = false;
    ui_.setCursor(shape);
  }

 private:
  Interaction& ui_;
  CursorShape after_;
  bool active_ = true;
};
