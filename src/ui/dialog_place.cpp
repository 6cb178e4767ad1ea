/*
 * Centres a dialog over its parent's top-level window; without a parent, it stays put.
 */
#include "dialog_place.h"

#include <QWidget>

void standInOwnersMiddle(QWidget& dialog) {
  if (dialog.parentWidget() == nullptr) return;
  QRect frame = dialog.frameGeometry();
  frame.moveCenter(dialog.parentWidget()->window()->frameGeometry().center());
  dialog.move(frame.topLeft());
}
