/*
 * Works the main window TForm1 like a user, with real files in a temporary folder, and checks what
 * it shows, asks and writes. init builds the folder, a scripted interaction, a ProgramRun on that
 * and the window on top; cleanup takes them down from the window inwards and fails when a scripted
 * answer was not used. The folder dialog is replaced by a function given to the window, which
 * hands out the answers a test has queued. A typical path writes source records, moves the focus
 * so that the year list is read, presses Start and compares boxes, protocol lines and target
 * files. Answers must be queued before the click, since boxes and dialogs are dealt with inside
 * it.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QtTest>
#include <cmath>
#include <deque>
#include <memory>
#include <optional>

#include "UHaupt.h"
#include "cp1252.h"
#include "file_services.h"
#include "fixture_records.h"
#include "history_dialog.h"
#include "program_run.h"
#include "scripted_interaction.h"
#include "temp_folder.h"

namespace {

// For example "SCHL" and 2009 give "SCHL2009.DAT". The year is not padded, so the tests use four
// digits.
std::string yearFile(const std::string& prefix, int year) {
  return prefix + std::to_string(year) + ".DAT";
}

// A data folder with one year of consistent data: fields 1..count, each with one work record and
// one parcel part whose area is the field's area, so loading asks nothing.
void writeSource(const std::string& folder, int year, int count, std::uint16_t firstNumber) {
  createFolders(folder);
  std::vector<Bytes> fields, work, parts;
  for (int i = 1; i <= count; ++i) {
    // The index starts at 1 in every source, so two sources written here clash on purpose and the
    // merge has to renumber the second. The cast limits count to the range of a 16-bit signed
    // number.
    const auto index = static_cast<std::int16_t>(i);
    // The number is firstNumber + i: 100 with three fields gives 101 to 103. Callers pass 100 and
    // 200 so that the two sources share no number.
    fields.push_back(makeSchlag({.index = index,
                                 .teil = 0,
                                 .name = "Acker" + numberText(i),
                                 .flaeche = 2.5L,
                                 .betrNr = static_cast<std::uint16_t>(firstNumber + i)}));
    work.push_back(makeArbeit({.index = static_cast<std::uint16_t>(i)}));
    // The part spells the same number as its field and covers the whole 2.5 of its area, so the
    // areas agree.
    parts.push_back(makeFlur({.index = index,
                              .text3 = numberText(firstNumber + i),
                              .gesamt = 2.5L,
                              .teilflaeche = 2.5L}));
  }
  writeRecords(folder + "/" + yearFile("SCHL", year), fields);
  writeRecords(folder + "/" + yearFile("ARB", year), work);
  writeRecords(folder + "/" + yearFile("FLUR", year), parts);
}

// A folder holding empty field files of the given years: enough for the year list.
void touchYears(const std::string& folder, std::initializer_list<int> years) {
  createFolders(folder);
  // The year list goes by the file's name, so a file without a single record will do.
  for (int y : years) writeBytes(folder + "/" + yearFile("SCHL", y), {});
}

QStringList items(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

// Gives an empty text when nothing or more than one row is selected. A comparison with a year thus
// also proves that the selection is single.
QString selected(const QListWidget* list) {
  const auto sel = list->selectedItems();
  return sel.size() == 1 ? sel.front()->text() : QString();
}

// An empty result means that no box was shown at all, which is how the tests check for a run
// without questions.
QStringList boxTexts(const ScriptedInteraction& ui) {
  QStringList out;
  for (const std::string& t : ui.texts()) out << QString::fromStdString(t);
  return out;
}

QString q(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace

// One object serves all tests, so init has to clear the queue and the notes of the last one. The
// pointers are declared in the order they are built, as run_ is given ui_ and form_ is given run_;
// destruction goes the other way.
class MainWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TempFolder> tmp_;
  std::unique_ptr<ScriptedInteraction> ui_;
  std::unique_ptr<ProgramRun> run_;
  std::unique_ptr<TForm1> form_;
  // The folder dialog, scripted: each use takes the next answer (a folder, or nullopt for
  // Abbruch) and notes its start folder and how many years the list held at that moment.
  std::deque<std::optional<QString>> folderAnswers_;
  QStringList folderStarts_;
  QList<int> yearsWhenChosen_;

  std::string dir(const std::string& name) const { return *tmp_ / name; }

  void openWindow() {
    // The function captures this and reads form_ when it is called. By then the window is
    // complete, as it asks for a folder after a click and not while it is being built.
    form_ = std::make_unique<TForm1>(
        *run_, q(tmp_->path()), [this](QWidget*, const QString& start) -> std::optional<QString> {
          // Noted before an answer is looked up, so that even a use no test expected leaves its
          // trace.
          folderStarts_ << start;
          yearsWhenChosen_ << form_->ListBox1->count();
          // front() on an empty queue is undefined, so an unexpected call ends as Abbruch, with a
          // warning in the test output.
          if (folderAnswers_.empty()) {
            qWarning("unexpected folder dialog");
            return std::nullopt;
          }
          // Both values are copied before pop_front, which destroys the entry they come from.
          const bool chosen = folderAnswers_.front().has_value();
          const QString folder = folderAnswers_.front().value_or(QString());
          folderAnswers_.pop_front();
          if (!chosen) return std::nullopt;
          return folder;
        });
    form_->show();
    // Focus changes drive the year list, and focusWidget() gives nothing useful until the window
    // is active.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  }

  void setSources(const std::string& s1, const std::string& s2, const std::string& target) {
    form_->Edit1->setText(q(s1));
    form_->Edit2->setText(q(s2));
    form_->Edit3->setText(q(target));
  }

  // Leaves Edit1 with the Tab key, as a user would after typing the folder.
  void tabFromEdit1() {
    // The click gives Edit1 the focus, so that Tab really moves it on to Edit2. That change of
    // focus refreshes the year list; setText alone does not.
    QTest::mouseClick(form_->Edit1, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), form_->Edit1);
    QTest::keyClick(form_->Edit1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form_->Edit2);
  }

 private slots:
  void init() {
    tmp_ = std::make_unique<TempFolder>();
    ui_ = std::make_unique<ScriptedInteraction>();
    // The program's path lies in the temporary folder, so its files stay within reach of cleanup.
    run_ = std::make_unique<ProgramRun>(*tmp_ / "schlagmerge", *ui_);
    folderAnswers_.clear();
    folderStarts_.clear();
    yearsWhenChosen_.clear();
    openWindow();
  }

  void cleanup() {
    // The window goes first, then the run it works on. ui_ stays until the end because its unused
    // answers are still to be checked.
    form_.reset();
    run_.reset();
    QVERIFY2(ui_->answers.empty(), "a scripted box answer was not used");
    QVERIFY(folderAnswers_.empty());
    ui_.reset();
    tmp_.reset();
  }

  void windowAndControlsFollowTheLayout() {
    QCOMPARE(form_->windowTitle(), QStringLiteral("Glebaro Schlagedaten zusammenführen"));
    QCOMPARE(form_->size(), QSize(503, 453));
    // Equal minimum and maximum fix the size, so the user cannot resize the window.
    QCOMPARE(form_->minimumSize(), form_->maximumSize());
    QCOMPARE(form_->font().pixelSize(), 11);
    // A null caption marks a control without a text to check, and the cast to QPushButton below
    // depends on that. Button7 spans 184 to 259 and so lies within the 152 to 289 of Button5,
    // which must therefore stay hidden.
    const struct {
      QWidget* control;
      QRect rect;
      const char* caption;
    } table[] = {
        {form_->Edit1, {96, 16, 281, 21}, nullptr},
        {form_->Edit2, {96, 64, 281, 21}, nullptr},
        {form_->Edit3, {96, 120, 281, 21}, nullptr},
        {form_->Button1, {384, 16, 25, 25}, "..."},
        {form_->Button2, {384, 64, 25, 25}, "..."},
        {form_->Button3, {384, 120, 25, 25}, "..."},
        {form_->Memo1, {8, 152, 489, 257}, nullptr},
        {form_->Button4, {64, 416, 75, 25}, "Start"},
        {form_->Button5, {152, 416, 137, 25}, "Protokoll drucken"},
        {form_->ListBox1, {424, 32, 65, 113}, nullptr},
        {form_->Button6, {304, 416, 97, 25}, "Beenden"},
        {form_->Button7, {184, 416, 75, 25}, "Verlauf…"},
    };
    for (const auto& row : table) {
      QCOMPARE(row.control->geometry(), row.rect);
      if (row.caption)
        QCOMPARE(static_cast<QPushButton*>(row.control)->text(), QString::fromUtf8(row.caption));
    }
    // Labels keep their place; a wider font may make them wider, never narrower.
    const struct {
      QLabel* label;
      QRect rect;
      const char* caption;
    } labels[] = {{form_->Label1, {8, 24, 77, 13}, "Ordner 1. Quelle"},
                  {form_->Label2, {8, 72, 77, 13}, "Ordner 2. Quelle"},
                  {form_->Label3, {8, 120, 47, 13}, "Zielordner"},
                  {form_->Label4, {432, 16, 42, 13}, "Erntejahr"}};
    for (const auto& row : labels) {
      QCOMPARE(row.label->text(), QString::fromUtf8(row.caption));
      QCOMPARE(row.label->pos(), row.rect.topLeft());
      QCOMPARE(row.label->height(), row.rect.height());
      QVERIFY(row.label->width() >= row.rect.width());
    }
    QVERIFY(form_->Button4->isEnabled());
    QVERIFY(!form_->Button5->isVisible());
    QVERIFY(!form_->Button5->isEnabled());
    QCOMPARE(form_->ListBox1->count(), 0);
    // An empty text edit still holds one empty line. The protocol therefore begins with an empty
    // string in the tests below too.
    QCOMPARE(form_->protocolLines(), QStringList{QString()});
    QCOMPARE(form_->ReportLine, 0);
    QCOMPARE(form_->Erntejahr, 0);
  }

  void tabOrderFollowsTheLayout() {
    // The walk starts here, and the list below ends with Edit1 again, so the whole ring is
    // checked.
    QCOMPARE(QApplication::focusWidget(), form_->Edit1);
    // Button5 is hidden, so Tab passes it by.
    const QList<QWidget*> expected = {form_->Edit2,   form_->Edit3,   form_->Button1,
                                      form_->Button2, form_->Button3, form_->Memo1,
                                      form_->Button4, form_->Button7, form_->ListBox1,
                                      form_->Button6, form_->Edit1};
    for (QWidget* next : expected) {
      // The key goes to whichever widget has the focus at that moment. Memo1 is among them, so it
      // has to pass Tab on and not take it as text.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), next);
    }
  }

  void defaultFoldersLieBesideTheProgram() {
    const QString base = q(tmp_->path());
    QCOMPARE(form_->Edit1->text(), base + "/Quelle1");
    QCOMPARE(form_->Edit2->text(), base + "/Quelle2");
    QCOMPARE(form_->Edit3->text(), base + "/Ziel");
    // Neither tested nor created.
    QVERIFY(!folderExists(dir("Quelle1")));
    QVERIFY(!folderExists(dir("Ziel")));
  }

  void yearListOffersSource1sYears_data() {
    QTest::addColumn<QList<int>>("files");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("selection");
    // The files are written with 2009 first, but the list is sorted; the last and so latest year
    // is selected.
    QTest::newRow("two years, last selected")
        << QList<int>{2009, 2007} << QString() << QStringList{"2007", "2009"} << "2009";
    QTest::newRow("any year, ascending") << QList<int>{2024, 2004, 2011, 2009} << QString()
                                         << QStringList{"2004", "2009", "2011", "2024"} << "2024";
    QTest::newRow("none") << QList<int>{} << QString() << QStringList{} << QString();
    // The user may type "A/" for "A"; the file names must still be found.
    QTest::newRow("folder text ending in a separator")
        << QList<int>{2006} << "/" << QStringList{"2006"} << "2006";
  }

  void yearListOffersSource1sYears() {
    QFETCH(QList<int>, files);
    QFETCH(QString, suffix);
    QFETCH(QStringList, offered);
    QFETCH(QString, selection);
    createFolders(dir("A"));
    for (int y : files) writeBytes(dir("A") + "/" + yearFile("SCHL", y), {});
    form_->Edit1->setText(q(dir("A")) + suffix);
    // Nothing happens until the focus enters a control with the enter event.
    QCOMPARE(form_->ListBox1->count(), 0);
    tabFromEdit1();
    QCOMPARE(items(form_->ListBox1), offered);
    QCOMPARE(selected(form_->ListBox1), selection);
  }

  void yearListShowsTheYearsOfTheFolderNowNamed() {
    touchYears(dir("A"), {2008, 2024});
    touchYears(dir("B"), {2006});
    form_->Edit1->setText(q(dir("A")));
    tabFromEdit1();
    QCOMPARE(items(form_->ListBox1), (QStringList{"2008", "2024"}));
    form_->Edit1->setText(q(dir("B")));
    tabFromEdit1();
    QCOMPARE(items(form_->ListBox1), QStringList{"2006"});
    QCOMPARE(selected(form_->ListBox1), QStringLiteral("2006"));
    // Every control with the enter event refreshes the list from Edit1 only.
    form_->Edit1->setText(q(dir("A")));
    // A source 2 that does not exist shows that the refresh pays no heed to Edit2.
    form_->Edit2->setText(q(dir("nowhere")));
    QTest::mouseClick(form_->Memo1, Qt::LeftButton);
    QCOMPARE(items(form_->ListBox1), (QStringList{"2008", "2024"}));
    QCOMPARE(selected(form_->ListBox1), QStringLiteral("2024"));
    // A folder that cannot be read empties the list; the years of the folder named before must not
    // stay on offer.
    form_->Edit1->setText(q(dir("nowhere")));
    tabFromEdit1();
    QCOMPARE(form_->ListBox1->count(), 0);
  }

  // The user can move the selection but never take it away, by mouse or by key.
  void theYearSelectionCannotBeRemoved() {
    touchYears(dir("A"), {2008, 2009});
    form_->Edit1->setText(q(dir("A")));
    tabFromEdit1();
    QListWidget* list = form_->ListBox1;
    const QRect second = list->visualItemRect(list->item(1));
    // The last year, row 1, is selected at the start. In many selection modes Ctrl and a click on
    // the selected row would clear it, and Start would have no year.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, second.center());
    QCOMPARE(selected(list), QStringLiteral("2009"));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(selected(list), QStringLiteral("2009"));
    // A plain click still moves the selection. The key is then tried again on 2008, so the rule
    // holds for any row and not just for the one chosen at the start.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->item(0)).center());
    QCOMPARE(selected(list), QStringLiteral("2008"));
    QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(selected(list), QStringLiteral("2008"));
  }

  void theProtocolScrollsWhenItOverflows() {
    // 40 lines of an 11 pixel font need 440 pixels or more, while the memo is 257 high.
    for (int i = 0; i < 40; ++i) form_->Memo1->appendPlainText(QStringLiteral("Zeile"));
    QCOMPARE(form_->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    // The scroll bar appears once Qt has laid the text out in its event loop, so the check is
    // repeated until it holds or the time is up.
    QTRY_VERIFY(form_->Memo1->verticalScrollBar()->isVisible());
  }

  void aMergeOfALaterYearWritesTheTarget() {
    writeSource(dir("Quelle1"), 2024, 2, 100);
    writeSource(dir("Quelle2"), 2024, 1, 200);
    createFolders(dir("Ziel"));
    tabFromEdit1();
    QCOMPARE(selected(form_->ListBox1), QStringLiteral("2024"));
    QTest::mouseClick(form_->Button4, Qt::LeftButton);
    QCOMPARE(boxTexts(*ui_), QStringList{});
    QCOMPARE(form_->protocolLines().last(),
             QStringLiteral("Zusammengeführte Schlagliste abgespeichert"));
    // Two fields from the first source and one from the second, in records of 509 bytes: 1527 in
    // all.
    QCOMPARE(fileSize(dir("Ziel") + "/SCHL2024.DAT"), 3u * 509u);
    QCOMPARE(form_->Erntejahr, 2024);
  }

  // The window is ready when it opens: the years of the folder in Edit1 are listed already.
  void startRightAfterOpeningMergesTheYearShown() {
    writeSource(dir("Quelle1"), 2009, 2, 100);
    writeSource(dir("Quelle2"), 2009, 2, 200);
    createFolders(dir("Ziel"));
    // init opened a window while Quelle1 was not there yet. Only one built after the files are
    // written can show the years on opening.
    form_.reset();
    openWindow();
    QCOMPARE(QApplication::focusWidget(), form_->Edit1);
    QCOMPARE(items(form_->ListBox1), QStringList{"2009"});
    QCOMPARE(selected(form_->ListBox1), QStringLiteral("2009"));
    // Start is pressed without leaving Edit1 beforehand, so the year merged is the one read on
    // opening.
    QTest::mouseClick(form_->Button4, Qt::LeftButton);
    QCOMPARE(boxTexts(*ui_), QStringList{});
    QCOMPARE(fileSize(dir("Ziel") + "/SCHL2009.DAT"), 4u * 509u);
    QCOMPARE(form_->Erntejahr, 2009);
  }

  void startWithoutAnyYearTellsTheMissingYear() {
    // Both source folders exist but hold no field file, so the list stays empty and there is no
    // year to take.
    createFolders(dir("Quelle1"));
    createFolders(dir("Quelle2"));
    ui_->answerOk();
    QTest::mouseClick(form_->Button4, Qt::LeftButton);
    QCOMPARE(boxTexts(*ui_),
             QStringList{"Eine Jahreseingabe fehlt oder es stehen keine Daten zur Verfügung"});
    QCOMPARE(ui_->boxes.front().kind, BoxKind::Error);
    QCOMPARE(ui_->boxes.front().buttons, BoxButtons::Ok);
    QCOMPARE(form_->protocolLines(),
             (QStringList{QString(), "Zielordner nicht geschrieben: kein Erntejahr"}));
    // Nothing was merged, so the user may fill a folder and press Start again.
    QVERIFY(form_->Button4->isEnabled());
    QCOMPARE(form_->Erntejahr, 0);
  }

  // Leaving Edit1 for a control without an enter event of its own refreshes the list too.
  void leavingEdit1ForButton1RefreshesTheYears() {
    touchYears(dir("A"), {2007});
    QTest::mouseClick(form_->Edit1, Qt::LeftButton);
    form_->Edit1->setText(q(dir("A")));
    // Sets the focus without a click, because a click would open the folder dialog, for which no
    // answer is queued here.
    form_->Button1->setFocus(Qt::MouseFocusReason);
    QCOMPARE(items(form_->ListBox1), QStringList{"2007"});
  }

  void mergeWritesTheTargetAndDisablesStart() {
    writeSource(dir("Quelle1"), 2009, 3, 100);
    writeSource(dir("Quelle2"), 2009, 2, 200);
    createFolders(dir("Ziel"));
    tabFromEdit1();
    QCOMPARE(selected(form_->ListBox1), QStringLiteral("2009"));
    QTest::mouseClick(form_->Button4, Qt::LeftButton);

    QCOMPARE(boxTexts(*ui_), QStringList{});
    // Three fields and two make five records in each file: 5 * 509 = 2545 bytes here, 2560 for the
    // work records and 1280 for the parcel parts.
    QCOMPARE(fileSize(dir("Ziel") + "/SCHL2009.DAT"), 5u * 509u);
    QCOMPARE(fileSize(dir("Ziel") + "/ARB2009.DAT"), 5u * 512u);
    QCOMPARE(fileSize(dir("Ziel") + "/FLUR2009.DAT"), 5u * 256u);
    QVERIFY(fileExists(dir("Ziel") + "/Verpaech.dat"));
    QVERIFY(!form_->Button4->isEnabled());
    QVERIFY(form_->Button5->isEnabled());
    // Button5 is enabled after the merge but stays out of sight, as Button7 lies in its place.
    QVERIFY(!form_->Button5->isVisible());
    QCOMPARE(form_->Erntejahr, 2009);

    const QStringList lines = form_->protocolLines();
    // The sum follows the protocol in order: the empty first line, the heading, the count of
    // source 1, its three fields, the highest index, one line before the fields of source 2, two
    // lines for each of its two fields, the note on the previous state and the closing line. That
    // makes 14, at 0 to 13.
    QCOMPARE(lines.size(), 1 + 1 + 1 + 3 + 1 + 1 + 2 * 2 + 1 + 1);
    QCOMPARE(lines.at(0), QString());
    QCOMPARE(lines.at(1), QStringLiteral("Schläge zusammenführen vom Erntejahr 2009"));
    QCOMPARE(lines.at(2), QStringLiteral("Aus Quelle1 3 Schläge gelesen"));
    QCOMPARE(lines.at(6), QStringLiteral("  größter Indexwert = 3"));
    // Source 1 takes the indexes 1 to 3, so the first field of source 2 moves from 1 to 3 + 1 = 4.
    QCOMPARE(lines.at(9),
             QStringLiteral("  interner Schlagindex des Schlages von 1 auf 4 geändert"));
    QVERIFY(lines.at(lines.size() - 2).startsWith(QStringLiteral("Der vorherige Stand ist in ")));
    QCOMPARE(lines.last(), QStringLiteral("Zusammengeführte Schlagliste abgespeichert"));

    // Start stays disabled: a second merge in this program run is not possible by the button.
    QTest::mouseClick(form_->Button4, Qt::LeftButton);
    QCOMPARE(form_->protocolLines(), lines);
  }

  void declinedOverwriteLeavesTargetAndDisablesStart() {
    writeSource(dir("Quelle1"), 2009, 1, 100);
    writeSource(dir("Quelle2"), 2009, 1, 200);
    createFolders(dir("Ziel"));
    const Bytes old = {1, 2, 3};
    // Three bytes make no valid record, but the file's presence is enough to bring up the
    // question, and its content shows later whether it was touched.
    writeBytes(dir("Ziel") + "/SCHL2009.DAT", old);
    tabFromEdit1();
    ui_->answer(BoxResult::No);
    QTest::mouseClick(form_->Button4, Qt::LeftButton);
    QCOMPARE(boxTexts(*ui_),
             QStringList{"Schlagdaten zu 2009 sind bereits im Zielverzeichnis enthalten. "
                         "Überschreiben?"});
    QCOMPARE(ui_->boxes.front().buttons, BoxButtons::YesNo);
    QCOMPARE(readBytes(dir("Ziel") + "/SCHL2009.DAT"), old);
    // The old file is still alone in the folder, so the refusal came before any other target file
    // was written.
    QCOMPARE(listDataFolder(dir("Ziel")), std::vector<std::string>{"SCHL2009.DAT"});
    // A refusal ends the run like a finished merge: Start is off and Button5 on. A source without
    // data, in the next test, leaves Start on.
    QVERIFY(!form_->Button4->isEnabled());
    QVERIFY(form_->Button5->isEnabled());
    QVERIFY(!form_->protocolLines().contains("Zusammengeführte Schlagliste abgespeichert"));
  }

  void sourceWithoutDataLeavesStartEnabled() {
    writeSource(dir("Quelle1"), 2009, 2, 100);
    createFolders(dir("Quelle2"));
    createFolders(dir("Ziel"));
    tabFromEdit1();
    ui_->answerOk();
    QTest::mouseClick(form_->Button4, Qt::LeftButton);
    QCOMPARE(boxTexts(*ui_), QStringList{"In Quelle 2 sind keine Daten zum Jahr 2009 vorhanden."});
    QVERIFY(form_->Button4->isEnabled());
    QVERIFY(!form_->Button5->isEnabled());
    QCOMPARE(listDataFolder(dir("Ziel")), std::vector<std::string>{});
    // Source 1 had already been read when source 2 turned out to be empty, so its lines remain in
    // the protocol.
    QCOMPARE(form_->protocolLines().at(2), QStringLiteral("Aus Quelle1 2 Schläge gelesen"));

    // The user supplies source 2 and tries again: the protocol goes on below the first run.
    writeSource(dir("Quelle2"), 2009, 1, 200);
    QTest::mouseClick(form_->Button4, Qt::LeftButton);
    QVERIFY(!form_->Button4->isEnabled());
    // One heading for each of the two runs: the second adds to the protocol and does not clear it.
    QCOMPARE(form_->protocolLines().count("Schläge zusammenführen vom Erntejahr 2009"), 2);
    QCOMPARE(form_->protocolLines().last(),
             QStringLiteral("Zusammengeführte Schlagliste abgespeichert"));
  }

  // A failure no step handles (areas beyond the Real's range make the area check overflow) is
  // shown in an error box with its text; the program goes on and Start stays enabled.
  void failureEscapingTheRunIsShownAndStartStaysEnabled() {
    writeSource(dir("Quelle1"), 2009, 1, 100);
    // Each part has an area of 2 to the power of 126, and both belong to field 1, so together they
    // come to 2 to the power of 127.
    const Bytes huge = makeFlur(
        {.index = 1, .gesamt = std::ldexp(1.0L, 126), .teilflaeche = std::ldexp(1.0L, 126)});
    // Replaces the parts that writeSource has just made, so it has to come after that call.
    writeRecords(dir("Quelle1") + "/FLUR2009.DAT", {huge, huge});
    writeSource(dir("Quelle2"), 2009, 1, 200);
    createFolders(dir("Ziel"));
    tabFromEdit1();
    ui_->answerOk();
    QTest::mouseClick(form_->Button4, Qt::LeftButton);
    QCOMPARE(boxTexts(*ui_), QStringList{"Gleitkommaüberlauf"});
    QCOMPARE(ui_->boxes.back().kind, BoxKind::Error);
    QVERIFY(form_->Button4->isEnabled());
    // The failure comes before anything is written, so the target is as empty as before.
    QCOMPARE(listDataFolder(dir("Ziel")), std::vector<std::string>{});
  }

  void folderButtonsUseTheFolderDialog() {
    touchYears(dir("A"), {2007});
    touchYears(dir("B"), {2009});
    form_->Edit1->setText(q(dir("A")));

    // Button2 takes the focus before its click, so the year list is fresh when its dialog opens.
    folderAnswers_.push_back(q(dir("B")));
    QTest::mouseClick(form_->Button2, Qt::LeftButton);
    QCOMPARE(folderStarts_.last(), q(tmp_->path()) + "/Quelle2");
    // The 1 is the year 2007 of folder A. The new text in Edit1 had not been read until Button2
    // took the focus.
    QCOMPARE(yearsWhenChosen_.last(), 1);
    QCOMPARE(form_->Edit2->text(), q(dir("B")));

    // Abbruch leaves the text.
    folderAnswers_.push_back(std::nullopt);
    QTest::mouseClick(form_->Button3, Qt::LeftButton);
    QCOMPARE(folderStarts_.last(), q(tmp_->path()) + "/Ziel");
    QCOMPARE(form_->Edit3->text(), q(tmp_->path()) + "/Ziel");

    // Button1 refreshes the list only after its dialog ends with Ok, from the new folder.
    folderAnswers_.push_back(q(dir("B")));
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    // The dialog starts from the text now in Edit1, which is still folder A.
    QCOMPARE(folderStarts_.last(), q(dir("A")));
    QCOMPARE(form_->Edit1->text(), q(dir("B")));
    QCOMPARE(items(form_->ListBox1), QStringList{"2009"});
    QCOMPARE(selected(form_->ListBox1), QStringLiteral("2009"));

    folderAnswers_.push_back(std::nullopt);
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    QCOMPARE(form_->Edit1->text(), q(dir("B")));
    // Button2 and Button3 once each and Button1 twice. Abbruch counts too, as the start folder is
    // noted before the answer.
    QCOMPARE(folderStarts_.size(), 4);
  }

  void protocolRowSourceWalksEveryLine() {
    writeSource(dir("Quelle1"), 2009, 2, 100);
    writeSource(dir("Quelle2"), 2009, 1, 200);
    createFolders(dir("Ziel"));
    tabFromEdit1();
    QTest::mouseClick(form_->Button4, Qt::LeftButton);

    QStringList rows;
    bool eof = false;
    form_->frUserDataset1First(form_.get());
    // The bound keeps a row source that never reports its end from hanging the test; the check of
    // eof below tells the two cases apart.
    for (int guard = 0; guard < 100; ++guard) {
      QVariant value;
      form_->frReport1GetValue(QStringLiteral("Zeile"), value);
      rows << value.toString();
      // Asked after the row is read and before the next step, because the end is reported on the
      // last line itself and not behind it. Asking before the read would lose that line.
      form_->frUserDataset1CheckEOF(form_.get(), eof);
      if (eof) break;
      form_->frUserDataset1Next(form_.get());
    }
    QVERIFY(eof);
    QCOMPARE(rows, form_->protocolLines());

    // Other value names are left alone, case included.
    QVariant value = QStringLiteral("unchanged");
    form_->frReport1GetValue(QStringLiteral("zeile"), value);
    QCOMPARE(value.toString(), QStringLiteral("unchanged"));
    // The walk has left ReportLine on the last line; First has to bring it back to 0 for another
    // pass.
    form_->frUserDataset1First(form_.get());
    QCOMPARE(form_->ReportLine, 0);
  }

  void sampleDataMergesWithoutAQuestion() {
    const auto makeSamples = [this] {
      // execute waits for the tool and returns its exit code, or a negative number when it cannot
      // be started or crashes. Comparing with 0 covers all of that.
      return QProcess::execute(QStringLiteral(SAMPLE_DATA_TOOL), {q(tmp_->path())});
    };
    QCOMPARE(makeSamples(), 0);
    tabFromEdit1();
    QCOMPARE(items(form_->ListBox1), (QStringList{"2008", "2009"}));
    QTest::mouseClick(form_->Button4, Qt::LeftButton);
    QCOMPARE(boxTexts(*ui_), QStringList{});
    QCOMPARE(form_->protocolLines().last(),
             QStringLiteral("Zusammengeführte Schlagliste abgespeichert"));
    QVERIFY(form_->protocolLines().contains("Schlag Mühlenstück in neuen Datensatz übernommen"));
    // Three records of 175 bytes, 525 in all.
    QCOMPARE(fileSize(dir("Ziel") + "/Verpaech.dat"), 3u * 175u);

    // Folders that exist are never written again.
    const auto before = readBytes(dir("Quelle1") + "/SCHL2009.DAT");
    // The gap is made on purpose: a second run of the tool that filled in single files would bring
    // this one back.
    deleteFile(dir("Quelle2") + "/SCHL2008.DAT");
    QCOMPARE(makeSamples(), 0);
    QCOMPARE(readBytes(dir("Quelle1") + "/SCHL2009.DAT"), before);
    QVERIFY(!fileExists(dir("Quelle2") + "/SCHL2008.DAT"));
    QVERIFY(fileExists(dir("Ziel") + "/SCHL2009.DAT"));
  }

  // "Verlauf…" on a target merged into twice: the dialog lists both states, newest first; Enter
  // on the older one asks and brings back the empty folder, and the year list follows it.
  void historyDialogRestoresTheHighlightedStateAfterTheQuestion() {
    writeSource(dir("Quelle1"), 2009, 2, 100);
    writeSource(dir("Quelle2"), 2009, 1, 200);
    createFolders(dir("Ziel"));
    tabFromEdit1();
    // The slot is called directly, because the first merge disables the button and a second click
    // on it would do nothing. The first call meets an empty target and asks nothing; the second
    // finds the files and needs the answer queued in between.
    form_->Button4Click();
    ui_->answer(BoxResult::Yes);  // Überschreiben?
    form_->Button4Click();
    // Edit1 now names the target, so the year list can show the effect of the restoring: 2009
    // before, nothing after.
    form_->Edit1->setText(q(dir("Ziel")));
    tabFromEdit1();
    QCOMPARE(items(form_->ListBox1), QStringList{"2009"});

    ui_->answer(BoxResult::Yes);  // wiederherstellen?
    QStringList firstRow, header;
    // The click on Button7 does not return until the dialog closes, so the checks are queued now
    // and run in the dialog's own event loop. The locals captured by reference outlive that click.
    QTimer::singleShot(0, this, [&] {
      auto* dialog = dynamic_cast<TVerlauf*>(QApplication::activeModalWidget());
      QVERIFY(dialog != nullptr);
      QCOMPARE(dialog->windowTitle(), QStringLiteral("Verlauf"));
      QCOMPARE(dialog->List->topLevelItemCount(), 2);
      for (int c = 0; c < dialog->List->columnCount(); ++c) {
        header << dialog->List->headerItem()->text(c);
        firstRow << dialog->List->topLevelItem(0)->text(c);
      }
      QCOMPARE(dialog->List->currentItem(), dialog->List->topLevelItem(0));
      QVERIFY(dialog->Note->text().isEmpty());
      // Row 0 is the state before the second merge, row 1 the one before the first, when the
      // target was still empty. The selection starts on row 0, so it has to be moved.
      dialog->List->setCurrentItem(dialog->List->topLevelItem(1));
      QTest::keyClick(dialog->List, Qt::Key_Return);
    });
    QTest::mouseClick(form_->Button7, Qt::LeftButton);

    QCOMPARE(header, (QStringList{"Nr.", "Datum", "Uhrzeit", "Jahr", "Ersetzt durch", "Größe"}));
    QCOMPARE(firstRow.at(0), QStringLiteral("1"));
    QCOMPARE(firstRow.at(3), QStringLiteral("2009"));
    QCOMPARE(firstRow.at(4), QStringLiteral("Zusammenführung"));
    QCOMPARE(ui_->boxes.back().kind, BoxKind::Confirmation);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // The merged files are gone again, as the older state held none.
    QCOMPARE(listDataFolder(dir("Ziel")), std::vector<std::string>{});
    QVERIFY(form_->protocolLines().last().startsWith(QStringLiteral("Wiederhergestellt: ")));
    QCOMPARE(items(form_->ListBox1), QStringList{});
  }

  void historyDialogTellsAFolderWithoutHistoryAndEscapeClosesIt() {
    createFolders(dir("Ziel"));
    QString note;
    // Starts as true, so that false at the end proves that the button was really looked at.
    bool restorable = true;
    QTimer::singleShot(0, this, [&] {
      auto* dialog = dynamic_cast<TVerlauf*>(QApplication::activeModalWidget());
      QVERIFY(dialog != nullptr);
      note = dialog->Note->text();
      restorable = dialog->Btn_zurueckholen->isEnabled();
      QTest::keyClick(dialog->List, Qt::Key_Return);  // nothing to restore: stays open
      QVERIFY(QApplication::activeModalWidget() == dialog);
      // Needed to end the dialog, or the click on Button7 below would not return.
      QTest::keyClick(dialog->List, Qt::Key_Escape);
    });
    QTest::mouseClick(form_->Button7, Qt::LeftButton);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(note, q("Im Ordner " + dir("Ziel") + " ist kein früherer Stand aufbewahrt."));
    QVERIFY(!restorable);
    QCOMPARE(boxTexts(*ui_), QStringList{});
    // Looking at the history without restoring leaves no line in the protocol.
    QCOMPARE(form_->protocolLines(), QStringList{QString()});
  }

  void beendenClosesTheWindow() {
    writeSource(dir("Quelle1"), 2009, 1, 100);
    writeSource(dir("Quelle2"), 2009, 1, 200);
    createFolders(dir("Ziel"));
    tabFromEdit1();
    QTest::mouseClick(form_->Button4, Qt::LeftButton);
    QVERIFY(form_->isVisible());
    QTest::mouseClick(form_->Button6, Qt::LeftButton);
    QVERIFY(!form_->isVisible());
    // After a merge the window closes without a question, so no answer is queued.
    QCOMPARE(boxTexts(*ui_), QStringList{});
  }
};

// Supplies main with a QApplication, which the window needs, and runs the private slots one after
// the other.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
