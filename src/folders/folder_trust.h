#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "system_calls.h"
#include "text.h"

// What a run knows of a data folder when it judges a thing it finds inside: a journal, a lock,
// the history folder, a generation, a description, a kept or temporary file.
struct FolderFacts {
  std::uint32_t owner = 0;
  std::uint64_t device = 0;
  // Others may add names but not remove anyone else's (the sticky bit).
  bool sticky = false;
  // The user this run runs as.
  std::uint32_t runner = 0;
  // Whether a user may make, replace and remove the folder's data files.
  std::function<bool(std::uint32_t)> mayWrite;
};

// The folder's facts as the system tells them; none where it cannot be asked.
std::optional<FolderFacts> folderFacts(const std::string& folder);

// Whether a run acts on a thing: only on what its maker could have written anyway.
enum class Trust {
  Act,        // a real file or folder, made by someone whose work this run may carry on
  Link,       // a symbolic link (a reparse point): leads elsewhere, never followed
  NotOurs,    // not the kind of thing expected
  Elsewhere,  // a folder on another file system than the data folder (mounted there)
  Stranger,   // made by someone who may not write the folder's data files, or in a sticky folder
};

// A thing made by the running user or the folder's owner is acted on; by anyone else only
// where they may write the folder's data files, and never by root (whose run would carry out
// what an ordinary user planned) or in a sticky folder (where nobody may remove another's).
// thing: its status, taken without following a link.
Trust trustOf(const sys::Status& thing, sys::Status::Type wanted, const FolderFacts& folder);

// The name of the user with that number, or the number where the system knows no name.
Text userText(std::uint32_t user);

// What is wrong with a thing: "ist eine symbolische Verknüpfung", "wurde von ben angelegt, ...";
// wanted: what it should have been.
Text trustProblemText(Trust trust, const sys::Status& thing, sys::Status::Type wanted);
// Why a thing (path) is left alone: what it is, or who made it.
Text leftAloneText(const std::string& path, Trust trust, const sys::Status& thing,
                   sys::Status::Type wanted);
// Who alone can complete an interrupted save whose journal `maker` made.
Text whoCompletesText(std::uint32_t maker, const FolderFacts& folder);
// A thing in the way of completing an interrupted save: who must remove it.
Text removeFirstText(const FolderFacts& folder);
// A run that only reads a folder it does not own leaves an interrupted save there to its maker.
Text waitingSaveText(std::uint32_t maker, const FolderFacts& folder);
