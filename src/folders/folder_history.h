#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "file_error.h"
#include "file_services.h"
#include "text.h"

namespace sys {
struct Status;
}

// What a save was for, as the history names it.
enum class SaveOccasion { Merge, Correction, Restore };

// What a save records of itself in the history.
struct HistoryNote {
  int year = 0;
  SaveOccasion occasion = SaveOccasion::Merge;
};

// One generation of a folder's history: the files one save replaced or removed, as they were,
// and the names it made new.
struct HistoryGeneration {
  std::string name;  // the generation's folder in the history folder
  std::string time;  // "YYYY-MM-DD HH:MM:SS", local time of the save
  HistoryNote note;
  std::vector<std::string> kept;  // files of the generation, by their name in the data folder
  // The content hash of each kept file as it was kept (see ContentHash); a generation made before
  // hashes were recorded has none.
  std::map<std::string, std::string> hashes;
  // The files the save made, each with the hash of the bytes it wrote and the file's identity,
  // size and content time then: a later save that replaces one nobody wrote since finds its hash
  // here instead of reading it.
  struct Made {
    std::string hash;
    FileStamp stamp;
  };
  std::map<std::string, Made> made;
  std::vector<std::string> absent;  // names the save made where there was no file
  // Why the generation cannot be restored (empty for a sound one); then only its name is known.
  Text damage{};
  // It is left alone as not ours: a link, another file system's, or made by someone who may not
  // write the folder's data files.
  bool untrusted = false;
  // Who made it, where that is another user of the folder than the running user and the
  // folder's owner ("" otherwise).
  std::string maker{};
  bool damaged() const { return !damage.empty(); }
};

// A history folder that a save must not write through (a link, another user's, another file
// system's): the save is refused before anything changes.
class HistoryRefused : public FileError {
 public:
  using FileError::FileError;
};

// The history of a data folder: a hidden folder of ours in it, holding the files each save
// replaced, one folder a save (a generation), the newest kKept sound ones of them. A generation is
// made under a name that marks it unfinished, takes the replaced files while the save's journal
// binds the next run to finish it, and gets its final name before the journal goes. Pruning takes
// a generation out of the list by one rename and only then removes its files. Everything here
// runs under the lock of the folder's transaction, or of a reader.
class FolderHistory {
 public:
  static const char* const kFolderName;
  static constexpr std::size_t kKept = 10;

  explicit FolderHistory(std::string dataFolder);

  // Every finished generation, newest first; a damaged one keeps its place (and its number) with
  // the reason. Throws FileError only where the history folder itself cannot be read; no history
  // is an empty list.
  std::vector<HistoryGeneration> generations() const;
  // What lies in the history that is not ours (paths), left alone.
  std::vector<std::string> foreignNames() const;

  // Begins a generation for a save about to be committed: its folder, marked unfinished, with
  // the description of what it will hold, on the disk. Returns its name. A history folder made
  // here reaches the disk with the caller's next sync of the data folder, which comes before
  // anything names the generation. Throws HistoryRefused where the history is not ours to
  // write, FileError otherwise.
  // hashes: the content hash of each kept file, where it could be taken.
  std::string begin(const HistoryNote& note, std::int64_t unixTime,
                    const std::vector<std::string>& kept, const std::vector<std::string>& absent,
                    const std::map<std::string, std::string>& hashes = {},
                    const std::map<std::string, HistoryGeneration::Made>& made = {});
  // What a generation's description says it holds (also of an unfinished one); nothing where it
  // cannot be read whole.
  std::optional<HistoryGeneration> described(const std::string& generation) const;
  // Takes a file of the data folder (`from`, a second name of ours) into the generation under
  // `name`: another name of it, or where `same` (a file of the history found to hold the same
  // bytes) is given, another name of that file, so that each content is kept once. A file with
  // names outside the history (a user's own link to it) could be written through them: it is
  // copied instead. Kept files are read-only. Returns
  // whether `from` is left to the caller, who removes it only once seal() has put the
  // generation's names on the disk, so that a crash leaves the file under one name or both,
  // never under none. Where the file system has no links, by its rename, synced at once. Done
  // already is done. Throws FileError.
  bool take(const std::string& generation, const std::string& from, const std::string& name,
            const std::string& same = {});
  // A file of a sound generation among `generations` that holds what `from` holds: its recorded
  // hash is `hash` and its bytes are those of `from`. "" when the history keeps no such content.
  std::string keptContent(const std::vector<HistoryGeneration>& generations,
                          const std::string& hash, const std::string& from) const;
  // Whether a file or folder of the history is the data folder's to use (see ownedWithFolder).
  bool belongsHere(const sys::Status& st) const;
  // Whether the generation holds `name` as the file `from` (the same file, or the same bytes).
  bool holds(const std::string& generation, const std::string& name, const std::string& from) const;
  // The name under which a generation begun as `generation` is there now: unfinished, or
  // finished already.
  std::string current(const std::string& generation) const;
  // Gives the generation its final name (the name it has, when it was given already), its
  // files on the disk before it. Throws.
  std::string seal(const std::string& generation);
  // Drops the oldest sound generations beyond kKept and damaged ones that hold nothing but ours,
  // never `keep`, the generation just made.
  // Never throws; what cannot be removed now is removed by a later save.
  void prune(const std::string& keep) noexcept;
  // Removes a generation a save taken back had begun. Never throws.
  void discard(const std::string& generation) noexcept;
  // Without a journal: an unfinished generation holding files is finished, one holding none is
  // removed, and what a cut-off pruning left is removed. Nothing of anyone else. Never throws.
  void tidy() noexcept;

  // What the history takes on the disk: the bytes of the files each generation of the list keeps
  // (in its order), and of every file in the history folder, each file once however many names
  // it has there.
  struct Size {
    std::vector<std::uint64_t> generations;
    std::uint64_t total = 0;
  };
  Size size(const std::vector<HistoryGeneration>& generations) const;

  // The path of a file of a generation.
  std::string filePath(const std::string& generation, const std::string& name) const;
  // The path of the history folder.
  const std::string& path() const { return path_; }

  // Records the stamps the files a generation's save made have now (see HistoryGeneration::Made),
  // by name. Never throws: a stamp not recorded only costs the next save a reading of the file.
  void restamp(const std::string& generation,
               const std::map<std::string, FileStamp>& stamps) noexcept;

 private:
  std::string descriptionPath(const std::string& generation) const;
  HistoryGeneration read(const std::string& generation) const;
  void clear(const std::string& folderName) noexcept;

  std::string dataFolder_;
  std::string path_;
};

// Whether a folder lies inside a folder's history (by its path, or as a generation holding its
// description).
bool insideHistory(const std::string& folder);

// "Zusammenführung", "Korrektur", "Wiederherstellung": what replaced a generation's files.
const char* occasionText(SaveOccasion occasion);
