#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "field_key.h"
#include "key_groups.h"
#include "year_checks.h"

namespace {

Text area(long double value) {
  return Text::fromCp1252(formatFixed(value, 8, 4, '.'));
}

// A running sum of part areas, held as a Real after every addition.
struct AreaSum {
  long double value = 0;
  bool overflow = false;  // the sum left the Real's range; reported where it is used
  void add(long double part) {
    if (overflow) return;
    const std::optional<long double> sum = roundToRealInRange(value + part);
    if (sum)
      value = *sum;
    else
      overflow = true;
  }
  long double get() const {
    if (overflow) throw RealOverflow();
    return value;
  }
};

// The sum of the parts of every field key that a field record carries, in FlurList order.
std::unordered_map<FieldKey, AreaSum> partSumsByField(const SchlagRecordList& schlaege,
                                                      const FlurRecordList& flure) {
  std::unordered_map<FieldKey, AreaSum> sums;
  sums.reserve(schlaege.size());
  for (std::size_t i = 0; i < schlaege.size(); ++i) sums.try_emplace(fieldKeyOf(schlaege[i]));
  for (std::size_t i = 0; i < flure.size(); ++i) {
    const auto key = fieldKeyOf(flure[i]);
    if (!key) continue;
    const auto it = sums.find(*key);
    if (it != sums.end()) it->second.add(flure[i].Teilflaeche());
  }
  return sums;
}

// The parcel key of a record as fixed bytes: each text's length (at most its size) and its
// characters, the rest zero, so that equal keys are equal bytes.
constexpr std::pair<std::size_t, int> kParcelTexts[] = {
    {FlurLayout::FlurstText1, FlurLayout::FlurstText1Chars},
    {FlurLayout::FlurstText2, FlurLayout::FlurstText2Chars},
    {FlurLayout::FlurstText3, FlurLayout::FlurstText3Chars}};
using ParcelKey =
    std::array<std::uint8_t, 3 + FlurLayout::FlurstText1Chars + FlurLayout::FlurstText2Chars +
                                 FlurLayout::FlurstText3Chars>;

ParcelKey parcelKey(ConstFlurRec r) {
  ParcelKey key{};
  std::size_t at = 0;
  for (const auto& [offset, size] : kParcelTexts) {
    const std::uint8_t* field = r.bytes() + offset;
    const std::uint8_t length = std::min<std::uint8_t>(field[0], static_cast<std::uint8_t>(size));
    key[at] = length;
    std::memcpy(key.data() + at + 1, field + 1, length);
    at += 1 + static_cast<std::size_t>(size);
  }
  return key;
}

struct ParcelKeyHash {
  std::size_t operator()(const ParcelKey& key) const {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(key.data()), key.size()));
  }
};

Text parcelLabel(ConstFlurRec r) {
  return (r.FlurstText1() + "/" + r.FlurstText2() + "/" + r.FlurstText3()).left(42);
}

}  // namespace

void CheckFlurAreas(const YearData& data, Interaction& ui, ULogging& log) {
  const Text y = numberText(data.Erntejahr);
  log.LogAblauf(Text("Flurstücksprüfung"));
  ui.setCursor(CursorShape::Busy);

  const SchlagRecordList& schlaege = data.SchlagList;
  const auto sums = partSumsByField(schlaege, data.FlurList);
  for (std::size_t i = 0; i < schlaege.size(); ++i) {
    const ConstSchlagRec rec = schlaege[i];
    const long double s = sums.at(fieldKeyOf(rec)).get();
    const long double f = rec.Schlagflaeche();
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
  const FlurRecordList& flure = data.FlurList;
  const KeyGroups groups = groupByKey<ParcelKey>(
      flure.size(), [&](std::size_t p) { return parcelKey(flure[p]); }, ParcelKeyHash{});
  for (std::size_t g = 0; g < groups.count(); ++g) {
    const std::uint32_t* first = groups.group(g).data();
    const std::uint32_t* last = first + groups.group(g).size();
    AreaSum sum;
    for (const std::uint32_t* m = first; m != last; ++m) sum.add(flure[*m].Teilflaeche());
    const long double s = sum.get();
    for (const std::uint32_t* m = first + 1; m < last; ++m)
      if (std::fabs(flure[m[-1]].Gesamtflaeche() - flure[*m].Gesamtflaeche()) >= 0.0001L)
        report(Text("Flurstücksteile zum Flurstück ") + parcelLabel(flure[*m]) +
               Text(" haben unterschiedliche Angaben zur Gesamtfläche!"));
    for (const std::uint32_t* m = first; m != last; ++m)
      if (s > flure[*m].Gesamtflaeche() + 0.00005L)
        report(Text("Das Summe der Teilflächen zum Flurstück ") + parcelLabel(flure[*m]) +
               Text(" übersteigt die Angaben zur Gesamtfläche des Flurstücks!"));
  }
}
