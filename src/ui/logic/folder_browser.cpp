/*
 * Holds what a folder dialog shows: the current folder, the rows for it, the folders above it and
 * its subfolders, and the folder finally selected. openFolder cleans the path, checks that the
 * folder exists, notes it as the last one of its drive and has reread rebuild the rows. The drive
 * is not stored but worked out from the current folder by driveOf. Folders made here are noted so
 * that cancel can take them back.
 */
#include "folder_browser.h"

#include <algorithm>
#include <cctype>

#include "file_error.h"
#include "file_services.h"
#include "folder_removal.h"
#include "path_rules.h"

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::size_t absoluteRootLength(const std::string& path) {
  const std::size_t root = rootLength(path);
  return root > 0 && isPathSeparator(path[root - 1]) ? root : 0;
}

// Splits and resolves in one pass: "a/./b//../c/" gives a, then b, which ".." takes off again,
// then c. A surplus ".." at the root is dropped.
std::vector<std::string> components(std::string_view rest) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = start;
    while (end < rest.size() && !isPathSeparator(rest[end])) ++end;
    const std::string_view part = rest.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    start = end + 1;
  }
  return parts;
}

std::string join(const std::string& folder, const std::string& name) {
  return endsWithSeparator(folder) ? folder + name : folder + kPathSeparator + name;
}

// A name "Neu" may give: one folder, no way up or across.
bool usableFolderName(const std::string& name) {
  if (name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) { return isPathSeparator(c); });
}

}  // namespace

std::string cleanAbsolutePath(const std::string& path) {
  const std::size_t root = absoluteRootLength(path);
  if (root == 0) return {};
  std::string clean = path.substr(0, root);
  for (char& c : clean)
    if (isPathSeparator(c)) c = kPathSeparator;
  for (const std::string& part : components(std::string_view(path).substr(root)))
    clean = join(clean, part);
  return clean;
}

std::string driveOf(const std::string& path, const std::vector<std::string>& roots) {
  const std::string clean = cleanAbsolutePath(path);
  if (clean.empty()) return {};
  std::string best;
  for (const std::string& root : roots) {
    const std::string r = cleanAbsolutePath(root);
    if (r.empty()) continue;
    // A root ending in a separator needs only the same leading text; another root must be the
    // whole path or be followed by a separator. With the roots "/" and "/mnt/usb", "/mnt/usbx"
    // lies on "/", because an x follows the 8 characters of the longer root.
    const bool contains = endsWithSeparator(r)
                              ? clean.size() >= r.size() &&
                                    sameFileName(std::string_view(clean).substr(0, r.size()), r)
                              : sameFileName(clean, r) ||
                                    (clean.size() > r.size() && isPathSeparator(clean[r.size()]) &&
                                     sameFileName(std::string_view(clean).substr(0, r.size()), r));
    // The root is returned as the list spells it, since setDrive looks it up there by exact text.
    if (contains && root.size() > best.size()) best = root;
  }
  return best;
}

FolderBrowser::FolderBrowser(std::vector<std::string> roots, const std::string& startFolder)
    : roots_(std::move(roots)) {
  if (!openFolder(startFolder) && !roots_.empty()) openFolder(roots_.front());
}

bool FolderBrowser::openFolder(const std::string& path) {
  const std::string clean = cleanAbsolutePath(path);
  if (clean.empty() || !folderExists(clean)) return false;
  folder_ = clean;
  // drive() is worked out from folder_, so folder_ must be set first.
  lastFolderOfDrive_[drive()] = folder_;
  reread();
  return true;
}

bool FolderBrowser::setDrive(const std::string& root) {
  if (std::find(roots_.begin(), roots_.end(), root) == roots_.end()) return false;
  if (root == drive()) return true;
  const auto last = lastFolderOfDrive_.find(root);
  // The remembered folder may be gone by now; the drive's root is tried then.
  if (last != lastFolderOfDrive_.end() && openFolder(last->second)) return true;
  return openFolder(root);
}

void FolderBrowser::SetStartDir(const std::string& path) {
  const std::string root = driveOf(path, roots_);
  if (root.empty() || !setDrive(root) || !openFolder(path)) return;
  selectedDir_ = path;
}

void FolderBrowser::reread() {
  rows_.clear();
  const std::size_t rootSize = absoluteRootLength(folder_);
  std::string path = folder_.substr(0, rootSize);
  rows_.push_back({path, path, 0, true});
  int level = 0;
  for (const std::string& part : components(std::string_view(folder_).substr(rootSize))) {
    path = join(path, part);
    rows_.push_back({part, path, ++level, true});
  }
  // For "/a/b" the rows so far are "/", a and b at levels 0 to 2, so the current row is 2 and the
  // subfolders get level 3.
  currentRow_ = rows_.size() - 1;

  std::vector<std::string> names;
  try {
    names = listFolderNames(folder_);
  } catch (const FileError&) {
    // A folder we may not look into shows no subfolders.
  }
  // Hidden folders (our own history among them) are no data folders.
  if (kDotNamesHidden)
    std::erase_if(names, [](const std::string& n) { return n.starts_with('.'); });
  std::erase_if(names, [this](const std::string& n) { return !folderExists(join(folder_, n)); });
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    // Lower case decides first and the exact bytes break ties, so names that differ only in case
    // keep a fixed order.
    const std::string la = lower(a), lb = lower(b);
    return la != lb ? la < lb : a < b;
  });
  for (const std::string& name : names)
    rows_.push_back({name, join(folder_, name), level + 1, false});
}

void FolderBrowser::ok(std::optional<std::size_t> highlightedRow) {
  selectedDir_ =
      highlightedRow && *highlightedRow < rows_.size() ? rows_[*highlightedRow].path : folder_;
}

FolderBrowser::Made FolderBrowser::makeFolder(const std::string& name) {
  const std::string path = join(folder_, name);
  if (name.empty()) return {};
  if (!usableFolderName(name))
    return {std::nullopt, folderNotMadeText(path, "Der Name ist kein gültiger Ordnername.")};
  try {
    createFolder(path);
  } catch (const FileError& e) {
    return {std::nullopt, folderNotMadeText(path, e.text())};
  }
  made_.push_back(path);
  reread();
  // Open rows are passed over because a folder above may bear the same name: making a in "/a/b"
  // must find the new subfolder, not the a above. Where dot names are hidden, ".x" has no row, and
  // neither a row nor a failure is returned.
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (!rows_[i].open && rows_[i].name == name) return {i, {}};
  return {std::nullopt, {}};
}

void FolderBrowser::cancel() {
  // Newest first: a folder made inside another one made here has to go before the outer one can be
  // empty.
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) removeEmptyFolder(*it);
  made_.clear();
}

Text folderNotMadeText(const std::string& path, const Text& reason) {
  return Text("Der Ordner ") + pathText(path) + Text(" konnte nicht angelegt werden.") + '\n' +
         '\r' + reason;
}
