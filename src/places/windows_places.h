#pragma once

#include <functional>
#include <string>
#include <vector>

#include "program_places.h"

// Where a Windows program keeps its things, as the system names its folders (Windows paths).
struct WindowsPlaceSources {
  std::vector<std::string> programFilesFolders;  // "C:\Program Files" and its x86 twin
  std::string appData;                           // the user's roaming application data
  std::string localAppData;                      // the user's local application data
  std::string documents;                         // the user's documents folder
  std::function<bool(const std::string& folder)> writable;
};

// A program installed under Program Files (even where the user may write there, as an
// administrator or under Wine) keeps its INI file in %APPDATA%\schlagmerge, its log in
// %LOCALAPPDATA%\schlagmerge\Log and offers the data folders in Schlagdaten of the documents
// folder, as the Linux package does; so does a program in a folder the user may not write to.
// Any other (a copied folder, a USB stick) keeps everything beside itself.
ProgramPlaces windowsProgramPlaces(const std::string& programPath, const WindowsPlaceSources& s);
