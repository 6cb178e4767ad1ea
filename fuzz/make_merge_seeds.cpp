// Writes the seed inputs of fuzz_merge (input layout: see the comment at the top of
// fuzz_merge.cpp) into the folder named on the command line; the build's merge-seeds target
// writes them into fuzz/corpus/fuzz_merge/. Run it again after changing that layout.
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "byte_order.h"
#include "file_error.h"
#include "file_seam.h"
#include "file_services.h"
#include "record_maker.h"
#include "temp_file.h"

namespace {

using Bytes = RecordBytes;

// Uninterpreted bytes: a position pattern with a step per record kind and a seed per record.
Bytes pattern(std::size_t size, unsigned step, unsigned seed) {
  Bytes b(size);
  // With step 7 and seed 1 the bytes run 1, 8, 15 and so on, and byte 36 is 253 % 251 = 2. As 251
  // is prime and the steps used here are smaller, the pattern repeats after 251 bytes and not
  // sooner.
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>((i * step + seed) % 251);
  return b;
}

ShortTextValue padded(const Text& text) {
  return ShortTextValue(text).blankPadded();
}

// The index also seeds the filler bytes, so two calls with the same arguments give byte-identical
// records. The duplicates in seeds() rest on that.
Bytes schlag(std::int16_t index, const Text& name, std::uint16_t betrNr) {
  return makeRecord(SchlagFields{.schlagIndex = index,
                                 .teil = 0,
                                 .erntejahr = 2009,
                                 .schlagname = padded(name),
                                 .schlagflaeche = 1.0L,
                                 .betrSchlagNr = betrNr},
                    pattern(SchlagLayout::Size, 7, static_cast<unsigned>(index)));
}

// The seed is separate from the index, so both sources can hold a record for index 1 with
// different filler: arbeit(1, 1) against arbeit(1, 9).
Bytes arbeit(std::uint16_t index, unsigned seed) {
  return makeRecord(ArbeitFields{.schlagIndex = index,
                                 .art = 1,
                                 .teil = 0,
                                 .merker = 0,
                                 .folgekennung = 0,
                                 .posten1Text = padded("Pflug"),
                                 .posten1Kurztext = padded("PF"),
                                 .posten1WertA = 0,
                                 .posten1WertB = 0,
                                 .posten1Modus = 0},
                    pattern(ArbeitLayout::Size, 5, seed));
}

Bytes flur(std::int16_t index, unsigned seed) {
  return makeRecord(FlurFields{.schlagIndex = index,
                               .teil = 0,
                               .flurstText1 = padded("Flur1"),
                               .flurstText2 = padded("12"),
                               .flurstText3 = padded("3/4"),
                               .gesamtflaeche = 1.0L,
                               .teilflaeche = 1.0L,
                               .zusatztext = padded(""),
                               .typ = 0,
                               .flaecheL = 0},
                    pattern(FlurLayout::Size, 3, seed));
}

// No field is set here. One pattern runs on across the record borders instead of starting again
// for each record.
Bytes leases(std::size_t count, unsigned seed) {
  return pattern(count * kVerpaechRecSize, 11, seed);
}

// The records follow each other without a header or separator, so the order of the list is their
// order in the file.
Bytes joined(const std::vector<Bytes>& records) {
  Bytes out;
  for (const Bytes& r : records) out.insert(out.end(), r.begin(), r.end());
  return out;
}

// The values are the slot kinds that readPlan() takes modulo 8. Kinds 1 to 4 are all built as
// regular files there, so kRegular needs just one of them.
enum SlotKind : std::uint8_t { kMissing = 0, kRegular = 1, kFolder = 5, kFifo = 6 };
struct SlotFile {
  SlotKind kind;
  Bytes content;
};
// By folder (0 source 1, 1 source 2, 2 target) and slot.
using Files = std::map<std::pair<int, int>, SlotFile>;

// Positions in fuzz_merge.cpp's kAimedAt.
enum AimedAt : std::uint8_t { kZiel = 1, kQuelle1 = 2 };

// nth counts from 1: input() stores nth - 1 and readPlan() adds the 1 again. An nth of 0 would
// wrap to 65535 and come back as 65536.
struct Fault {
  std::optional<FileOp> op;  // empty: any operation
  std::uint16_t nth;
  bool persistent;
  AimedAt aimedAt;
};

// The defaults answer Yes to every question and use plain folders. A fault takes effect only with
// option bit 1 set, and room only with option bit 2, so a seed has to give both the value and its
// bit.
struct Seed {
  Files files;
  std::uint16_t answers = 0xFFFF;
  std::uint8_t options = 0;
  std::uint8_t kinds = 0;
  std::optional<Fault> fault = {};
  std::uint16_t room = 0;
};

void putU8(Bytes& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v));
}

// The vector grows first, because the two bytes are written in place at its new end.
void putU16(Bytes& out, std::uint16_t v) {
  out.resize(out.size() + 2);
  le::putU16(out.data() + out.size() - 2, v);
}

// Header and contents are collected apart and joined at the end, since the contents start only
// after the last slot entry. The header must come to exactly kHeaderSize bytes, 12 + 3 * 16 = 60,
// or the contents are read from the wrong place.
Bytes input(const Seed& s) {
  Bytes head, data;
  putU16(head, s.answers);
  putU8(head, s.options);
  putU8(head, s.kinds);
  if (s.fault) {
    // 0 is taken by "any operation", so the operations are shifted up by one; readPlan() subtracts
    // it again.
    putU8(head, s.fault->op ? static_cast<unsigned>(*s.fault->op) + 1 : 0);
    putU16(head, static_cast<std::uint16_t>(s.fault->nth - 1));
    // Bit 0 is the persistent flag and the high nibble the index into kAimedAt: a persistent fault
    // aimed at kZiel gives 1 | 1 << 4 = 17. Bit 1, for partial faults, stays clear.
    putU8(head, (s.fault->persistent ? 1u : 0u) | s.fault->aimedAt << 4);
  } else {
    // Without a fault its four bytes are still written, so that the room keeps its offset of 8.
    head.insert(head.end(), 4, 0);
  }
  putU16(head, s.room);
  // Log level and log file size stay zero. They would matter only with option 32, which none of
  // the seeds sets.
  putU8(head, 0);
  putU8(head, 0);
  // These counts and the loop order must match kSlots and readPlan(), which tell slots apart by
  // position alone.
  const int slots[] = {4, 4, 8};
  for (int folder = 0; folder < 3; ++folder) {
    for (int slot = 0; slot < slots[folder]; ++slot) {
      const auto it = s.files.find({folder, slot});
      // A slot that is not listed still takes its three header bytes, as missing with length 0.
      const SlotFile file = it == s.files.end() ? SlotFile{kMissing, {}} : it->second;
      putU8(head, file.kind);
      // readPlan() takes the length modulo 8192, so a content of 8192 bytes or more would be cut
      // and would shift the contents of all later slots.
      putU16(head, static_cast<std::uint16_t>(file.content.size()));
      data.insert(data.end(), file.content.begin(), file.content.end());
    }
  }
  head.insert(head.end(), data.begin(), data.end());
  return head;
}

Files sources() {
  return {
      {{0, 0}, {kRegular, joined({schlag(1, "Nord", 1), schlag(2, "Sued", 2)})}},
      {{0, 1}, {kRegular, joined({arbeit(1, 1), arbeit(2, 2)})}},
      {{0, 2}, {kRegular, flur(1, 3)}},
      {{0, 3}, {kRegular, leases(2, 4)}},
      {{1, 0}, {kRegular, schlag(1, "West", 7)}},
      {{1, 1}, {kRegular, arbeit(1, 9)}},
      {{1, 2}, {kRegular, flur(1, 8)}},
      {{1, 3}, {kRegular, leases(1, 5)}},
  };
}

// The target's records use indexes 9 and 8, which neither source has, so leftovers can be told
// from merged records.
Files earlierMerge() {
  Files files = sources();
  files[{2, 0}] = {kRegular, schlag(9, "Alt", 9)};
  files[{2, 1}] = {kRegular, arbeit(9, 51)};
  files[{2, 2}] = {kRegular, flur(9, 52)};
  files[{2, 3}] = {kRegular, leases(1, 53)};
  files[{2, 4}] = {kRegular, schlag(8, "Aelter", 8)};
  return files;
}

// Each name becomes a file name in the output folder. In the last seed, kinds 1 | 1 << 4 = 17
// makes source 1 and the target links to folders and leaves source 2 a plain one, while options 16
// | 8 ask for relative names ending in a slash.
std::vector<std::pair<std::string, Bytes>> seeds() {
  Files duplicates = sources();
  const Bytes nord = schlag(1, "Nord", 1);
  duplicates[{0, 0}] = {kRegular, joined({nord, nord, schlag(2, "Sued", 2)})};
  Files folderInTarget = earlierMerge();
  folderInTarget[{2, 1}] = {kFolder, {}};
  Files fifoInSource = sources();
  fifoInSource[{1, 2}] = {kFifo, {}};
  // No work records merged: the target's work file is emptied.
  Files staleWorkFile = earlierMerge();
  // Both sources must lose slot 1; the target keeps the one from earlierMerge(), which is then the
  // stale file.
  staleWorkFile.erase({0, 1});
  staleWorkFile.erase({1, 1});
  return {
      {"plain_merge", input({.files = sources()})},
      {"earlier_merge", input({.files = earlierMerge()})},
      {"overwrite_declined", input({.files = earlierMerge(), .answers = 0})},
      {"disk_full", input({.files = earlierMerge(), .options = 2, .room = 2000})},
      {"rename_fails_in_target", input({.files = earlierMerge(),
                                        .options = 1,
                                        .fault = Fault{FileOp::Rename, 3, false, kZiel}})},
      {"target_operations_fail_from_5",
       input(
           {.files = earlierMerge(), .options = 1, .fault = Fault{std::nullopt, 5, true, kZiel}})},
      {"corrections_saved", input({.files = duplicates})},
      {"corrections_save_interrupted", input({.files = duplicates,
                                              .options = 1,
                                              .fault = Fault{FileOp::Rename, 2, false, kQuelle1}})},
      {"folder_in_place_of_target_file", input({.files = folderInTarget})},
      {"fifo_in_place_of_source_file", input({.files = fifoInSource})},
      {"stale_work_file_emptied", input({.files = staleWorkFile})},
      {"linked_folders_relative_names",
       input({.files = earlierMerge(), .options = 16 | 8, .kinds = 1 | 1 << 4})},
  };
}

}  // namespace

// The exit code is 2 for wrong usage, 1 for a file error and 0 when all seeds are written.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  try {
    createFolders(folder);
    for (const auto& [name, data] : seeds())
      writeFileAtomically(pathIn(folder, name), data.data(), data.size());
  } catch (const FileError& e) {
    // The first failing write ends the loop, so seeds that come later in the list are not written.
    std::fprintf(stderr, "%s: %s\n", folder.c_str(), toUtf8(e.text()).c_str());
    return 1;
  }
  return 0;
}
