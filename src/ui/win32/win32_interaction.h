#pragma once

#include "interaction.h"

// The interaction port on the Windows screen: system message boxes and the wait cursor.
class Win32Interaction : public Interaction {
 public:
  BoxResult messageBox(BoxKind kind, const Text& text, BoxButtons buttons,
                       int helpContext) override;
  void setCursor(CursorShape shape) override;
  bool busy() const { return busy_; }

 private:
  bool busy_ = false;
};
