#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
  std::vector<std::string> kept;    // files of the generation, by their name in the data folder
  std::vector<std::string> absent;  // names the save made where there was no file
};

// The history of a data folder: a hidden folder of ours in it, holding the files each save
// replaced, one folder a save (a generation), the newest kKept of them. A generation is written
// under a name that marks it unfinished and gets its final name only once all its files are in;
// an unfinished one is a cut-off run's and is removed. Everything here runs under the lock of
// the folder's transaction, or of a reader.
class FolderHistory {
 public:
  static const char* const kFolderName;
  static constexpr std::size_t kKept = 10;

  explicit FolderHistory(std::string dataFolder);

  // The finished generations, newest first. Throws FileError where the history or any of its
  // generations cannot be read; no history is an empty list.
  std::vector<HistoryGeneration> generations() const;

  // Begins a generation for a save about to be committed: its folder, marked unfinished, with
  // the description of what it will hold. Returns its name. Throws FileError.
  std::string begin(const HistoryNote& note, std::int64_t unixTime,
                    const std::vector<std::string>& kept, const std::vector<std::string>& absent);
  // Moves one file in (a file of the data folder's own, under its data file name). Throws.
  void keep(const std::string& generation, const std::string& from, const std::string& name);
  // Syncs the generation's folder to the disk.
  void syncGeneration(const std::string& generation) const;
  // Gives the generation its final name and drops the oldest beyond kKept. Returns its final
  // name. Throws FileError.
  std::string seal(const std::string& generation);
  // The unfinished generation a cut-off save began, if any.
  std::optional<HistoryGeneration> unfinished() const;
  // Removes every unfinished generation, and nothing of anyone else. Never throws.
  void discardUnfinished() noexcept;

  // The path of a file of a generation.
  std::string filePath(const std::string& generation, const std::string& name) const;
  // The path of the history folder.
  const std::string& path() const { return path_; }

 private:
  std::optional<HistoryGeneration> read(const std::string& generation) const;
  void remove(const std::string& generation) noexcept;
  void prune() noexcept;

  std::string dataFolder_;
  std::string path_;
};

// "Zusammenführung", "Korrektur", "Wiederherstellung": what replaced a generation's files.
const char* occasionText(SaveOccasion occasion);
