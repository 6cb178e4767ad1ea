// Loading a year from arbitrary field, work and parcel files with both checks and random
// answers. The first input byte drives the answers; the next four give the sizes of the field
// and work files; the rest is split among the three files.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "TOSchlaege.h"
#include "file_seam.h"
#include "file_services.h"

namespace {
class RandomUser : public Interaction {
 public:
  explicit RandomUser(std::uint8_t bits) : bits_(bits) {}
  BoxResult messageBox(BoxKind, const std::string&, BoxButtons buttons, int) override {
    if (buttons == BoxButtons::Ok) return BoxResult::Ok;
    const bool yes = (bits_ >> (n_++ % 8)) & 1;
    return yes ? BoxResult::Yes : BoxResult::No;
  }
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
  // Durability cannot be observed here and would cost most of the time of a run.
  fileseam::setDurableSync(false);
  static const std::string folder = std::filesystem::temp_directory_path().string() +
                                    "/schlagmerge-fuzz-" + std::to_string(::getpid());
  std::filesystem::remove_all(folder);
  createFolders(folder);
  if (size == 0) return 0;
  const std::uint8_t answers = data[0];
  const std::uint8_t* p = data + 1;
  std::size_t left = size - 1;
  std::size_t schlag = take(p, left) * 8, arbeit = take(p, left) * 8;
  if (schlag > left) schlag = left;
  if (arbeit > left - schlag) arbeit = left - schlag;
  writeFileAtomically(folder + "/SCHL2009.DAT", p, schlag);
  writeFileAtomically(folder + "/ARB2009.DAT", p + schlag, arbeit);
  writeFileAtomically(folder + "/FLUR2009.DAT", p + schlag + arbeit, left - schlag - arbeit);

  RandomUser user(answers);
  ULogging log(placesBesideProgram(folder + "/prog"), RegionalSettings{});
  log.LogLevel = 15;
  FieldDataState state;
  state.DataPath = folder + "/";
  TOSchlaege store({state, log, user, ','});
  store.LoadYear(2009);
  return 0;
}
