/*
 * Drives the logic of the main window and its history dialog without a toolkit, while merges and
 * restores work on files in a temporary folder. A fake view holds the folder fields, the year list
 * and the protocol, and the logic reads and writes them through the view interface. Answers to
 * message boxes and folder dialogs must be queued before the click that needs them. The history
 * tests first merge twice into one target, so that there are two earlier states to list, restore
 * or damage.
 */
#include "main_window_logic.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "file_services.h"
#include "fixture_records.h"
#include "folder_history.h"
#include "folder_lock.h"
#include "history_dialog_logic.h"
#include "program_run.h"
#include "records.h"
#include "scripted_interaction.h"
#include "temp_folder.h"

namespace {

// The view as a toolkit would keep it, with the folder dialog answered from a queue.
struct FakeView : MainWindowView {
  // Empty until FormCreate or a test fills it; folderText() throws for a field that has not been
  // set.
  std::map<FolderField, std::string> folders;
  std::vector<std::string> yearItems;
  std::optional<std::size_t> selected;
  std::vector<std::string> protocol;
  int mergeEnds = 0;
  bool closed = false;
  // Taken from the front, one for each dialog opened; an empty optional stands for Abbruch.
  std::deque<std::optional<std::string>> dialogAnswers;
  std::vector<std::string> dialogStarts;
  // What the user does in the dialog "Verlauf".
  std::function<void(HistoryDialogLogic&)> inHistory = [](HistoryDialogLogic&) {};

  std::string folderText(FolderField f) const override { return folders.at(f); }
  void setFolderText(FolderField f, const std::string& t) override { folders[f] = t; }
  void showYears(const std::vector<std::string>& items, std::optional<std::size_t> s) override {
    yearItems = items;
    selected = s;
  }
  std::optional<std::size_t> selectedYear() const override { return selected; }
  void appendProtocolLine(const std::string& line) override { protocol.push_back(line); }
  void mergeEnded() override { ++mergeEnds; }
  std::optional<std::string> chooseFolder(const std::string& start) override {
    dialogStarts.push_back(start);
    EXPECT_FALSE(dialogAnswers.empty()) << "unexpected folder dialog";
    // EXPECT_FALSE records the failure but goes on, so this return keeps front() from being called
    // on an empty queue.
    if (dialogAnswers.empty()) return std::nullopt;
    auto answer = dialogAnswers.front();
    dialogAnswers.pop_front();
    return answer;
  }
  // Runs the user's part to its end before returning, as a modal dialog does, so results are ready
  // once Button7Click() is back.
  void showHistory(HistoryDialogLogic& dialog) override { inHistory(dialog); }
  void close() override { closed = true; }
};

// The file stays empty: for the year list its name is enough.
void touchFieldFile(const std::string& folder, int year) {
  createFolders(folder);
  writeBytes(pathIn(folder, SchlagFileName(static_cast<std::uint16_t>(year))), {});
}

// A source with consistent data for the year: no check asks anything.
void writeSourceYear(const std::string& folder, std::uint16_t year, int fields) {
  createFolders(folder);
  std::vector<Bytes> schlag, flur;
  for (int i = 1; i <= fields; ++i) {
    const auto index = static_cast<std::int16_t>(i);
    // The number depends on how many fields the source has, which keeps the sources apart: two
    // fields give 201 and 202, a single field gives 101.
    schlag.push_back(makeSchlag(
        {.index = index, .flaeche = 1.0L, .betrNr = static_cast<std::uint16_t>(fields * 100 + i)}));
    flur.push_back(makeFlur({.index = index, .text3 = Text::fromUtf8(std::to_string(i))}));
  }
  writeRecords(pathIn(folder, SchlagFileName(year)), schlag);
  // Written without records but still present, like the lease file below, so the source has its
  // full set of files.
  writeRecords(pathIn(folder, ArbeitFileName(year)), {});
  writeRecords(pathIn(folder, FlurFileName(year)), flur);
  writeRecords(pathIn(folder, "Verpaech.dat"), {});
}

class MainWindowLogicTest : public ::testing::Test {
 public:
  // Construction follows this order: run uses tmp and ui, and logic uses run and view, so each
  // must be declared after what it refers to.
  TempFolder tmp;
  ScriptedInteraction ui;
  ProgramRun run{tmp / "schlagmerge", ui};
  FakeView view;
  MainWindowLogic logic{run, view};
};

TEST_F(MainWindowLogicTest, OpensWithDefaultFoldersAndTheYearsOfSource1AlreadyListed) {
  for (const int year : {2004, 2009, 2011, 2024}) touchFieldFile(tmp / "data/Quelle1", year);
  logic.FormCreate(tmp / "data");
  EXPECT_EQ(view.folders[FolderField::Quelle1], pathIn(tmp / "data", "Quelle1"));
  EXPECT_EQ(view.folders[FolderField::Quelle2], pathIn(tmp / "data", "Quelle2"));
  EXPECT_EQ(view.folders[FolderField::Ziel], pathIn(tmp / "data", "Ziel"));
  EXPECT_EQ(view.yearItems, (std::vector<std::string>{"2004", "2009", "2011", "2024"}));
  // Index 3 is 2024: the newest year is preselected, so a merge can start without a choice.
  EXPECT_EQ(view.selected, 3u);
}

TEST_F(MainWindowLogicTest, YearListFollowsTheFolderNowInEdit1) {
  touchFieldFile(tmp / "a", 2008);
  touchFieldFile(tmp / "b", 2006);
  touchFieldFile(tmp / "b", 2007);
  view.folders[FolderField::Quelle1] = tmp / "a";
  logic.Edit1Exit();
  EXPECT_EQ(view.yearItems, std::vector<std::string>{"2008"});
  view.folders[FolderField::Quelle1] = tmp / "b";
  logic.Edit1Exit();
  EXPECT_EQ(view.yearItems, (std::vector<std::string>{"2006", "2007"}));
  EXPECT_EQ(view.selected, 1u);
  // A missing folder is no error here; it empties the list and clears the selection, so no year of
  // the previous folder stays behind.
  view.folders[FolderField::Quelle1] = tmp / "missing";
  logic.Edit1Exit();
  EXPECT_TRUE(view.yearItems.empty());
  EXPECT_EQ(view.selected, std::nullopt);
}

TEST_F(MainWindowLogicTest, FolderButtonsTakeTheDialogsFolderAndOnlySource1RefreshesTheYears) {
  touchFieldFile(tmp / "chosen", 2009);
  logic.FormCreate(tmp.path());
  const auto before = view.folders;
  // Used in click order: Button1 is cancelled, Button1 again takes "chosen", then Button2 and
  // Button3 take the other two.
  view.dialogAnswers = {std::nullopt, tmp / "chosen", tmp / "other", tmp / "target"};
  logic.Button1Click();  // Abbruch
  EXPECT_EQ(view.folders, before);
  logic.Button1Click();
  EXPECT_EQ(view.folders[FolderField::Quelle1], tmp / "chosen");
  EXPECT_EQ(view.yearItems, std::vector<std::string>{"2009"});
  logic.Button2Click();
  logic.Button3Click();
  EXPECT_EQ(view.folders[FolderField::Quelle2], tmp / "other");
  EXPECT_EQ(view.folders[FolderField::Ziel], tmp / "target");
  EXPECT_EQ(view.yearItems, std::vector<std::string>{"2009"});
  // Each dialog starts at the folder in its field. Quelle1 appears twice with its old folder,
  // because the cancelled dialog had changed nothing.
  EXPECT_EQ(view.dialogStarts, (std::vector<std::string>{
                                   before.at(FolderField::Quelle1), before.at(FolderField::Quelle1),
                                   before.at(FolderField::Quelle2), before.at(FolderField::Ziel)}));
}

TEST_F(MainWindowLogicTest, StartWithoutAYearTellsTheMissingYearAndKeepsStartEnabled) {
  // There is no source folder below tmp, so the list has no year to select.
  logic.FormCreate(tmp.path());
  ui.answerOk();
  logic.Button4Click();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].kind, BoxKind::Error);
  // The click stops at the missing year, before any merge that could end.
  EXPECT_EQ(view.mergeEnds, 0);
}

TEST_F(MainWindowLogicTest, StartRightAfterOpeningMergesTheSelectedYear) {
  writeSourceYear(tmp / "Quelle1", 2009, 2);
  writeSourceYear(tmp / "Quelle2", 2009, 1);
  // The target exists but is empty, so there is nothing to overwrite and no question to answer.
  createFolders(tmp / "Ziel");
  logic.FormCreate(tmp.path());
  logic.Button4Click();
  // The text after << is evaluated only when the check fails; with no boxes, front() would have
  // nothing to return.
  EXPECT_TRUE(ui.boxes.empty()) << ui.texts().front();
  EXPECT_EQ(view.mergeEnds, 1);
  EXPECT_EQ(logic.Erntejahr(), 2009);
  EXPECT_TRUE(fileExists(pathIn(tmp / "Ziel", "SCHL2009.DAT")));
  EXPECT_GT(view.protocol.size(), 3u);
}

TEST_F(MainWindowLogicTest, AFailureEscapingAHandlerIsShownAsAnErrorBox) {
  ui.answerOk();
  // handle() catches the exception and shows its what() text, then leaves the cursor at its
  // default shape.
  logic.handle([] { throw std::runtime_error("kaputt"); });
  ASSERT_EQ(ui.texts(), std::vector<std::string>{"kaputt"});
  EXPECT_EQ(ui.boxes[0].kind, BoxKind::Error);
  EXPECT_EQ(ui.cursors.back(), CursorShape::Default);
}

// Two merges into Ziel: the first into the empty folder, the second over the first one's files.
class HistoryDialogTest : public MainWindowLogicTest {
 public:
  void SetUp() override {
    writeSourceYear(tmp / "Quelle1", 2009, 2);
    writeSourceYear(tmp / "Quelle2", 2009, 1);
    createFolders(tmp / "Ziel");
    logic.FormCreate(tmp.path());
  }
  // Call it once in a test: firstMergeBytes adds up and is not reset.
  void mergeTwice() {
    logic.Button4Click();
    // Measured between the merges, because the second one replaces these files and their total
    // size is what the newest history row must show.
    for (const std::string& name : listDataFolder(tmp / "Ziel"))
      firstMergeBytes += fileSize(pathIn(tmp / "Ziel", name));
    ui.answer(BoxResult::Yes);  // Überschreiben?
    logic.Button4Click();
    // Drops the lines of both merges, so the tests see only what the restore writes.
    view.protocol.clear();
  }
  // Opens "Verlauf…", keeps what it showed and presses "Zurückholen" on the row.
  bool restoreRow(std::size_t row) {
    // Stays false if the dialog never opens, so a missing dialog fails the caller's check for
    // true.
    bool done = false;
    view.inHistory = [&](HistoryDialogLogic& d) {
      // Copied, so that the rows can be checked after the dialog has closed.
      rows = d.rows();
      EXPECT_EQ(d.note(), "");
      EXPECT_EQ(d.firstRow(), 0u);
      done = d.Zurueckholen(row);
    };
    logic.Button7Click();
    return done;
  }
  // Holds the target locked during the "busy" case and is reset after it.
  std::optional<FolderLock> writer;
  // Name of the state made unreadable; while it is empty, the loop below expects no row that can
  // be restored.
  std::string damaged;
  std::uint64_t firstMergeBytes = 0;
  std::vector<HistoryRow> rows;
};

TEST_F(HistoryDialogTest, ListsTheStatesNewestFirstAndRestoresTheHighlightedOneAfterYes) {
  mergeTwice();
  // The year list follows a restore: here source 1 is the folder restored.
  view.folders[FolderField::Quelle1] = tmp / "Ziel";
  logic.Edit1Exit();
  ASSERT_EQ(view.yearItems, std::vector<std::string>{"2009"});
  ui.answer(BoxResult::Yes);

  // Row 1 is the older state, from before the first merge, when the target was still empty.
  EXPECT_TRUE(restoreRow(1));

  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].cells[0], "1");
  EXPECT_EQ(rows[1].cells[0], "2");
  for (const HistoryRow& r : rows) {
    ASSERT_EQ(r.cells.size(), HistoryDialogLogic::columns().size());
    EXPECT_EQ(r.cells[3], "2009");
    EXPECT_EQ(r.cells[4], "Zusammenführung");
    EXPECT_EQ(r.cells[1].size(), 10u) << r.cells[1];  // 17.12.2026
    EXPECT_EQ(r.cells[2].size(), 8u) << r.cells[2];   // 23:40:12
  }
  // The newest kept the first merge's files; the oldest only noted the names it made.
  EXPECT_EQ(rows[0].cells[5], sizeCell(firstMergeBytes));
  EXPECT_EQ(rows[1].cells[5], "0 KB");

  // The first box is the overwrite question of the second merge, the second asks to confirm the
  // restore.
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[1].kind, BoxKind::Confirmation);
  EXPECT_EQ(ui.texts()[1].rfind("Den Stand vor der Zusammenführung vom ", 0), 0u);
  // Back to the empty folder of before the first merge.
  EXPECT_TRUE(listDataFolder(tmp / "Ziel").empty());
  ASSERT_FALSE(view.protocol.empty());
  EXPECT_EQ(view.protocol.back().rfind("Wiederhergestellt: der Stand vor der Zusammenführung", 0),
            0u);
  EXPECT_NE(view.protocol.back().find("(zurückholen mit »Verlauf…«)"), std::string::npos)
      << view.protocol.back();
  // The restore emptied the folder that is also source 1, so the year list was read again without
  // a call of Edit1Exit() here.
  EXPECT_TRUE(view.yearItems.empty());
}

TEST_F(HistoryDialogTest, NoLeavesTheFolderAndTheDialogOpen) {
  mergeTwice();
  const auto before = listFolder(tmp / "Ziel");
  // The bytes are compared too, since a list of names would not show a changed content.
  const Bytes field = readBytes(pathIn(tmp / "Ziel", "SCHL2009.DAT"));
  const auto shownYears = view.yearItems;
  ui.answer(BoxResult::No);

  EXPECT_FALSE(restoreRow(0));

  EXPECT_EQ(listFolder(tmp / "Ziel"), before);
  EXPECT_EQ(readBytes(pathIn(tmp / "Ziel", "SCHL2009.DAT")), field);
  EXPECT_EQ(view.protocol.back(), "Nicht wiederhergestellt: abgelehnt");
  EXPECT_EQ(view.yearItems, shownYears);
}

// What the dialog tells instead of a list it cannot show whole.
TEST_F(HistoryDialogTest, TellsAFolderWithoutHistoryABusyFolderAndADamagedState) {
  // The cases share one fixture and run in this order. "damaged" comes last because its merges
  // create the history that the earlier cases must not find.
  const struct {
    const char* name;
    std::function<void(HistoryDialogTest&)> arrange;
    std::function<std::string(HistoryDialogTest&)> note;
  } cases[] = {
      {"no history", [](HistoryDialogTest&) {},
       [](HistoryDialogTest& t) {
         return "Im Ordner " + pathIn(t.tmp.path(), "Ziel") +
                " ist kein früherer Stand aufbewahrt.";
       }},
      {"no folder",
       [](HistoryDialogTest& t) { t.view.folders[FolderField::Ziel] = t.tmp / "fehlt"; },
       [](HistoryDialogTest& t) { return t.tmp / "fehlt"; }},
      {"busy",
       [](HistoryDialogTest& t) { t.writer.emplace(t.tmp / "Ziel", FolderLock::Kind::Exclusive); },
       [](HistoryDialogTest&) {
         return std::string("wird gerade von einem anderen Programmlauf beschrieben");
       }},
      {"damaged",
       [](HistoryDialogTest& t) {
         t.mergeTwice();
         const FolderHistory history(t.tmp / "Ziel");
         // Generations come newest first like the rows, so entry 1 is the state shown in row 1.
         t.damaged = history.generations()[1].name;
         writeBytes(history.filePath(t.damaged, ".schlagmerge-stand"), {'?'});
       },
       [](HistoryDialogTest& t) {
         return pathIn(FolderHistory(t.tmp / "Ziel").path(), t.damaged);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange(*this);
    // Asked after arrange, because the "damaged" note needs the name that arrange stores.
    const std::string expected = c.note(*this);
    bool opened = false;
    view.inHistory = [&](HistoryDialogLogic& d) {
      opened = true;
      // Searches for a part of the note, since some cases give only a path or a phrase from it.
      EXPECT_NE(d.note().find(expected), std::string::npos) << d.note();
      // A damaged state keeps its row and cannot be restored; the sound newer one still can.
      const std::optional<std::size_t> row =
          damaged.empty() ? d.firstRow() : std::optional<std::size_t>(1);
      if (!damaged.empty()) {
        EXPECT_TRUE(d.canRestore(0));
      }
      EXPECT_FALSE(d.canRestore(row));
      EXPECT_FALSE(d.Zurueckholen(row));
    };
    // Counted after arrange, whose merges may ask a question. The click itself must add no box:
    // the trouble is told in the dialog's note.
    const auto boxes = ui.boxes.size();
    logic.Button7Click();
    EXPECT_TRUE(opened);
    EXPECT_EQ(ui.boxes.size(), boxes);
    // Frees the lock before the next case merges into the same folder; the line below takes back
    // the folder changed by "no folder".
    writer.reset();
    view.folders[FolderField::Ziel] = tmp / "Ziel";
  }
}

TEST(HistorySizes, InKilobytesRoundedUpWithThousandsMarked) {
  // A started kilobyte counts as a whole one: 1024 bytes are 1 KB and 1025 are 2 KB, so a single
  // byte never shows as 0 KB. The last case lies one byte under 1234567 KB and is rounded up to
  // it.
  const std::pair<std::uint64_t, const char*> cases[] = {{0, "0 KB"},
                                                         {1, "1 KB"},
                                                         {1024, "1 KB"},
                                                         {1025, "2 KB"},
                                                         {1234 * 1024, "1.234 KB"},
                                                         {1234567ull * 1024 - 1, "1.234.567 KB"}};
  for (const auto& [bytes, shown] : cases) EXPECT_EQ(sizeCell(bytes), shown) << bytes;
}

TEST_F(MainWindowLogicTest, BeendenClosesTheView) {
  logic.Button6Click();
  EXPECT_TRUE(view.closed);
}

}  // namespace
