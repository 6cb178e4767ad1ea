#pragma once

#include <string>

#include "TOSchlaege.h"
#include "ULogging.h"
#include "answer_log.h"
#include "field_data_state.h"
#include "interaction.h"
#include "program_places.h"
#include "regional.h"

// How a user of this program gets a folder's earlier state back, as its texts tell it.
struct RestoreWay {
  // The command-line program as typed in a console of this system; empty: the window's button
  // "Verlauf…".
  std::string command;
};

// Everything that lives for one run of the program, started in the order of the program's
// units (logging first: it reads and writes back its INI settings; then the field data state)
// and released in reverse. Both front ends start through this; a test starts a fresh run by
// making a new one.
class ProgramRun {
 public:
  // places: where the program keeps its INI file and log, decided once by the front end.
  ProgramRun(ProgramPlaces places, Interaction& ui,
             RegionalSettings regional = RegionalSettings::fromEnvironment(),
             ULogging::Clock clock = ULogging::localClock);
  // A program that keeps everything beside itself.
  ProgramRun(const std::string& programPath, Interaction& ui,
             RegionalSettings regional = RegionalSettings::fromEnvironment(),
             ULogging::Clock clock = ULogging::localClock);

  ULogging& log() { return log_; }
  FieldDataState& fieldData() { return fieldData_; }
  // The front end's port, with each answer to a question logged.
  Interaction& ui() { return answers_; }
  const std::string& programPath() const { return places_.programPath; }
  const ProgramPlaces& places() const { return places_; }
  // The window's unless the front end says otherwise.
  const RestoreWay& restoreWay() const { return restoreWay_; }
  void setRestoreWay(RestoreWay way) { restoreWay_ = std::move(way); }
  StoreContext storeContext() {
    return {fieldData_, log_, answers_, log_.regional().decimalSeparator};
  }

 private:
  ProgramPlaces places_;
  Interaction& ui_;
  ULogging log_;  // holds the regional settings as well
  AnswerLog answers_{ui_, log_};
  FieldDataState fieldData_;
  RestoreWay restoreWay_;
};
