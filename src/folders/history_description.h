#pragma once

#include <optional>
#include <string>

#include "folder_history.h"

// A generation's description as its file holds it: a header line, one "key<TAB>value" line each
// for the time, the year, the occasion and every kept (with its content hash after another TAB,
// where it could be taken) and absent name, and an end line, so that a description cut off anywhere
// is told apart from a whole one. Descriptions of the first format, without hashes, are read too.
std::string describe(const HistoryGeneration& g);
// A description read: the generation it tells of (its name left empty), or why it tells of none,
// to follow the description's name: " unvollständig" for one cut off, or which line is not one
// describe writes. Only the data files of the described year and their backups are a save's to
// name: anything else in a description is damage, not an order to remove or replace that file.
struct DescriptionRead {
  std::optional<HistoryGeneration> generation;
  Text problem;
};
DescriptionRead parseDescription(const std::string& text);
