/*
 * Carries out the main window's actions through the view: it reads the folder fields, fills the
 * year list from the folder of Quelle1, and hands a merge or the history dialog the current
 * values. years_ mirrors the items last given to the view, so the selected index can be turned
 * back into a year.
 */
#include "main_window_logic.h"

#include <exception>

#include "history_dialog_logic.h"
#include "merge_run.h"
#include "path_rules.h"
#include "program_run.h"
#include "records.h"
#include "text_error.h"

MainWindowLogic::MainWindowLogic(ProgramRun& run, MainWindowView& view) : run_(run), view_(view) {}

void handleEvent(ProgramRun& run, const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    // The handler may have failed while the busy cursor was on, with nobody left to put it back.
    run.ui().setCursor(CursorShape::Default);
    try {
      run.ui().messageBox(BoxKind::Error, exceptionText(e), BoxButtons::Ok, 0);
    } catch (const std::exception&) {
      // Nothing is left to tell the user with.
    }
  }
}

void MainWindowLogic::handle(const std::function<void()>& handler) {
  handleEvent(run_, handler);
}

void MainWindowLogic::FormCreate(const std::string& dataFolder) {
  const std::string folder =
      endsWithSeparator(dataFolder) ? dataFolder : dataFolder + kPathSeparator;
  view_.setFolderText(FolderField::Quelle1, folder + "Quelle1");
  view_.setFolderText(FolderField::Quelle2, folder + "Quelle2");
  view_.setFolderText(FolderField::Ziel, folder + "Ziel");
  // Start right after opening must find the years of the folder shown.
  Edit1Exit();
}

// The years of the folder now named, and only those: a year of a folder named before would
// only end in a box saying there are no data.
void MainWindowLogic::Edit1Exit() {
  years_.clear();
  for (const HarvestYear year : yearsWithFieldFile(view_.folderText(FolderField::Quelle1)))
    years_.push_back(std::to_string(year));
  // The last year is highlighted: of 3 years, index 2. With no years nothing is, which also avoids
  // taking 1 from a size of 0.
  view_.showYears(years_, years_.empty() ? std::nullopt : std::optional(years_.size() - 1));
}

void MainWindowLogic::chooseFolder(FolderField field) {
  if (const std::optional<std::string> folder = view_.chooseFolder(view_.folderText(field))) {
    view_.setFolderText(field, *folder);
    if (field == FolderField::Quelle1) Edit1Exit();
  }
}

void MainWindowLogic::Button4Click() {
  MergeInput input;
  input.folder1 = view_.folderText(FolderField::Quelle1);
  input.folder2 = view_.folderText(FolderField::Quelle2);
  input.target = view_.folderText(FolderField::Ziel);
  const std::optional<std::size_t> selected = view_.selectedYear();
  // Without a valid selection input.year keeps its default, and runMerge has to deal with that.
  if (selected && *selected < years_.size())
    input.year = static_cast<HarvestYear>(std::stoi(years_[*selected]));

  const MergeResult result =
      runMerge(run_, input, [this](const Text& line) { view_.appendProtocolLine(toUtf8(line)); });
  // A result without a year leaves the one from an earlier merge in place.
  if (result.year != 0) erntejahr_ = result.year;
  if (result.reachedEndStage()) view_.mergeEnded();
}

void MainWindowLogic::Button7Click() {
  HistoryDialogLogic dialog(run_, view_.folderText(FolderField::Ziel),
                            [this](const Text& line) { view_.appendProtocolLine(toUtf8(line)); });
  view_.showHistory(dialog);
  // The restore writes to the target folder while the years come from Quelle1; reading them again
  // matters when, for instance, both fields name the same folder.
  if (dialog.restoreRan()) Edit1Exit();
}

void MainWindowLogic::Button6Click() {
  view_.close();
}
