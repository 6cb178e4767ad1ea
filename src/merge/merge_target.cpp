// The merge's target: the questions before it is written, and its save as one transaction.
#include "file_error.h"
#include "file_services.h"
#include "lease_file.h"
#include "merge_stages.h"
#include "text.h"

// A target that is not there is made after a question; one that holds the year already is
// overwritten only after a question.
std::optional<MergeStop> MergeRun::targetRefused() {
  ZielData.data.Erntejahr = year_;
  if (!folderExists(in_.target)) {
    declinedWith_ =
        box(BoxKind::Confirmation,
            "Der Zielordner " + pathText(in_.target) + Text(" ist nicht vorhanden. Anlegen?"),
            BoxButtons::YesNo);
    if (declinedWith_ != BoxResult::Yes) return MergeStop::CreateDeclined;
    if (!run_.fieldData().preview) createTarget();
  } else if (targetHoldsYear()) {
    declinedWith_ = box(BoxKind::Confirmation,
                        "Schlagdaten zu " + num(year_) +
                            Text(" sind bereits im Zielverzeichnis enthalten. Überschreiben?"),
                        BoxButtons::YesNo);
    if (declinedWith_ != BoxResult::Yes) return MergeStop::OverwriteDeclined;
  }
  return std::nullopt;
}

// Names that differ only in case hold the year as well; the save then tells the clash.
bool MergeRun::targetHoldsYear() const {
  const FolderNames names = FolderNames::listIfPossible(ZielData.folder().path());
  try {
    return fileExists(ZielData.folder().file(names.find(SchlagFileName(year_))));
  } catch (const NameClash&) {
    return true;
  }
}

// A target that cannot be made fails the save that follows, which tells it. Made on request,
// it is no more open to others than source 1's folder.
void MergeRun::createTarget() {
  try {
    createFolders(in_.target, permissionBits(in_.folder1).value_or(0777));
  } catch (const FileError& e) {
    run_.log().LogError(pathText(in_.target) + " " + e.text());
  }
}

void MergeRun::emptyStaleFile(const std::string& asked, SaveStaging& staging) {
  const std::string name = staging.nameOf(asked);
  const std::string path = ZielData.folder().file(name);
  if (!nameExists(path)) return;
  ZielData.MakeBackup(path, staging);
  staging.write(name, RecordList(1), pathText(path) + " ");
}

// Each target file is made from the files of its name in the sources: one made new takes no
// permission bit that any of them lacks. A name neither source has (the lease file, at times)
// goes by the field files.
NewFileLimits MergeRun::newFileLimits() const {
  const auto bitsOf = [this](const std::string& name) {
    std::optional<mode_t> bits;
    for (const TOSchlaege* source : {&Quelle1Data, &Quelle2Data})
      if (const auto b = permissionBits(source->folder().file(name)))
        bits = bits.value_or(0777) & *b;
    return bits;
  };
  const std::string fieldFile = SchlagFileName(year_);
  const mode_t fields = bitsOf(fieldFile).value_or(0777);
  NewFileLimits limits;
  for (const std::string& name :
       {fieldFile, ArbeitFileName(year_), FlurFileName(year_), std::string(kLeaseFileName)})
    limits[name] = bitsOf(name).value_or(fields);
  return limits;
}

// The year's files, the emptied stale files and the lease file go into the target as one
// transaction.
SaveOutcome MergeRun::writeTarget() {
  const auto besideTheYear = [&](SaveStaging& staging) {
    // SaveYear leaves a year file alone when its list is empty. Beside the merged field file, an
    // old work or parcel file of the target would hand its records to the wrong fields.
    if (ZielData.data.arbeitCount() == 0) emptyStaleFile(ArbeitFileName(year_), staging);
    if (ZielData.data.flurCount() == 0) emptyStaleFile(FlurFileName(year_), staging);
    // The lease file belongs to no year: without a copy, the target's own leases would be gone.
    const std::string leaseName = staging.nameOf(kLeaseFileName);
    const std::string leaseFile = ZielData.folder().file(leaseName);
    ZielData.MakeBackup(leaseFile, staging);
    staging.write(leaseName, verpaechList_, pathText(leaseFile) + " ");
  };
  return ZielData.SaveYear(SaveOccasion::Merge, besideTheYear, newFileLimits());
}

MergeResult MergeRun::tellSaved(const SaveOutcome& saved, const MergedCounts& counts) {
  if (run_.fieldData().preview) {
    // The front end shows what the save would have done, then the closing line.
    run_.log().LogAblauf(endingLogText(previewLine()));
    MergeResult r{MergeEnd::Written, 0, counts};
    if (!folderExists(in_.target)) r.folderToCreate = in_.target;
    r.preview = saved.preview;
    return r;
  }
  for (const Text& line : earlierSaveLines(saved.earlierRun, Text("im Zielordner"))) line_(line);
  switch (saved.end) {
    case SaveOutcome::End::Written:
      for (const Text& note : saved.accessNotes) line_(note);
      // The closing line stays the last: it is what scripts read for how a run ended.
      if (!saved.historyGeneration.empty()) line_(historyKeptLine(in_.target, run_.restoreWay()));
      tellEnd(writtenLine(cutOffBytes_));
      return {MergeEnd::Written, 0, counts};
    case SaveOutcome::End::Locked:
      return stopped(MergeStop::Locked);
    case SaveOutcome::End::Failed:
      break;
  }
  for (const Text& line : saveFailureLines(saved.failedFile, saved.reason)) line_(line);
  return stopped(saved.completesNextTime ? MergeStop::SaveInterrupted : MergeStop::SaveFailed);
}
