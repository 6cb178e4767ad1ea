#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <random>

#include "repeated_numbers.h"

namespace {

// The rule as written: every pair i < j of different fields with the same number.
std::vector<std::uint16_t> nestedLoop(const SchlagRecordList& list) {
  std::vector<std::uint16_t> out;
  for (std::size_t i = 0; i < list.size(); ++i)
    for (std::size_t j = i + 1; j < list.size(); ++j)
      if (list[i].SchlagIndex() != list[j].SchlagIndex() &&
          list[i].BetrSchlagNr() == list[j].BetrSchlagNr())
        out.push_back(list[i].BetrSchlagNr());
  return out;
}

struct Reported {
  std::vector<std::uint16_t> numbers;
  std::uint64_t more = 0;
};
Reported grouped(const SchlagRecordList& list, std::size_t limit) {
  Reported out;
  out.more = forEachRepeatedNumber(list, limit, [&](std::uint16_t n) { out.numbers.push_back(n); });
  return out;
}

void append(SchlagRecordList& list, int index, std::uint16_t number) {
  std::vector<std::uint8_t> rec(SchlagLayout::Size, 0);
  TSchlagRec r(rec.data());
  r.setSchlagIndex(static_cast<std::int16_t>(index));
  r.setBetrSchlagNr(number);
  list.append(rec.data());
}

TEST(RepeatedNumbers, GivesTheFirstLinesOfTheNestedLoopAndCountsTheRest) {
  std::mt19937 random(20090);
  // Few indices and numbers, so parts of one field, interleaved fields and long runs all occur;
  // the extremes of both fields are in range too.
  for (const auto& [count, indices, numbers] :
       {std::tuple{0, 1, 1}, std::tuple{1, 1, 1}, std::tuple{300, 3, 4}, std::tuple{800, 40, 25},
        std::tuple{500, 2, 1}}) {
    SchlagRecordList list;
    for (int k = 0; k < count; ++k) {
      const int index = static_cast<int>(random() % static_cast<unsigned>(indices));
      const int number = static_cast<int>(random() % static_cast<unsigned>(numbers));
      append(list, index == 0 ? -32768 : index,
             static_cast<std::uint16_t>(number == 0 ? 65535 : number));
    }
    const std::vector<std::uint16_t> all = nestedLoop(list);
    for (const std::size_t limit :
         {std::size_t{0}, std::size_t{7}, all.size(), std::numeric_limits<std::size_t>::max()}) {
      const Reported r = grouped(list, limit);
      const std::size_t listed = std::min(limit, all.size());
      EXPECT_EQ(r.numbers, std::vector<std::uint16_t>(all.begin(), all.begin() + listed))
          << count << " records, limit " << limit;
      EXPECT_EQ(r.more, all.size() - listed) << count << " records, limit " << limit;
    }
  }
}

// 20,000 records of one number, two parts to a field, are nearly 200 million pairs: listing the
// first thousand and counting the rest must not walk them all.
TEST(RepeatedNumbers, ManyFieldsOfOneNumberEndWithinSeconds) {
  SchlagRecordList list;
  for (int k = 0; k < 20000; ++k) append(list, k / 2, 4711);
  const auto start = std::chrono::steady_clock::now();
  const Reported r = grouped(list, 1000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(r.numbers, std::vector<std::uint16_t>(1000, 4711));
  EXPECT_EQ(r.more, 20000ull * 19999 / 2 - 10000 - 1000);
}

}  // namespace
