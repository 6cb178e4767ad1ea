#pragma once

#include <ctime>
#include <filesystem>
#include <string>

#include "TOSchlaege.h"
#include "temp_folder.h"

// A data folder and a store of a program run that has not checked anything yet, so that the
// next load runs the load-time checks; Ui answers the boxes.
template <class Ui>
struct CheckRunBase {
  TempFolder tmp;
  Ui ui;
  ULogging log{placesBesideProgram(tmp / "prog"), RegionalSettings{}, [] { return std::tm{}; }};
  FieldDataState state;
  std::string folder = tmp / "data";
  TOSchlaege store{{state, log, ui, '.'}, DataFolder(folder + "/")};

  CheckRunBase() { std::filesystem::create_directory(folder); }
};
