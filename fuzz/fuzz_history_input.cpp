// The journal and description readers on arbitrary bytes (both are files anyone who may write the
// folder can change): reading never fails, and what either reader accepts is written again by its
// writer into a text that reads back the same. A description that reads as none says why.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "folder_journal.h"
#include "history_description.h"

namespace {
bool sameSteps(const Journal& a, const Journal& b) {
  if (a.generation != b.generation || a.steps.size() != b.steps.size()) return false;
  for (std::size_t i = 0; i < a.steps.size(); ++i) {
    const JournalStep& x = a.steps[i];
    const JournalStep& y = b.steps[i];
    if (x.kind != y.kind || x.target != y.target || x.temp != y.temp || x.copyOf != y.copyOf ||
        x.keep != y.keep || x.old != y.old || x.staged != y.staged)
      return false;
  }
  return true;
}

bool sameGeneration(const HistoryGeneration& a, const HistoryGeneration& b) {
  if (a.time != b.time || a.note.year != b.note.year || a.note.occasion != b.note.occasion ||
      a.kept != b.kept || a.hashes != b.hashes || a.absent != b.absent ||
      a.made.size() != b.made.size())
    return false;
  for (const auto& [name, m] : a.made) {
    const auto other = b.made.find(name);
    if (other == b.made.end() || other->second.hash != m.hash || other->second.stamp != m.stamp)
      return false;
  }
  return true;
}

void journal(const std::string& input) {
  const auto read = parseJournal(input);
  if (!read) return;
  for (const JournalStep& s : read->steps)
    if (s.earlier) return;  // an earlier version's journal is written in today's form by nobody
  const auto again = parseJournal(formatJournal(read->steps, read->generation));
  if (!again || !sameSteps(*read, *again)) std::abort();
}

void description(const std::string& input) {
  const DescriptionRead read = parseDescription(input);
  if (!read.generation) {
    if (read.problem.empty()) std::abort();
    return;
  }
  if (!read.problem.empty() || read.generation->time.size() != 19) std::abort();
  const DescriptionRead again = parseDescription(describe(*read.generation));
  if (!again.generation || !sameGeneration(*read.generation, *again.generation)) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  journal(input);
  description(input);
  return 0;
}
