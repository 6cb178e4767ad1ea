// The INI reader on arbitrary bytes: reading never fails, and writing the log keys and reading
// them back gives the values written, while a re-read of an untouched file changes nothing. The
// file lives in memory.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ini_file.h"
#include "memory_file_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static MemoryFileSystem fs;
  sys::install(&fs);
  fs.reset();  // also at the end, see reset()
  const std::string path = "/SCHLAGMERGE.INI";
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  fs.putFile(path, input);
  IniFile ini(path);
  const std::int32_t level = ini.readInteger("Logging", "Level", 3);
  (void)ini.readInteger("Logging", "Filesize", 50000);
  ini.save();
  if (fs.contents(path) != input) std::abort();  // an untouched file is written back as it was
  ini.writeInteger("Logging", "Level", static_cast<std::uint16_t>(level));
  ini.writeInteger("Logging", "Count", 4);
  ini.save();
  IniFile again(path);
  if (again.readInteger("Logging", "Level", -7) != static_cast<std::uint16_t>(level)) std::abort();
  if (again.readInteger("Logging", "Count", -7) != 4) std::abort();
  if (fs.openDescriptors() != 0) std::abort();
  fs.reset();
  return 0;
}
