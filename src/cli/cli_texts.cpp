#include "cli_texts.h"

#include "path_rules.h"

const char* const kUsage =
    "Aufruf: schlagmerge-cli merge QUELLE1 QUELLE2 ZIEL [--year JAHR] [--yes | --no] [--dry-run]\n"
    "        schlagmerge-cli check ORDNER --year JAHR [--yes | --no]\n"
    "        schlagmerge-cli years ORDNER\n"
    "        schlagmerge-cli verlauf ORDNER\n"
    "        schlagmerge-cli restore ORDNER [NR] [--yes | --no] [--dry-run]\n"
    "        schlagmerge-cli --help | --version\n";

const char* const kHelp =
    "Führt die Schlagdaten (SCHL/ARB/FLUR<Jahr>.DAT und Verpaech.dat) eines Erntejahres aus\n"
    "zwei Datenordnern in einem Zielordner zusammen.\n"
    "\n"
    "Befehle:\n"
    "  merge QUELLE1 QUELLE2 ZIEL [--year JAHR]\n"
    "      Schläge zusammenführen: die Daten des Erntejahres aus QUELLE1 und QUELLE2 nach ZIEL.\n"
    "      Ohne --year das letzte Erntejahr, zu dem QUELLE1 eine Schlagliste hat. Das Protokoll\n"
    "      geht auf die Standardausgabe, Meldungen und Fragen auf die Standardfehlerausgabe.\n"
    "      Beispiel: schlagmerge-cli merge Quelle1 Quelle2 Ziel --year 2009\n"
    "  check ORDNER --year JAHR\n"
    "      Die Daten des Erntejahres aus ORDNER einlesen und prüfen; auf Ja werden die\n"
    "      korrigierten Daten sofort in ORDNER abgespeichert.\n"
    "      Beispiel: schlagmerge-cli check Quelle1 --year 2009\n"
    "  years ORDNER\n"
    "      Die Erntejahre, zu denen ORDNER eine Schlagliste hat, eines je Zeile.\n"
    "      Beispiel: schlagmerge-cli years Quelle1\n"
    "  verlauf ORDNER\n"
    "      Die aufbewahrten früheren Stände von ORDNER, der neueste als Nr. 1: jedes Speichern\n"
    "      hebt die Dateien, die es ersetzt, in ORDNER/.schlagmerge-verlauf auf (die letzten 10).\n"
    "      Beispiel: schlagmerge-cli verlauf Ziel\n"
    "  restore ORDNER [NR]\n"
    "      ORDNER auf den Stand vor dem Speichern Nr. NR (ohne NR: 1, das letzte) zurücksetzen,\n"
    "      .bak-Dateien eingeschlossen; der ersetzte Stand wird selbst Nr. 1 im Verlauf, so\n"
    "      dass \"restore ORDNER\" das Zurücksetzen wieder aufhebt.\n"
    "      Beispiel: schlagmerge-cli restore Ziel\n"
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

std::string placesHelp(const ProgramPlaces& places) {
  const std::string logFolder = withoutTrailingSeparators(places.logFolder);
  return "\nINI-Datei:        " + places.iniFile + "\nProtokolldateien: " + logFolder + "\n";
}

Text folderMissingText(const std::string& folder) {
  return "Der Ordner " + pathText(folder) + " ist nicht vorhanden.";
}
