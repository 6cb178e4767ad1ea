#pragma once

// The names inside a folder's history and what may be used of it, shared by the parts of
// FolderHistory; nothing outside the history's own files needs them.
#include <compare>
#include <optional>
#include <string>

#include "folder_trust.h"
#include "system_calls.h"

namespace historynames {

// A generation's description, inside its folder; the leading dot and our prefix keep it apart
// from every data file name.
inline constexpr const char* kDescriptionName = ".schlagmerge-stand";
inline constexpr const char* kUnfinished = ".unfertig";
// A generation out of the list, whose files are being removed.
inline constexpr const char* kRetired = ".weg";

// A finished generation's name: "YYYYMMDD-HHMMSS", with "-N" for a later one in the same second
// (or after the clock went back). Its order is the order of the saves.
struct GenerationKey {
  std::string stamp;
  unsigned serial = 0;
  auto operator<=>(const GenerationKey&) const = default;
};
std::optional<GenerationKey> keyOf(const std::string& name);
std::string nameOf(const GenerationKey& key);
// The generation's name of a folder marked unfinished, or retired ("" for any other name).
std::string unfinishedBase(const std::string& name);
std::string retiredBase(const std::string& name);

// Whether a name of the history is a file or folder the data folder's run may use (see
// trustOf): what someone put there who may not write the folder's data must not come back into
// it. st: what the name is, not followed.
Trust trustIn(const std::string& dataFolder, const std::string& path, sys::Status::Type wanted,
              sys::Status& st);
bool usable(const std::string& dataFolder, const std::string& path, sys::Status::Type wanted);

}  // namespace historynames
