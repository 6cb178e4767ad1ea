#pragma once

// The positions of a list grouped by a key of each record, in linear time and without an
// allocation per record: the checks and the merge ask "which records share this key" of lists
// of a million records.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

struct KeyGroups {
  std::vector<std::uint32_t> groupOf;  // the group of each position
  std::vector<std::uint32_t> start;    // group g is members[start[g], start[g + 1])
  std::vector<std::uint32_t> members;  // positions, each group's in list order

  std::size_t count() const { return start.size() - 1; }
  std::span<const std::uint32_t> group(std::size_t g) const {
    return {members.data() + start[g], members.data() + start[g + 1]};
  }
};

// Spreads a hash over all bits, so that keys alike in their low bits (a field key's Teil is
// mostly 0) still land in different slots.
inline std::size_t spreadHash(std::size_t h) {
  return (h * 0x9E3779B97F4A7C15ull) >> 20 ^ h;
}

// Groups the positions 0 .. n-1 by keyAt(position); groups come in the order of their first
// member. Hash gives a key's hash.
template <class Key, class KeyAt, class Hash = std::hash<Key>>
KeyGroups groupByKey(std::size_t n, KeyAt keyAt, Hash hash = {}) {
  // Group ids by key in an open-addressing table.
  const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(16, 2 * n));
  constexpr std::uint32_t kEmpty = ~std::uint32_t{0};
  std::vector<std::uint32_t> slots(capacity, kEmpty);
  std::vector<Key> keys;
  KeyGroups out;
  out.groupOf.resize(n);
  for (std::size_t p = 0; p < n; ++p) {
    const Key key = keyAt(p);
    std::size_t h = spreadHash(hash(key)) & (capacity - 1);
    while (slots[h] != kEmpty && !(keys[slots[h]] == key)) h = (h + 1) & (capacity - 1);
    if (slots[h] == kEmpty) {
      slots[h] = static_cast<std::uint32_t>(keys.size());
      keys.push_back(key);
    }
    out.groupOf[p] = slots[h];
  }
  // A counting sort of the positions by group.
  const std::size_t groups = keys.size();
  out.start.assign(groups + 1, 0);
  for (std::size_t p = 0; p < n; ++p) ++out.start[out.groupOf[p] + 1];
  for (std::size_t g = 0; g < groups; ++g) out.start[g + 1] += out.start[g];
  std::vector<std::uint32_t> fill(out.start.begin(), out.start.end() - 1);
  out.members.resize(n);
  for (std::size_t p = 0; p < n; ++p)
    out.members[fill[out.groupOf[p]]++] = static_cast<std::uint32_t>(p);
  return out;
}
