#pragma once

#include <optional>
#include <string>
#include <string_view>

// Full path of the running program's own file.
std::string runningProgramPath();

struct ProductVersion {
  int major = 0;
  int minor = 0;
  int release = 0;
  int build = 0;
};
// The product version the program was built with.
std::optional<ProductVersion> productVersion();

// The path with the extension of its file name part (from the last ".") replaced by ext; a name
// without extension gets ext appended. ext is given with its point, or is any suffix ("_1.log").
std::string replaceExtension(const std::string& path, std::string_view ext);
