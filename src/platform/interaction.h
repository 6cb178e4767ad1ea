#pragma once

#include <string>

// How the core talks to the user: modal message boxes and the screen cursor. The window, the
// command line and the tests each supply their own implementation.
enum class BoxKind { Warning, Error, Information, Confirmation };
enum class BoxButtons { Ok, YesNo };
enum class BoxResult { Ok, Yes, No };
enum class CursorShape { Busy, Default, Arrow };

// The box title of each kind, in Windows-1252 ("Warnung", "Fehler", "Information", "Bestätigen").
std::string boxTitle(BoxKind kind);

class Interaction {
 public:
  virtual ~Interaction() = default;
  // text is Windows-1252; a line break inside it is LF CR. helpContext 0 means none.
  virtual BoxResult messageBox(BoxKind kind, const std::string& text, BoxButtons buttons,
                               int helpContext) = 0;
  virtual void setCursor(CursorShape shape) = 0;
};
