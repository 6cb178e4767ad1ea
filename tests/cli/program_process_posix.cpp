/*
 * Runs a program to its end with posix_spawn and returns its exit status and output, its standard
 * streams tied to files, so that long output cannot block it as a full pipe would.
 */
#include "program_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <stdexcept>

#include "temp_folder.h"

extern char** environ;

ProcessOutcome runProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::optional<std::string>& input, const std::string& ioFolder) {
  const std::string in = ioFolder + "/stdin", out = ioFolder + "/stdout",
                    err = ioFolder + "/stderr";
  if (input) writeBytes(in, std::vector<std::uint8_t>(input->begin(), input->end()));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // These opens happen in the child, so the parent has no descriptors to close.
  posix_spawn_file_actions_addopen(&actions, 0, input ? in.c_str() : "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The pointers refer to the caller's strings, which outlive the spawn; a null pointer must end
  // the array.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + program);
  int wstatus = 0;
  if (waitpid(pid, &wstatus, 0) != pid) throw std::runtime_error("lost " + program);
  ProcessOutcome o;
  // An exit with 2 gives 2; an end by a signal gives -1.
  o.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  o.out = readText(out);
  o.err = readText(err);
  return o;
}
