#include <gtest/gtest.h>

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

std::vector<std::uint16_t> grouped(const SchlagRecordList& list) {
  std::vector<std::uint16_t> out;
  forEachRepeatedNumber(list, [&](std::uint16_t n) { out.push_back(n); });
  return out;
}

TEST(RepeatedNumbers, GivesTheSameLinesAsTheNestedLoop) {
  std::mt19937 random(20090);
  // Few indices and numbers, so parts of one field, interleaved fields and long runs all occur;
  // the extremes of both fields are in range too.
  for (const auto& [count, indices, numbers] :
       {std::tuple{0, 1, 1}, std::tuple{1, 1, 1}, std::tuple{300, 3, 4}, std::tuple{800, 40, 25},
        std::tuple{500, 2, 1}}) {
    SchlagRecordList list;
    std::vector<std::uint8_t> rec(SchlagLayout::Size, 0);
    for (int k = 0; k < count; ++k) {
      TSchlagRec r(rec.data());
      const int index = static_cast<int>(random() % static_cast<unsigned>(indices));
      const int number = static_cast<int>(random() % static_cast<unsigned>(numbers));
      r.setSchlagIndex(static_cast<std::int16_t>(index == 0 ? -32768 : index));
      r.setBetrSchlagNr(static_cast<std::uint16_t>(number == 0 ? 65535 : number));
      list.append(rec.data());
    }
    EXPECT_EQ(grouped(list), nestedLoop(list)) << count << " records";
  }
}

}  // namespace
