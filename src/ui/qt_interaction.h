#pragma once

#include <QMessageBox>
#include <memory>

#include "interaction.h"

// The interaction port on the screen: Qt message boxes and the application's override cursor.
// Making one needs no application object yet; using it does.
class QtInteraction : public Interaction {
 public:
  BoxResult messageBox(BoxKind kind, const Text& text, BoxButtons buttons,
                       int helpContext) override;
  void setCursor(CursorShape shape) override;

  // The box messageBox shows, with its buttons; its "helpContext" property holds the context.
  static std::unique_ptr<QMessageBox> makeBox(BoxKind kind, const Text& text, BoxButtons buttons,
                                              int helpContext, QWidget* parent = nullptr);

 private:
  bool busy_ = false;
};
