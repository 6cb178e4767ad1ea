#include "repeated_numbers.h"

#include <vector>

#include "key_groups.h"

void forEachRepeatedNumber(const SchlagRecordList& list,
                           const std::function<void(std::uint16_t)>& report) {
  const std::size_t n = list.size();
  const KeyGroups groups =
      groupByKey<std::uint16_t>(n, [&](std::size_t i) { return list[i].BetrSchlagNr(); });
  const std::vector<std::uint32_t>& members = groups.members;

  // Within a group, nextOther[p] is the first later member whose index differs from member p's,
  // so a run of members sharing i's index is passed over in one step.
  std::vector<std::uint32_t> nextOther(n);
  std::vector<std::int16_t> index(n);
  for (std::size_t p = 0; p < n; ++p) index[p] = list[members[p]].SchlagIndex();
  for (std::size_t g = 0; g < groups.count(); ++g) {
    const std::uint32_t b = groups.start[g], e = groups.start[g + 1];
    for (std::uint32_t p = e; p-- > b;)
      nextOther[p] =
          (p + 1 < e && index[p + 1] != index[p]) ? p + 1 : (p + 1 < e ? nextOther[p + 1] : e);
  }

  std::vector<std::uint32_t> positionOf(n);
  for (std::size_t p = 0; p < n; ++p) positionOf[members[p]] = static_cast<std::uint32_t>(p);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t p = positionOf[i], e = groups.start[groups.groupOf[i] + 1];
    std::uint32_t q = p + 1;
    while (q < e) {
      if (index[q] == index[p]) {
        q = nextOther[q];
        continue;
      }
      report(list[i].BetrSchlagNr());
      ++q;
    }
  }
}
