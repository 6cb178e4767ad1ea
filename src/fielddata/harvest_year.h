#pragma once

#include <cstdint>

// A harvest year as the suite's files hold it: the records' UInt16 field and the number in the
// year files' names. A year is this type from the command line or the window's list inward;
// only parsing a typed or listed year converts to it.
using HarvestYear = std::uint16_t;
