#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "history_access.h"

// Where the dialog's controls lie, in pixels of its client area, in both faces.
namespace history_layout {
struct Place {
  int x, y, w, h;
};
inline constexpr int kClientWidth = 460, kClientHeight = 279;
inline constexpr Place kHeading{8, 8, 444, 13};
inline constexpr Place kList{8, 26, 444, 170};
inline constexpr Place kNote{8, 202, 444, 39};  // three lines
inline constexpr Place kZurueckholen{290, 246, 81, 25};
inline constexpr Place kSchliessen{377, 246, 75, 25};
// One a column; the widest takes what a damaged state's reason needs.
inline constexpr int kColumnWidths[] = {30, 72, 58, 40, 150, 70};
}  // namespace history_layout

// One row of the history list, its cells as shown (UTF-8), in the order of the columns.
struct HistoryRow {
  std::vector<std::string> cells;
  bool restorable = true;
};

// What the dialog "Verlauf" shows and does, whichever toolkit shows it: the states kept in a
// folder's history, newest first, and "Zurückholen" for the highlighted one. The main window
// opens it for the folder of its target field.
class HistoryDialogLogic {
 public:
  // "Nr.", "Datum", "Uhrzeit", "Jahr", "Ersetzt durch", "Größe".
  static const std::vector<std::string>& columns();

  // Reads the folder's history; protocol: where the restore tells what it does.
  HistoryDialogLogic(ProgramRun& run, std::string folder, ProtocolSink protocol);

  const std::string& folder() const { return folder_; }
  // The heading above the list: "Frühere Stände von <folder>".
  std::string heading() const;
  const std::vector<HistoryRow>& rows() const { return rows_; }
  // What the dialog tells beside the rows: no history, the folder busy, a damaged state; "" when
  // the rows say everything.
  const std::string& note() const { return note_; }
  // The row highlighted when the dialog opens.
  std::optional<std::size_t> firstRow() const;
  bool canRestore(std::optional<std::size_t> highlighted) const;

  // "Zurückholen": asks, then puts back the state of the highlighted row. true when the dialog
  // is done with (a restore was asked for and answered Yes, whatever came of it); after No, or
  // without a row to restore, it stays open.
  bool Zurueckholen(std::optional<std::size_t> highlighted);
  // Whether a restore ran (the folder's files may have changed).
  bool restoreRan() const { return restoreRan_; }

 private:
  ProgramRun& run_;
  std::string folder_;
  ProtocolSink protocol_;
  std::vector<HistoryEntry> entries_;
  std::vector<HistoryRow> rows_;
  std::string note_;
  bool restoreRan_ = false;
};

// A size as the list shows it, in kilobytes rounded up as Windows' own lists do: "0 KB",
// "1 KB", "1.234 KB".
std::string sizeCell(std::uint64_t bytes);
