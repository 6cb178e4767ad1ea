#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "file_seam.h"
#include "file_services.h"
#include "store_fixture.h"

namespace {
using ::testing::ElementsAre;

class StoreSave : public ::testing::Test, public StoreFixture {
 protected:
  StoreSave() {
    state.CheckOnLoad = false;
    store.Erntejahr = 2005;
  }
  // Old files in the data folder, and a store holding new records for them.
  void oldFilesAndNewRecords() {
    writeBytes(file("SCHL2005.DAT"), oldSchlag);
    writeBytes(file("ARB2005.DAT"), oldArbeit);
    writeBytes(file("FLUR2005.DAT"), oldFlur);
    store.SchlagList.append(newSchlag.data(), 2);
    store.ArbeitList.append(newArbeit.data(), 1);
    store.FlurList.append(newFlur.data(), 1);
  }
  std::vector<std::string> files() const { return listFolder(data); }

  TOSchlaege store{context()};
  const Bytes oldSchlag = makeSchlag({.index = 1, .name = "Alt"});
  const Bytes oldArbeit = makeArbeit({.seed = 20});
  const Bytes oldFlur = makeFlur({.seed = 30});
  const Bytes newSchlag =
      concat({makeSchlag({.index = 5, .name = "Neu"}), makeSchlag({.index = 6})});
  const Bytes newArbeit = makeArbeit({.index = 5, .seed = 21});
  const Bytes newFlur = makeFlur({.index = 5, .seed = 31});
};

TEST_F(StoreSave, WritesTheThreeFilesAfterCopyingEachOldOneToBak) {
  oldFilesAndNewRecords();
  EXPECT_TRUE(store.SaveYear());

  EXPECT_EQ(readBytes(file("SCHL2005.DAT")), newSchlag);
  EXPECT_EQ(readBytes(file("ARB2005.DAT")), newArbeit);
  EXPECT_EQ(readBytes(file("FLUR2005.DAT")), newFlur);
  EXPECT_EQ(readBytes(file("SCHL2005.bak")), oldSchlag);
  EXPECT_EQ(readBytes(file("ARB2005.bak")), oldArbeit);
  EXPECT_EQ(readBytes(file("FLUR2005.bak")), oldFlur);
  EXPECT_FALSE(store.SaveError);
  EXPECT_TRUE(store.SaveFailures.empty());
  const std::string d = data + "/";
  EXPECT_THAT(
      logLines(),
      ElementsAre(
          "CALL   Schlagliste 2005 speichern", "IO     Löschen von " + d + "SCHL2005.bak File",
          "IO     Anlegen von " + d + "SCHL2005.bak File", "IO     Speichern" + d + "SCHL2005.DAT",
          "IO     Löschen von " + d + "ARB2005.bak File",
          "IO     Anlegen von " + d + "ARB2005.bak File", "IO     Speichern" + d + "ARB2005.DAT",
          "CALL   FlurDaten speichern", "IO     Löschen von " + d + "FLUR2005.bak File",
          "IO     Anlegen von " + d + "FLUR2005.bak File",
          "IO     Speichern" + d + "FLUR2005.DAT"));
  EXPECT_THAT(ui.cursors, ElementsAre(CursorShape::Busy, CursorShape::Arrow));
}

TEST_F(StoreSave, EmptyFieldListDeletesTheFieldFileAfterItsBackup) {
  oldFilesAndNewRecords();
  store.SchlagList.clear();
  EXPECT_TRUE(store.SaveYear());
  EXPECT_THAT(files(), ElementsAre("ARB2005.DAT", "FLUR2005.DAT", "SCHL2005.bak"));
  EXPECT_EQ(readBytes(file("SCHL2005.bak")), oldSchlag);
  EXPECT_EQ(readBytes(file("ARB2005.DAT")), oldArbeit);
  EXPECT_TRUE(ui.cursors.empty());
}

TEST_F(StoreSave, EmptyWorkAndParcelListsLeaveTheirFiles) {
  oldFilesAndNewRecords();
  store.ArbeitList.clear();
  store.FlurList.clear();
  EXPECT_TRUE(store.SaveYear());
  EXPECT_EQ(readBytes(file("ARB2005.DAT")), oldArbeit);
  EXPECT_EQ(readBytes(file("FLUR2005.DAT")), oldFlur);
  // The work file is copied all the same; the parcel file is not.
  EXPECT_TRUE(fileExists(file("ARB2005.bak")));
  EXPECT_FALSE(fileExists(file("FLUR2005.bak")));
}

TEST_F(StoreSave, EachFileIsBackedUpOncePerProgramRun) {
  oldFilesAndNewRecords();
  store.SaveYear();
  store.SaveYear();
  EXPECT_EQ(readBytes(file("SCHL2005.bak")), oldSchlag);
  EXPECT_EQ(readBytes(file("FLUR2005.bak")), oldFlur);

  // A new program run makes a new copy.
  FieldDataState fresh;
  fresh.DataPath = data + "/";
  TOSchlaege later({fresh, log, ui, ','});
  later.Erntejahr = 2005;
  later.SchlagList.append(newSchlag.data(), 1);
  later.SaveYear();
  EXPECT_EQ(readBytes(file("SCHL2005.bak")), newSchlag);
}

TEST_F(StoreSave, BackupRegisterFoldsOnlyAtoZ) {
  createFolder(tmp / "Data2");
  createFolder(tmp / "data2");
  createFolder(tmp / "DÄTA");
  createFolder(tmp / "däta");
  for (const char* f : {"Data2", "data2", "DÄTA", "däta"})
    writeBytes(tmp / f + "/SCHL2005.DAT", oldSchlag);
  store.MakeBackup(tmp / "Data2/SCHL2005.DAT");
  store.MakeBackup(tmp / "data2/SCHL2005.DAT");
  store.MakeBackup(tmp / "DÄTA/SCHL2005.DAT");
  store.MakeBackup(tmp / "däta/SCHL2005.DAT");
  EXPECT_TRUE(fileExists(tmp / "Data2/SCHL2005.bak"));
  EXPECT_FALSE(fileExists(tmp / "data2/SCHL2005.bak"));
  EXPECT_TRUE(fileExists(tmp / "DÄTA/SCHL2005.bak"));
  EXPECT_TRUE(fileExists(tmp / "däta/SCHL2005.bak"));
}

TEST_F(StoreSave, NoBackupsWhenSwitchedOff) {
  state.BackupEnabled = false;
  oldFilesAndNewRecords();
  writeBytes(file("SCHL2005.bak"), {1, 2, 3});
  store.SaveYear();
  EXPECT_THAT(files(), ElementsAre("ARB2005.DAT", "FLUR2005.DAT", "SCHL2005.DAT", "SCHL2005.bak"));
  EXPECT_EQ(readBytes(file("SCHL2005.bak")), (Bytes{1, 2, 3}));
}

TEST_F(StoreSave, FailedFieldFileSkipsTheWorkFileButNotTheParcelFile) {
  oldFilesAndNewRecords();
  ui.answerOk();
  fileseam::arm({FileOp::Write, 1, true, false, ".SCHL2005.DAT"});
  EXPECT_FALSE(store.SaveYear());
  fileseam::disarm();

  EXPECT_TRUE(store.SaveError);
  EXPECT_EQ(readBytes(file("SCHL2005.DAT")), oldSchlag);
  EXPECT_EQ(readBytes(file("ARB2005.DAT")), oldArbeit);
  EXPECT_EQ(readBytes(file("FLUR2005.DAT")), newFlur);
  EXPECT_THAT(store.SaveFailures, ElementsAre("SCHL2005.DAT"));
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Schlagdaten konnten nicht gespeichert werden!");
  EXPECT_EQ(ui.boxes[0].kind, BoxKind::Error);
  const auto lines = logLines();
  EXPECT_EQ(lines.back(), "ERROR  Schlagdaten 2005 konnten nicht gespeichert werden!");
  EXPECT_EQ(lines[4].rfind("ERROR  Schlag speichern EJ 2005 : ", 0), 0u) << lines[4];
}

TEST_F(StoreSave, FailedWorkOrParcelFileIsLoggedButTheSaveSucceeds) {
  const std::pair<const char*, const char*> cases[] = {
      {".ARB2005.DAT", "ERROR  Arbeitsdaten speichern EJ 2005 : "},
      {".FLUR2005.DAT", "ERROR  Flurdaten speichern EJ 2005 : "},
  };
  for (const auto& [file, line] : cases) {
    StoreSave::TearDown();
    StoreFixture fresh;
    TOSchlaege s(fresh.context());
    s.Erntejahr = 2005;
    s.SchlagList.append(newSchlag.data(), 2);
    s.ArbeitList.append(newArbeit.data(), 1);
    s.FlurList.append(newFlur.data(), 1);
    fileseam::arm({FileOp::Write, 1, true, false, file});
    EXPECT_TRUE(s.SaveYear()) << file;
    fileseam::disarm();
    EXPECT_EQ(s.SaveFailures, std::vector<std::string>{std::string(file).substr(1)});
    EXPECT_TRUE(fresh.ui.boxes.empty());
    bool logged = false;
    for (const auto& l : fresh.logLines()) logged |= l.rfind(line, 0) == 0;
    EXPECT_TRUE(logged) << file;
  }
}

TEST_F(StoreSave, FailedBackupCopyIsReportedAndRetriedNextTime) {
  oldFilesAndNewRecords();
  ui.answerOk();
  fileseam::arm({FileOp::Copy, 1, false, false, "SCHL2005.DAT"});
  EXPECT_TRUE(store.SaveYear());
  fileseam::disarm();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            "Bak Datei von " + data + "/SCHL2005.DAT konnte nicht angelegt werden.");
  EXPECT_FALSE(fileExists(file("SCHL2005.bak")));
  store.SaveYear();
  EXPECT_EQ(readBytes(file("SCHL2005.bak")), newSchlag);
}

// Whatever step of the save fails, each data file holds its old or its complete new content,
// each .bak the old content, and no temporary file stays behind.
TEST_F(StoreSave, AFailureAtAnyStepLeavesWholeFiles) {
  int walked = 0;
  for (const bool persistent : {false, true}) {
    for (std::uint64_t n = 1;; ++n) {
      StoreFixture f;
      writeBytes(f.file("SCHL2005.DAT"), oldSchlag);
      writeBytes(f.file("ARB2005.DAT"), oldArbeit);
      writeBytes(f.file("FLUR2005.DAT"), oldFlur);
      f.ui.answerOk(10);
      TOSchlaege s(f.context());
      s.Erntejahr = 2005;
      s.SchlagList.append(newSchlag.data(), 2);
      s.ArbeitList.append(newArbeit.data(), 1);
      s.FlurList.append(newFlur.data(), 1);
      fileseam::arm({std::nullopt, n, persistent, false, f.data});
      s.SaveYear();
      const bool injected = fileseam::injected();
      fileseam::disarm();
      if (!injected) break;
      ++walked;
      const std::pair<const char*, std::pair<const Bytes*, const Bytes*>> expect[] = {
          {"SCHL2005", {&oldSchlag, &newSchlag}},
          {"ARB2005", {&oldArbeit, &newArbeit}},
          {"FLUR2005", {&oldFlur, &newFlur}}};
      for (const auto& [name, contents] : expect) {
        const Bytes now = readBytes(f.file(std::string(name) + ".DAT"));
        EXPECT_TRUE(now == *contents.first || now == *contents.second) << name << " n=" << n;
        if (fileExists(f.file(std::string(name) + ".bak"))) {
          EXPECT_EQ(readBytes(f.file(std::string(name) + ".bak")), *contents.first) << name;
        }
      }
      for (const auto& entry : listFolder(f.data)) EXPECT_NE(entry[0], '.') << entry << " n=" << n;
    }
  }
  EXPECT_GT(walked, 10);
}
}  // namespace
