#include "folder_history.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>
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
// A generation's description, inside its folder; the leading dot and our prefix keep it apart
// from every data file name.
const char* const kDescriptionName = ".schlagmerge-stand";
const char* const kUnfinished = ".unfertig";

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

// A folder of the history belongs to whoever owns the data folder, so that the owner can still
// undo a save that root made. Where that cannot be done, the folder stays ours.
void giveToOwnerOf(const std::string& folder, const sys::Status& data) {
  const int fd = sys::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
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

// The finished name of an unfinished generation's folder ("" for any other name).
std::string unfinishedBase(const std::string& name) {
  const std::string tail = kUnfinished;
  if (name.size() <= tail.size() || name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
    return {};
  std::string base = name.substr(0, name.size() - tail.size());
  return keyOf(base) ? base : std::string();
}
}  // namespace

FolderHistory::FolderHistory(std::string dataFolder)
    : dataFolder_(std::move(dataFolder)), path_(pathIn(dataFolder_, kFolderName)) {}

std::string FolderHistory::filePath(const std::string& generation, const std::string& name) const {
  return pathIn(pathIn(path_, generation), name);
}

std::optional<HistoryGeneration> FolderHistory::read(const std::string& generation) const {
  std::optional<HistoryGeneration> g;
  try {
    g = parseDescription(readInputFile(filePath(generation, kDescriptionName)), kDescriptionName);
  } catch (const FileError&) {
    return std::nullopt;
  }
  if (g) g->name = generation;
  return g;
}

std::vector<HistoryGeneration> FolderHistory::generations() const {
  std::vector<HistoryGeneration> found;
  if (!folderExists(path_)) return found;
  std::vector<std::pair<GenerationKey, std::string>> names;
  for (const std::string& name : listFolderNames(path_))
    if (const auto key = keyOf(name)) names.emplace_back(*key, name);
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a > b; });
  // A generation that cannot be read must not be passed over: every later number would then
  // name the wrong state.
  for (const auto& [key, name] : names) {
    auto g = parseDescription(readInputFile(filePath(name, kDescriptionName)), kDescriptionName);
    if (!g) throw FileError("Der Stand " + pathText(pathIn(path_, name)) + " ist beschädigt");
    g->name = name;
    found.push_back(std::move(*g));
  }
  return found;
}

std::string FolderHistory::begin(const HistoryNote& note, std::int64_t unixTime,
                                 const std::vector<std::string>& kept,
                                 const std::vector<std::string>& absent) {
  // The history holds copies of the folder's data: nobody may reach it who may not reach them.
  sys::Status data;
  const bool dataKnown = sys::stat(dataFolder_.c_str(), data) == 0;
  const mode_t mode = dataKnown ? (data.permissions & 0777) : 0700;
  if (!folderExists(path_)) {
    if (sys::mkdir(path_.c_str(), mode) != 0 && errno != EEXIST) throwErrno();
    if (dataKnown) giveToOwnerOf(path_, data);
    syncFolder(dataFolder_);
  }
  const std::tm local = localTimeOf(unixTime);
  GenerationKey key{formatTime(local, "%Y%m%d-%H%M%S"), 0};
  // A new generation always sorts after every earlier one, whatever the clock did.
  for (const std::string& name : listFolderNames(path_)) {
    const std::string base = unfinishedBase(name);
    const auto other = keyOf(base.empty() ? name : base);
    if (other && !(*other < key)) key = {other->stamp, std::max(other->serial, 1u) + 1};
  }
  const std::string generation = nameOf(key) + kUnfinished;
  const std::string folder = pathIn(path_, generation);
  if (sys::mkdir(folder.c_str(), mode) != 0) throwErrno();
  if (dataKnown) giveToOwnerOf(folder, data);
  HistoryGeneration g{generation, formatTime(local, "%Y-%m-%d %H:%M:%S"), note, kept, absent};
  const std::string text = describe(g);
  TempFile description(pathIn(folder, kDescriptionName), {});
  description.write(text.data(), text.size());
  description.finish();
  renameFile(description.path(), pathIn(folder, kDescriptionName));
  description.release();
  syncFolder(path_);
  return generation;
}

void FolderHistory::keep(const std::string& generation, const std::string& from,
                         const std::string& name) {
  // A kept file is data, never a program to run with its owner's rights.
  const int fd = sys::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (fd >= 0) {
    sys::Status st;
    if (sys::fstat(fd, st) == 0 && (st.permissions & 07000) != 0)
      sys::fchmod(fd, st.permissions & 0777);
    sys::closeQuietly(fd);
  }
  renameFile(from, filePath(generation, name));
}

void FolderHistory::syncGeneration(const std::string& generation) const {
  syncFolder(pathIn(path_, generation));
}

std::string FolderHistory::seal(const std::string& generation) {
  const std::string finished = unfinishedBase(generation);
  syncFolder(pathIn(path_, generation));
  renameFile(pathIn(path_, generation), pathIn(path_, finished));
  syncFolder(path_);
  prune();
  return finished;
}

std::optional<HistoryGeneration> FolderHistory::unfinished() const {
  if (!folderExists(path_)) return std::nullopt;
  for (const std::string& name : listFolderNames(path_))
    if (!unfinishedBase(name).empty())
      if (auto g = read(name)) return g;
  return std::nullopt;
}

void FolderHistory::discardUnfinished() noexcept {
  try {
    if (!folderExists(path_)) return;
    for (const std::string& name : listFolderNames(path_))
      if (!unfinishedBase(name).empty()) remove(name);
  } catch (const FileError&) {
  }
}

// Only what the generation's description names, the description and then the emptied folder:
// a file someone else put there keeps the folder.
void FolderHistory::remove(const std::string& generation) noexcept {
  const auto g = read(generation);
  if (!g) {
    // Cut off before its description was in: nothing can be in it yet but the description's
    // temporary file, which is ours.
    if (unfinishedBase(generation).empty()) return;
    const std::string folder = pathIn(path_, generation);
    std::vector<std::string> names;
    if (sys::listFolder(folder.c_str(), names) == 0)
      for (const std::string& name : names)
        if (TempFile::isTemporaryName(name)) sys::unlinkQuietly(filePath(generation, name).c_str());
    removeEmptyFolder(folder);
    return;
  }
  if (sys::unlink(filePath(generation, kDescriptionName).c_str()) != 0) return;
  for (const std::string& name : g->kept) sys::unlinkQuietly(filePath(generation, name).c_str());
  removeEmptyFolder(pathIn(path_, generation));
}

// A history that cannot be read now is pruned by a later save.
void FolderHistory::prune() noexcept {
  try {
    const std::vector<HistoryGeneration> all = generations();
    for (std::size_t i = kKept; i < all.size(); ++i) remove(all[i].name);
  } catch (const FileError&) {
  }
}
