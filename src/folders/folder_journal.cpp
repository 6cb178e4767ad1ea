/*
 * Turns a transaction's steps into journal text and back, and judges whether a file found in the
 * folder is still the one a step recorded. Writing puts a header first and an end mark last;
 * reading picks the line format from the header and gives back nothing if a line is malformed or
 * the end mark is not reached. Second names are built, recognised and undone here from one prefix
 * and suffix. The comparisons at the end work on file stamps alone and touch no file.
 */
#include "folder_journal.h"

#include <algorithm>
#include <charconv>

#include "path_rules.h"

namespace {
const char* const kHeader = "schlagmerge journal 3";
const char* const kHeaderWithoutHistory = "schlagmerge journal 2";
const char* const kGenerationKey = "G";
const char* const kEnd = "END";

// Keeps empty parts, so n separators give n + 1 parts: "a::b" split at ':' gives "a", "" and "b".
// Empty text gives one empty part. The callers' checks of the field count rest on this.
std::vector<std::string> split(const std::string& line, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const auto at = line.find(sep, start);
    parts.push_back(line.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// The whole text must be the number: "12x", " 12", "+12" and a value too large for T are all
// refused.
template <class T>
bool number(const std::string& text, T& out) {
  const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && !text.empty();
}

std::string idText(const FileIdentity& id) {
  return std::to_string(id.device) + ":" + std::to_string(id.inode);
}
bool parseId(const std::string& text, FileIdentity& id) {
  const auto f = split(text, ':');
  return f.size() == 2 && number(f[0], id.device) && number(f[1], id.inode);
}

std::string stampText(const std::optional<FileStamp>& s) {
  if (!s) return "-";
  return idText(s->id) + ":" + std::to_string(s->size) + ":" + std::to_string(s->modified) + ":" +
         std::to_string(s->changed);
}
// A dash leaves out as it was, so the caller must pass an empty one, as a freshly made step has.
bool parseStamp(const std::string& text, std::optional<FileStamp>& out) {
  if (text == "-") return true;
  const auto f = split(text, ':');
  FileStamp s;
  if (f.size() != 5 || !number(f[0], s.id.device) || !number(f[1], s.id.inode) ||
      !number(f[2], s.size) || !number(f[3], s.modified) || !number(f[4], s.changed))
    return false;
  out = s;
  return true;
}

char kindLetter(JournalStep::Kind kind) {
  return kind == JournalStep::Kind::Replace ? 'R' : kind == JournalStep::Kind::Copy ? 'C' : 'D';
}
// The dash can stand for "no name" because journalName refuses it as a real name.
std::string orDash(const std::string& s) {
  return s.empty() ? "-" : s;
}
std::string noDash(const std::string& s) {
  return s == "-" ? std::string() : s;
}

// A line of the earlier format: "R temp target", "C temp target copied", "D device:inode target".
bool parseEarlierLine(const std::vector<std::string>& f, JournalStep& step) {
  step.earlier = true;
  if (f.size() == 3 && f[0] == "D") {
    FileIdentity id;
    if (!parseId(f[1], id)) return false;
    step.kind = JournalStep::Kind::Remove;
    step.target = f[2];
    // Only the identity was recorded; the zeros are fillers, which sameOld does not compare once
    // earlier is set.
    step.old = FileStamp{id, 0, 0, 0};
    return journalName(step.target);
  }
  if (!((f.size() == 3 && f[0] == "R") || (f.size() == 4 && f[0] == "C"))) return false;
  step.kind = f[0] == "R" ? JournalStep::Kind::Replace : JournalStep::Kind::Copy;
  step.temp = f[1];
  step.target = f[2];
  if (f.size() == 4) step.copyOf = f[3];
  return journalName(step.temp) && journalName(step.target) &&
         (step.copyOf.empty() || journalName(step.copyOf));
}

bool parseLine(const std::vector<std::string>& f, JournalStep& step) {
  if (f.size() != 7 || f[0].size() != 1) return false;
  const char k = f[0][0];
  if (k != 'R' && k != 'C' && k != 'D') return false;
  step.kind = k == 'R'   ? JournalStep::Kind::Replace
              : k == 'C' ? JournalStep::Kind::Copy
                         : JournalStep::Kind::Remove;
  step.target = f[1];
  step.temp = noDash(f[2]);
  step.copyOf = noDash(f[3]);
  step.keep = noDash(f[4]);
  if (!parseStamp(f[5], step.old)) return false;
  if (!parseStamp(f[6], step.staged)) return false;
  const bool removal = step.kind == JournalStep::Kind::Remove;
  // The fields must fit the kind: a removal has no staged file and the others need one, and
  // exactly the copies name a source. A line that contradicts itself makes the whole journal
  // unreadable.
  return journalName(step.target) && removal == step.temp.empty() &&
         (removal || journalName(step.temp)) && (k == 'C') == !step.copyOf.empty() &&
         (step.copyOf.empty() || journalName(step.copyOf)) &&
         (step.keep.empty() || journalName(step.keep));
}
}  // namespace

// Separators and dot names are refused so that a step names an entry directly in the folder; tab
// and line breaks, because they divide the journal's fields and lines.
bool journalName(const std::string& name) {
  return !name.empty() && name != "-" && lastSeparator(name) == std::string::npos && name != "." &&
         name != ".." && name.find_first_of("\t\n\r") == std::string::npos;
}

// Names are written unchecked and unescaped, so the caller must have put them through journalName
// first. Each step gives seven fields, which is the count parseLine demands.
std::string formatJournal(const std::vector<JournalStep>& steps, const std::string& generation) {
  std::string text = std::string(kHeader) + "\n";
  for (const JournalStep& s : steps) {
    text += std::string(1, kindLetter(s.kind)) + "\t" + s.target + "\t" + orDash(s.temp) + "\t" +
            orDash(s.copyOf) + "\t" + orDash(s.keep) + "\t" + stampText(s.old) + "\t" +
            stampText(s.staged) + "\n";
  }
  if (!generation.empty()) text += std::string(kGenerationKey) + "\t" + generation + "\n";
  return text + kEnd + "\n";
}

std::optional<Journal> parseJournal(const std::string& text) {
  Journal journal;
  const std::vector<std::string> lines = split(text, '\n');
  const bool withHistory = !lines.empty() && lines.front() == kHeader;
  const bool current = withHistory || (!lines.empty() && lines.front() == kHeaderWithoutHistory);
  // With neither header known, reading starts at the very first line and takes it as a step of the
  // earliest format.
  for (std::size_t i = current ? 1 : 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    // The only successful way out. Text cut off before the end mark falls through the loop and
    // gives nothing, even when every step in it was readable; whatever follows the mark is
    // ignored.
    if (lines[i] == kEnd) return journal;
    const auto fields = split(lines[i], '\t');
    if (withHistory && fields.size() == 2 && fields[0] == kGenerationKey) {
      // A second generation line refuses the journal, as the steps can belong to one generation
      // only.
      if (!journalName(fields[1]) || !journal.generation.empty()) return std::nullopt;
      journal.generation = fields[1];
      continue;
    }
    JournalStep step;
    if (!(current ? parseLine(fields, step) : parseEarlierLine(fields, step))) return std::nullopt;
    journal.steps.push_back(std::move(step));
  }
  return std::nullopt;
}

namespace {
// The second name a transaction gives a file it replaces, until the commit is over.
const char* const kKeepPrefix = ".schlagmerge-";
const char* const kKeepSuffix = ".alt";
}  // namespace

std::string keepName(const std::string& target) {
  return kKeepPrefix + target + kKeepSuffix;
}
bool isKeepName(const std::string& name) {
  const std::size_t prefix = std::char_traits<char>::length(kKeepPrefix);
  const std::size_t suffix = std::char_traits<char>::length(kKeepSuffix);
  // The name must be longer than prefix and suffix together (13 + 4 characters), so that at least
  // one character is left for the target.
  return name.size() > prefix + suffix && name.rfind(kKeepPrefix, 0) == 0 &&
         name.compare(name.size() - suffix, suffix, kKeepSuffix) == 0;
}

// For ".schlagmerge-a.dat.alt", 22 characters long, this takes 22 - 13 - 4 = 5 characters from
// position 13: "a.dat". Anything that is no second name gives "".
std::string keptTarget(const std::string& keep) {
  const std::size_t prefix = std::char_traits<char>::length(kKeepPrefix);
  const std::size_t suffix = std::char_traits<char>::length(kKeepSuffix);
  return isKeepName(keep) ? keep.substr(prefix, keep.size() - prefix - suffix) : std::string();
}

// Whether what the name holds now is what the step left or found there: a staged file counts by
// identity, size and content time (its rename moves the change time).
bool sameStaged(const std::optional<FileStamp>& now, const FileStamp& staged) {
  return now && now->id == staged.id && now->size == staged.size &&
         now->modified == staged.modified;
}
bool sameOld(const std::optional<FileStamp>& now, const JournalStep& s) {
  // A step without an old stamp expects the name to be free, so any file there now counts as a
  // change.
  if (!s.old) return !now;
  if (s.earlier) return now && now->id == s.old->id;
  return now && *now == *s.old;
}

bool stillOld(const std::optional<FileStamp>& now, const JournalStep& s,
              const std::vector<JournalStep>& steps) {
  if (sameOld(now, s)) return true;
  // From here on only the change time can differ; any other difference means that the file was
  // replaced or written to.
  if (!now || !s.old || s.earlier || now->id != s.old->id || now->size != s.old->size ||
      now->modified != s.old->modified)
    return false;
  // The moved change time is excused only if some copy step's staged file has this file's
  // identity, which makes it another name of the same file.
  return std::any_of(steps.begin(), steps.end(), [&](const JournalStep& c) {
    return c.kind == JournalStep::Kind::Copy && c.staged && c.staged->id == now->id;
  });
}
