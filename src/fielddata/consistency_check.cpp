#include <vector>

#include "field_key.h"
#include "key_groups.h"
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

bool isBlank(const Text& text) {
  for (const char c : text.cp1252())
    if (static_cast<unsigned char>(c) > 32) return false;
  return true;
}

// Item texts and values that lose their meaning with an empty text or a marker byte. An
// emptied text keeps its characters behind a length of 0.
void cleanPosten(TArbeitRec rec) {
  const bool second = rec.Art() == 6;
  if (rec.Folgekennung() == 1 || rec.Folgekennung() == 2) {
    rec.setPosten1Kurztext({});
    rec.setPosten1Text({});
    if (second) rec.setPosten2Text({});
  }
  if (rec.Posten1Modus() == 2 || isBlank(rec.Posten1Kurztext())) {
    rec.setPosten1Kurztext({});
    rec.setPosten1WertB(0);
  }
  if (isBlank(rec.Posten1Text())) {
    rec.setPosten1WertA(0);
    rec.setPosten1WertB(0);
    rec.setPosten1Kurztext({});
  }
  if (second && isBlank(rec.Posten2Text())) {
    rec.setPosten2WertA(0);
    rec.setPosten2WertB(0);
    rec.setPosten2WertC(0);
    rec.setPosten2Kurztext({});
  }
  if (second && isBlank(rec.Posten2Kurztext())) rec.setPosten2WertB(0);
}

// Removes the records that name no field record: one box for each run of consecutive such
// records with the same key, naming the first of the run. prepare runs on every record the
// walk reaches, which is every record but the followers within a removed run.
template <class List, class Prepare>
bool removeOrphans(List& list, const FieldKeySet& fields, Interaction& ui, const Text& what,
                   Prepare prepare) {
  const std::size_t n = list.size();
  std::vector<char> removed;
  for (std::size_t i = 0; i < n;) {
    prepare(list[i]);
    const auto rec = list[i];
    if (fields.contains(fieldKeyOf(rec))) {
      ++i;
      continue;
    }
    if (removed.empty()) removed.assign(n, 0);
    ui.messageBox(BoxKind::Error,
                  "Es befinden sich noch " + what + " zur SchlagNr. " +
                      numberText(rec.SchlagIndex()) + " Teil " + numberText(rec.Teil()) +
                      " in der Datei!",
                  BoxButtons::Ok, 0);
    std::size_t j = i;
    do removed[j++] = 1;
    while (j < n && list[j].SchlagIndex() == rec.SchlagIndex() && list[j].Teil() == rec.Teil());
    i = j;
  }
  if (removed.empty()) return false;
  list.removeWhere([&](std::size_t i) { return removed[i] != 0; });
  return true;
}

}  // namespace

bool CheckConsistency(YearData& data, Interaction& ui) {
  ui.setCursor(CursorShape::Busy);
  bool removed = removeDuplicateSchlaege(data.SchlagList, ui);
  // A removed duplicate leaves a record with its key, so the keys are those of the whole list.
  const FieldKeySet fields(data.SchlagList);
  removed |= removeOrphans(data.ArbeitList, fields, ui, "Arbeitsdaten", cleanPosten);
  removed |= removeOrphans(data.FlurList, fields, ui, "Flursdaten", [](TFlurRec) {});
  ui.setCursor(CursorShape::Arrow);
  return !removed;
}
