#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>

#include "file_seam.h"
#include "file_services.h"
#include "folder_transaction.h"
#include "store_fixture.h"
#include "system_traits.h"

namespace {
using ::testing::ElementsAre;
using End = SaveOutcome::End;

class StoreSave : public ::testing::Test, public StoreFixture {
 protected:
  StoreSave() {
    state.CheckOnLoad = false;
    store.data.Erntejahr = 2005;
  }
  // Old files in the data folder, and a store holding new records for them.
  void oldFilesAndNewRecords() {
    writeOldFiles(*this);
    fillNewRecords(store);
  }
  void writeOldFiles(StoreFixture& f) const {
    writeBytes(f.file("SCHL2005.DAT"), oldSchlag);
    writeBytes(f.file("ARB2005.DAT"), oldArbeit);
    writeBytes(f.file("FLUR2005.DAT"), oldFlur);
  }
  void fillNewRecords(TOSchlaege& s) const {
    s.data.Erntejahr = 2005;
    s.data.SchlagList.append(newSchlag.data(), 2);
    s.data.ArbeitList.append(newArbeit.data(), 1);
    s.data.FlurList.append(newFlur.data(), 1);
  }
  std::vector<std::string> files() const { return listDataFolder(data); }

  TOSchlaege store{context(), folder()};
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
  EXPECT_EQ(store.SaveYear(SaveOccasion::Correction).end, End::Written);

  EXPECT_EQ(readBytes(file("SCHL2005.DAT")), newSchlag);
  EXPECT_EQ(readBytes(file("ARB2005.DAT")), newArbeit);
  EXPECT_EQ(readBytes(file("FLUR2005.DAT")), newFlur);
  EXPECT_EQ(readBytes(file("SCHL2005.bak")), oldSchlag);
  EXPECT_EQ(readBytes(file("ARB2005.bak")), oldArbeit);
  EXPECT_EQ(readBytes(file("FLUR2005.bak")), oldFlur);
  // Nothing of the transaction stays: no temporary file, no journal, no lock file.
  EXPECT_THAT(files(), ElementsAre("ARB2005.DAT", "ARB2005.bak", "FLUR2005.DAT", "FLUR2005.bak",
                                   "SCHL2005.DAT", "SCHL2005.bak"));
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
  store.data.SchlagList.clear();
  EXPECT_EQ(store.SaveYear(SaveOccasion::Correction).end, End::Written);
  EXPECT_THAT(files(), ElementsAre("ARB2005.DAT", "FLUR2005.DAT", "SCHL2005.bak"));
  EXPECT_EQ(readBytes(file("SCHL2005.bak")), oldSchlag);
  EXPECT_EQ(readBytes(file("ARB2005.DAT")), oldArbeit);
}

TEST_F(StoreSave, EmptyWorkAndParcelListsLeaveTheirFiles) {
  oldFilesAndNewRecords();
  store.data.ArbeitList.clear();
  store.data.FlurList.clear();
  EXPECT_EQ(store.SaveYear(SaveOccasion::Correction).end, End::Written);
  EXPECT_EQ(readBytes(file("ARB2005.DAT")), oldArbeit);
  EXPECT_EQ(readBytes(file("FLUR2005.DAT")), oldFlur);
  // The work file is copied all the same; the parcel file is not.
  EXPECT_TRUE(fileExists(file("ARB2005.bak")));
  EXPECT_FALSE(fileExists(file("FLUR2005.bak")));
}

TEST_F(StoreSave, EachFileIsBackedUpOncePerProgramRun) {
  oldFilesAndNewRecords();
  // Each save replaces the files it wrote before; none of them is taken for a file not yet copied.
  for (int save = 1; save <= 3; ++save) ASSERT_EQ(store.SaveYear(SaveOccasion::Correction).end, End::Written) << save;
  EXPECT_EQ(readBytes(file("SCHL2005.bak")), oldSchlag);
  EXPECT_EQ(readBytes(file("FLUR2005.bak")), oldFlur);

  // A new program run makes a new copy.
  FieldDataState fresh;
  TOSchlaege later({fresh, log, ui, ','}, folder());
  later.data.Erntejahr = 2005;
  later.data.SchlagList.append(newSchlag.data(), 1);
  later.SaveYear(SaveOccasion::Correction);
  EXPECT_EQ(readBytes(file("SCHL2005.bak")), newSchlag);
}

#ifdef _WIN32
// The register knows a file by what the file system says, not by its spelling: on Windows names
// that differ in case, written with either separator, are one file, backed up once, from before
// the first save.
TEST_F(StoreSave, BackupRegisterKnowsFilesByIdentity) {
  createFolder(tmp / "Data2");
  writeBytes(tmp / "Data2/SCHL2005.DAT", oldSchlag);
  for (const char* f : {"Data2\\", "DATA2/"}) {
    TOSchlaege s(context(), DataFolder(tmp / f));
    s.data.Erntejahr = 2005;
    s.data.SchlagList.append(newSchlag.data(), 1);
    ASSERT_EQ(s.SaveYear(SaveOccasion::Correction).end, End::Written) << f;
  }
  EXPECT_EQ(readBytes(tmp / "Data2/SCHL2005.bak"), oldSchlag);
  EXPECT_EQ(listDataFolder(tmp / "data2"), (std::vector<std::string>{"SCHL2005.DAT", "SCHL2005.bak"}));
}
#else
// The register knows a file by what the file system says, not by its spelling: the same folder
// reached through another name is backed up once, two folders whose names differ only in case
// (on a file system that tells them apart) each get their backup.
TEST_F(StoreSave, BackupRegisterKnowsFilesByIdentity) {
  for (const char* f : {"Data2", "data2"}) {
    createFolder(tmp / f);
    writeBytes(tmp / f + "/SCHL2005.DAT", oldSchlag);
  }
  ASSERT_EQ(::symlink((tmp / "Data2").c_str(), (tmp / "Alias").c_str()), 0);
  for (const char* f : {"Data2", "Alias", "data2"}) {
    TOSchlaege s(context(), DataFolder(tmp / f));
    s.data.Erntejahr = 2005;
    s.data.SchlagList.append(newSchlag.data(), 1);
    ASSERT_EQ(s.SaveYear(SaveOccasion::Correction).end, End::Written) << f;
  }
  EXPECT_EQ(readBytes(tmp / "Data2/SCHL2005.bak"), oldSchlag);
  EXPECT_EQ(readBytes(tmp / "data2/SCHL2005.bak"), oldSchlag);
}
#endif

TEST_F(StoreSave, NoBackupsWhenSwitchedOff) {
  state.BackupEnabled = false;
  oldFilesAndNewRecords();
  writeBytes(file("SCHL2005.bak"), {1, 2, 3});
  store.SaveYear(SaveOccasion::Correction);
  EXPECT_THAT(files(), ElementsAre("ARB2005.DAT", "FLUR2005.DAT", "SCHL2005.DAT", "SCHL2005.bak"));
  EXPECT_EQ(readBytes(file("SCHL2005.bak")), (Bytes{1, 2, 3}));
}

// Whichever file cannot be written or backed up, the save stops there and nothing of it reaches
// the folder; the failure is told and logged with its file.
TEST_F(StoreSave, AFailedFileLeavesTheFolderAsItWas) {
  struct Case {
    const char* name;
    fileseam::FaultPlan fault;
    const char* failedFile;
    const char* logLine;  // beginning of an ERROR line that must be there
    std::vector<std::string> boxes;
  };
  const std::string bakBox = "Bak Datei von SCHL2005.DAT konnte nicht angelegt werden.";
  const std::string saveBox = "Schlagdaten konnten nicht gespeichert werden!";
  const Case cases[] = {
      {"field file",
       {FileOp::Write, 1, true, false, "-SCHL2005.DAT.tmp"},
       "SCHL2005.DAT",
       "ERROR  Schlag speichern EJ 2005 : ",
       {saveBox}},
      {"work file",
       {FileOp::Write, 1, true, false, "-ARB2005.DAT.tmp"},
       "ARB2005.DAT",
       "ERROR  Arbeitsdaten speichern EJ 2005 : ",
       {saveBox}},
      {"parcel file",
       {FileOp::Write, 1, true, false, "-FLUR2005.DAT.tmp"},
       "FLUR2005.DAT",
       "ERROR  Flurdaten speichern EJ 2005 : ",
       {saveBox}},
      {"backup copy",
       {FileOp::Copy, 1, false, false, "SCHL2005.DAT"},
       "SCHL2005.DAT",
       "ERROR  Bak-Datei anlegen ",
       {"Bak Datei von ", saveBox}},
      {"journal",
       {FileOp::Write, 1, true, false, ".schlagmerge.journal"},
       ".schlagmerge.journal",
       "ERROR  ",
       {saveBox}},
  };
  for (const Case& c : cases) {
    StoreFixture f;
    writeOldFiles(f);
    const auto before = listDataFolder(f.data);
    f.ui.answerOk(2);
    TOSchlaege s(f.context(), f.folder());
    fillNewRecords(s);
    fileseam::arm(c.fault);
    const SaveOutcome out = s.SaveYear(SaveOccasion::Correction);
    fileseam::disarm();

    EXPECT_EQ(out.end, End::Failed) << c.name;
    EXPECT_EQ(out.failedFile, c.failedFile) << c.name;
    EXPECT_FALSE(out.reason.empty()) << c.name;
    EXPECT_FALSE(out.completesNextTime) << c.name;
    EXPECT_EQ(listDataFolder(f.data), before) << c.name;
    EXPECT_EQ(readBytes(f.file("SCHL2005.DAT")), oldSchlag) << c.name;
    EXPECT_EQ(readBytes(f.file("ARB2005.DAT")), oldArbeit) << c.name;
    EXPECT_EQ(readBytes(f.file("FLUR2005.DAT")), oldFlur) << c.name;
    const auto texts = f.ui.texts();
    ASSERT_EQ(texts.size(), c.boxes.size()) << c.name;
    for (std::size_t i = 0; i < texts.size(); ++i)
      EXPECT_EQ(texts[i].rfind(c.boxes[i], 0), 0u) << c.name << ": " << texts[i];
    const auto lines = f.logLines();
    EXPECT_EQ(lines.back(), "ERROR  Schlagdaten 2005 konnten nicht gespeichert werden!");
    bool logged = false;
    for (const auto& l : lines) logged |= l.rfind(c.logLine, 0) == 0;
    EXPECT_TRUE(logged) << c.name;
  }
}

// A folder copied from a Windows machine or a USB stick names its files in any case: each is
// replaced under the name it has, its backup beside it under a backup's name already there or
// else in its own case, and no second file under the suite's spelling appears.
TEST_F(StoreSave, FilesAreReplacedUnderTheNamesTheyHave) {
  SKIP_ON_WINDOWS("the system finds a name in any case itself");
  writeBytes(file("schl2005.dat"), oldSchlag);
  writeBytes(file("Arb2005.Dat"), oldArbeit);
  writeBytes(file("flur2005.dat"), oldFlur);
  writeBytes(file("FLUR2005.BAK"), {1, 2, 3});
  fillNewRecords(store);

  EXPECT_EQ(store.SaveYear(SaveOccasion::Correction).end, End::Written);

  EXPECT_THAT(files(), ElementsAre("Arb2005.Dat", "Arb2005.bak", "FLUR2005.BAK", "flur2005.dat",
                                   "schl2005.bak", "schl2005.dat"));
  EXPECT_EQ(readBytes(file("schl2005.dat")), newSchlag);
  EXPECT_EQ(readBytes(file("Arb2005.Dat")), newArbeit);
  EXPECT_EQ(readBytes(file("flur2005.dat")), newFlur);
  EXPECT_EQ(readBytes(file("schl2005.bak")), oldSchlag);
  EXPECT_EQ(readBytes(file("Arb2005.bak")), oldArbeit);
  EXPECT_EQ(readBytes(file("FLUR2005.BAK")), oldFlur);
  const std::string d = data + "/";
  const std::vector<std::string> lines = logLines();
  for (const std::string& line :
       {"IO     Anlegen von " + d + "schl2005.bak File", "IO     Speichern" + d + "schl2005.dat",
        "IO     Anlegen von " + d + "FLUR2005.BAK File", "IO     Speichern" + d + "Arb2005.Dat"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
}

// Two names that differ only in case, for a data file or for its backup: the save cannot know
// which to replace, so it stops before anything is written and names both.
TEST_F(StoreSave, NamesThatDifferOnlyInCaseFailTheSaveWithNothingChanged) {
  SKIP_ON_WINDOWS("names that differ only in case are one name there");
  struct Case {
    const char* twin;  // beside the old files and an old backup of each
    const char* failedFile;
    bool backup;  // the backup's name clashes
    const char* reason;
  };
  const Case cases[] = {
      {"schl2005.dat", "SCHL2005.DAT", false,
       "Die Dateinamen SCHL2005.DAT und schl2005.dat unterscheiden sich nur in Groß- und "
       "Kleinschreibung"},
      {"Flur2005.DAT", "FLUR2005.DAT", false,
       "Die Dateinamen FLUR2005.DAT und Flur2005.DAT unterscheiden sich nur in Groß- und "
       "Kleinschreibung"},
      {"arb2005.BAK", "ARB2005.DAT", true,
       "Die Dateinamen ARB2005.bak und arb2005.BAK unterscheiden sich nur in Groß- und "
       "Kleinschreibung"},
  };
  for (const Case& c : cases) {
    StoreFixture f;
    writeOldFiles(f);
    for (const char* bak : {"SCHL2005.bak", "ARB2005.bak", "FLUR2005.bak"})
      writeBytes(f.file(bak), {9});
    writeBytes(f.file(c.twin), {7});
    const auto before = listDataFolder(f.data);
    f.ui.answerOk(2);
    TOSchlaege s(f.context(), f.folder());
    fillNewRecords(s);

    const SaveOutcome out = s.SaveYear(SaveOccasion::Correction);

    EXPECT_EQ(out.end, End::Failed) << c.twin;
    EXPECT_EQ(out.failedFile, c.failedFile) << c.twin;
    EXPECT_EQ(toUtf8(out.reason), c.reason) << c.twin;
    EXPECT_EQ(listDataFolder(f.data), before) << c.twin;
    EXPECT_EQ(readBytes(f.file("SCHL2005.DAT")), oldSchlag) << c.twin;
    EXPECT_EQ(readBytes(f.file(c.twin)), Bytes{7}) << c.twin;
    std::vector<std::string> boxes{"Schlagdaten konnten nicht gespeichert werden!"};
    if (c.backup)
      boxes.insert(boxes.begin(),
                   "Bak Datei von " + f.file(c.failedFile) + " konnte nicht angelegt werden.");
    EXPECT_EQ(f.ui.texts(), boxes) << c.twin;
  }
}

TEST_F(StoreSave, FailedBackupIsRetriedNextTime) {
  oldFilesAndNewRecords();
  ui.answerOk(2);
  fileseam::arm({FileOp::Copy, 1, false, false, "SCHL2005.DAT"});
  EXPECT_EQ(store.SaveYear(SaveOccasion::Correction).end, End::Failed);
  fileseam::disarm();
  EXPECT_FALSE(fileExists(file("SCHL2005.bak")));
  EXPECT_EQ(store.SaveYear(SaveOccasion::Correction).end, End::Written);
  EXPECT_EQ(readBytes(file("SCHL2005.bak")), oldSchlag);
  EXPECT_EQ(readBytes(file("SCHL2005.DAT")), newSchlag);
}

// Something in the folder that must not be replaced unseen (a folder where a file or its
// backup belongs, a FIFO or a device link where a data file belongs) fails the save before
// anything is written, and nothing waits on the FIFO.
TEST_F(StoreSave, ANameThatIsNoFileFailsTheSave) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> place;
    const char* failedFile;
  };
  const Case cases[] = {
      {"folder as backup", [](const std::string& d) { createFolder(d + "/ARB2005.bak"); },
       "ARB2005.DAT"},
      {"folder as data file",
       [](const std::string& d) {
         deleteFile(d + "/FLUR2005.DAT");
         createFolder(d + "/FLUR2005.DAT");
       },
       "FLUR2005.DAT"},
#ifndef _WIN32  // no FIFOs on Windows, and no device files to link to
      {"FIFO as data file",
       [](const std::string& d) {
         deleteFile(d + "/ARB2005.DAT");
         ASSERT_EQ(::mkfifo((d + "/ARB2005.DAT").c_str(), 0666), 0);
       },
       "ARB2005.DAT"},
      {"device link as data file",
       [](const std::string& d) {
         deleteFile(d + "/SCHL2005.DAT");
         ASSERT_EQ(::symlink("/dev/zero", (d + "/SCHL2005.DAT").c_str()), 0);
       },
       "SCHL2005.DAT"},
#endif
  };
  for (const Case& c : cases) {
    StoreFixture f;
    writeOldFiles(f);
    c.place(f.data);
    const auto before = listDataFolder(f.data);
    f.ui.answerOk(2);
    TOSchlaege s(f.context(), f.folder());
    fillNewRecords(s);
    const SaveOutcome out = s.SaveYear(SaveOccasion::Correction);
    EXPECT_EQ(out.end, End::Failed) << c.name;
    EXPECT_EQ(out.failedFile, c.failedFile) << c.name;
    EXPECT_EQ(listDataFolder(f.data), before) << c.name;
    for (const char* name : {"SCHL2005.DAT", "ARB2005.DAT", "FLUR2005.DAT"}) {
      if (fileExists(f.file(name)) && std::string(name) != c.failedFile) {
        EXPECT_NE(readBytes(f.file(name)), (name[0] == 'S'   ? newSchlag
                                            : name[0] == 'A' ? newArbeit
                                                             : newFlur))
            << c.name << " " << name;
      }
    }
  }
}

TEST_F(StoreSave, ASecondRunCannotWriteALockedFolder) {
  oldFilesAndNewRecords();
  FolderTransaction other(data);
  ui.answerOk();
  EXPECT_EQ(store.SaveYear(SaveOccasion::Correction).end, End::Locked);
  EXPECT_THAT(ui.texts(), ElementsAre("Der Ordner " + data +
                                      " wird gerade von einem anderen Programmlauf beschrieben."));
  EXPECT_EQ(readBytes(file("SCHL2005.DAT")), oldSchlag);
  EXPECT_FALSE(fileExists(file("SCHL2005.bak")));
}

// Whatever step of the save fails, once or from then on: before the journal the folder is as it
// was; after it, the next transaction on the folder completes the save. Either way the files
// are all old or all new afterwards, each .bak holds the old content, and nothing temporary
// stays behind.
TEST_F(StoreSave, AFailureAtAnyStepLeavesTheFolderAllOldOrAllNew) {
  int walked = 0;
  for (const bool persistent : {false, true}) {
    for (std::uint64_t n = 1;; ++n) {
      StoreFixture f;
      writeOldFiles(f);
      f.ui.answerOk(10);
      TOSchlaege s(f.context(), f.folder());
      fillNewRecords(s);
      fileseam::arm({std::nullopt, n, persistent, false, f.data});
      const SaveOutcome out = s.SaveYear(SaveOccasion::Correction);
      const bool injected = fileseam::injected();
      fileseam::disarm();
      if (!injected) break;
      ++walked;
      const std::string at = (persistent ? "persistent n=" : "transient n=") + std::to_string(n);
      { FolderTransaction next(f.data); }
      const bool allNew = readBytes(f.file("SCHL2005.DAT")) == newSchlag;
      if (out.end == End::Failed && !out.completesNextTime) {
        EXPECT_FALSE(allNew) << at;
      }
      if (out.end == End::Written) {
        EXPECT_TRUE(allNew) << at;
      }
      EXPECT_EQ(readBytes(f.file("ARB2005.DAT")), allNew ? newArbeit : oldArbeit) << at;
      EXPECT_EQ(readBytes(f.file("FLUR2005.DAT")), allNew ? newFlur : oldFlur) << at;
      for (const auto& [name, old] : {std::pair{"SCHL2005.bak", &oldSchlag},
                                      {"ARB2005.bak", &oldArbeit},
                                      {"FLUR2005.bak", &oldFlur}}) {
        // After a save every backup is there; without one, none may hold anything but the old.
        if (allNew || fileExists(f.file(name))) {
          EXPECT_EQ(readBytes(f.file(name)), *old) << name << " " << at;
        }
      }
      for (const auto& entry : listDataFolder(f.data)) EXPECT_NE(entry[0], '.') << entry << " " << at;
    }
  }
  EXPECT_GT(walked, 30);
}
}  // namespace
