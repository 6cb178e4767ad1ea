/*
 * Builds the German messages about folders and files that could not be used, returning each as a
 * Text and leaving the display to the caller.
 */
#include "load_texts.h"

Text folderMissingText(const std::string& folder, const Text& role) {
  // An empty role drops the parentheses as well; "Quelle 1" gives " (Quelle 1)" behind the path.
  const Text named = role.empty() ? Text() : " (" + role + ")";
  return "Der Ordner " + pathText(folder) + named + " ist nicht vorhanden.";
}

Text unreadableText(const std::string& path, const Text& reason) {
  return "Die Datei " + pathText(path) + " konnte nicht gelesen werden: " + reason;
}

Text noYearDataText(const Text& where, HarvestYear year) {
  return "In " + where + " sind keine Daten zum Jahr " + numberText(year) + " vorhanden.";
}

Text interruptedSaveText() {
  return Text("unvollständig gespeichert von einem unterbrochenen Programmlauf");
}

// bytes counts only the incomplete rest at the end, not the whole file.
Text cutOffText(const std::string& path, std::uint64_t bytes, std::size_t recordSize) {
  return pathText(path) + ": " + numberText(static_cast<long long>(bytes)) +
         " Bytes am Ende sind kein ganzer Datensatz (" +
         numberText(static_cast<long long>(recordSize)) + " Bytes je Datensatz)";
}

Text sourceChangedText(const std::string& path) {
  return "Die Datei " + pathText(path) +
         Text(" wurde nach dem Lesen von einem anderen Programm verändert");
}
