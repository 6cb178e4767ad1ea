#include <vector>

#include "field_key.h"
#include "key_groups.h"
#include "record_edits.h"
#include "record_keys.h"
#include "year_checks.h"

// Each pass marks what it removes and compacts its list once at the end, so the questions and
// boxes come in the order of the record-by-record walk without its quadratic cost.

namespace {

// Duplicate field records. The walk asks, for each remaining record in list order, about every
// later remaining record with its key; a Yes removes the later one. Only records of one key
// meet, so each key keeps the positions of its remaining records and the walk visits them.
bool removeDuplicateSchlaege(SchlagRecordList& list, Interaction& ui) {
  const std::size_t n = list.size();
  KeyGroups groups = groupByKey<FieldKey>(n, [&](std::size_t p) { return fieldKeyOf(list[p]); });
  if (groups.count() == n) return false;

  // [next, end) of a group holds the remaining members that the walk has not reached yet.
  std::vector<std::uint32_t> next(groups.start.begin(), groups.start.end() - 1);
  std::vector<std::uint32_t> end(groups.start.begin() + 1, groups.start.end());
  std::vector<std::uint32_t>& members = groups.members;
  const std::vector<std::uint32_t>& groupOf = groups.groupOf;

  std::vector<char> removed(n, 0);
  bool any = false;
  for (std::size_t p = 0; p < n; ++p) {
    if (removed[p]) continue;
    const std::uint32_t g = groupOf[p];
    const std::uint32_t first = ++next[g];  // members[first - 1] is p
    if (first == end[g]) continue;
    const Text line = ("Der Datensatz vom Schlag " + list[p].Schlagname()).left(40);
    const Text question =
        line + "ist mehrfach vorhanden\n\r" + "Soll dieser Fehler beseitigt werden?";
    std::uint32_t kept = first;
    for (std::uint32_t k = first; k < end[g]; ++k) {
      if (ui.messageBox(BoxKind::Warning, question, BoxButtons::YesNo, 0) == BoxResult::Yes) {
        removed[members[k]] = 1;
        any = true;
      } else {
        members[kept++] = members[k];
      }
    }
    end[g] = kept;
  }
  if (any) list.removeWhere([&](std::size_t i) { return removed[i] != 0; });
  return any;
}

// One box for each run of records that name no field record, naming the first of the run.
void tellOrphans(const std::vector<OrphanRun>& runs, Interaction& ui, const Text& what) {
  for (const OrphanRun& run : runs)
    ui.messageBox(BoxKind::Error,
                  "Es befinden sich noch " + what + " zur SchlagNr. " + numberText(run.index) +
                      " Teil " + numberText(run.teil) + " in der Datei!",
                  BoxButtons::Ok, 0);
}

// Removes the records that name no field record from a list, after telling them. prepare runs
// on every record; on the removed ones it changes nothing that stays.
template <class List, class Prepare>
bool removeOrphans(List& list, const FieldKeySet& fields, Interaction& ui, const Text& what,
                   Prepare prepare) {
  for (std::size_t i = 0; i < list.size(); ++i) prepare(list[i]);
  const std::vector<OrphanRun> runs = orphanRuns(list, fields);
  tellOrphans(runs, ui, what);
  if (runs.empty()) return false;
  auto run = runs.begin();
  list.removeWhere([&](std::size_t i) {
    while (run != runs.end() && run->end <= i) ++run;
    return run != runs.end() && run->first <= i;
  });
  return true;
}

// The same for records that stay in their files, whose orphans the load found: the save leaves
// them out.
bool removeOrphans(StreamedRecords& stream, Interaction& ui, const Text& what, bool posten) {
  bool removed = false;
  for (StreamedPiece& piece : stream.pieces) {
    tellOrphans(piece.orphans, ui, what);
    for (const OrphanRun& run : piece.orphans) piece.dropped.emplace_back(run.first, run.end);
    removed |= !piece.orphans.empty();
    piece.orphans.clear();
    piece.cleanPosten |= posten;
  }
  return removed;
}

}  // namespace

bool CheckConsistency(YearData& data, Interaction& ui) {
  ui.setCursor(CursorShape::Busy);
  bool removed = removeDuplicateSchlaege(data.SchlagList, ui);
  // A removed duplicate leaves a record with its key, so the keys are those of the whole list.
  const FieldKeySet fields(data.SchlagList);
  removed |= removeOrphans(data.ArbeitList, fields, ui, "Arbeitsdaten", cleanPosten);
  removed |= removeOrphans(data.ArbeitStream, ui, "Arbeitsdaten", true);
  removed |= removeOrphans(data.FlurList, fields, ui, "Flursdaten", [](TFlurRec) {});
  removed |= removeOrphans(data.FlurStream, ui, "Flursdaten", false);
  ui.setCursor(CursorShape::Arrow);
  return !removed;
}
