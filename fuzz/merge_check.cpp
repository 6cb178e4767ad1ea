#include "merge_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "file_services.h"
#include "folder_history.h"
#include "folder_transaction.h"

namespace {

void require(bool ok) {
  if (!ok) __builtin_trap();
}

bool interrupted(const RunOutcome& run) {
  return run.lastLine.rfind("!!! Speichern unterbrochen", 0) == 0;
}

// Names of ours that a finished transaction leaves nowhere: temporary files, journal, lock.
bool noHiddenNames(const std::optional<FolderStates::Snapshot>& folder) {
  if (!folder) return true;
  return std::none_of(folder->begin(), folder->end(),
                      [](const auto& entry) { return entry.first[0] == '.'; });
}

std::int16_t i16(const char* p) {
  const unsigned low = static_cast<std::uint8_t>(p[0]), high = static_cast<std::uint8_t>(p[1]);
  return static_cast<std::int16_t>(low | high << 8);
}
std::uint16_t u16(const char* p) {
  return static_cast<std::uint16_t>(i16(p));
}
bool same(const char* a, const char* b, std::size_t from, std::size_t to) {
  return std::memcmp(a + from, b + from, to - from) == 0;
}

// The whole records of a file as read; nothing for a missing one.
std::string wholeRecords(const std::optional<std::string>& content, std::size_t size) {
  return content ? content->substr(0, content->size() / size * size) : std::string();
}

// The records of a merged year file: returns how many come from source 1, having checked that
// source 2's records (from2) follow them.
std::size_t split(const std::string& merged, const std::string& from1, const std::string& from2,
                  std::size_t size) {
  require(merged.size() % size == 0);
  const std::size_t n = merged.size() / size, n2 = from2.size() / size;
  require(n >= n2 && n - n2 <= from1.size() / size);
  return n - n2;
}

// The folder holding the data folders, once the missing target has been made in it.
std::optional<FolderStates::Snapshot> withTarget(std::optional<FolderStates::Snapshot> parent) {
  if (parent) (*parent)["Ziel"] = "D";
  return parent;
}

// A save without faults keeps, as the target's newest generation, every file it replaced as it
// was, and nothing else.
void requireKeptInHistory(const FolderStates& before, const FolderStates& after) {
  require(after.history[2].size() == before.history[2].size() + 1);
  const FolderStates::Snapshot& kept = after.history[2].front();
  const FolderStates::Snapshot was = before.folders[2].value_or(FolderStates::Snapshot());
  const FolderStates::Snapshot& now = *after.folders[2];
  for (const auto& [name, content] : kept) require(was.count(name) && was.at(name) == content);
  for (const auto& [name, content] : was)
    if (!now.count(name) || now.at(name) != content) require(kept.count(name) == 1);
}

}  // namespace

FolderStates FolderStates::take(const MemoryFileSystem& fs, const std::string (&folders)[3]) {
  FolderStates s;
  for (int f = 0; f < 3; ++f) {
    s.folders[f] = fs.snapshot(folders[f]);
    if (s.folders[f] && s.folders[f]->erase(FolderHistory::kFolderName)) {
      const std::string history = pathIn(folders[f], FolderHistory::kFolderName);
      const auto generations = fs.snapshot(history).value_or(Snapshot());
      for (auto g = generations.rbegin(); g != generations.rend(); ++g) {
        if (g->first.find('.') != std::string::npos) {
          s.unfinishedHistory[f] = true;
          continue;
        }
        Snapshot kept = fs.snapshot(pathIn(history, g->first)).value_or(Snapshot());
        kept.erase(".schlagmerge-stand");
        s.history[f].push_back(std::move(kept));
      }
    }
    for (const char* name : kSlotNames) s.files[f][name] = fs.contents(pathIn(folders[f], name));
  }
  s.parent = fs.snapshot("/d");
  s.elsewhere = fs.snapshot("/elsewhere");
  return s;
}

void checkRun(const FolderStates& before, const RunOutcome& run, const RunOutcome* clean) {
  const auto& target = run.after.folders[2];
  const auto& targetNext = run.next.folders[2];
  require(run.openAfterRun == 0);
  // One program run alone cannot find its target locked.
  require(run.result.end != MergeEnd::Locked);
  // Source 2 is only read; the folders around and the files links lead to are never written,
  // except that a missing target is made once the user agreed.
  const bool targetMade = !before.folders[2] && target;
  for (const FolderStates* s : {&run.after, &run.next}) {
    require(s->folders[1] == before.folders[1]);
    require(s->parent == (targetMade ? withTarget(before.parent) : before.parent));
    require(s->elsewhere == before.elsewhere);
  }
  // Source 1 changes only by a save of corrections the user agreed to, all of it or nothing.
  if (!run.savedCorrections)
    require(run.after.folders[0] == before.folders[0] && run.next.folders[0] == before.folders[0]);
  require(noHiddenNames(run.next.folders[0]));
  require(!run.next.unfinishedHistory[0] && !run.next.unfinishedHistory[2]);
  if (clean)
    require(run.next.folders[0] == before.folders[0] ||
            run.next.folders[0] == clean->next.folders[0]);

  const bool written = run.result.end == MergeEnd::Written;
  if (written) {
    require(target.has_value());
    FolderStates::Snapshot t = *target;
    // The journal's removal may fail once everything is in place; it is then found complete.
    require(run.injected || t.count(FolderTransaction::kJournalName) == 0);
    t.erase(FolderTransaction::kJournalName);
    require(noHiddenNames(t));
    if (clean) require(clean->result.end == MergeEnd::Written && t == *clean->after.folders[2]);
    if (!clean) requireKeptInHistory(before, run.after);
  } else if (interrupted(run)) {
    // Bound to complete: the journal is there, and the same run without faults wrote.
    require(target && target->count(FolderTransaction::kJournalName) == 1);
    if (clean) require(clean->result.end == MergeEnd::Written);
  } else {
    // A target made for the save that then failed is left empty.
    require(target == (targetMade ? FolderStates::Snapshot() : before.folders[2]));
  }

  // After the next run the target is all old or all new, and all new where the run wrote or
  // left it bound to complete.
  require(noHiddenNames(targetNext));
  if (clean) {
    const auto& fresh = clean->next.folders[2];
    const auto old = targetMade ? FolderStates::Snapshot() : before.folders[2];
    require(targetNext == old || targetNext == fresh);
    if (written || interrupted(run)) require(targetNext == fresh);
  } else {
    // Without faults nothing is left for the next run to do.
    require(targetNext == target && run.next.folders[0] == run.after.folders[0]);
  }
}

void checkMergedFiles(const FolderStates& before, const FolderStates& after) {
  // A target that was missing was made empty.
  const FolderStates::Snapshot was = before.folders[2].value_or(FolderStates::Snapshot());
  const FolderStates::Snapshot& now = *after.folders[2];
  // Nothing went; what came are the year files, the lease file and backups of them.
  for (const auto& entry : was) require(now.count(entry.first) == 1);
  for (const auto& entry : now)
    require(was.count(entry.first) == 1 ||
            std::count(std::begin(kSlotNames), std::end(kSlotNames), entry.first) == 1);
  // Every file that was there has its backup, holding what the file held.
  for (int s = 0; s < 4; ++s) {
    const std::string file = kSlotNames[s], backup = kSlotNames[s + 4];
    if (was.count(file)) {
      require(before.files[2].at(file).has_value());
      require(after.files[2].at(backup) == before.files[2].at(file));
    } else if (was.count(backup)) {
      require(now.at(backup) == was.at(backup));
    } else {
      require(now.count(backup) == 0);
    }
  }
  const auto records = [](const FolderStates& s, int folder, const char* name, std::size_t size) {
    return wholeRecords(s.files[folder].at(name), size);
  };
  const auto merged = [&](const char* name) {
    require(!now.count(name) || now.at(name)[0] == 'F');
    return after.files[2].at(name).value_or(std::string());
  };
  // The leases of both sources, one after the other.
  require(merged("Verpaech.dat") ==
          records(before, 0, "Verpaech.dat", 175) + records(before, 1, "Verpaech.dat", 175));

  // Fields: source 2's after source 1's, indices shifted, the year set, a missing operational
  // number taken from the index; every other byte as read.
  const std::string fields = merged("SCHL2009.DAT"),
                    fields2 = records(before, 1, "SCHL2009.DAT", 509);
  const std::size_t head = split(fields, records(before, 0, "SCHL2009.DAT", 509), fields2, 509);
  require(head > 0);
  // Source 1's largest index (never below 0), raised where needed for source 2's smallest to
  // follow source 1's largest.
  long offset = 0, largest1 = -32768, smallest2 = 32767;
  for (std::size_t i = 0; i < fields.size() / 509; ++i) {
    const char* r = fields.data() + i * 509;
    require(u16(r + 3) == 2009);
    if (i < head) offset = std::max<long>(offset, i16(r));
    if (i < head) largest1 = std::max<long>(largest1, i16(r));
  }
  for (std::size_t i = 0; i < fields2.size() / 509; ++i)
    smallest2 = std::min<long>(smallest2, i16(fields2.data() + i * 509));
  if (!fields2.empty()) offset = std::max(offset, largest1 - smallest2 + 1);
  for (std::size_t i = 0; i < fields2.size() / 509; ++i) {
    const char *r = fields.data() + (head + i) * 509, *q = fields2.data() + i * 509;
    require(i16(r) == static_cast<std::int16_t>(i16(q) + offset));
    require(same(r, q, 2, 3) && same(r, q, 5, 499) && same(r, q, 501, 509));
    require(u16(r + 499) == (u16(q + 499) == 0 ? u16(q) : u16(q + 499)));
  }

  // Work records: index shifted, the marker cleared, a follow-up value taken from the record
  // before within source 2.
  const std::string work = merged("ARB2009.DAT"), work2 = records(before, 1, "ARB2009.DAT", 512);
  const std::size_t workHead = split(work, records(before, 0, "ARB2009.DAT", 512), work2, 512);
  for (std::size_t i = 0; i < work2.size() / 512; ++i) {
    const char *r = work.data() + (workHead + i) * 512, *q = work2.data() + i * 512;
    require(u16(r + 2) == static_cast<std::uint16_t>(u16(q + 2) + offset));
    require(same(r, q, 0, 2) && same(r, q, 4, 8) && r[8] == 0 && same(r, q, 9, 112));
    const char* folge = i > 0 && q[15] == 1 ? r - 512 : q;
    require(std::memcmp(r + 112, folge + 112, 4) == 0 && same(r, q, 116, 512));
  }

  // Parcel parts: index shifted; the remark, type and area L may be cleaned, the rest as read.
  const std::string parts = merged("FLUR2009.DAT"),
                    parts2 = records(before, 1, "FLUR2009.DAT", 256);
  const std::size_t partsHead = split(parts, records(before, 0, "FLUR2009.DAT", 256), parts2, 256);
  for (std::size_t i = 0; i < parts2.size() / 256; ++i) {
    const char *r = parts.data() + (partsHead + i) * 256, *q = parts2.data() + i * 256;
    require(i16(r) == static_cast<std::int16_t>(i16(q) + offset));
    require(same(r, q, 2, 118) && same(r, q, 146, 256));
  }
}
