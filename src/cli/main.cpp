/*
 * Sets up the terminal and the stop handlers before anything else runs, then hands the arguments
 * to runCli, whose status becomes the program's.
 */
#include <iostream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "program_arguments.h"
#include "program_places.h"
#include "stop_request.h"
#include "terminal_streams.h"

int main(int argc, char** argv) {
  // Named so that it lasts until runCli has returned; an unnamed temporary would be destroyed at
  // once.
  const TerminalStreams terminal;
  stoprequest::installHandlers();
  const std::vector<std::string> args = programArguments(argc, argv);
  return runCli(args, std::cin, std::cout, std::cerr, runningProgramPlaces());
}
