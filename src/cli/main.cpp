#include <iostream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "program_places.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return runCli(args, std::cin, std::cout, std::cerr, runningProgramPlaces());
}
