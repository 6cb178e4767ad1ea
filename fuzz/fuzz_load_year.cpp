// Loading a year from arbitrary field, work and parcel files with both checks and random
// answers. The first input byte drives the answers; the next four give the sizes of the field
// and work files; the rest is split among the three files. The files live in memory. Checked:
// no file is left open, and the folder changes only by a save of corrections the user agreed to,
// which leaves no temporary, journal or lock file behind.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "TOSchlaege.h"
#include "cp1252.h"
#include "memory_file_system.h"
#include "real48.h"

namespace {
class RandomUser : public Interaction {
 public:
  explicit RandomUser(std::uint8_t bits) : bits_(bits) {}
  BoxResult messageBox(BoxKind, const Text& text, BoxButtons buttons, int) override {
    if (buttons == BoxButtons::Ok) return BoxResult::Ok;
    const bool yes = (bits_ >> (n_++ % 8)) & 1;
    if (yes && text == Text("Korrigierte Daten sofort abspeichern?")) savedCorrections = true;
    return yes ? BoxResult::Yes : BoxResult::No;
  }
  bool savedCorrections = false;
  void setCursor(CursorShape) override {}

 private:
  std::uint8_t bits_;
  unsigned n_ = 0;
};

std::size_t take(const std::uint8_t*& p, std::size_t& left) {
  if (left < 2) return 0;
  const std::size_t v = p[0] | (p[1] << 8);
  p += 2;
  left -= 2;
  return v;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static MemoryFileSystem fs;
  sys::install(&fs);
  fs.reset();  // also at the end, see reset()
  if (size == 0) return 0;
  const std::string folder = "/fuzz";
  fs.putFolder(folder);
  const std::uint8_t answers = data[0];
  const std::uint8_t* p = data + 1;
  std::size_t left = size - 1;
  std::size_t schlag = take(p, left) * 8, arbeit = take(p, left) * 8;
  if (schlag > left) schlag = left;
  if (arbeit > left - schlag) arbeit = left - schlag;
  const auto bytes = [](const std::uint8_t* from, std::size_t n) {
    return std::string_view(reinterpret_cast<const char*>(from), n);
  };
  fs.putFile(folder + "/SCHL2009.DAT", bytes(p, schlag));
  fs.putFile(folder + "/ARB2009.DAT", bytes(p + schlag, arbeit));
  fs.putFile(folder + "/FLUR2009.DAT", bytes(p + schlag + arbeit, left - schlag - arbeit));

  const auto before = fs.snapshot(folder);
  RandomUser user(answers);
  {
    ULogging log(placesBesideProgram("/prog/schlagmerge"), RegionalSettings{});
    log.LogLevel = 15;
    FieldDataState state;
    TOSchlaege store({state, log, user, ','}, DataFolder(folder));
    try {
      store.LoadYear(2009);
    } catch (const RealOverflow&) {
      // Part areas summing beyond the Real's range stop the load with that error, for the front
      // end to show, before anything is saved; the checks below hold all the same.
    }
  }
  // Loading, checking and a save of the corrections leave no file open.
  if (fs.openDescriptors() != 0) std::abort();
  // Only a save the user asked for changes the folder, and it leaves nothing of its own behind.
  const auto after = fs.snapshot(folder);
  if (!user.savedCorrections && after != before) std::abort();
  for (const auto& [name, content] : *after)
    if (name[0] == '.') std::abort();
  fs.reset();
  return 0;
}
