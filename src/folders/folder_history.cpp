#include "folder_history.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "conventions.h"
#include "file_error.h"
#include "file_services.h"
#include "folder_journal.h"
#include "folder_removal.h"
#include "folder_trust.h"
#include "history_description.h"
#include "history_names.h"
#include "system_calls.h"
#include "temp_file.h"

const char* const FolderHistory::kFolderName = ".schlagmerge-verlauf";

namespace {
using Type = sys::Status::Type;
using namespace historynames;

// A folder of the history belongs to whoever owns the data folder, so that the owner can still
// undo a save that root made. Where that cannot be done, the folder stays ours.
void giveToOwnerOf(const std::string& folder, const std::string& dataFolder,
                   const sys::Status& data, mode_t bits) {
  const int fd = sys::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  if (fd < 0) return;
  sys::Status now;
  bool handedOver = true;
  if (sys::fstat(fd, now) == 0 && (now.owner != data.owner || now.group != data.group))
    handedOver = sys::fchown(fd, data.owner, data.group) == 0 || now.owner == data.owner;
  sys::fchmod(fd, bits);
  // A folder shared by its access list shares its history with the same users: whoever may
  // write the data may keep, restore and undo.
  sys::ExtendedAccess shared;
  if (sys::readExtendedAccess(dataFolder.c_str(), shared) == 0 && !shared.accessList.empty()) {
    shared.attributes.clear();
    // The folder's owner keeps her rights in a folder that stays ours.
    if (sys::writeExtendedAccess(fd, shared) == 0 && !handedOver)
      sys::grantUser(fd, data.owner, (data.permissions >> 6) & 07, false);
  }
  sys::closeQuietly(fd);
}

std::string formatTime(const std::tm& t, const char* format) {
  char buf[32];
  const std::size_t n = std::strftime(buf, sizeof buf, format, &t);
  return std::string(buf, n);
}

// The data folder's bits, not the umask's: in a group's folder every member keeps the history.
// In a sticky folder the history keeps the sticky bit, so that nobody removes another's
// generation, and a generation is its maker's alone.
mode_t historyBits(const sys::Status& data) {
  return data.permissions & 03777;
}
mode_t generationBits(const sys::Status& data) {
  return (data.permissions & 01000) != 0 ? data.permissions & 0755 : data.permissions & 02777;
}

}  // namespace

FolderHistory::FolderHistory(std::string dataFolder)
    : dataFolder_(std::move(dataFolder)), path_(pathIn(dataFolder_, kFolderName)) {}

std::string FolderHistory::descriptionPath(const std::string& generation) const {
  return pathIn(pathIn(path_, generation), kDescriptionName);
}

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
  const auto facts = folderFacts(dataFolder_);
  if (!facts) {
    damaged.damage = errnoText(errno);
    return damaged;
  }
  if (const Trust trust = trustOf(st, Type::Folder, *facts); trust != Trust::Act) {
    damaged.damage = trustProblemText(trust, st, Type::Folder);
    damaged.untrusted = true;
    return damaged;
  }
  const std::string maker = st.owner == facts->runner || st.owner == facts->owner
                                ? std::string()
                                : toUtf8(userText(st.owner));
  const std::string description = pathIn(folder, kDescriptionName);
  sys::Status descriptionStatus;
  if (const Trust trust = trustIn(dataFolder_, description, Type::Regular, descriptionStatus);
      trust == Trust::Link || trust == Trust::Stranger) {
    damaged.damage = Text("Beschreibung ") + pathText(kDescriptionName) + " " +
                     trustProblemText(trust, descriptionStatus, Type::Regular);
    damaged.untrusted = trust == Trust::Stranger;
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
  g->maker = maker;
  // A generation whose files are not all there, as regular files, would bring back a state that
  // never was.
  for (const std::string& name : g->kept) {
    sys::Status file;
    if (sys::lstat(filePath(generation, name).c_str(), file) != 0) {
      g->damage = pathText(name) + ": " + errnoText(errno);
      break;
    }
    if (const Trust trust = trustOf(file, Type::Regular, *facts); trust != Trust::Act) {
      g->damage = pathText(name) + " " + trustProblemText(trust, file, Type::Regular);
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
  const auto facts = folderFacts(dataFolder_);
  if (!facts) throwErrno();
  if (const Trust trust = trustOf(st, Type::Folder, *facts); trust != Trust::Act)
    throw HistoryRefused(pathText(path_) + " " + trustProblemText(trust, st, Type::Folder));
  std::vector<std::pair<GenerationKey, std::string>> names;
  for (const std::string& name : listFolderNames(path_))
    if (const auto key = keyOf(name)) names.emplace_back(*key, name);
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a > b; });
  // A damaged generation keeps its place: every later number would otherwise name another state.
  for (const auto& entry : names) found.push_back(read(entry.second));
  return found;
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
    const auto facts = folderFacts(dataFolder_);
    if (!facts) throwErrno();
    const Text problem = trustProblemText(trustOf(st, Type::Folder, *facts), st, Type::Folder);
    if (!problem.empty())
      throw HistoryRefused(pathText(path_) + " " + problem +
                           "; der vorherige Stand könnte nicht aufbewahrt werden. Bitte " +
                           pathText(path_) + " entfernen oder umbenennen.");
  } else {
    if (errno != ENOENT) throwErrno();
    // Its name reaches the disk with the save's sync of the data folder before the journal,
    // the first that names anything in it.
    if (sys::mkdir(path_.c_str(), mode) != 0 && errno != EEXIST) throwErrno();
    giveToOwnerOf(path_, dataFolder_, data, historyBits(data));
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
  giveToOwnerOf(folder, dataFolder_, data, generationBits(data));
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

bool FolderHistory::belongsHere(const sys::Status& st) const {
  const auto facts = folderFacts(dataFolder_);
  return facts && trustOf(st, Type::Regular, *facts) == Trust::Act;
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
