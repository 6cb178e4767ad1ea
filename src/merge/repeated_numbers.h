#pragma once

#include <cstdint>
#include <functional>

#include "record_list.h"

// Calls report(number) once for every pair of positions i < j of the field list whose records
// have different SchlagIndex values and the same BetrSchlagNr, in the order of i and then j.
// Linear in the list plus the pairs reported.
void forEachRepeatedNumber(const SchlagRecordList& list,
                           const std::function<void(std::uint16_t number)>& report);
