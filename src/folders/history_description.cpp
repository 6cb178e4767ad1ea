#include "history_description.h"

#include <charconv>

#include "content_hash.h"
#include "folder_journal.h"

namespace {
const char* const kHeader = "schlagmerge stand 2";
const char* const kHeaderWithoutHashes = "schlagmerge stand 1";
const char* const kEnd = "END";

const char* occasionKey(SaveOccasion o) {
  switch (o) {
    case SaveOccasion::Merge:
      return "merge";
    case SaveOccasion::Correction:
      return "correction";
    case SaveOccasion::Restore:
      return "restore";
  }
  return "merge";
}
std::optional<SaveOccasion> occasionOfKey(const std::string& key) {
  for (const SaveOccasion o :
       {SaveOccasion::Merge, SaveOccasion::Correction, SaveOccasion::Restore})
    if (key == occasionKey(o)) return o;
  return std::nullopt;
}
}  // namespace

const char* occasionText(SaveOccasion occasion) {
  switch (occasion) {
    case SaveOccasion::Merge:
      return "Zusammenführung";
    case SaveOccasion::Correction:
      return "Korrektur";
    case SaveOccasion::Restore:
      return "Wiederherstellung";
  }
  return "";
}

std::string describe(const HistoryGeneration& g) {
  std::string text = std::string(kHeader) + "\n";
  text += "time\t" + g.time + "\n";
  text += "year\t" + std::to_string(g.note.year) + "\n";
  text += std::string("occasion\t") + occasionKey(g.note.occasion) + "\n";
  for (const std::string& name : g.kept) {
    const auto hash = g.hashes.find(name);
    text += "kept\t" + name + (hash == g.hashes.end() ? "" : "\t" + hash->second) + "\n";
  }
  for (const std::string& name : g.absent) text += "absent\t" + name + "\n";
  return text + kEnd + "\n";
}

std::optional<HistoryGeneration> parseDescription(const std::string& text,
                                                  const std::string& descriptionName) {
  HistoryGeneration g;
  std::size_t start = 0;
  bool first = true;
  bool withHashes = false;
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    if (end == std::string::npos) break;
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (first) {
      if (line != kHeader && line != kHeaderWithoutHashes) return std::nullopt;
      withHashes = line == kHeader;
      first = false;
      continue;
    }
    if (line == kEnd) return g;
    const auto tab = line.find('\t');
    if (tab == std::string::npos) return std::nullopt;
    const std::string key = line.substr(0, tab);
    std::string value = line.substr(tab + 1);
    if (key == "time") {
      g.time = value;
    } else if (key == "year") {
      const auto r = std::from_chars(value.data(), value.data() + value.size(), g.note.year);
      if (r.ec != std::errc() || r.ptr != value.data() + value.size()) return std::nullopt;
    } else if (key == "occasion") {
      const auto o = occasionOfKey(value);
      if (!o) return std::nullopt;
      g.note.occasion = *o;
    } else if (key == "kept" && withHashes && value.find('\t') != std::string::npos) {
      const auto second = value.find('\t');
      std::string hash = value.substr(second + 1);
      value.resize(second);
      if (!journalName(value) || value == descriptionName || !ContentHash::isHex(hash))
        return std::nullopt;
      g.hashes[value] = std::move(hash);
      g.kept.push_back(std::move(value));
    } else if ((key == "kept" || key == "absent") && journalName(value) &&
               value != descriptionName) {
      (key == "kept" ? g.kept : g.absent).push_back(value);
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;  // not written whole
}
