#include "user_dirs.h"

#include <optional>
#include <string_view>

namespace {

std::string_view trimLeft(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// The quoted value of a line KEY="VALUE", shell escapes undone; nothing for any other line.
std::optional<std::string> quotedValue(std::string_view line, std::string_view key) {
  line = trimLeft(line);
  if (line.substr(0, key.size()) != key) return std::nullopt;
  line = trimLeft(line.substr(key.size()));
  if (line.empty() || line.front() != '=') return std::nullopt;
  line = trimLeft(line.substr(1));
  if (line.empty() || line.front() != '"') return std::nullopt;
  std::string value;
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (line[i] == '"') return value;
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    value += line[i];
  }
  return std::nullopt;  // no closing quote: the shell would not take it either
}

std::string withoutTrailingSeparators(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string userDirFromText(const std::string& text, const std::string& key,
                            const std::string& home) {
  std::string found;
  std::size_t start = 0;
  // The file is sourced by a shell, so a later line of the key wins over an earlier one.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    start = end + 1;
    if (trimLeft(line).starts_with('#')) continue;
    const std::optional<std::string> value = quotedValue(line, key);
    if (!value) continue;
    constexpr std::string_view kHome = "$HOME";
    if (value->starts_with(kHome) && (value->size() == kHome.size() || (*value)[5] == '/')) {
      if (home.empty()) continue;
      found = withoutTrailingSeparators(home + value->substr(kHome.size()));
    } else if (value->starts_with('/')) {
      found = withoutTrailingSeparators(*value);
    }
  }
  return found;
}
