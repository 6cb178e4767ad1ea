#include "repeated_numbers.h"

#include <vector>

#include "key_groups.h"

namespace {

std::uint64_t pairsOf(const KeyGroups& groups) {
  std::uint64_t pairs = 0;
  for (std::size_t g = 0; g < groups.count(); ++g) {
    const std::uint64_t k = groups.start[g + 1] - groups.start[g];
    pairs += k * (k - 1) / 2;
  }
  return pairs;
}

}  // namespace

std::uint64_t forEachRepeatedNumber(const SchlagRecordList& list, std::size_t limit,
                                    const std::function<void(std::uint16_t)>& report) {
  const std::size_t n = list.size();
  const KeyGroups groups =
      groupByKey<std::uint16_t>(n, [&](std::size_t i) { return list[i].BetrSchlagNr(); });
  const std::vector<std::uint32_t>& members = groups.members;

  std::vector<std::int16_t> index(n);
  for (std::size_t p = 0; p < n; ++p) index[p] = list[members[p]].SchlagIndex();
  // The pairs of a number with different indices: all its pairs, less those that share an index
  // too. Grouped by what the list holds, not counted over every index there could be: a short
  // list would pay for clearing them all.
  const std::uint64_t pairs =
      pairsOf(groups) - pairsOf(groupByKey<std::uint32_t>(n, [&](std::size_t i) {
        return std::uint32_t{list[i].BetrSchlagNr()} << 16 |
               static_cast<std::uint16_t>(list[i].SchlagIndex());
      }));

  // Within a group, nextOther[p] is the first later member whose index differs from member p's,
  // so a run of members sharing i's index is passed over in one step.
  std::vector<std::uint32_t> nextOther(n);
  for (std::size_t g = 0; g < groups.count(); ++g) {
    const std::uint32_t b = groups.start[g], e = groups.start[g + 1];
    for (std::uint32_t p = e; p-- > b;)
      nextOther[p] =
          (p + 1 < e && index[p + 1] != index[p]) ? p + 1 : (p + 1 < e ? nextOther[p + 1] : e);
  }

  std::vector<std::uint32_t> positionOf(n);
  for (std::size_t p = 0; p < n; ++p) positionOf[members[p]] = static_cast<std::uint32_t>(p);
  std::uint64_t reported = 0;
  for (std::size_t i = 0; i < n && reported < limit; ++i) {
    const std::uint32_t p = positionOf[i], e = groups.start[groups.groupOf[i] + 1];
    std::uint32_t q = p + 1;
    while (q < e && reported < limit) {
      if (index[q] == index[p]) {
        q = nextOther[q];
        continue;
      }
      report(list[i].BetrSchlagNr());
      ++reported;
      ++q;
    }
  }
  return pairs - reported;
}
