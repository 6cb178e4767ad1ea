// A whole merge run on fuzzer-made folders in memory, with random answers and, when the input
// asks for them, a fault plan and a full disk. Each faulty run is compared with the same run
// without faults, and every run with what a user relies on (see checkRun and checkMergedFiles).
//
// Input: a header of kHeaderSize bytes (zero where the input is shorter), then the file contents
// one after the other (zero-padded as well).
//   0-1   answer bits: the k-th time a question text comes, bit (hash(text) + k) % 16 says Yes
//   2     options: 1 fault plan, 2 disk capacity, 4 source 2 named as source 1 (spelled
//         differently), 8 folder names end in '/', 16 relative names, 32 program INI present
//   3     folder kinds, two bits each for source 1, source 2, target: folder, a link to a
//         folder, missing, a regular file
//   4-7   fault plan: kind (0 any, else FileOp + 1, modulo 11), nth - 1 (two bytes), flags
//         (1 persistent, 2 partial, high nibble: what the path must contain, see kAimedAt)
//   8-9   capacity left once the folders are made, in bytes
//   10-11 INI: log level, log file size / 64
//   12-   per slot, for source 1, source 2 (four slots each) and the target (eight): kind
//         (modulo 8: 0 missing, 1-4 regular, 5 folder, 6 FIFO, 7 a link to a file elsewhere,
//         dangling when empty) and length (two bytes, modulo 8192)
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <string>

#include "cp1252.h"
#include "file_seam.h"
#include "folder_transaction.h"
#include "memory_file_system.h"
#include "merge_check.h"
#include "merge_run.h"
#include "real48.h"

namespace {

constexpr const char* kAimedAt[] = {"",     "Ziel",     "Quelle1",  "Quelle2", "SCHL",  "ARB",
                                    "FLUR", "Verpaech", ".tmp-",    "journal", ".lock", ".bak",
                                    "/Log", ".INI",     "2009.DAT", "real-"};
constexpr const char* kFolderNames[] = {"Quelle1", "Quelle2", "Ziel"};
constexpr int kSlots[] = {4, 4, 8};
constexpr std::size_t kHeaderSize = 12 + 3 * (4 + 4 + 8);

struct Plan {
  std::uint16_t answers = 0;
  bool faults = false, full = false, sameSources = false, slash = false, relative = false;
  bool ini = false;
  int folderKind[3] = {};
  fileseam::FaultPlan fault;
  std::uint64_t room = 0;
  int logLevel = 0, logSize = 0;
  struct Slot {
    int kind = 0;
    std::string content;
  };
  Slot slots[3][8];
};

Plan readPlan(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0, next = kHeaderSize;
  const auto byte = [&]() -> unsigned { return at < size ? data[at++] : (at++, 0); };
  const auto word = [&]() { return byte() | byte() << 8; };
  Plan p;
  p.answers = static_cast<std::uint16_t>(word());
  const unsigned options = byte();
  p.faults = options & 1, p.full = options & 2, p.sameSources = options & 4;
  p.slash = options & 8, p.relative = options & 16, p.ini = options & 32;
  const unsigned kinds = byte();
  for (int f = 0; f < 3; ++f) p.folderKind[f] = (kinds >> (2 * f)) & 3;
  const unsigned kind = byte() % 11;
  if (kind != 0) p.fault.kind = static_cast<FileOp>(kind - 1);
  p.fault.nth = word() + 1u;
  const unsigned flags = byte();
  p.fault.persistent = flags & 1, p.fault.partial = flags & 2;
  p.fault.pathContains = kAimedAt[flags >> 4];
  p.room = word();
  p.logLevel = static_cast<int>(byte()), p.logSize = static_cast<int>(byte()) * 64;
  for (int f = 0; f < 3; ++f) {
    for (int s = 0; s < kSlots[f]; ++s) {
      p.slots[f][s].kind = static_cast<int>(byte() % 8);
      const std::size_t length = word() % 8192;
      std::string& content = p.slots[f][s].content;
      content.assign(length, '\0');
      if (next < size) std::memcpy(content.data(), data + next, std::min(length, size - next));
      next += length;
    }
  }
  return p;
}

// The folder names the run is given.
struct Folders {
  std::string names[3];
  explicit Folders(const Plan& p) {
    for (int f = 0; f < 3; ++f)
      names[f] = std::string(p.relative ? "d/" : "/d/") + kFolderNames[f] + (p.slash ? "/" : "");
    if (p.sameSources) names[1] = p.relative ? "d/../d/./Quelle1/" : "/d//Quelle1/.";
  }
};

void build(MemoryFileSystem& fs, const Plan& p) {
  fs.reset();
  fs.putFolder("/d");
  fs.putFolder("/elsewhere");
  fs.putFolder("/prog");
  if (p.ini)
    fs.putFile("/prog/schlagmerge.INI", "[Logging]\r\nLevel=" + std::to_string(p.logLevel) +
                                            "\r\nFilesize=" + std::to_string(p.logSize) +
                                            "\r\nCount=2\r\n");
  for (int f = 0; f < 3; ++f) {
    const std::string name = kFolderNames[f];
    const std::string path = "/d/" + name;
    std::string real = path;
    if (p.folderKind[f] == 1) {
      real = "/d/real-" + name;
      fs.putSymlink(path, "real-" + name);
    }
    if (p.folderKind[f] == 3) fs.putFile(path, "no folder");
    if (p.folderKind[f] >= 2) continue;
    fs.putFolder(real);
    for (int s = 0; s < kSlots[f]; ++s) {
      const Plan::Slot& slot = p.slots[f][s];
      const std::string file = real + "/" + kSlotNames[s];
      if (slot.kind >= 1 && slot.kind <= 4) fs.putFile(file, slot.content);
      if (slot.kind == 5) fs.putFolder(file);
      if (slot.kind == 6) fs.putOther(file);
      if (slot.kind == 7) {
        const std::string elsewhere = "/elsewhere/" + name + "-" + kSlotNames[s];
        if (!slot.content.empty()) fs.putFile(elsewhere, slot.content);
        fs.putSymlink(file, elsewhere);
      }
    }
  }
}

// Answers by question: a fault that leaves a question out does not shift the others' answers.
class User : public Interaction {
 public:
  explicit User(std::uint16_t bits) : bits_(bits) {}
  BoxResult messageBox(BoxKind, const Text& text, BoxButtons buttons, int) override {
    if (buttons == BoxButtons::Ok) return BoxResult::Ok;
    std::uint32_t hash = 2166136261u;
    for (const char c : text.cp1252()) hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
    const bool yes = (bits_ >> ((hash + asked_[text.cp1252()]++) % 16)) & 1;
    if (yes && text == Text("Korrigierte Daten sofort abspeichern?")) savedCorrections = true;
    return yes ? BoxResult::Yes : BoxResult::No;
  }
  void setCursor(CursorShape) override {}
  bool savedCorrections = false;

 private:
  std::uint16_t bits_;
  std::map<std::string, int> asked_;
};

RunOutcome run(MemoryFileSystem& fs, const Plan& p, bool withFaults) {
  const Folders folders(p);
  RunOutcome out;
  User user(p.answers);
  const bool armed = withFaults && p.faults;
  if (armed) fileseam::arm(p.fault);
  if (withFaults && p.full) fs.setCapacity(fs.usedBytes() + p.room);
  {
    ProgramRun program("/prog/schlagmerge", user, RegionalSettings{}, [] { return std::tm{}; });
    const MergeInput in{folders.names[0], folders.names[1], folders.names[2], 2009};
    try {
      out.result = runMerge(program, in, [&](const Text& line) { out.lastLine = line.cp1252(); });
    } catch (const RealOverflow&) {
      // Source 1's part areas sum beyond the Real's range: its load stops with that error, for
      // the window to show, before anything is written. The run counts as refused.
    }
  }
  out.injected = armed && fileseam::injected();
  fileseam::disarm();
  fs.setCapacity(std::nullopt);
  out.savedCorrections = user.savedCorrections;
  out.openAfterRun = fs.openDescriptors();
  out.after = FolderStates::take(fs, folders.names);
  // The next run into each folder completes what this one left to complete.
  for (const std::string& folder : {folders.names[0], folders.names[2]})
    if (fs.snapshot(folder)) FolderTransaction next(folder);
  out.next = FolderStates::take(fs, folders.names);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static MemoryFileSystem fs;
  sys::install(&fs);
  const Plan p = readPlan(data, size);
  build(fs, p);
  const FolderStates before = FolderStates::take(fs, Folders(p).names);
  const RunOutcome clean = run(fs, p, false);
  checkRun(before, clean, nullptr);
  if (clean.result.end == MergeEnd::Written) checkMergedFiles(before, clean.after);
  if (p.faults || p.full) {
    build(fs, p);
    const RunOutcome faulty = run(fs, p, true);
    checkRun(before, faulty, &clean);
  }
  fs.reset();
  return 0;
}
