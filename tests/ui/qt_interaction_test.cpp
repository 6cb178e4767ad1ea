/*
 * Checks how QtInteraction shows message boxes and switches the busy cursor. Two tests build a box
 * with makeBox and read its properties without showing it. Another runs messageBox for real and
 * answers it from a timer, because the call returns only when the box has closed. The override
 * cursor belongs to the whole application and outlives the screen object of a single test, so
 * cleanup resets it between runs.
 */
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "cp1252.h"
#include "qt_interaction.h"

namespace {

// Sorted, so the comparison does not depend on the order in which the box hands out its buttons.
// Expected captions must be in sorted order too, as "&Ja" before "&Nein".
QStringList buttonTexts(const QMessageBox& box) {
  QStringList out;
  for (QAbstractButton* b : box.buttons()) out << b->text();
  out.sort();
  return out;
}

}  // namespace

class QtInteractionTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this after every data row. Override cursors form a stack, so a test that ended
  // early may have left several, and one restore would not be enough.
  void cleanup() {
    while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
  }

  void boxShowsKindTitleButtonsAndText_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("warning") << int(BoxKind::Warning) << int(BoxButtons::Ok)
                             << int(QMessageBox::Warning) << "Warnung" << QStringList{"OK"};
    QTest::newRow("error") << int(BoxKind::Error) << int(BoxButtons::Ok)
                           << int(QMessageBox::Critical) << "Fehler" << QStringList{"OK"};
    QTest::newRow("information") << int(BoxKind::Information) << int(BoxButtons::Ok)
                                 << int(QMessageBox::Information) << "Information"
                                 << QStringList{"OK"};
    // text() returns a caption with its mnemonic mark, so the ampersands belong to the expected
    // strings.
    QTest::newRow("confirmation") << int(BoxKind::Confirmation) << int(BoxButtons::YesNo)
                                  << int(QMessageBox::Question) << "Bestätigen"
                                  << QStringList{"&Ja", "&Nein"};
  }

  void boxShowsKindTitleButtonsAndText() {
    QFETCH(int, kind);
    QFETCH(int, buttons);
    QFETCH(int, icon);
    QFETCH(QString, title);
    QFETCH(QStringList, captions);
    // The text goes in with "\n\r" and must come out with a single "\n".
    const auto box =
        QtInteraction::makeBox(static_cast<BoxKind>(kind), Text("Prüfung\n\rzwei Zeilen"),
                               static_cast<BoxButtons>(buttons), 300);
    QCOMPARE(int(box->icon()), icon);
    QCOMPARE(box->windowTitle(), title);
    QCOMPARE(box->text(), QStringLiteral("Prüfung\nzwei Zeilen"));
    QCOMPARE(buttonTexts(*box), captions);
    QCOMPARE(box->property("helpContext").toInt(), 300);
  }

  // A folder Windows-1252 cannot spell shows in the box as it is named, not as "Neu_?".
  void boxShowsAFolderNameExact() {
    const auto box = QtInteraction::makeBox(
        BoxKind::Error,
        "Der Ordner " + pathText("/home/bauer/Neu_\u03A9/Neu_\u0142") + " ist nicht vorhanden.",
        BoxButtons::Ok, 0);
    QCOMPARE(box->text(),
             QStringLiteral("Der Ordner /home/bauer/Neu_Ω/Neu_ł ist nicht vorhanden."));
  }

  void answerIsTheButtonPressed_data() {
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("result");
    QTest::newRow("Ja") << int(BoxButtons::YesNo) << "&Ja" << int(BoxResult::Yes);
    QTest::newRow("Nein") << int(BoxButtons::YesNo) << "&Nein" << int(BoxResult::No);
    // An empty caption stands for pressing Escape instead of a button.
    QTest::newRow("escape is Nein") << int(BoxButtons::YesNo) << QString() << int(BoxResult::No);
    QTest::newRow("OK") << int(BoxButtons::Ok) << "OK" << int(BoxResult::Ok);
  }

  void answerIsTheButtonPressed() {
    QFETCH(int, buttons);
    QFETCH(QString, press);
    QFETCH(int, result);
    QtInteraction screen;
    screen.setCursor(CursorShape::Busy);
    // A shape that neither outcome produces: if the timer never stored one, the comparison with
    // the arrow fails.
    Qt::CursorShape cursorWhileShown = Qt::BlankCursor;
    // The box is modal: answer it from the event loop it runs.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box != nullptr);
      // No override cursor at all counts as the arrow, since the normal pointer is then visible.
      cursorWhileShown = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape()
                                                        : Qt::ArrowCursor;
      if (press.isEmpty()) {
        QTest::keyClick(box, Qt::Key_Escape);
        return;
      }
      for (QAbstractButton* b : box->buttons())
        if (b->text() == press) b->click();
    });
    QCOMPARE(
        int(screen.messageBox(BoxKind::Confirmation, "x", static_cast<BoxButtons>(buttons), 0)),
        result);
    QCOMPARE(cursorWhileShown, Qt::ArrowCursor);
    QVERIFY(QApplication::overrideCursor() != nullptr);
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }

  void busyCursorIsSetOnceAndRestored_data() {
    QTest::addColumn<int>("end");
    QTest::newRow("arrow") << int(CursorShape::Arrow);
    QTest::newRow("default") << int(CursorShape::Default);
  }

  void busyCursorIsSetOnceAndRestored() {
    QFETCH(int, end);
    QtInteraction screen;
    screen.setCursor(CursorShape::Arrow);
    QVERIFY(QApplication::overrideCursor() == nullptr);
    screen.setCursor(CursorShape::Busy);
    // With two wait cursors on the stack, the single Arrow or Default below would take off one and
    // leave the other.
    screen.setCursor(CursorShape::Busy);
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    screen.setCursor(static_cast<CursorShape>(end));
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }
};

QTEST_MAIN(QtInteractionTest)
#include "qt_interaction_test.moc"
