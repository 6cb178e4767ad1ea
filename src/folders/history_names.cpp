/*
 * Translates between the names of history folders and their keys, and judges whether a path in the
 * history may be used. A name is a stamp of 8 digits, a dash and 6 digits, then optionally a dash
 * and a serial; a known tail may follow it. The tail functions accept a name only if keyOf can
 * read what precedes the tail.
 */
#include "history_names.h"

#include <algorithm>
#include <charconv>

namespace historynames {
namespace {
bool digits(const std::string& s, std::size_t from, std::size_t count) {
  if (s.size() < from + count) return false;
  return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(from),
                     s.begin() + static_cast<std::ptrdiff_t>(from + count),
                     [](char c) { return c >= '0' && c <= '9'; });
}

std::string baseOf(const std::string& name, const std::string& tail) {
  if (name.size() <= tail.size() || name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
    return {};
  std::string base = name.substr(0, name.size() - tail.size());
  return keyOf(base) ? base : std::string();
}
}  // namespace

std::optional<GenerationKey> keyOf(const std::string& name) {
  // The length is tested before name[8] is read.
  if (!digits(name, 0, 8) || name.size() < 15 || name[8] != '-' || !digits(name, 9, 6))
    return std::nullopt;
  GenerationKey key{name.substr(0, 15), 0};
  if (name.size() == 15) return key;
  // At most 20 characters leave room for a serial of four digits, up to 9999.
  if (name[15] != '-' || name.size() > 20) return std::nullopt;
  const char* first = name.data() + 16;
  const char* last = name.data() + name.size();
  const auto r = std::from_chars(first, last, key.serial);
  // "20240131-120000-2" gives serial 2; "-0" and "-1" are refused, since the first name of a stamp
  // has no suffix and serial 0.
  if (r.ec != std::errc() || r.ptr != last || key.serial < 2) return std::nullopt;
  return key;
}
std::string nameOf(const GenerationKey& key) {
  return key.serial == 0 ? key.stamp : key.stamp + "-" + std::to_string(key.serial);
}

std::string unfinishedBase(const std::string& name) {
  return baseOf(name, kUnfinished);
}
std::string retiredBase(const std::string& name) {
  return baseOf(name, kRetired);
}

Trust trustIn(const std::string& dataFolder, const std::string& path, sys::Status::Type wanted,
              sys::Status& st) {
  // lstat describes a link itself, so trustOf can tell it as one; a path that cannot be asked
  // about counts as NotOurs.
  if (sys::lstat(path.c_str(), st) != 0) return Trust::NotOurs;
  const auto facts = folderFacts(dataFolder);
  return facts ? trustOf(st, wanted, *facts) : Trust::NotOurs;
}
bool usable(const std::string& dataFolder, const std::string& path, sys::Status::Type wanted) {
  sys::Status st;
  return trustIn(dataFolder, path, wanted, st) == Trust::Act;
}
}  // namespace historynames
