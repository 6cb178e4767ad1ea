/*
 * Turns the listing of a folder's history into entries ready to show, and passes a restore on to
 * runRestore by the number such an entry carries.
 */
#include "history_access.h"

#include "history_texts.h"

HistoryEntries readHistory(ProgramRun& run, const std::string& folder,
                           const ProtocolSink& protocol) {
  const HistoryListing listing = listHistory(run, folder, protocol);
  const FolderHistory history(folder);
  HistoryEntries read{{}, listing.failure};
  for (std::size_t i = 0; i < listing.generations.size(); ++i) {
    const HistoryGeneration& g = listing.generations[i];
    // The sizes run parallel to the generations, so both are read at i. The number is i + 1, so
    // the first generation listed is 1.
    read.entries.push_back(
        {i + 1, generationDate(g), generationTime(g), g.note.year, replacedByText(g),
         g.damaged() ? std::nullopt : std::optional<std::uint64_t>(listing.size.generations[i]),
         g.damaged() ? damagedText(history, g) : Text()});
  }
  return read;
}

RestoreEnd restoreHistoryState(ProgramRun& run, const std::string& folder, std::size_t number,
                               const ProtocolSink& protocol) {
  return runRestore(run, folder, number, false, protocol);
}
