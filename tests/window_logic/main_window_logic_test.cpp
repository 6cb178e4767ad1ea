#include "main_window_logic.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "file_services.h"
#include "fixture_records.h"
#include "program_run.h"
#include "records.h"
#include "scripted_interaction.h"
#include "temp_folder.h"

namespace {

// The view as a toolkit would keep it, with the folder dialog answered from a queue.
struct FakeView : MainWindowView {
  std::map<FolderField, std::string> folders;
  std::vector<std::string> yearItems;
  std::optional<std::size_t> selected;
  std::vector<std::string> protocol;
  int mergeEnds = 0;
  bool closed = false;
  std::deque<std::optional<std::string>> dialogAnswers;
  std::vector<std::string> dialogStarts;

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
    if (dialogAnswers.empty()) return std::nullopt;
    auto answer = dialogAnswers.front();
    dialogAnswers.pop_front();
    return answer;
  }
  void close() override { closed = true; }
};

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
    schlag.push_back(makeSchlag(
        {.index = index, .flaeche = 1.0L, .betrNr = static_cast<std::uint16_t>(fields * 100 + i)}));
    flur.push_back(makeFlur({.index = index, .text3 = Text::fromUtf8(std::to_string(i))}));
  }
  writeRecords(pathIn(folder, SchlagFileName(year)), schlag);
  writeRecords(pathIn(folder, ArbeitFileName(year)), {});
  writeRecords(pathIn(folder, FlurFileName(year)), flur);
  writeRecords(pathIn(folder, "Verpaech.dat"), {});
}

class MainWindowLogicTest : public ::testing::Test {
 protected:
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
  view.folders[FolderField::Quelle1] = tmp / "missing";
  logic.Edit1Exit();
  EXPECT_TRUE(view.yearItems.empty());
  EXPECT_EQ(view.selected, std::nullopt);
}

TEST_F(MainWindowLogicTest, FolderButtonsTakeTheDialogsFolderAndOnlySource1RefreshesTheYears) {
  touchFieldFile(tmp / "chosen", 2009);
  logic.FormCreate(tmp.path());
  const auto before = view.folders;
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
  EXPECT_EQ(view.dialogStarts, (std::vector<std::string>{
                                   before.at(FolderField::Quelle1), before.at(FolderField::Quelle1),
                                   before.at(FolderField::Quelle2), before.at(FolderField::Ziel)}));
}

TEST_F(MainWindowLogicTest, StartWithoutAYearTellsTheMissingYearAndKeepsStartEnabled) {
  logic.FormCreate(tmp.path());
  ui.answerOk();
  logic.Button4Click();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].kind, BoxKind::Error);
  EXPECT_EQ(view.mergeEnds, 0);
}

TEST_F(MainWindowLogicTest, StartRightAfterOpeningMergesTheSelectedYear) {
  writeSourceYear(tmp / "Quelle1", 2009, 2);
  writeSourceYear(tmp / "Quelle2", 2009, 1);
  createFolders(tmp / "Ziel");
  logic.FormCreate(tmp.path());
  logic.Button4Click();
  EXPECT_TRUE(ui.boxes.empty()) << ui.texts().front();
  EXPECT_EQ(view.mergeEnds, 1);
  EXPECT_EQ(logic.Erntejahr(), 2009);
  EXPECT_TRUE(fileExists(pathIn(tmp / "Ziel", "SCHL2009.DAT")));
  EXPECT_GT(view.protocol.size(), 3u);
}

TEST_F(MainWindowLogicTest, AFailureEscapingAHandlerIsShownAsAnErrorBox) {
  ui.answerOk();
  logic.handle([] { throw std::runtime_error("kaputt"); });
  ASSERT_EQ(ui.texts(), std::vector<std::string>{"kaputt"});
  EXPECT_EQ(ui.boxes[0].kind, BoxKind::Error);
  EXPECT_EQ(ui.cursors.back(), CursorShape::Default);
}

TEST_F(MainWindowLogicTest, BeendenClosesTheView) {
  logic.Button6Click();
  EXPECT_TRUE(view.closed);
}

}  // namespace
