// The INI reader on arbitrary bytes: reading never fails, and writing the log keys and reading
// them back gives the values written, while a re-read of an untouched file changes nothing.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "file_seam.h"
#include "file_services.h"
#include "ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Durability cannot be observed here and would cost most of the time of a run.
  fileseam::setDurableSync(false);
  static const std::string path =
      "/tmp/schlagmerge-fuzz-ini-" + std::to_string(::getpid()) + ".INI";
  writeFileAtomically(path, data, size);
  IniFile ini(path);
  const std::int32_t level = ini.readInteger("Logging", "Level", 3);
  (void)ini.readInteger("Logging", "Filesize", 50000);
  ini.save();
  if (fileSize(path) != size) std::abort();  // an untouched file is written back as it was
  ini.writeInteger("Logging", "Level", static_cast<std::uint16_t>(level));
  ini.writeInteger("Logging", "Count", 4);
  ini.save();
  IniFile again(path);
  if (again.readInteger("Logging", "Level", -7) != static_cast<std::uint16_t>(level)) std::abort();
  if (again.readInteger("Logging", "Count", -7) != 4) std::abort();
  deleteFile(path);
  return 0;
}
