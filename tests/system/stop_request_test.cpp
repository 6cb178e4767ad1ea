// A stop request (Ctrl+C, SIGTERM, SIGHUP) is noted by the handler and acted on at the next safe
// point: a save stopped before its journal leaves the folder exactly as it was, staged files,
// second names and lock file gone; one whose journal is in place completes its commit.
#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <string>

#include "file_services.h"
#include "fixture_records.h"
#include "folder_lock.h"
#include "folder_transaction.h"
#include "forwarding_file_system.h"
#include "stop_request.h"
#include "temp_folder.h"

namespace {

#ifndef _WIN32
TEST(StopRequest, TheHandlersNoteTheFirstSignalAndLeaveAnIgnoredOneIgnored) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
  std::signal(SIGHUP, SIG_IGN);  // as nohup starts a program
  stoprequest::installHandlers();
  stoprequest::clear();
  std::raise(SIGHUP);
  EXPECT_EQ(stoprequest::pending(), 0);

  std::signal(SIGHUP, SIG_DFL);
  stoprequest::installHandlers();
  struct Case {
    int signal, exitStatus;
  };
  for (const Case c : {Case{SIGINT, 130}, Case{SIGTERM, 143}, Case{SIGHUP, 129}}) {
    stoprequest::clear();
    EXPECT_NO_THROW(stoprequest::checkpoint());
    std::raise(c.signal);
    std::raise(c.signal == SIGTERM ? SIGINT : SIGTERM);  // a second request changes nothing
    EXPECT_EQ(stoprequest::pending(), c.signal);
    try {
      stoprequest::checkpoint();
      ADD_FAILURE() << "no stop at the safe point after signal " << c.signal;
    } catch (const Stopped& s) {
      EXPECT_EQ(s.signal(), c.signal);
      EXPECT_EQ(s.exitStatus(), c.exitStatus);
    }
  }
  stoprequest::clear();
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
}
#endif

using Snapshot = std::map<std::string, Bytes>;
Snapshot snapshot(const std::string& folder) {
  Snapshot s;
  for (const std::string& name : listFolder(folder)) s[name] = readBytes(folder + "/" + name);
  return s;
}

// Replaces a field file of more than one write chunk after its backup and adds a new file.
void save(const std::string& folder, const Bytes& fields) {
  FolderTransaction tx(folder);
  tx.stageCopy("SCHL2009.DAT", "SCHL2009.bak");
  tx.stageFile("SCHL2009.DAT", fields.data(), fields.size(), 0777);
  tx.stageFile("FLUR2009.DAT", Bytes(74, 3).data(), 74, 0777);
  tx.commit();
}

TEST(StopRequest, ASaveStopsAtEverySafePointBeforeItsJournalAndCompletesAfterIt) {
  const Bytes fields = patternBytes((9u << 20) + 509, 7);
  const auto prepare = [](const TempFolder& tmp) {
    writeBytes(tmp / "SCHL2009.DAT", Bytes(509, 1));
    writeBytes(tmp / "SCHL2009.bak", Bytes(509, 2));
    return snapshot(tmp.path());
  };
  Snapshot before, after;
  std::uint64_t journalCall = 0;
  {
    TempFolder tmp;
    before = prepare(tmp);
    StopAtCall never(0);
    save(tmp.path(), fields);
    after = snapshot(tmp.path());
    journalCall = never.journalCall;
  }
  ASSERT_GT(journalCall, 0u);
  ASSERT_EQ(after.at("SCHL2009.bak"), Bytes(509, 1));

  int stops = 0, completions = 0;
  for (std::uint64_t n = 1;; ++n) {
    TempFolder tmp;
    prepare(tmp);
    bool stopped = false, requested = false;
    {
      StopAtCall fs(n);
      try {
        save(tmp.path(), fields);
      } catch (const Stopped& s) {
        stopped = true;
        EXPECT_EQ(s.exitStatus(), 143);
      }
      requested = stoprequest::pending() != 0;
    }
    stoprequest::clear();
    if (!requested) break;  // past the save's last call
    SCOPED_TRACE("stop requested at call " + std::to_string(n));
    // Every call up to the journal's rename has a safe point after it; none after that does.
    EXPECT_EQ(stopped, n < journalCall);
    EXPECT_EQ(snapshot(tmp.path()) == before, stopped);
    EXPECT_EQ(snapshot(tmp.path()) == after, !stopped);
    EXPECT_NO_THROW(FolderLock(tmp.path(), FolderLock::Kind::Exclusive, {}));
    ++(stopped ? stops : completions);
  }
  std::printf("[ walked    ] %d stops, %d completed commits\n", stops, completions);
  EXPECT_GT(stops, 20);
  EXPECT_GT(completions, 3);
}

}  // namespace
