#include "cli_texts.h"

#include "cli_commands.h"
#include "path_rules.h"

namespace {
const char* const kIntroduction =
    "Führt die Schlagdaten (SCHL/ARB/FLUR<Jahr>.DAT und Verpaech.dat) eines Erntejahres aus\n"
    "zwei Datenordnern in einem Zielordner zusammen.\n"
    "\n"
    "Befehle:\n";

const char* const kOptionsAndStatus =
    "\n"
    "Optionen:\n"
    "  --year JAHR  Erntejahr, 0 bis 65535\n"
    "  --yes        jede Frage mit Ja beantworten (ohne von der Standardeingabe zu lesen)\n"
    "  --no         jede Frage mit Nein beantworten (ohne von der Standardeingabe zu lesen)\n"
    "  --dry-run    (merge, restore) alles bis zum Schreiben tun und dann zeigen, was\n"
    "               geschrieben würde; in keinen Datenordner wird etwas geschrieben\n"
    "  Sonst wartet jede Frage auf eine Zeile der Standardeingabe: j, ja, y oder yes heißt Ja,\n"
    "  n, nein oder no heißt Nein (groß oder klein, Leerzeichen davor und danach zählen nicht).\n"
    "  Eine andere Antwort wird bis zu dreimal erfragt und gilt dann als Nein; das Ende der\n"
    "  Eingabe heißt Nein.\n"
    "\n"
    "Rückgabewert: 0 erledigt (merge: der Zielordner wurde geschrieben; restore: der Stand ist\n"
    "              zurückgesetzt); 1 der Zielordner wurde nicht geschrieben (abgelehnt,\n"
    "              verneint, keine Daten, kein solcher Stand, nicht lesbar, belegt) oder keine\n"
    "              Daten gelesen; 2 fehlerhafter Aufruf; 3 Schlagdaten konnten nicht\n"
    "              gespeichert werden; 129, 130, 143 vor dem Speichern abgebrochen durch SIGHUP,\n"
    "              SIGINT (Strg+C) oder SIGTERM, nichts gespeichert. Die letzte Zeile des\n"
    "              Protokolls sagt, wie merge endete.\n"
    "Korrekturen, die beim Einlesen auf Ja sofort in eine Quelle gespeichert wurden, bleiben\n"
    "dort, welchen Rückgabewert merge auch hat.\n";
}  // namespace

std::string usageText() {
  std::string text;
  for (const CliCommandSpec& c : cliCommands())
    text += std::string(text.empty() ? "Aufruf: " : "        ") + "schlagmerge-cli " + c.name +
            " " + c.usage + "\n";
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
