/*
 * Shows the program's messages as Qt message boxes and switches the application's override cursor.
 * messageBox has makeBox build the box, runs it and translates the clicked button back into a
 * result. busy_ records whether this object has a wait cursor on Qt's cursor stack, and both
 * messageBox and setCursor depend on it.
 */
#include "qt_interaction.h"

#include <QApplication>
#include <QPushButton>

namespace {

QMessageBox::Icon iconOf(BoxKind kind) {
  switch (kind) {
    case BoxKind::Warning:
      return QMessageBox::Warning;
    case BoxKind::Error:
      return QMessageBox::Critical;
    case BoxKind::Information:
      return QMessageBox::Information;
    case BoxKind::Confirmation:
      return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

QString screenText(const Text& boxText) {
  QString text = QString::fromStdString(toUtf8(boxText));
  // Box texts break lines with LF CR.
  text.replace(QLatin1String("\n\r"), QLatin1String("\n"));
  // A blank line written LF CR LF CR is already two LF by now, so the CR LF inside it is not
  // counted again.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return text;
}

}  // namespace

std::unique_ptr<QMessageBox> QtInteraction::makeBox(BoxKind kind, const Text& text,
                                                    BoxButtons buttons, int helpContext,
                                                    QWidget* parent) {
  auto box =
      std::make_unique<QMessageBox>(iconOf(kind), QString::fromStdString(toUtf8(boxTitle(kind))),
                                    screenText(text), QMessageBox::NoButton, parent);
  box->setProperty("helpContext", helpContext);
  if (buttons == BoxButtons::YesNo) {
    QPushButton* yes = box->addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
    QPushButton* no = box->addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
    box->setDefaultButton(yes);
    // Escape and closing the box count as Nein, while Enter means Ja.
    box->setEscapeButton(no);
  } else {
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
  }
  return box;
}

BoxResult QtInteraction::messageBox(BoxKind kind, const Text& text, BoxButtons buttons,
                                    int helpContext) {
  // An open dialog is preferred as the parent, so that the box lies above it and not behind it.
  QWidget* parent = QApplication::activeModalWidget();
  if (parent == nullptr) parent = QApplication::activeWindow();
  const std::unique_ptr<QMessageBox> box = makeBox(kind, text, buttons, helpContext, parent);
  // The box waits for the user, so it shows the normal cursor even while work is under way.
  if (busy_) QApplication::restoreOverrideCursor();
  box->exec();
  // busy_ was left alone meanwhile, so a later setCursor still finds exactly the one cursor it
  // expects to take off.
  if (busy_) QApplication::setOverrideCursor(Qt::WaitCursor);
  if (buttons == BoxButtons::Ok) return BoxResult::Ok;
  // With buttons added by role, exec's return value does not tell which was clicked, so the role
  // is asked. No clicked button at all counts as No.
  QAbstractButton* clicked = box->clickedButton();
  return clicked != nullptr && box->buttonRole(clicked) == QMessageBox::YesRole ? BoxResult::Yes
                                                                                : BoxResult::No;
}

void QtInteraction::setCursor(CursorShape shape) {
  if (shape == CursorShape::Busy) {
    // Override cursors stack up. Pushing only the first time means that two Busy calls followed by
    // one Default bring the normal cursor back.
    if (!busy_) QApplication::setOverrideCursor(Qt::WaitCursor);
    busy_ = true;
  } else if (busy_) {
    QApplication::restoreOverrideCursor();
    busy_ = false;
  }
}
