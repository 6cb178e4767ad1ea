#include "TOSchlaege.h"

#include <optional>
#include <utility>
#include <vector>

#include "folder_lock.h"
#include "folder_transaction.h"
#include "load_texts.h"
#include "path_rules.h"
#include "text.h"
#include "year_checks.h"

namespace {

// Passes every box on and counts them: checks that showed none found nothing.
class BoxCount : public Interaction {
 public:
  explicit BoxCount(Interaction& ui) : ui_(ui) {}
  BoxResult messageBox(BoxKind kind, const Text& text, BoxButtons buttons,
                       int helpContext) override {
    ++boxes;
    return ui_.messageBox(kind, text, buttons, helpContext);
  }
  void setCursor(CursorShape shape) override { ui_.setCursor(shape); }
  std::size_t boxes = 0;

 private:
  Interaction& ui_;
};

}  // namespace

std::optional<Text> LoadOutcome::refusal(const std::string& folder) const {
  if (lockedOut) return folderLockedText(folder);
  if (!unreadFiles.empty())
    return unreadableText(unreadFiles.front().path, unreadFiles.front().reason);
  return std::nullopt;
}

std::int32_t TOSchlaege::LoadYear(HarvestYear year, const std::function<void()>& whileHeld) {
  FieldDataState& st = ctx_.state;
  ctx_.log.LogCall(Text("Schlagliste einlesen ") + numberText(year));
  // A load that gives up leaves the default cursor.
  ScopedCursor cursor(ctx_.ui, CursorShape::Busy, CursorShape::Default);
  lastLoad_ = {};
  const SettledFolder settled = settleInterruptedSave(folder_, st, ctx_.log, use_);
  lastLoad_.earlierRun = settled.earlierRun;
  const auto giveUp = [&](const UnreadFile& file) {
    data.clearLists();
    lastLoad_.unreadFiles.push_back(file);
    lastLoad_.readWhole = false;
    return 1;
  };
  if (settled.blocked) return giveUp(*settled.blocked);
  const std::string folder = folder_.path();
  std::optional<FolderLock> reading;
  try {
    // A preview makes no lock file either; it relies on the files' own checks.
    if (!st.preview) reading.emplace(folder, FolderLock::Kind::Shared);
  } catch (const FolderLocked& e) {
    ctx_.log.LogError(e.text());
    data.clearLists();
    lastLoad_.lockedOut = true;
    return 1;
  } catch (const FileError& e) {
    return giveUp({pathIn(folder, FolderLock::kLockName), e.text()});
  }
  // Between the settling and the lock another run may have been cut off in its save.
  if (nameStamp(pathIn(folder, FolderTransaction::kJournalName)))
    return giveUp({pathIn(folder, FolderTransaction::kJournalName), interruptedSaveText()});
  const auto tellReadError = [this](const std::string& name) {
    ctx_.ui.messageBox(BoxKind::Error, "Fehler beim Lesen der Datei " + pathText(name),
                       BoxButtons::Ok, 0);
  };
  LoadSource source{folder_, ctx_.log, ctx_.decimalSeparator};
  source.streamed = streamed_;
  source.gatherAreas = st.CheckOnLoad && st.FlurCheckEnabled;
  static_cast<YearLoad&>(lastLoad_) = loadYearFiles(data, year, source, tellReadError);
  lastLoad_.earlierRun = settled.earlierRun;
  if (!lastLoad_.fieldFileRead) return 1;
  if (whileHeld) whileHeld();
  // The checks ask the user and may save: the folder is not held while they do.
  reading.reset();

  cursor.end(CursorShape::Arrow);
  // Checked against files that could not be read, every field would lack its parcels and every
  // unread field's records would look orphaned: the checks wait for a load that reads them all.
  if (st.CheckOnLoad && lastLoad_.unreadFiles.empty()) runChecks();
  return 0;
}

void TOSchlaege::runChecks() {
  ctx_.log.LogAblauf(Text("Prüfung der Datenkonsistenz"));
  BoxCount shown(ctx_.ui);
  if (ctx_.state.FlurCheckEnabled) CheckFlurAreas(data, shown, ctx_.log);
  lastLoad_.corrected = !CheckConsistency(data, shown);
  lastLoad_.found = shown.boxes > 0;
  // Saved back, data with a lost partial record would lose it in the folder as well.
  if (lastLoad_.corrected && lastLoad_.readWhole) {
    lastLoad_.saveAnswer = ctx_.ui.messageBox(
        BoxKind::Confirmation, Text("Korrigierte Daten sofort abspeichern?"), BoxButtons::YesNo, 0);
    // A preview asks as usual but saves nothing.
    if (lastLoad_.saveAnswer == BoxResult::Yes && !ctx_.state.preview) {
      lastLoad_.correctionsSaved = SaveYear(SaveOccasion::Correction);
    }
  }
  // What the checks needed of the records is no longer needed.
  for (StreamedRecords* stream : {&data.ArbeitStream, &data.FlurStream})
    for (StreamedPiece& piece : stream->pieces) piece.areas.reset();
  ctx_.state.CheckOnLoad = false;
}

SaveOutcome TOSchlaege::SaveYear(SaveOccasion occasion, const ExtraStaging& extra,
                                 const NewFileLimits& limits) {
  // Busy while there are files to write; the arrow after, unless another run holds the folder.
  std::optional<ScopedCursor> busy;
  if (!data.SchlagList.empty()) busy.emplace(ctx_.ui, CursorShape::Busy, CursorShape::Arrow);
  // A store that read its folder replaces its files only as they were read.
  const ReadStamps* seen = lastLoad_.fieldFileRead ? &lastLoad_.seen : nullptr;
  // Records that stay in files of this folder have passed into the staged files by the time the
  // caller's files are staged; the files are let go then, before the commit replaces them (a
  // system may refuse to replace a file that is open), and taken up again after it.
  std::vector<std::pair<StreamedPiece*, FileStamp>> own;
  for (StreamedRecords* stream : {&data.ArbeitStream, &data.FlurStream})
    for (StreamedPiece& piece : stream->pieces)
      if (piece.file && folder_.file(fileNameOf(piece.path)) == piece.path)
        own.emplace_back(&piece, piece.file->openedStamp());
  const ExtraStaging staged = [&](SaveStaging& staging) {
    if (extra) extra(staging);
    for (const auto& [piece, stamp] : own) piece->file.reset();
  };
  const SaveOutcome out = saveYearFiles(data, folder_, ctx_.state, ctx_.log, occasion,
                                        own.empty() ? extra : staged, seen, limits);
  const bool replaced = !ctx_.state.preview && out.end == SaveOutcome::End::Written;
  for (const auto& [piece, stamp] : own) takeUpAgain(*piece, stamp, replaced);
  tellSaveFailure(out);
  if (!busy && out.end != SaveOutcome::End::Locked) ctx_.ui.setCursor(CursorShape::Arrow);
  return out;
}

void TOSchlaege::takeUpAgain(StreamedPiece& piece, const FileStamp& read, bool replaced) {
  if (piece.file) return;  // not let go: the save staged nothing
  try {
    auto file = std::make_shared<RecordReader>(piece.path, piece.recordSize);
    const FileStamp& now = file->openedStamp();
    if (replaced) {
      // The saved file holds the records as the save made them.
      piece.records = piece.kept();
      piece.dropped.clear();
      piece.loadEdits = piece.cleanPosten = false;
    } else if (now.id != read.id || now.size != read.size || now.modified != read.modified) {
      return;  // no longer the file read: a later save refuses it
    }
    piece.file = std::move(file);
  } catch (const FileError&) {
    // A later save names the file.
  }
}

void TOSchlaege::tellSaveFailure(const SaveOutcome& out) {
  const auto tell = [this](const Text& box, const Text& line) {
    ctx_.ui.messageBox(BoxKind::Error, box, BoxButtons::Ok, 0);
    ctx_.log.LogError(line);
  };
  switch (out.end) {
    case SaveOutcome::End::Written:
      return;
    case SaveOutcome::End::Locked:
      tell(out.reason, out.reason);
      return;
    case SaveOutcome::End::Failed:
      if (!out.backupFailedFor.empty())
        tell("Bak Datei von " + pathText(out.backupFailedFor) + " konnte nicht angelegt werden.",
             "Bak-Datei anlegen " + out.reason);
      tell(Text("Schlagdaten konnten nicht gespeichert werden!"),
           "Schlagdaten " + numberText(data.Erntejahr) + " konnten nicht gespeichert werden!");
      return;
  }
}
