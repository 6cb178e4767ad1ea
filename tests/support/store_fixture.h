#pragma once

#include <string>
#include <vector>

#include "TOSchlaege.h"
#include "fixture_records.h"
#include "scripted_interaction.h"
#include "temp_folder.h"

// A program run in miniature for store tests: a data folder, a log beside a pretend program in
// a temporary folder (all levels on, fixed clock and formats) and the scripted user.
struct StoreFixture {
  StoreFixture();

  TempFolder tmp;
  std::string data;  // the data folder, without trailing separator
  ScriptedInteraction ui;
  ULogging log;
  FieldDataState state;

  StoreContext context() { return {state, log, ui, ','}; }  // German decimal comma
  DataFolder folder() const { return DataFolder(data + "/"); }
  std::string file(const std::string& name) const { return data + "/" + name; }
  // The log lines written so far, each without date and time ("IO     Datei ..."), in UTF-8.
  std::vector<std::string> logLines() const;
  void clearLog() const;
};
