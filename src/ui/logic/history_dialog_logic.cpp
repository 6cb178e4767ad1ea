/*
 * Prepares the history list once, in the constructor, and runs a restore for a highlighted row.
 * entries_ and rows_ are filled in step, so a row index serves for both: the row tells whether it
 * can be restored, the entry gives the number to restore.
 */
#include "history_dialog_logic.h"

#include "history_texts.h"
#include "main_window_logic.h"

namespace {

// A cell shows names and descriptions from files: none of their control characters.
std::string cell(const Text& t) {
  return withoutControls(toUtf8(t));
}

}  // namespace

std::string sizeCell(std::uint64_t bytes) {
  return toUtf8(sizeText(bytes));
}

const std::vector<std::string>& HistoryDialogLogic::columns() {
  static const std::vector<std::string> names{"Nr.",  "Datum",         "Uhrzeit",
                                              "Jahr", "Ersetzt durch", "Größe"};
  return names;
}

HistoryDialogLogic::HistoryDialogLogic(ProgramRun& run, std::string folder, ProtocolSink protocol)
    : run_(run), folder_(std::move(folder)), protocol_(std::move(protocol)) {
  HistoryEntries read = readHistory(run_, folder_, protocol_);
  entries_ = std::move(read.entries);
  std::vector<std::string> damaged;
  for (const HistoryEntry& e : entries_) {
    rows_.push_back({{std::to_string(e.number), cell(e.date), cell(e.time), std::to_string(e.year),
                      e.damage.empty() ? cell(e.replacedBy) : cell(e.damage),
                      e.size ? sizeCell(*e.size) : std::string()},
                     e.damage.empty()});
    if (!e.damage.empty()) damaged.push_back(cell(e.damage));
  }
  // One note at most, the weightiest first: a failed listing, then an empty history, then the
  // first damaged state.
  if (!read.failure.empty())
    note_ = cell(read.failure);
  else if (entries_.empty())
    note_ = cell(noHistoryText(folder_));
  else if (!damaged.empty())
    note_ = damaged.front();
}

std::string HistoryDialogLogic::heading() const {
  return "Frühere Stände von " + folder_ + ":";
}

std::optional<std::size_t> HistoryDialogLogic::firstRow() const {
  if (rows_.empty()) return std::nullopt;
  return 0;
}

bool HistoryDialogLogic::canRestore(std::optional<std::size_t> highlighted) const {
  return highlighted && *highlighted < rows_.size() && rows_[*highlighted].restorable;
}

bool HistoryDialogLogic::Zurueckholen(std::optional<std::size_t> highlighted) {
  if (!canRestore(highlighted)) return false;
  // Stays Refused if the restore throws, because handleEvent shows the exception and swallows it;
  // the dialog then stays open.
  RestoreEnd end = RestoreEnd::Refused;
  handleEvent(run_, [&] {
    end = restoreHistoryState(run_, folder_, entries_[*highlighted].number, protocol_);
  });
  // A failed restore counts as run too, since it may have changed files. Once set, the flag stays
  // set.
  restoreRan_ = restoreRan_ || end == RestoreEnd::Restored || end == RestoreEnd::Failed;
  return restoreRan_;
}
