/*
 * Builds the German usage and help from fixed blocks and the command table. Only the usage lines
 * are wrapped by code; the help blocks are put out as written, so their line breaks must keep to
 * the width by hand. runCli prints the usage alone after a command line it cannot use, and the
 * usage, the help and the places one after the other when help is asked for.
 */
#include "cli_texts.h"

#include <string_view>
#include <vector>

#include "cli_commands.h"
#include "path_rules.h"

namespace {
// Every line fits an 80-column console: one of 80 characters would leave an empty line after it
// in a Windows console, which wraps as soon as the last column is written.
constexpr std::size_t kColumns = 79;

// Ends with the heading "Befehle:" because helpText appends the commands' blocks directly after
// it.
const char* const kIntroduction =
    "Führt die Schlagdaten (SCHL/ARB/FLUR<Jahr>.DAT und Verpaech.dat) eines\n"
    "Erntejahres aus zwei Datenordnern in einem Zielordner zusammen.\n"
    "\n"
    "Befehle:\n";

// The three tries and the exit statuses are repeated here by hand, so a change to kTries or
// CliExit needs one here too.
const char* const kOptionsAndStatus =
    "\n"
    "Optionen:\n"
    "  --year JAHR  Erntejahr, 0 bis 65535\n"
    "  --yes        jede Frage mit Ja beantworten (ohne Eingaben zu lesen)\n"
    "  --no         jede Frage mit Nein beantworten (ohne Eingaben zu lesen)\n"
    "  --dry-run    (merge, restore) alles bis zum Schreiben tun und dann zeigen,\n"
    "               was geschrieben würde; in keinen Datenordner wird etwas\n"
    "               geschrieben\n"
    "  Sonst wartet jede Frage auf eine Zeile der Standardeingabe: j, ja, y oder\n"
    "  yes heißt Ja, n, nein oder no heißt Nein (groß oder klein, Leerzeichen\n"
    "  davor und danach zählen nicht). Eine andere Antwort wird bis zu dreimal\n"
    "  erfragt und gilt dann als Nein (\"Antwort nicht verstanden\"); das Ende\n"
    "  der Eingabe heißt Nein (\"keine Antwort\").\n"
    "\n"
    "Rückgabewert:\n"
    "  0    erledigt: merge hat den Zielordner geschrieben (mit --dry-run: alles\n"
    "       bis zum Schreiben ging durch), check hat gelesen und geprüft,\n"
    "       restore hat den Stand zurückgesetzt (mit --dry-run: gezeigt)\n"
    "  1    nicht erledigt: ein Ordner abgelehnt oder belegt, keine Daten, nicht\n"
    "       lesbar, kein solcher Stand; bei merge und restore auch: verneint,\n"
    "       nicht verstanden, keine Antwort\n"
    "  2    fehlerhafter Aufruf; nichts gelesen oder geschrieben\n"
    "  3    konnte nicht gespeichert werden\n"
    "  129, 130, 143\n"
    "       vor dem Speichern abgebrochen durch SIGHUP, SIGINT (Strg+C) oder\n"
    "       SIGTERM; nichts gespeichert\n"
    "Die letzte Zeile der Standardausgabe von merge, check und restore sagt, wie\n"
    "sie endeten. Korrekturen, die beim Einlesen auf Ja sofort in eine Quelle\n"
    "gespeichert wurden, bleiben dort, welchen Rückgabewert merge auch hat.\n";

// Counts code points by skipping UTF-8 continuation bytes, whose top two bits are 10: "Schläge"
// has 8 bytes but counts as 7. One column per code point suits umlauts, not wide or combining
// characters.
std::size_t columns(std::string_view utf8) {
  std::size_t n = 0;
  for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// head, then the arguments, each bracketed group whole: a group that would reach past the last
// column starts a line of its own, under the first argument.
std::string usageLine(const std::string& head, std::string_view arguments) {
  std::vector<std::string_view> groups;
  int depth = 0;
  std::size_t start = 0;
  // Goes one step past the end so that the last group is cut by the same branch as the others; the
  // test for the end comes first and keeps arguments[i] from being read there. Spaces inside
  // brackets do not split: "ORDNER [NR] [--yes | --no]" gives three groups.
  for (std::size_t i = 0; i <= arguments.size(); ++i) {
    if (i == arguments.size() || (arguments[i] == ' ' && depth == 0)) {
      // Leading or doubled spaces would give empty groups, which are dropped.
      if (i > start) groups.push_back(arguments.substr(start, i - start));
      start = i + 1;
    } else if (arguments[i] == '[') {
      ++depth;
    } else if (arguments[i] == ']') {
      --depth;
    }
  }
  const std::string indent(columns(head), ' ');
  std::string text = head;
  std::size_t used = columns(head);
  // A group is never wrapped while its line is empty, so one too wide for any line simply runs
  // over instead of leaving a blank line before it.
  bool lineEmpty = true;
  for (const std::string_view group : groups) {
    // The 1 is the space before the group. For merge the head takes 30 columns and the arguments
    // up to "[--year JAHR]" reach 64; "[--yes | --no]" brings it to exactly 79 and still fits,
    // while "[--dry-run]" would reach 91 and moves to the next line.
    if (!lineEmpty && used + 1 + columns(group) > kColumns) {
      text += "\n" + indent;
      used = indent.size();
      lineEmpty = true;
    }
    if (!lineEmpty) {
      text += ' ';
      ++used;
    }
    text += group;
    used += columns(group);
    lineEmpty = false;
  }
  return text + "\n";
}
}  // namespace

std::string usageText() {
  std::string text;
  // The text is empty only for the first command, which gets "Aufruf: "; the others get eight
  // spaces, just as wide, so the program names line up.
  for (const CliCommandSpec& c : cliCommands())
    text += usageLine(
        std::string(text.empty() ? "Aufruf: " : "        ") + "schlagmerge-cli " + c.name + " ",
        c.usage);
  return text + "        schlagmerge-cli --help | --version\n";
}

std::string helpText() {
  std::string text = kIntroduction;
  for (const CliCommandSpec& c : cliCommands()) text += c.help;
  return text + kOptionsAndStatus;
}

std::string placesHelp(const ProgramPlaces& places) {
  const std::string logFolder = withoutTrailingSeparators(places.logFolder);
  return "\nINI-Datei:        " + places.iniFile + "\nProtokolldateien: " + logFolder + "\n";
}
