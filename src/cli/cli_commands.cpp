/*
 * Holds the one table that drives the command line: each row ties a command's name, argument rules
 * and texts to the function that runs it. runCli finds the row by its enum value and calls that
 * function, while the usage and the help walk the rows in order. A new command therefore needs an
 * enum value, a run function and a row here, and its texts appear without further code.
 */
#include "cli_commands.h"

#include "file_services.h"
#include "load_texts.h"

// Rows are positional and must follow the member order of CliCommandSpec; two flags swapped among
// the six would still compile. The table is built on the first call and lasts until the program
// ends, so pointers and references into it stay valid.
const std::vector<CliCommandSpec>& cliCommands() {
  static const std::vector<CliCommandSpec> table = {
      {CliCommand::Merge, "merge", 3, true, false, true, true, false, true,
       "QUELLE1 QUELLE2 ZIEL [--year JAHR] [--yes | --no] [--dry-run]",
       "  merge QUELLE1 QUELLE2 ZIEL [--year JAHR]\n"
       "      Schläge zusammenführen: die Daten des Erntejahres aus QUELLE1 und\n"
       "      QUELLE2 nach ZIEL. Ohne --year das letzte Erntejahr, zu dem QUELLE1\n"
       "      eine Schlagliste hat. Das Protokoll geht auf die Standardausgabe,\n"
       "      Meldungen und Fragen auf die Standardfehlerausgabe.\n"
       "      Beispiel: schlagmerge-cli merge Quelle1 Quelle2 Ziel --year 2009\n",
       mergeCommand},
      {CliCommand::Check, "check", 1, true, true, true, false, false, true,
       "ORDNER --year JAHR [--yes | --no]",
       "  check ORDNER --year JAHR\n"
       "      Die Daten des Erntejahres aus ORDNER einlesen und prüfen; auf Ja werden\n"
       "      die korrigierten Daten sofort in ORDNER abgespeichert.\n"
       "      Beispiel: schlagmerge-cli check Quelle1 --year 2009\n",
       checkCommand},
      {CliCommand::Years, "years", 1, false, false, false, false, false, false, "ORDNER",
       "  years ORDNER\n"
       "      Die Erntejahre, zu denen ORDNER eine Schlagliste hat, eines je Zeile.\n"
       "      Beispiel: schlagmerge-cli years Quelle1\n",
       yearsCommand},
      {CliCommand::History, "verlauf", 1, false, false, false, false, false, false, "ORDNER",
       "  verlauf ORDNER\n"
       "      Die aufbewahrten früheren Stände von ORDNER, der neueste als Nr. 1:\n"
       "      jedes Speichern hebt die Dateien, die es ersetzt, in\n"
       "      ORDNER/.schlagmerge-verlauf auf (die letzten 10).\n"
       "      Beispiel: schlagmerge-cli verlauf Ziel\n",
       historyCommand},
      {CliCommand::Restore, "restore", 1, false, false, true, true, true, true,
       "ORDNER [NR] [--yes | --no] [--dry-run]",
       "  restore ORDNER [NR]\n"
       "      ORDNER auf den Stand vor dem Speichern Nr. NR (ohne NR: 1, das letzte)\n"
       "      zurücksetzen, .bak-Dateien eingeschlossen; der ersetzte Stand wird\n"
       "      selbst Nr. 1 im Verlauf, so dass \"restore ORDNER\" das Zurücksetzen\n"
       "      wieder aufhebt.\n"
       "      Beispiel: schlagmerge-cli restore Ziel\n",
       restoreCommand},
  };
  return table;
}

// The match is exact, case included; Help and Version have no row, so no name finds them here.
const CliCommandSpec* cliCommandNamed(const std::string& name) {
  for (const CliCommandSpec& c : cliCommands())
    if (name == c.name) return &c;
  return nullptr;
}

// Each value passed in needs its row, since a value without one gets the first row, merge.
const CliCommandSpec& cliCommand(CliCommand command) {
  for (const CliCommandSpec& c : cliCommands())
    if (c.command == command) return c;
  return cliCommands().front();  // Help and Version never get here
}

// Tells the user itself, so a caller that gets false only has to return its exit status.
bool folderThere(ProgramRun& run, const std::string& folder) {
  if (folderExists(folder)) return true;
  run.ui().messageBox(BoxKind::Error, folderMissingText(folder), BoxButtons::Ok, 0);
  return false;
}
