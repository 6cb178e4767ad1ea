#include "folder_history.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <set>
#include <tuple>

#include "conventions.h"
#include "file_error.h"
#include "file_services.h"
#include "folder_journal.h"
#include "folder_removal.h"
#include "history_description.h"
#include "system_calls.h"
#include "temp_file.h"

const char* const FolderHistory::kFolderName = ".schlagmerge-verlauf";

namespace {
using Type = sys::Status::Type;

// A generation's description, inside its folder; the leading dot and our prefix keep it apart
// from every data file name.
const char* const kDescriptionName = ".schlagmerge-stand";
const char* const kUnfinished = ".unfertig";
// A generation out of the list, whose files are being removed.
const char* const kRetired = ".weg";

bool digits(const std::string& s, std::size_t from, std::size_t count) {
  if (s.size() < from + count) return false;
  return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(from),
                     s.begin() + static_cast<std::ptrdiff_t>(from + count),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// A finished generation's name: "YYYYMMDD-HHMMSS", with "-N" for a later one in the same second
// (or after the clock went back). Its order is the order of the saves.
struct GenerationKey {
  std::string stamp;
  unsigned serial = 0;
  auto operator<=>(const GenerationKey&) const = default;
};
std::optional<GenerationKey> keyOf(const std::string& name) {
  if (!digits(name, 0, 8) || name.size() < 15 || name[8] != '-' || !digits(name, 9, 6))
    return std::nullopt;
  GenerationKey key{name.substr(0, 15), 0};
  if (name.size() == 15) return key;
  if (name[15] != '-' || name.size() > 20) return std::nullopt;
  const char* first = name.data() + 16;
  const char* last = name.data() + name.size();
  const auto r = std::from_chars(first, last, key.serial);
  if (r.ec != std::errc() || r.ptr != last || key.serial < 2) return std::nullopt;
  return key;
}
std::string nameOf(const GenerationKey& key) {
  return key.serial == 0 ? key.stamp : key.stamp + "-" + std::to_string(key.serial);
}

// The generation's name of a folder marked with `tail` ("" for any other name).
std::string baseOf(const std::string& name, const std::string& tail) {
  if (name.size() <= tail.size() || name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
    return {};
  std::string base = name.substr(0, name.size() - tail.size());
  return keyOf(base) ? base : std::string();
}
std::string unfinishedBase(const std::string& name) {
  return baseOf(name, kUnfinished);
}
std::string retiredBase(const std::string& name) {
  return baseOf(name, kRetired);
}

// A folder of the history belongs to whoever owns the data folder, so that the owner can still
// undo a save that root made. Where that cannot be done, the folder stays ours.
void giveToOwnerOf(const std::string& folder, const sys::Status& data) {
  const int fd = sys::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  if (fd < 0) return;
  sys::Status now;
  if (sys::fstat(fd, now) == 0 && (now.owner != data.owner || now.group != data.group))
    sys::fchown(fd, data.owner, data.group);
  // The data folder's bits, not the umask's: in a group's folder every member keeps the history.
  sys::fchmod(fd, data.permissions & 02777);
  sys::closeQuietly(fd);
}

std::string formatTime(const std::tm& t, const char* format) {
  char buf[32];
  const std::size_t n = std::strftime(buf, sizeof buf, format, &t);
  return std::string(buf, n);
}

// Whether a folder or file of the history is the data folder's to use: its owner's, ours, or,
// in a group's folder that every member may write, the group's. Anything else was put there by
// someone who may not write the folder's data, and must not come back into it.
bool ownedWithFolder(const sys::Status& st, const sys::Status& data) {
  return st.owner == data.owner || st.owner == sys::currentUser() ||
         (st.group == data.group && (data.permissions & 020) != 0);
}

// Why a name of the history is no file or folder of ours to use; empty when it is one.
Text typeProblem(const sys::Status& st, Type wanted) {
  if (st.type == wanted) return {};
  if (st.type == Type::Symlink) return Text("ist eine symbolische Verknüpfung");
  return wanted == Type::Folder ? Text("ist kein Ordner") : Text("ist keine reguläre Datei");
}
}  // namespace

FolderHistory::FolderHistory(std::string dataFolder)
    : dataFolder_(std::move(dataFolder)), path_(pathIn(dataFolder_, kFolderName)) {}

std::string FolderHistory::filePath(const std::string& generation, const std::string& name) const {
  return pathIn(pathIn(path_, generation), name);
}

HistoryGeneration FolderHistory::read(const std::string& generation) const {
  HistoryGeneration damaged;
  damaged.name = generation;
  const std::string folder = pathIn(path_, generation);
  sys::Status st;
  if (sys::lstat(folder.c_str(), st) != 0) {
    damaged.damage = errnoText(errno);
    return damaged;
  }
  if (const Text problem = typeProblem(st, Type::Folder); !problem.empty()) {
    damaged.damage = problem;
    return damaged;
  }
  sys::Status data;
  if (sys::stat(dataFolder_.c_str(), data) != 0) {
    damaged.damage = errnoText(errno);
    return damaged;
  }
  if (!ownedWithFolder(st, data)) {
    damaged.damage = Text("gehört einem anderen Benutzer als der Ordner");
    return damaged;
  }
  DescriptionRead described;
  try {
    described = parseDescription(readInputFile(pathIn(folder, kDescriptionName), false));
  } catch (const FileError& e) {
    damaged.damage = Text("Beschreibung ") + pathText(kDescriptionName) + ": " + e.text();
    return damaged;
  }
  std::optional<HistoryGeneration>& g = described.generation;
  if (!g) {
    damaged.damage = Text("Beschreibung ") + pathText(kDescriptionName) + described.problem;
    return damaged;
  }
  g->name = generation;
  // A generation whose files are not all there, as regular files, would bring back a state that
  // never was.
  for (const std::string& name : g->kept) {
    sys::Status file;
    if (sys::lstat(filePath(generation, name).c_str(), file) != 0) {
      g->damage = pathText(name) + ": " + errnoText(errno);
      break;
    }
    if (const Text problem = typeProblem(file, Type::Regular); !problem.empty()) {
      g->damage = pathText(name) + " " + problem;
      break;
    }
    if (!ownedWithFolder(file, data)) {
      g->damage = pathText(name) + Text(" gehört einem anderen Benutzer als der Ordner");
      break;
    }
  }
  return *g;
}

std::vector<HistoryGeneration> FolderHistory::generations() const {
  std::vector<HistoryGeneration> found;
  sys::Status st;
  if (sys::lstat(path_.c_str(), st) != 0) {
    if (errno == ENOENT) return found;
    throwErrno();
  }
  if (const Text problem = typeProblem(st, Type::Folder); !problem.empty())
    throw HistoryRefused(pathText(path_) + " " + problem);
  std::vector<std::pair<GenerationKey, std::string>> names;
  for (const std::string& name : listFolderNames(path_))
    if (const auto key = keyOf(name)) names.emplace_back(*key, name);
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a > b; });
  // A damaged generation keeps its place: every later number would otherwise name another state.
  for (const auto& entry : names) found.push_back(read(entry.second));
  return found;
}

std::vector<std::string> FolderHistory::foreignNames() const {
  std::vector<std::string> foreign;
  std::vector<std::string> names;
  if (sys::listFolder(path_.c_str(), names) != 0) return foreign;
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (TempFile::isTemporaryName(name) || !unfinishedBase(name).empty()) continue;
    const bool retired = !retiredBase(name).empty();
    if (!retired && !keyOf(name)) {
      foreign.push_back(pathIn(path_, name));
      continue;
    }
    // A pruned generation's folder stays only for what is not ours in it.
    const HistoryGeneration g = retired ? HistoryGeneration{} : read(name);
    if (!retired && g.time.empty()) continue;  // damaged, named as such
    std::vector<std::string> inside;
    if (sys::listFolder(pathIn(path_, name).c_str(), inside) != 0) continue;
    std::sort(inside.begin(), inside.end());
    for (const std::string& file : inside)
      if (file != kDescriptionName && !TempFile::isTemporaryName(file) &&
          std::find(g.kept.begin(), g.kept.end(), file) == g.kept.end())
        foreign.push_back(filePath(name, file));
  }
  return foreign;
}

std::string FolderHistory::begin(const HistoryNote& note, std::int64_t unixTime,
                                 const std::vector<std::string>& kept,
                                 const std::vector<std::string>& absent,
                                 const std::map<std::string, std::string>& hashes,
                                 const std::map<std::string, HistoryGeneration::Made>& made) {
  // The history holds copies of the folder's data: nobody may reach it who may not reach them,
  // and nothing of it may lead anywhere else.
  sys::Status data;
  if (sys::stat(dataFolder_.c_str(), data) != 0) throwErrno();
  const mode_t mode = data.permissions & 0777;
  sys::Status st;
  if (sys::lstat(path_.c_str(), st) == 0) {
    Text problem = typeProblem(st, Type::Folder);
    if (problem.empty() && st.device != data.device)
      problem = Text("liegt auf einem anderen Dateisystem als der Ordner");
    // In a group's folder a member who may not give the history away made it.
    if (problem.empty() && !ownedWithFolder(st, data))
      problem = Text("gehört einem anderen Benutzer als der Ordner");
    if (!problem.empty())
      throw HistoryRefused(pathText(path_) + " " + problem +
                           "; der vorherige Stand könnte nicht aufbewahrt werden. Bitte " +
                           pathText(path_) + " entfernen oder umbenennen.");
  } else {
    if (errno != ENOENT) throwErrno();
    // Its name reaches the disk with the save's sync of the data folder before the journal,
    // the first that names anything in it.
    if (sys::mkdir(path_.c_str(), mode) != 0 && errno != EEXIST) throwErrno();
    giveToOwnerOf(path_, data);
  }
  const std::tm local = localTimeOf(unixTime);
  GenerationKey key{formatTime(local, "%Y%m%d-%H%M%S"), 0};
  // A new generation always sorts after every earlier one, whatever the clock did.
  for (const std::string& name : listFolderNames(path_)) {
    std::string base = unfinishedBase(name);
    if (base.empty()) base = retiredBase(name);
    const auto other = keyOf(base.empty() ? name : base);
    if (other && !(*other < key)) key = {other->stamp, std::max(other->serial, 1u) + 1};
  }
  const std::string generation = nameOf(key) + kUnfinished;
  const std::string folder = pathIn(path_, generation);
  if (sys::mkdir(folder.c_str(), mode) != 0) throwErrno();
  giveToOwnerOf(folder, data);
  HistoryGeneration g{generation, formatTime(local, "%Y-%m-%d %H:%M:%S"), note, kept, hashes, made,
                      absent};
  const std::string text = describe(g);
  TempFile description(pathIn(folder, kDescriptionName), {});
  description.write(text.data(), text.size());
  description.finish();
  renameFile(description.path(), pathIn(folder, kDescriptionName));
  description.release();
  syncFolder(folder);
  syncFolder(path_);
  return generation;
}

bool FolderHistory::holds(const std::string& generation, const std::string& name,
                          const std::string& from) const {
  return sameContent(filePath(generation, name), from);
}

bool FolderHistory::take(const std::string& generation, const std::string& from,
                         const std::string& name, const std::string& same) {
  const std::string to = filePath(generation, name);
  if (!nameExists(from)) return false;  // taken before
  if (nameExists(to)) {
    // A crash between the link below and the removal of `from`: the file is here already.
    if (!holds(generation, name, from)) throw FileError(pathText(to) + ": " + errnoText(EEXIST));
    return true;
  }
  // A kept file is data, never a program to run with its owner's rights.
  withoutSpecialBits(from);
  // Another name in the generation, on the disk before `from` goes (seal syncs the generation
  // once for all of its files): a rename between two folders may reach the disk as the old
  // name's removal without the new one. A content kept already gets another name of that file.
  if ((!same.empty() && sys::link(same.c_str(), to.c_str()) == 0) ||
      sys::link(from.c_str(), to.c_str()) == 0)
    return true;
  // Only where the file system has no links, the rename, its new name synced at once: nothing
  // keeps the old name until then.
  if (errno != EPERM && errno != EMLINK && errno != ENOTSUP && errno != ENOSYS) throwErrno();
  renameFile(from, to);
  syncFolder(pathIn(path_, generation));
  return false;
}

std::string FolderHistory::keptContent(const std::vector<HistoryGeneration>& generations,
                                       const std::string& hash, const std::string& from) const {
  if (hash.empty()) return {};
  for (const HistoryGeneration& g : generations) {
    if (g.damaged()) continue;
    for (const auto& [name, kept] : g.hashes)
      if (kept == hash && sameContent(filePath(g.name, name), from)) return filePath(g.name, name);
  }
  return {};
}

bool FolderHistory::belongsHere(const sys::Status& st) const {
  sys::Status data;
  return sys::stat(dataFolder_.c_str(), data) == 0 && ownedWithFolder(st, data);
}

std::optional<HistoryGeneration> FolderHistory::described(const std::string& generation) const {
  try {
    return parseDescription(
               readInputFile(pathIn(pathIn(path_, generation), kDescriptionName), false))
        .generation;
  } catch (const FileError&) {
    return std::nullopt;
  }
}

FolderHistory::Size FolderHistory::size(const std::vector<HistoryGeneration>& generations) const {
  Size size;
  for (const HistoryGeneration& g : generations) {
    std::uint64_t bytes = 0;
    for (const std::string& name : g.kept) {
      sys::Status st;
      if (sys::lstat(filePath(g.name, name).c_str(), st) == 0) bytes += st.size;
    }
    size.generations.push_back(bytes);
  }
  // A content kept by several generations (or by a generation and a backup) is on the disk once.
  std::set<std::pair<std::uint64_t, std::uint64_t>> counted;
  const auto count = [&](const std::string& path) {
    sys::Status st;
    if (sys::lstat(path.c_str(), st) != 0 || st.type != Type::Regular) return;
    if (counted.insert({st.device, st.inode}).second) size.total += st.size;
  };
  std::vector<std::string> folders;
  if (sys::listFolder(path_.c_str(), folders) != 0) return size;
  for (const std::string& folder : folders) {
    sys::Status st;
    std::vector<std::string> names;
    // Nothing through a link: what lies elsewhere is not the history's.
    if (sys::lstat(pathIn(path_, folder).c_str(), st) != 0 || st.type != Type::Folder ||
        sys::listFolder(pathIn(path_, folder).c_str(), names) != 0) {
      count(pathIn(path_, folder));
      continue;
    }
    for (const std::string& name : names) count(filePath(folder, name));
  }
  return size;
}

std::string FolderHistory::current(const std::string& generation) const {
  const std::string finished = unfinishedBase(generation);
  if (finished.empty() || nameExists(pathIn(path_, generation))) return generation;
  return nameExists(pathIn(path_, finished)) ? finished : generation;
}

std::string FolderHistory::seal(const std::string& generation) {
  const std::string finished = unfinishedBase(generation);
  if (finished.empty()) return generation;
  const std::string from = pathIn(path_, generation);
  syncFolder(from);
  renameFile(from, pathIn(path_, finished));
  syncFolder(path_);
  return finished;
}

// Removes what a generation's folder holds of ours: its files, the description last (it tells
// which files are ours), then the emptied folder. A file someone else put there keeps the folder.
void FolderHistory::clear(const std::string& folderName) noexcept {
  const std::string folder = pathIn(path_, folderName);
  std::vector<std::string> names;
  if (sys::listFolder(folder.c_str(), names) != 0) return;
  std::set<std::string> kept;
  if (const auto g = described(folderName)) kept.insert(g->kept.begin(), g->kept.end());
  bool description = false;
  for (const std::string& name : names) {
    if (name == kDescriptionName)
      description = true;
    else if (kept.count(name) != 0 || TempFile::isTemporaryName(name))
      sys::unlinkQuietly(pathIn(folder, name).c_str());
  }
  if (description) sys::unlinkQuietly(pathIn(folder, kDescriptionName).c_str());
  removeEmptyFolder(folder);
}

void FolderHistory::prune(const std::string& keep) noexcept {
  try {
    std::size_t sound = 0;
    for (const HistoryGeneration& g : generations()) {
      // The generation just made holds what its save replaced, whatever that was (a link among
      // it shows it damaged): it is never what pruning makes room for.
      if (g.name == keep) {
        if (!g.damaged()) ++sound;
        continue;
      }
      if (!g.damaged() && ++sound <= kKept) continue;
      if (g.damaged()) {
        // Only what is certainly ours goes: a folder holding nothing but our own files.
        std::vector<std::string> names;
        if (sys::listFolder(pathIn(path_, g.name).c_str(), names) != 0) continue;
        const bool ours = std::all_of(names.begin(), names.end(), [&](const std::string& n) {
          return n == kDescriptionName || TempFile::isTemporaryName(n) ||
                 std::find(g.kept.begin(), g.kept.end(), n) != g.kept.end();
        });
        if (!ours) continue;
      }
      // Out of the list first, in one step; its files after.
      const std::string retired = g.name + kRetired;
      if (sys::rename(pathIn(path_, g.name).c_str(), pathIn(path_, retired).c_str()) != 0) continue;
      syncFolder(path_);
      clear(retired);
    }
  } catch (const FileError&) {
  }
}

void FolderHistory::discard(const std::string& generation) noexcept {
  clear(generation);
}

void FolderHistory::tidy() noexcept {
  std::vector<std::string> names;
  if (sys::listFolder(path_.c_str(), names) != 0) return;
  for (const std::string& name : names) {
    if (!retiredBase(name).empty()) {
      clear(name);
      continue;
    }
    if (unfinishedBase(name).empty()) continue;
    // Without a journal, files in an unfinished generation were left by a run that could no
    // longer give them back: they are kept, as a finished generation.
    const HistoryGeneration g = read(name);
    const bool holdsFiles = std::any_of(g.kept.begin(), g.kept.end(), [&](const std::string& n) {
      return nameExists(filePath(name, n));
    });
    try {
      if (holdsFiles)
        seal(name);
      else
        clear(name);
    } catch (const FileError&) {
    }
  }
}

bool insideHistory(const std::string& folder) {
  std::string rest = withoutTrailingSeparators(folder);
  for (;;) {
    if (sameFileName(fileNameOf(rest), FolderHistory::kFolderName)) return true;
    const std::string up = folderOf(rest);
    if (up.empty() || up == rest) break;
    rest = up;
  }
  sys::Status st;
  return sys::lstat(pathIn(folder, kDescriptionName).c_str(), st) == 0;
}
