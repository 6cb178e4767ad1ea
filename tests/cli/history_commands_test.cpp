// Undoing merges from the command line: the built schlagmerge-cli merges into a target holding
// earlier data, lists the target's history and puts earlier states back.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "file_services.h"
#include "fixture_records.h"
#include "folder_history.h"
#include "folder_lock.h"
#include "program_process.h"
#include "system_traits.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, Bytes>;

Files filesOf(const std::string& folder) {
  Files s;
  for (const std::string& name : listDataFolder(folder)) s[name] = readBytes(folder + "/" + name);
  return s;
}

int linesIn(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

class HistoryTest : public ::testing::Test {
 protected:
  HistoryTest() {
    fs::copy_file(SCHLAGMERGE_CLI, program);
    for (const std::string* f : {&q1, &q2, &ziel}) fs::create_directory(*f);
    writeRecords(q1 + "/SCHL2009.DAT", {makeSchlag({1, 0, "Nord", 0, 11, 2})});
    writeBytes(q1 + "/Verpaech.dat", patternBytes(175, 4));
    writeRecords(q2 + "/SCHL2009.DAT", {makeSchlag({1, 0, "Sued", 0, 21, 5})});
    // The target holds earlier data of its own, with a backup from an earlier save.
    writeRecords(ziel + "/SCHL2009.DAT", {makeSchlag({1, 0, "Alt", 0, 31, 7})});
    writeRecords(ziel + "/SCHL2009.bak", {makeSchlag({1, 0, "Uralt", 0, 41, 8})});
    writeBytes(ziel + "/Verpaech.dat", patternBytes(175, 9));
  }

  ProcessOutcome run(const std::vector<std::string>& args,
                     const std::optional<std::string>& input = std::nullopt) {
    return runProgram(program, args, input, io.path());
  }
  void mergeOnce() {
    const ProcessOutcome o = run({"merge", q1, q2, ziel, "--year", "2009", "--yes"});
    ASSERT_EQ(o.status, 0) << o.err;
  }

  TempFolder root, io;
  const std::string program = root / "schlagmerge-cli";
  const std::string q1 = root / "Quelle1", q2 = root / "Quelle2", ziel = root / "Ziel";
};

TEST_F(HistoryTest, RestoreBringsBackTheStateBeforeAnyMergeAndCanItselfBeUndone) {
  const Files original = filesOf(ziel);
  mergeOnce();
  const Files afterFirst = filesOf(ziel);
  // A second merge of the other source's fields, so that the two merges differ.
  writeRecords(q2 + "/SCHL2009.DAT", {makeSchlag({1, 0, "West", 0, 22, 6})});
  mergeOnce();
  const Files afterSecond = filesOf(ziel);
  ASSERT_NE(afterFirst, afterSecond);

  const ProcessOutcome listed = run({"verlauf", ziel});
  EXPECT_EQ(listed.status, 0) << listed.err;
  // The heading, a line a generation, the disk the history takes.
  EXPECT_EQ(linesIn(listed.out), 4) << listed.out;
  EXPECT_NE(listed.out.find("  1  "), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find(" KB          Zusammenführung"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("\nDer Verlauf belegt "), std::string::npos) << listed.out;

  // A dry run and a No change nothing.
  const ProcessOutcome dry = run({"restore", ziel, "2", "--dry-run"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_NE(dry.out.find("SCHL2009.bak wird zurückgeholt"), std::string::npos) << dry.out;
  EXPECT_NE(dry.out.find("SCHL2009.DAT wird zurückgeholt"), std::string::npos) << dry.out;
  EXPECT_NE(dry.out.find("Verpaech.bak wird entfernt"), std::string::npos) << dry.out;
  EXPECT_EQ(filesOf(ziel), afterSecond);
  const ProcessOutcome declined = run({"restore", ziel, "2"}, "n\n");
  EXPECT_EQ(declined.status, 1);
  EXPECT_NE(declined.out.find("Nicht wiederhergestellt: abgelehnt"), std::string::npos);
  EXPECT_EQ(filesOf(ziel), afterSecond);

  // Back to before the first merge, byte for byte, backups included.
  const ProcessOutcome restored = run({"restore", ziel, "2"}, "j\n");
  EXPECT_EQ(restored.status, 0) << restored.err;
  EXPECT_EQ(filesOf(ziel), original);
  EXPECT_NE(restored.out.find("Der ersetzte Stand ist jetzt Nr. 1 im Verlauf"), std::string::npos)
      << restored.out;

  // The restore is undone like any save.
  const ProcessOutcome undone = run({"restore", ziel, "--yes"});
  EXPECT_EQ(undone.status, 0) << undone.err;
  EXPECT_EQ(filesOf(ziel), afterSecond);
  const ProcessOutcome relisted = run({"verlauf", ziel});
  EXPECT_EQ(linesIn(relisted.out), 6) << relisted.out;
  EXPECT_NE(relisted.out.find("Wiederherstellung"), std::string::npos) << relisted.out;
}

TEST_F(HistoryTest, KeepsTheNewestTenGenerations) {
  for (int i = 0; i < 11; ++i) mergeOnce();
  const auto generations = FolderHistory(ziel).generations();
  ASSERT_EQ(generations.size(), FolderHistory::kKept);
  // The oldest left is the second merge's: what it replaced is the first merge's result.
  const ProcessOutcome listed = run({"verlauf", ziel});
  EXPECT_EQ(linesIn(listed.out), 12) << listed.out;
  EXPECT_EQ(listFolder(FolderHistory(ziel).path()).size(), FolderHistory::kKept);
  // Each generation holds what the save replaced and nothing else of anyone's.
  for (const auto& g : generations)
    for (const std::string& name : g.kept)
      EXPECT_TRUE(fileExists(FolderHistory(ziel).filePath(g.name, name))) << g.name << name;
}

// The history holds what anyone who may write the folder put there. A description line naming a
// user's file damages its generation, named in the list, and restore refuses it, the file left;
// a name in the history reaches the terminal without its control characters.
TEST_F(HistoryTest, AnEditedDescriptionIsDamageAndNoControlCharacterReachesTheTerminal) {
  mergeOnce();
  const Bytes notes{'x'};
  writeBytes(ziel + "/notizen.txt", notes);
  const std::string history = FolderHistory(ziel).path();
  const std::string description =
      history + "/" + FolderHistory(ziel).generations()[0].name + "/.schlagmerge-stand";
  const Bytes kept = readBytes(description);
  std::string text(kept.begin(), kept.end());
  text.insert(text.rfind("END\n"), "absent\tnotizen.txt\n");
  fs::permissions(description, fs::perms::owner_write, fs::perm_options::add);
  writeBytes(description, Bytes(text.begin(), text.end()));
  if (kControlCharactersInNames) writeBytes(history + "/\x1b]0;Titel\x07", notes);

  const ProcessOutcome listed = run({"verlauf", ziel});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find("nennt notizen.txt, die kein Speichern des Jahres 2009 schreibt"),
            std::string::npos)
      << listed.out;
  if (kControlCharactersInNames) {
    EXPECT_NE(listed.out.find("/?]0;Titel?"), std::string::npos) << listed.out;
  }
  EXPECT_EQ(listed.out.find_first_of("\x1b\x07"), std::string::npos) << listed.out;

  const ProcessOutcome refused = run({"restore", ziel, "--yes"});
  EXPECT_EQ(refused.status, 1) << refused.out;
  EXPECT_NE(refused.err.find("ist beschädigt"), std::string::npos) << refused.err;
  EXPECT_EQ(readBytes(ziel + "/notizen.txt"), notes);
}

TEST_F(HistoryTest, RefusesWhatItCannotDo) {
  // Nothing kept yet.
  const ProcessOutcome none = run({"restore", ziel, "--yes"});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("kein früherer Stand aufbewahrt"), std::string::npos) << none.err;
  const ProcessOutcome noList = run({"verlauf", ziel});
  EXPECT_EQ(noList.status, 0);
  EXPECT_EQ(noList.out, "");

  mergeOnce();
  const Files merged = filesOf(ziel);
  const ProcessOutcome beyond = run({"restore", ziel, "2", "--yes"});
  EXPECT_EQ(beyond.status, 1);
  EXPECT_NE(beyond.err.find("gibt es keinen Stand Nr. 2"), std::string::npos) << beyond.err;

  const struct {
    std::vector<std::string> args;
  } wrongCalls[] = {{{"restore", ziel, "0"}},
                    {{"restore", ziel, "x"}},
                    {{"restore", ziel, "1", "2"}},
                    {{"verlauf", ziel, "--yes"}},
                    {{"restore", ziel, "--yes", "--no"}}};
  for (const auto& c : wrongCalls) EXPECT_EQ(run(c.args).status, 2) << c.args.back();

  {
    // Another run writing the folder.
    FolderLock writer(ziel, FolderLock::Kind::Exclusive);
    const ProcessOutcome locked = run({"restore", ziel, "--yes"});
    EXPECT_EQ(locked.status, 1);
    EXPECT_NE(locked.err.find("wird gerade von einem anderen Programmlauf beschrieben"),
              std::string::npos)
        << locked.err;
  }
  EXPECT_EQ(filesOf(ziel), merged);

  // A generation is no data folder: neither a source, where corrections would be saved into it,
  // nor a target.
  const std::string generation =
      FolderHistory(ziel).path() + "/" + FolderHistory(ziel).generations()[0].name;
  const Files kept = filesOf(generation);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"merge", generation, q2, root / "Neu", "--year", "2009", "--yes"},
        {"merge", q1, q2, generation, "--year", "2009", "--yes"}}) {
    const ProcessOutcome refused = run(args);
    EXPECT_EQ(refused.status, 1) << refused.err;
    EXPECT_NE(refused.err.find("gehört zum Verlauf eines Datenordners"), std::string::npos)
        << refused.err;
  }
  EXPECT_EQ(filesOf(generation), kept);
}

}  // namespace
