// The command-line parser on its own: what each command line becomes, and why a bad one is
// refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_arguments.h"

namespace {

using Args = std::vector<std::string>;

// One row of the accepted table: the words after the program name, then every value the parser
// should make of them. Rows are brace-initialised by position, so a new field must go into each
// row at the same place.
struct Accepted {
  Args args;
  CliCommand command;
  std::vector<std::string> folders;
  // Empty when the line has no --year, which differs from year 0: the row with --year=0 expects 0,
  // the plain merge row expects no value.
  std::optional<int> year;
  AnswerMode answers;
  bool preview;
};

// Feeds each row to parseArguments and compares the result field by field, so a failure names the
// field that differs.
TEST(CliArguments, UnderstoodCommandLines) {
  using C = CliCommand;
  using A = AnswerMode;
  // The rows cover both spellings, "--year 2009" and "--year=0", both ends of the range (0 and
  // 65535), and an option standing between folders, which must leave the folder order a, b, c
  // intact.
  const std::vector<Accepted> cases = {
      {{"--help"}, C::Help, {}, {}, A::Ask, false},
      {{"-h"}, C::Help, {}, {}, A::Ask, false},
      {{"--version"}, C::Version, {}, {}, A::Ask, false},
      {{"merge", "a", "b", "c"}, C::Merge, {"a", "b", "c"}, {}, A::Ask, false},
      {{"merge", "a", "--year", "2009", "b", "c"}, C::Merge, {"a", "b", "c"}, 2009, A::Ask, false},
      {{"merge", "a", "b", "c", "--year=0"}, C::Merge, {"a", "b", "c"}, 0, A::Ask, false},
      {{"merge", "a", "b", "c", "--year", "65535", "--yes", "--dry-run"},
       C::Merge,
       {"a", "b", "c"},
       65535,
       A::AllYes,
       true},
      {{"merge", "a", "b", "c", "--no"}, C::Merge, {"a", "b", "c"}, {}, A::AllNo, false},
      // An empty folder text is passed on for the run to refuse; "-" alone and everything
      // after "--" are folders.
      {{"merge", "", "-", "--", "--yes"}, C::Merge, {"", "-", "--yes"}, {}, A::Ask, false},
      {{"check", "q", "--year", "2009", "--yes"}, C::Check, {"q"}, 2009, A::AllYes, false},
      {{"years", "q"}, C::Years, {"q"}, {}, A::Ask, false},
  };
  for (const Accepted& c : cases) {
    // Labels failures with the first word only, so all merge rows read "merge ...". The empty
    // check keeps args[0] from reading past the end should a row without words be added.
    const std::string line = c.args.empty() ? "" : c.args[0] + " ...";
    const ParsedArguments parsed = parseArguments(c.args);
    // ASSERT rather than EXPECT, because the next line dereferences the result; a refused row ends
    // the test here and prints the parser's reason.
    ASSERT_TRUE(parsed.arguments) << line << ": " << parsed.error;
    const CliArguments& a = *parsed.arguments;
    EXPECT_EQ(a.command, c.command) << line;
    EXPECT_EQ(a.folders, c.folders) << line;
    EXPECT_EQ(a.year, c.year) << line;
    EXPECT_EQ(a.answers, c.answers) << line;
    EXPECT_EQ(a.preview, c.preview) << line;
  }
}

TEST(CliArguments, RefusedCommandLinesSayWhy) {
  // The year is judged by its spelling as well as its value: 65536 is just out of range, while
  // 020090 would be 20090 as a number and is still refused. An empty folder is refused for check
  // and years, though merge accepts one above.
  const std::vector<std::pair<Args, std::string>> cases = {
      {{}, "Kein Befehl angegeben"},
      {{"frobnicate", "q"}, "Unbekannter Befehl 'frobnicate'"},
      {{"merge", "q", "q2"}, "merge braucht 3 Ordner, angegeben sind 2"},
      {{"merge", "q", "q2", "t", "extra"}, "merge braucht 3 Ordner, angegeben sind 4"},
      {{"years"}, "years braucht 1 Ordner, angegeben sind 0"},
      {{"check", "q", "r", "--year", "1"}, "check braucht 1 Ordner, angegeben sind 2"},
      {{"merge", "q", "q2", "t", "--year"}, "--year braucht ein Jahr"},
      {{"merge", "q", "q2", "t", "--year", "abc"},
       "--year braucht ein Jahr von 0 bis 65535, nicht 'abc'"},
      {{"merge", "q", "q2", "t", "--year", "65536"},
       "--year braucht ein Jahr von 0 bis 65535, nicht '65536'"},
      {{"merge", "q", "q2", "t", "--year", "+2009"},
       "--year braucht ein Jahr von 0 bis 65535, nicht '+2009'"},
      {{"merge", "q", "q2", "t", "--year", "020090"},
       "--year braucht ein Jahr von 0 bis 65535, nicht '020090'"},
      {{"merge", "q", "q2", "t", "--year="}, "--year braucht ein Jahr von 0 bis 65535, nicht ''"},
      {{"merge", "q", "q2", "t", "--year=-1"},
       "--year braucht ein Jahr von 0 bis 65535, nicht '-1'"},
      {{"merge", "q", "q2", "t", "--year", "2009", "--year", "2009"},
       "--year ist mehrfach angegeben"},
      {{"merge", "q", "q2", "t", "--yes", "--no"}, "--yes und --no schließen einander aus"},
      {{"merge", "q", "q2", "t", "--force"}, "Unbekannte Option '--force' für merge"},
      {{"check", "q", "--yes"}, "check braucht --year"},
      {{"check", "q", "--year", "2009", "--dry-run"}, "Unbekannte Option '--dry-run' für check"},
      {{"check", "", "--year", "2009"}, "check braucht einen Ordnernamen"},
      {{"years", ""}, "years braucht einen Ordnernamen"},
      {{"years", "q", "--yes"}, "Unbekannte Option '--yes' für years"},
      {{"years", "q", "--year", "2009"}, "Unbekannte Option '--year' für years"},
      {{"--version", "merge"}, "'--version' nimmt keine weiteren Angaben"},
      {{"--help", "merge"}, "'--help' nimmt keine weiteren Angaben"},
  };
  for (const auto& [args, message] : cases) {
    const ParsedArguments parsed = parseArguments(args);
    // EXPECT lets the remaining rows run after a failure.
    EXPECT_FALSE(parsed.arguments) << message;
    // Compares the whole text, so any rewording in the parser has to be repeated in the table.
    EXPECT_EQ(parsed.error, message);
  }
}

}  // namespace
