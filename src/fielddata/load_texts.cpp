#include "load_texts.h"

Text folderMissingText(const std::string& folder, const Text& role) {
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
