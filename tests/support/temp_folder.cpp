/*
 * Gives tests a folder of their own and plain helpers to read, write and list files. The helpers
 * use the standard library, not the sys calls, so they neither trigger nor count faults planned
 * there. Failures to open or write are thrown, which ends the test at that point.
 */
#include "temp_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  // A name nobody has, made by the folder's creation itself, as mkdtemp does.
  static std::mt19937_64 random{std::random_device{}()};
  // create_directory returns false when the folder already exists, and the loop then tries another
  // name; other errors throw at once.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path p = fs::temp_directory_path() / ("schlagmerge-test-" + std::to_string(random()));
    if (fs::create_directory(p)) {
      path_ = p.string();
      return;
    }
  }
  throw std::runtime_error("no temporary folder");
}

TempFolder::~TempFolder() {
  // With an error code the removal does not throw on a file system error, which a destructor must
  // not do.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::vector<std::uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string readText(const std::string& path) {
  const auto b = readBytes(path);
  return std::string(b.begin(), b.end());
}

std::vector<std::string> listFolder(const std::string& path) {
  std::vector<std::string> names;
  // The iterator gives entries in no fixed order, hence the sort; subfolders are listed too.
  for (const auto& e : fs::directory_iterator(path)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> listDataFolder(const std::string& path, bool unfinishedAllowed) {
  const std::string history = ".schlagmerge-verlauf";
  std::vector<std::string> names = listFolder(path);
  const auto at = std::find(names.begin(), names.end(), history);
  // A folder without a history is complete as it is.
  if (at == names.end()) return names;
  names.erase(at);
  if (unfinishedAllowed) return names;
  // A dot in an entry's name marks the generation as unfinished.
  for (const std::string& generation : listFolder(path + "/" + history))
    if (generation.find('.') != std::string::npos)
      throw std::runtime_error("unfinished history generation " + generation + " in " + path);
  return names;
}
