#include <iostream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "program_arguments.h"
#include "program_places.h"
#include "stop_request.h"

int main(int argc, char** argv) {
  useUtf8Console();
  stoprequest::installHandlers();
  const std::vector<std::string> args = programArguments(argc, argv);
  return runCli(args, std::cin, std::cout, std::cerr, runningProgramPlaces());
}
