/*
 * Turns the words of the command line, without the program name, into either a filled CliArguments
 * or an error text. The first word picks a command's spec, and that spec decides which options are
 * accepted, how many folders are needed and whether a number may follow them. Options and folders
 * may come in any order; the counts and combinations are checked after all words are read.
 */
#include "cli_arguments.h"

#include "cli_commands.h"

namespace {

// A harvest year as the store takes it, or a number of the history: a decimal number of 0 to
// 65535, digits only.
std::optional<int> parseNumber(const std::string& text) {
  // Five digits are enough for 65535 and keep the sum within an int, at most 99999. Leading zeros
  // count towards the five.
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
  if (args.empty()) return fail("Kein Befehl angegeben");
  const std::string& first = args[0];
  if (first == "--help" || first == "-h" || first == "--version") {
    if (args.size() > 1) return fail("'" + first + "' nimmt keine weiteren Angaben");
    CliArguments a;
    a.command = first == "--version" ? CliCommand::Version : CliCommand::Help;
    return {a, {}};
  }
  const CliCommandSpec* found = cliCommandNamed(first);
  if (!found) return fail("Unbekannter Befehl '" + first + "'");
  const CliCommandSpec& shape = *found;

  CliArguments a;
  a.command = shape.command;
  bool yes = false, no = false, optionsEnded = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An empty word and a lone dash count as folders, as does everything after the first --, so a
    // folder name may begin with a dash.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      a.folders.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
    } else if (shape.takesYear && (arg == "--year" || arg.rfind("--year=", 0) == 0)) {
      if (a.year) return fail("--year ist mehrfach angegeben");
      std::string value;
      if (arg == "--year") {
        if (i + 1 == args.size()) return fail("--year braucht ein Jahr");
        // Takes the next word whatever it looks like, so --year --yes fails as a bad year.
        value = args[++i];
      } else {
        // Skips the seven characters of --year=; an empty rest is refused by parseNumber.
        value = arg.substr(7);
      }
      const std::optional<int> year = parseNumber(value);
      if (!year) return fail("--year braucht ein Jahr von 0 bis 65535, nicht '" + value + "'");
      a.year = static_cast<HarvestYear>(*year);
    } else if (shape.takesAnswers && arg == "--yes") {
      yes = true;
    } else if (shape.takesAnswers && arg == "--no") {
      no = true;
    } else if (shape.takesPreview && arg == "--dry-run") {
      a.preview = true;
    } else {
      return fail("Unbekannte Option '" + arg + "' für " + first);
    }
  }
  if (yes && no) return fail("--yes und --no schließen einander aus");
  // Only one word too many is read as the history number: with one folder needed, X 3 means folder
  // X and generation 3. It has to be removed before the folder count is checked.
  if (shape.takesGeneration && a.folders.size() == shape.folders + 1) {
    const std::string number = a.folders.back();
    a.folders.pop_back();
    const auto n = parseNumber(number);
    // The history counts from 1, so the 0 that parseNumber lets through for years is refused here.
    if (!n || *n < 1)
      return fail(first + " braucht eine Nummer aus dem Verlauf, nicht '" + number + "'");
    a.generation = static_cast<std::size_t>(*n);
  }
  a.answers = yes ? AnswerMode::AllYes : no ? AnswerMode::AllNo : AnswerMode::Ask;
  if (a.folders.size() != shape.folders)
    return fail(first + " braucht " + std::to_string(shape.folders) + " Ordner, angegeben " +
                (a.folders.size() == 1 ? "ist " : "sind ") + std::to_string(a.folders.size()));
  if (shape.needsYear && !a.year) return fail(first + " braucht --year");
  // The merge passes its folder texts on as typed (the run refuses an empty one itself); a
  // folder to look into must be named.
  if (shape.command != CliCommand::Merge && a.folders[0].empty())
    return fail(first + " braucht einen Ordnernamen");
  return {a, {}};
}
