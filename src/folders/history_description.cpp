#include "history_description.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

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
std::vector<std::string> fieldsOf(const std::string& value) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const auto tab = value.find('\t', start);
    fields.push_back(value.substr(start, tab == std::string::npos ? tab : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// "device:inode:size:content time:change time"; a stamp written before change times were
// recorded has none (0), and then never stands for the content.
bool parseStamp(const std::string& text, FileStamp& stamp) {
  const char* p = text.data();
  const char* const end = text.data() + text.size();
  const auto field = [&](auto& out, bool last) {
    const auto r = std::from_chars(p, end, out);
    if (r.ec != std::errc() || r.ptr == p ||
        (last ? r.ptr != end : (r.ptr == end || *r.ptr != ':')))
      return false;
    p = r.ptr + (last ? 0 : 1);
    return true;
  };
  if (!field(stamp.id.device, false) || !field(stamp.id.inode, false) || !field(stamp.size, false))
    return false;
  const bool withChange = std::count(p, end, ':') == 1;
  stamp.changed = 0;
  return field(stamp.modified, !withChange) && (!withChange || field(stamp.changed, true));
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
  for (const auto& [name, m] : g.made)
    text += "made\t" + name + "\t" + m.hash + "\t" + std::to_string(m.stamp.id.device) + ":" +
            std::to_string(m.stamp.id.inode) + ":" + std::to_string(m.stamp.size) + ":" +
            std::to_string(m.stamp.modified) + ":" + std::to_string(m.stamp.changed) + "\n";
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
    } else if (key == "made" && withHashes) {
      const auto fields = fieldsOf(value);
      HistoryGeneration::Made m;
      if (fields.size() != 3 || !journalName(fields[0]) || !ContentHash::isHex(fields[1]) ||
          !parseStamp(fields[2], m.stamp))
        return std::nullopt;
      m.hash = fields[1];
      g.made[fields[0]] = std::move(m);
    } else if ((key == "kept" || key == "absent") && journalName(value) &&
               value != descriptionName) {
      (key == "kept" ? g.kept : g.absent).push_back(value);
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;  // not written whole
}
