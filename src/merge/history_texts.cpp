/*
 * Builds the German texts that list a folder's history and that announce, ask about and report a
 * restore from it. Nothing is kept between calls: each function turns the generation, plan or
 * answer it is given into Text. Dates and times are cut by position out of the generation's time
 * string. The list's columns exist only through padding, so the heading's blanks and the widths in
 * historyLine have to change together.
 */
#include "history_texts.h"

#include <algorithm>

#include "merge_endings.h"

// "2026-12-16 21:40:12" as a German date and time.
Text generationDate(const HistoryGeneration& g) {
  // The cuts below need all ten characters of "2026-12-16"; substr throws when its start lies
  // beyond the end. Anything shorter is shown as it stands.
  if (g.time.size() < 10) return Text::fromUtf8(g.time);
  return Text::fromUtf8(g.time.substr(8, 2) + "." + g.time.substr(5, 2) + "." +
                        g.time.substr(0, 4));
}
Text generationTime(const HistoryGeneration& g) {
  // The time of day starts at index 11, after the ten characters of the date and one separator. A
  // string with a date only gives an empty time.
  return Text::fromUtf8(g.time.size() > 11 ? g.time.substr(11) : std::string());
}
Text replacedByText(const HistoryGeneration& g) {
  const Text occasion = Text::fromUtf8(occasionText(g.note.occasion));
  return g.maker.empty() ? occasion : occasion + ", angelegt von " + Text::fromUtf8(g.maker);
}

namespace {
// Fills up on the right and never cuts: a text already at the width or beyond it stays whole and
// pushes the later columns along.
Text padded(Text t, std::size_t width) {
  while (t.size() < width) t += ' ';
  return t;
}
// "der Zusammenführung vom 16.12.2026 21:40:12"
Text stateName(const HistoryGeneration& g) {
  // Shared by the plan's heading, the question and the closing line, so that all three name a
  // state in the same words.
  return Text("der ") + Text::fromUtf8(occasionText(g.note.occasion)) + " vom " +
         generationDate(g) + ' ' + generationTime(g);
}
}  // namespace

Text noHistoryText(const std::string& folder) {
  return "Im Ordner " + pathText(folder) + " ist kein früherer Stand aufbewahrt.";
}

Text noSuchStateText(const std::string& folder, std::size_t number) {
  return Text("Im Verlauf von ") + pathText(folder) + " gibt es keinen Stand Nr. " +
         numberText(static_cast<long long>(number)) + ".";
}

Text historyChangedText(const std::string& folder) {
  return Text("Der Verlauf von ") + pathText(folder) +
         " hat sich inzwischen geändert; nichts wiederhergestellt.";
}

Text historyHeading() {
  return Text("Nr.  Datum       Uhrzeit   Jahr   Größe         Ersetzt durch");
}

Text sizeText(std::uint64_t bytes) {
  // Adding 1023 before the division rounds up: 0 bytes give 0, 1 byte gives 1 and 1025 bytes give
  // 2.
  const std::string plain = std::to_string((bytes + 1023) / 1024);
  std::string digits;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    // A dot goes in wherever the digits still to come are a multiple of three: "1234" has three
    // left at i = 1 and becomes "1.234". The test i > 0 keeps "123" from starting with a dot.
    if (i > 0 && (plain.size() - i) % 3 == 0) digits += '.';
    digits += plain[i];
  }
  return Text::fromUtf8(digits + " KB");
}

Text historyLine(std::size_t number, const HistoryGeneration& g, std::uint64_t bytes,
                 const std::string& history) {
  Text nr = numberText(static_cast<long long>(number));
  while (nr.size() < 3) nr = Text(" ") + nr;
  // Someone else's is not damaged, only not ours to use: named with its maker.
  if (g.untrusted)
    return nr + "  bleibt unberührt: " + pathText(pathIn(history, g.name)) + ": " + g.damage;
  // Tested after untrusted, so a generation that is both is listed as left untouched, not as
  // damaged.
  if (g.damaged())
    return nr + "  beschädigt: " + pathText(pathIn(history, g.name)) + ": " + g.damage;
  // The widths 12, 10, 7 and 14 are those of "Datum", "Uhrzeit", "Jahr" and "Größe" with their
  // blanks in historyHeading; the number's three places and two blanks match "Nr.  ".
  return nr + "  " + padded(generationDate(g), 12) + padded(generationTime(g), 10) +
         padded(numberText(g.note.year), 7) + padded(sizeText(bytes), 14) + replacedByText(g);
}

Text historyTotalLine(std::uint64_t bytes) {
  return "Der Verlauf belegt " + sizeText(bytes) + " (jeder Inhalt einmal gezählt).";
}

Text foreignInHistoryLine(const std::string& path) {
  // Five blanks put the text under the date column, clear of the numbers.
  return "     nicht von schlagmerge, bleibt unberührt: " + pathText(path);
}

Text historyUnreadableText(const std::string& history, const Text& reason) {
  return "Der Verlauf " + pathText(history) + " kann nicht gelesen werden: " + reason;
}

std::vector<Text> restorePlanLines(const RestorePlan& plan) {
  std::vector<Text> lines{Text("Stand vor ") + stateName(plan.generation) + " (Erntejahr " +
                          numberText(plan.generation.note.year) + "):"};
  // An item with an empty from has no kept content to bring back, so restoring it means removing
  // the file.
  for (const RestorePlan::Item& item : plan.items)
    lines.push_back("  " + pathText(item.name) +
                    (item.from.empty() ? Text(" wird entfernt (war vorher nicht da)")
                                       : Text(" wird zurückgeholt")));
  return lines;
}

Text restoreDryRunLine() {
  return Text("Probelauf: nichts geschrieben");
}

Text restoreQuestion(const std::string& folder, const HistoryGeneration& g) {
  return Text("Den Stand vor ") + stateName(g) + " in " + pathText(folder) + " wiederherstellen?";
}

Text restoreDeclinedLine(BoxResult answer) {
  // "abgelehnt" appears only for an answer the user gave; an unclear or absent one brings its own
  // reason from notYesReason.
  return "Nicht wiederhergestellt: " + notYesReason(answer, "abgelehnt");
}

std::vector<Text> restoreFailedLines(const std::string& file, const Text& reason,
                                     bool completesNextTime) {
  return {"!!! Fehler beim Wiederherstellen von " + pathText(file) + " !!!", "    " + reason,
          completesNextTime
              ? Text("!!! Nicht wiederhergestellt: der nächste Programmlauf in diesem Ordner "
                     "bringt ihn in Ordnung !!!")
              : Text("!!! Nichts wiederhergestellt: der Ordner ist unverändert !!!")};
}

Text restoredLine(const std::string& folder, const HistoryGeneration& g, bool keptAgain,
                  const RestoreWay& way) {
  Text line =
      Text("Wiederhergestellt: der Stand vor ") + stateName(g) + " in " + pathText(folder) + ".";
  // Without a newly kept generation, number 1 would be some other state, and the hint would lead
  // the user to the wrong one.
  if (!keptAgain) return line;
  return line + " Der ersetzte Stand ist jetzt Nr. 1 im Verlauf (zurückholen " +
         restoreHint(way, folder, 1) + ").";
}
