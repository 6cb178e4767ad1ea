#pragma once

#include "ULogging.h"
#include "interaction.h"
#include "year_data.h"

// The load-time checks, over a year's records in memory. Both ask and tell through the
// interaction port as they go, in the order of the records.

// Removes duplicate field records (after asking, one question per pair), then the work and
// parcel-part records that name no field record (one box per run of them), and cleans the item
// groups of the work records. True when nothing was removed.
bool CheckConsistency(YearData& data, Interaction& ui);

// Compares each field record's area with the sum of its parcel parts, and the parts of each
// parcel with their total; every disagreement is logged and shown. Throws RealOverflow when a
// sum leaves the Real's range.
void CheckFlurAreas(const YearData& data, Interaction& ui, ULogging& log);
