#include "cli_arguments.h"

#include <map>

namespace {

struct CommandShape {
  CliCommand command;
  std::size_t folders;
  bool takesYear;
  bool needsYear;
  bool takesAnswers;
};

const std::map<std::string, CommandShape>& commands() {
  static const std::map<std::string, CommandShape> table = {
      {"merge", {CliCommand::Merge, 3, true, false, true}},
      {"check", {CliCommand::Check, 1, true, true, true}},
      {"years", {CliCommand::Years, 1, false, false, false}},
  };
  return table;
}

// A harvest year as the store takes it: a decimal number of 0 to 65535, digits only.
std::optional<int> parseYear(const std::string& text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > 65535) return std::nullopt;
  return value;
}

ParsedArguments fail(std::string error) {
  return {std::nullopt, std::move(error)};
}

}  // namespace

ParsedArguments parseArguments(const std::vector<std::string>& args) {
  if (args.empty()) return fail("no command given");
  const std::string& first = args[0];
  if (first == "--help" || first == "-h" || first == "--version") {
    if (args.size() > 1) return fail("'" + first + "' takes no further arguments");
    CliArguments a;
    a.command = first == "--version" ? CliCommand::Version : CliCommand::Help;
    return {a, {}};
  }
  const auto found = commands().find(first);
  if (found == commands().end()) return fail("unknown command '" + first + "'");
  const CommandShape& shape = found->second;

  CliArguments a;
  a.command = shape.command;
  bool yes = false, no = false, optionsEnded = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      a.folders.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
    } else if (shape.takesYear && (arg == "--year" || arg.rfind("--year=", 0) == 0)) {
      if (a.year) return fail("--year given more than once");
      std::string value;
      if (arg == "--year") {
        if (i + 1 == args.size()) return fail("--year needs a year");
        value = args[++i];
      } else {
        value = arg.substr(7);
      }
      a.year = parseYear(value);
      if (!a.year) return fail("--year needs a year of 0 to 65535, not '" + value + "'");
    } else if (shape.takesAnswers && arg == "--yes") {
      yes = true;
    } else if (shape.takesAnswers && arg == "--no") {
      no = true;
    } else {
      return fail("unknown option '" + arg + "' for " + first);
    }
  }
  if (yes && no) return fail("--yes and --no exclude each other");
  a.answers = yes ? AnswerMode::AllYes : no ? AnswerMode::AllNo : AnswerMode::Ask;
  if (a.folders.size() != shape.folders)
    return fail(first + " takes " + std::to_string(shape.folders) +
                (shape.folders == 1 ? " folder" : " folders") + ", " +
                std::to_string(a.folders.size()) + " given");
  if (shape.needsYear && !a.year) return fail(first + " needs --year");
  // The merge passes its folder texts on as typed (the run refuses an empty one itself); a
  // folder to look into must be named.
  if (shape.command != CliCommand::Merge && a.folders[0].empty())
    return fail(first + " needs a folder name");
  return {a, {}};
}
