#pragma once

#include <optional>
#include <string>
#include <vector>

struct ProcessOutcome {
  int status = -1;  // exit status, -1 when the program did not exit normally
  std::string out, err;
};

// Runs program with args, its standard input read from input (none: an empty, closed input),
// and collects its standard output and error; ioFolder takes the files that carry them.
ProcessOutcome runProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::optional<std::string>& input, const std::string& ioFolder);
