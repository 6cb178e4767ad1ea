// The history line names the command-line program so that it runs as typed on this system.
#include "typed_command.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "conventions.h"
#include "temp_folder.h"

namespace {

TEST(TypedCommand, IsTheBareNameOnlyWhereTheCommandPathFindsThisVeryProgram) {
  TempFolder tmp;
  const std::string bin = tmp / "bin", other = tmp / "andere", spaced = tmp / "mit Leer";
  for (const std::string& f : {bin, other, spaced}) {
    std::filesystem::create_directories(f);
    writeBytes(f + "/schlagmerge-cli", {'x'});
  }
  const std::string program = bin + "/schlagmerge-cli";
  if (kWindowsSystem) {
    // Nothing puts the program on the command path for certain: always its full path, quoted.
    EXPECT_EQ(typedCommand(program, bin), '"' + program + '"');
    return;
  }
  const struct {
    const char* name;
    std::string program, path, typed;
  } cases[] = {
      {"found first", program, "/nirgends:" + bin, "schlagmerge-cli"},
      {"another one found first", program, other + ":" + bin, program},
      {"not on the path", program, other, program},
      {"a blank in the path", spaced + "/schlagmerge-cli", other,
       "'" + spaced + "/schlagmerge-cli'"},
  };
  for (const auto& c : cases) EXPECT_EQ(typedCommand(c.program, c.path), c.typed) << c.name;
}

}  // namespace
