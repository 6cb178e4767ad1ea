#pragma once

#include <string>
#include <unordered_set>

// What the field data keep for a whole program run: the current data folder, the switches and
// the register of files already copied to ".bak". One instance per program run.
class BackedUpFileRegister {
 public:
  // Names compare after turning a to z into capitals, and nothing else.
  bool contains(const std::string& file) const { return names_.count(fold(file)) != 0; }
  void add(const std::string& file) { names_.insert(fold(file)); }
  std::size_t size() const { return names_.size(); }

 private:
  static std::string fold(std::string s) {
    for (char& c : s)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
  }
  std::unordered_set<std::string> names_;
};

struct FieldDataState {
  std::string DataPath;  // ends with the folder separator once set
  bool CheckOnLoad = true;
  bool FlurCheckEnabled = true;
  bool BackupEnabled = true;
  BackedUpFileRegister BackedUpFiles;
};

// A folder text as DataPath: one separator appended unless the text already ends in one.
inline std::string dataPathFromFolder(const std::string& folder) {
  return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}
