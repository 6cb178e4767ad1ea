#pragma once

#include <string>

// Removes a folder only when it is empty: false when it is not there, holds anything or cannot
// be removed. Through the fault seam as a Delete.
bool removeEmptyFolder(const std::string& path);
