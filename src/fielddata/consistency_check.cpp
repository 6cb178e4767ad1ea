#include <string>
#include <unordered_map>
#include <vector>

#include "TOSchlaege.h"
#include "cp1252.h"
#include "field_key.h"

// Each pass marks what it removes and compacts its list once at the end, so the questions and
// boxes come in the order of the record-by-record walk without its quadratic cost.

namespace {

// Duplicate field records. The walk asks, for each remaining record in list order, about every
// later remaining record with its key; a Yes removes the later one. Only records of one key
// meet, so each key keeps the positions of its remaining records and the walk visits them.
bool removeDuplicateSchlaege(SchlagRecordList& list, Interaction& ui) {
  const std::size_t n = list.size();
  std::unordered_map<FieldKey, std::uint32_t> groupIds;
  groupIds.reserve(n);
  std::vector<std::uint32_t> groupOf(n);
  for (std::size_t p = 0; p < n; ++p)
    groupOf[p] = groupIds.try_emplace(fieldKeyOf(list[p]), groupIds.size()).first->second;
  const std::size_t groups = groupIds.size();
  if (groups == n) return false;

  // The members of each group in list order, back to back; [next, end) of a group holds the
  // remaining members that the walk has not reached yet.
  std::vector<std::uint32_t> next(groups + 1, 0);
  for (std::size_t p = 0; p < n; ++p) ++next[groupOf[p] + 1];
  for (std::size_t g = 0; g < groups; ++g) next[g + 1] += next[g];
  std::vector<std::uint32_t> end(next.begin(), next.end() - 1);
  std::vector<std::uint32_t> members(n);
  for (std::size_t p = 0; p < n; ++p) members[end[groupOf[p]]++] = static_cast<std::uint32_t>(p);

  std::vector<char> removed(n, 0);
  bool any = false;
  for (std::size_t p = 0; p < n; ++p) {
    if (removed[p]) continue;
    const std::uint32_t g = groupOf[p];
    const std::uint32_t first = ++next[g];  // members[first - 1] is p
    if (first == end[g]) continue;
    std::string line = W("Der Datensatz vom Schlag ") + list[p].Schlagname();
    if (line.size() > 40) line.resize(40);
    const std::string question =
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

bool isBlank(const std::string& text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) > 32) return false;
  return true;
}

void zeroReal(std::uint8_t* field) {
  for (int k = 0; k < 6; ++k) field[k] = 0;
}

// Item texts and values that lose their meaning with an empty text or a marker byte.
void cleanPosten(TArbeitRec rec) {
  using L = ArbeitLayout;
  std::uint8_t* b = rec.bytes();
  const bool second = rec.Art() == 6;
  if (rec.Folgekennung() == 1 || rec.Folgekennung() == 2) {
    emptyShortText(b + L::Posten1Kurztext);
    emptyShortText(b + L::Posten1Text);
    if (second) emptyShortText(b + L::Posten2Text);
  }
  if (rec.Posten1Modus() == 2 || isBlank(rec.Posten1Kurztext())) {
    emptyShortText(b + L::Posten1Kurztext);
    zeroReal(b + L::Posten1WertB);
  }
  if (isBlank(rec.Posten1Text())) {
    zeroReal(b + L::Posten1WertA);
    zeroReal(b + L::Posten1WertB);
    emptyShortText(b + L::Posten1Kurztext);
  }
  if (second && isBlank(rec.Posten2Text())) {
    zeroReal(b + L::Posten2WertA);
    zeroReal(b + L::Posten2WertB);
    zeroReal(b + L::Posten2WertC);
    emptyShortText(b + L::Posten2Kurztext);
  }
  if (second && isBlank(rec.Posten2Kurztext())) zeroReal(b + L::Posten2WertB);
}

// Removes the records that name no field record: one box for each run of consecutive such
// records with the same key, naming the first of the run. prepare runs on every record the
// walk reaches, which is every record but the followers within a removed run.
template <class List, class Prepare>
bool removeOrphans(List& list, const FieldKeySet& fields, Interaction& ui, const std::string& what,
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
                      std::to_string(rec.SchlagIndex()) + " Teil " + std::to_string(rec.Teil()) +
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

bool TOSchlaege::CheckConsistency() {
  ctx_.ui.setCursor(CursorShape::Busy);
  bool removed = removeDuplicateSchlaege(SchlagList, ctx_.ui);
  // A removed duplicate leaves a record with its key, so the keys are those of the whole list.
  const FieldKeySet fields(SchlagList);
  removed |= removeOrphans(ArbeitList, fields, ctx_.ui, "Arbeitsdaten", cleanPosten);
  removed |= removeOrphans(FlurList, fields, ctx_.ui, "Flursdaten", [](TFlurRec) {});
  ctx_.ui.setCursor(CursorShape::Arrow);
  return !removed;
}
