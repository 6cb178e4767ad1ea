#include "history_description.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <vector>

#include "content_hash.h"
#include "folder_journal.h"
#include "path_rules.h"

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

namespace {
// "YYYY-MM-DD HH:MM:SS", digits where the clock puts them.
bool timeText(const std::string& t) {
  static const char kShape[] = "dddd-dd-dd dd:dd:dd";
  if (t.size() != sizeof kShape - 1) return false;
  for (std::size_t i = 0; i < t.size(); ++i)
    if (kShape[i] == 'd' ? t[i] < '0' || t[i] > '9' : t[i] != kShape[i]) return false;
  return true;
}

// The years the files can hold: their records keep the year in a UInt16, as their names do.
constexpr int kLastYear = std::numeric_limits<std::uint16_t>::max();

// A year as describe writes it: decimal, no sign, no leading zero, within the years of the files.
bool yearText(const std::string& t, int& year) {
  if (t.empty() || (t.size() > 1 && t[0] == '0')) return false;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), year);
  return r.ec == std::errc() && r.ptr == t.data() + t.size() && year >= 0 && year <= kLastYear;
}

// The names a save of the year writes, in the case the suite gives them: its data files and
// their backups. A folder may hold them in any case of the letters, which the save keeps.
bool savedByYear(const std::string& name, int year) {
  const std::string y = std::to_string(year);
  const std::string folded = foldedName(name);
  for (const std::string& stem : {"SCHL" + y, "ARB" + y, "FLUR" + y, std::string("VERPAECH")})
    for (const char* extension : {".DAT", ".BAK"})
      if (folded == stem + extension) return true;
  return false;
}

// Reads a description line by line; each method tells whether its line is one describe writes.
class DescriptionParser {
 public:
  explicit DescriptionParser(bool withHashes) : withHashes_(withHashes) {}

  bool header(const std::string& key, const std::string& value) {
    const int at = seen_++;
    if (at == 0 && key == "time" && timeText(value)) {
      g_.time = value;
      return true;
    }
    if (at == 1 && key == "year") return yearText(value, g_.note.year);
    if (at == 2 && key == "occasion") {
      const auto o = occasionOfKey(value);
      if (o) g_.note.occasion = *o;
      return o.has_value();
    }
    return false;
  }

  // A line naming files; sets `named` to the file where that is what is wrong with it.
  bool names(const std::string& key, const std::string& value, std::string& named) {
    auto fields = fieldsOf(value);
    if (key == "kept" && (fields.size() == 1 || (withHashes_ && fields.size() == 2))) {
      if (fields.size() == 2 && !ContentHash::isHex(fields[1])) return false;
      if (!fresh(fields[0], named, g_.kept) || listed(g_.absent, fields[0])) return false;
      if (fields.size() == 2) g_.hashes[fields[0]] = std::move(fields[1]);
      g_.kept.push_back(std::move(fields[0]));
      return true;
    }
    if (key == "made" && withHashes_ && fields.size() == 3) {
      HistoryGeneration::Made m;
      if (!ContentHash::isHex(fields[1]) || !parseStamp(fields[2], m.stamp) ||
          !saved(fields[0], named) || g_.made.count(fields[0]) != 0)
        return false;
      m.hash = std::move(fields[1]);
      g_.made[fields[0]] = std::move(m);
      return true;
    }
    if (key == "absent" && fields.size() == 1) {
      if (!fresh(fields[0], named, g_.absent) || listed(g_.kept, fields[0])) return false;
      g_.absent.push_back(std::move(fields[0]));
      return true;
    }
    return false;
  }

  bool headerDone() const { return seen_ >= 3; }
  HistoryGeneration& generation() { return g_; }

 private:
  static bool listed(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  }

  // Only a data file of the year, or its backup, is ever replaced, made or removed by a save:
  // a description naming any other file would have a restore remove or overwrite it.
  bool saved(const std::string& name, std::string& named) const {
    if (journalName(name) && savedByYear(name, g_.note.year)) return true;
    if (journalName(name)) named = name;
    return false;
  }
  bool fresh(const std::string& name, std::string& named,
             const std::vector<std::string>& list) const {
    return saved(name, named) && !listed(list, name);
  }

  bool withHashes_;
  int seen_ = 0;
  HistoryGeneration g_;
};
}  // namespace

DescriptionRead parseDescription(const std::string& text) {
  DescriptionRead read;
  std::optional<DescriptionParser> parser;
  std::size_t start = 0;
  long long lineNumber = 0;
  const auto bad = [&](const std::string& named) {
    read.problem =
        ": Zeile " + numberText(lineNumber) +
        (named.empty() ? Text(" ist ungültig")
                       : " nennt " + pathText(named) + ", die kein Speichern des Jahres " +
                             numberText(parser->generation().note.year) + " schreibt");
    return read;
  };
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    if (end == std::string::npos) break;
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!parser) {
      if (line != kHeader && line != kHeaderWithoutHashes) return bad({});
      parser.emplace(line == kHeader);
      continue;
    }
    if (line == kEnd && parser->headerDone()) {
      if (start != text.size()) {
        ++lineNumber;
        return bad({});
      }
      read.generation = std::move(parser->generation());
      return read;
    }
    const auto tab = line.find('\t');
    if (tab == std::string::npos) return bad({});
    const std::string key = line.substr(0, tab);
    const std::string value = line.substr(tab + 1);
    std::string named;
    if (!(parser->headerDone() ? parser->names(key, value, named) : parser->header(key, value)))
      return bad(named);
  }
  read.problem = Text(" unvollständig");  // not written whole
  return read;
}
