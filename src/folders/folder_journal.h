#pragma once

#include <optional>
#include <string>
#include <vector>

#include "file_services.h"

// One name a transaction replaces or removes, as its journal records it.
struct JournalStep {
  enum class Kind { Replace, Copy, Remove };
  Kind kind = Kind::Replace;
  std::string target;  // the name in the folder
  std::string temp;    // the staged new file (not for a removal)
  std::string copyOf;  // for a copy: the file copied
  // The transaction's own second name for the file it replaces ("" when there was none), so that
  // the old state can be put back.
  std::string keep;
  // The replaced file as it was when the journal was written; none when the name was free.
  std::optional<FileStamp> old;
  // The staged file: once renamed, the name leads to it (not for a removal). Its change time
  // moves with the rename and does not count.
  std::optional<FileStamp> staged;
  // Written by an earlier version: of a replaced file nothing is known, of a removed one only
  // its identity.
  bool earlier = false;
};

// What a journal binds the next run to: the steps, and the generation of the folder's history
// that takes the replaced files ("" when the save keeps none). Until the journal is removed, the
// replaced files are in that generation or under their second names, never nowhere.
struct Journal {
  std::vector<JournalStep> steps;
  std::string generation;
};

// Journal text: a first line naming the format, one line a step, a line for the generation, a
// last line that says it was written whole. Names that cannot stand in it are refused when
// staged.
std::string formatJournal(const std::vector<JournalStep>& steps,
                          const std::string& generation = {});
// The journal a text holds; nothing when it is not one written whole. A journal of the
// program's earlier versions (without generation, stamps or second names) is read too.
std::optional<Journal> parseJournal(const std::string& text);
// Whether a name can stand in a journal and in the folder itself.
bool journalName(const std::string& name);

// The second name a transaction gives a file it replaces, until the commit is over, and whether
// a name is such a second name (nobody else's is).
std::string keepName(const std::string& target);
bool isKeepName(const std::string& name);
// The name a second name stands for.
std::string keptTarget(const std::string& keep);

// Whether what the name holds now is what the step left or found there: a staged file counts by
// identity, size and content time (its rename moves the change time).
bool sameStaged(const std::optional<FileStamp>& now, const FileStamp& staged);
bool sameOld(const std::optional<FileStamp>& now, const JournalStep& s);
// As sameOld, where a backup that is another name of the replaced file (a copy step of `steps`
// staged as that file) may have moved its change time: renaming that name does.
bool stillOld(const std::optional<FileStamp>& now, const JournalStep& s,
              const std::vector<JournalStep>& steps);
