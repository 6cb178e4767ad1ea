#include "history_access.h"

#include "file_error.h"
#include "file_services.h"
#include "history_texts.h"

namespace {

// The history tells no sizes: the files it keeps are summed up here.
std::optional<std::uint64_t> sizeOf(const FolderHistory& history, const HistoryGeneration& g) {
  std::uint64_t total = 0;
  try {
    for (const std::string& name : g.kept) total += fileSize(history.filePath(g.name, name));
  } catch (const FileError&) {
    return std::nullopt;
  }
  return total;
}

}  // namespace

HistoryEntries readHistory(ProgramRun& run, const std::string& folder,
                           const ProtocolSink& protocol) {
  const HistoryListing listing = listHistory(run, folder, protocol);
  const FolderHistory history(folder);
  HistoryEntries read{{}, listing.failure};
  for (std::size_t i = 0; i < listing.generations.size(); ++i) {
    const HistoryGeneration& g = listing.generations[i];
    read.entries.push_back({i + 1, generationDate(g), generationTime(g), g.note.year,
                            Text::fromUtf8(occasionText(g.note.occasion)),
                            g.damaged() ? std::nullopt : sizeOf(history, g),
                            g.damaged() ? damagedText(history, g) : Text()});
  }
  return read;
}

RestoreEnd restoreHistoryState(ProgramRun& run, const std::string& folder, std::size_t number,
                               const ProtocolSink& protocol) {
  return runRestore(run, folder, number, false, protocol);
}
