#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "record_list.h"

// Calls report(number) for the pairs of positions i < j of the field list whose records have
// different SchlagIndex values and the same BetrSchlagNr, in the order of i and then j, for at
// most `limit` of them; returns how many such pairs there are beyond those reported. Linear in
// the list plus the pairs reported, however many pairs there are.
std::uint64_t forEachRepeatedNumber(const SchlagRecordList& list, std::size_t limit,
                                    const std::function<void(std::uint16_t number)>& report);
