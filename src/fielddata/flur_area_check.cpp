/*
 * Compares recorded areas with the sums of their parcel parts and reports mismatches without
 * changing the data. CheckFlurAreas takes the sums from the load when the parts stayed in their
 * file and otherwise gathers them itself. It first walks the field records, looking up each sum by
 * field key, then groups the parts by parcel and tests every group. A finding goes to the error
 * log first and then into a warning box.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "field_key.h"
#include "key_groups.h"
#include "record_keys.h"
#include "year_checks.h"

namespace {

Text area(long double value) {
  return Text::fromCp1252(formatFixed(value, 8, 4, '.'));
}

// The parts grouped by parcel, in the order of each parcel's first part: a counting sort.
KeyGroups groupsOf(const std::vector<PartAreas::Part>& parts, std::size_t parcels) {
  // Counts are stored one slot further on, so the running sum turns them into start offsets. Parts
  // of parcels 0, 1, 0 give start 0, 2, 3 and members 0, 2, 1.
  KeyGroups out;
  out.groupOf.resize(parts.size());
  out.start.assign(parcels + 1, 0);
  for (std::size_t p = 0; p < parts.size(); ++p) {
    out.groupOf[p] = parts[p].parcel;
    ++out.start[parts[p].parcel + 1];
  }
  for (std::size_t g = 0; g < parcels; ++g) out.start[g + 1] += out.start[g];
  std::vector<std::uint32_t> fill(out.start.begin(), out.start.end() - 1);
  out.members.resize(parts.size());
  for (std::size_t p = 0; p < parts.size(); ++p)
    out.members[fill[parts[p].parcel]++] = static_cast<std::uint32_t>(p);
  return out;
}

}  // namespace

void CheckFlurAreas(const YearData& data, Interaction& ui, ULogging& log) {
  const Text y = numberText(data.Erntejahr);
  log.LogAblauf(Text("Flurstücksprüfung"));
  ui.setCursor(CursorShape::Busy);

  // Parts that stayed in their file were looked at as the load read them.
  PartAreas held;
  const PartAreas* areas = data.FlurStream.areas();
  // A streamed load gathers them when it is to be checked; without them every sum would be 0.
  if (!areas && !data.FlurStream.empty())
    throw std::logic_error("parcel parts left in their file without their areas");
  if (!areas) {
    held = gatherPartAreas(data.SchlagList, data.FlurList);
    areas = &held;
  }
  const SchlagRecordList& schlaege = data.SchlagList;
  for (std::size_t i = 0; i < schlaege.size(); ++i) {
    const ConstSchlagRec rec = schlaege[i];
    const long double s = areas->fieldSums.at(fieldKeyOf(rec)).get();
    const long double f = rec.Schlagflaeche();
    // A field whose parts sum to at most 0.0001 is skipped, so one without parcel parts gives no
    // warning. A field of 5.0 with parts summing to 4.5 is told.
    if (std::fabs(f - s) > 0.0001L && s > 0.0001L) {
      const Text name = rec.Schlagname();
      log.LogError("Schlag " + name + " EJ= " + y + Text("  Schlagfläche = ") + area(f) +
                   Text(" ha  Summe der Flurstücke = ") + area(s));
      ui.messageBox(BoxKind::Warning,
                    "Beim Schlag " + name + " stimmen im Erntejahr " + y +
                        " die Angaben zu Schlag " + Text(" und Flurstücksflächen nicht überein!") +
                        "\n\r" + "Schlag :" + area(f) + Text(" ha  /  Summe der Flurstücke :") +
                        area(s) + " ha" + "\n\r" + Text("Bitte überprüfen Sie die Eingaben."),
                    BoxButtons::Ok, 300);
    }
    ui.setCursor(CursorShape::Arrow);
  }

  const auto report = [&](const Text& text) {
    log.LogError(text);
    ui.messageBox(BoxKind::Warning, text, BoxButtons::Ok, 0);
  };
  const std::vector<PartAreas::Part>& parts = areas->parts;
  const KeyGroups groups = groupsOf(parts, areas->parcels.size());
  for (std::size_t g = 0; g < groups.count(); ++g) {
    const std::uint32_t* first = groups.group(g).data();
    const std::uint32_t* last = first + groups.group(g).size();
    const auto label = [&] { return parcelLabel(areas->parcels[g]); };
    AreaSum sum;
    for (const std::uint32_t* m = first; m != last; ++m) sum.add(parts[*m].Teilflaeche());
    const long double s = sum.get();
    // Only neighbours in list order are compared, so totals of 1.0, 2.0, 1.0 give two reports and
    // a parcel with a single part gives none.
    for (const std::uint32_t* m = first + 1; m < last; ++m)
      if (std::fabs(parts[m[-1]].Gesamtflaeche() - parts[*m].Gesamtflaeche()) >= 0.0001L)
        report(Text("Flurstücksteile zum Flurstück ") + label() +
               Text(" haben unterschiedliche Angaben zur Gesamtfläche!"));
    // One report per part whose stated total is exceeded: parts of 0.6 and 0.5 that both state 1.0
    // sum to 1.1 and are reported twice.
    for (const std::uint32_t* m = first; m != last; ++m)
      if (s > parts[*m].Gesamtflaeche() + 0.00005L)
        report(Text("Das Summe der Teilflächen zum Flurstück ") + label() +
               Text(" übersteigt die Angaben zur Gesamtfläche des Flurstücks!"));
  }
}
