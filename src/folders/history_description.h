#pragma once

#include <optional>
#include <string>

#include "folder_history.h"

// A generation's description as its file holds it: a header line, one "key<TAB>value" line each
// for the time, the year, the occasion and every kept (with its content hash after another TAB,
// where it could be taken) and absent name, and an end line, so that a description cut off anywhere
// is told apart from a whole one. Descriptions of the first format, without hashes, are read too.
std::string describe(const HistoryGeneration& g);
// The generation a description tells of (its name left empty), or nothing for a text that is
// not a whole description; descriptionName is the description's own file name, never a kept one.
std::optional<HistoryGeneration> parseDescription(const std::string& text,
                                                  const std::string& descriptionName);
