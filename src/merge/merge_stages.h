#pragma once

// The merge run's stages, one object per run: reading and taking over the sources
// (merge_sources.cpp), the target's questions and its save (merge_target.cpp), and the run
// that strings them together (merge_run.cpp).
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "TOSchlaege.h"
#include "lease_file.h"
#include "merge_endings.h"
#include "merge_run.h"

class MergeRun {
 public:
  MergeRun(ProgramRun& run, const MergeInput& in, const ProtocolSink& protocol)
      : run_(run),
        in_(in),
        line_(protocol),
        Quelle1Data(run.storeContext(), DataFolder(in.folder1)),
        Quelle2Data(run.storeContext(), DataFolder(in.folder2)),
        ZielData(run.storeContext(), DataFolder(in.target)) {}

  MergeResult execute();
  HarvestYear year() const { return year_; }
  // A failure that no stage handled ends the run: its closing line, before it goes on up.
  void tellFailure(const Text& reason);
  // A stop request ended the run before anything was saved: its closing line.
  void tellStopped();

 private:
  BoxResult box(BoxKind kind, const Text& text, BoxButtons buttons = BoxButtons::Ok) {
    return run_.ui().messageBox(kind, text, buttons, 0);
  }

  // The closing protocol line, also logged.
  void tellEnd(const Text& closing);
  MergeResult stopped(MergeStop why);

  // Sources (merge_sources.cpp).
  std::optional<MergeStop> refusedFolders();
  std::optional<MergeStop> sameFolders();
  void prepareTarget();
  // folder: as the user named it.
  bool readSource(TOSchlaege& source, const std::string& folder, const char* which);
  bool readLeases();
  void takeSource1();
  void lendTargetToSource2();
  void keepSourcesApart();
  bool source2Fits();
  void takeSource2();
  void reportRepeatedNumbers();

  // Target (merge_target.cpp).
  std::optional<MergeStop> targetRefused();
  bool targetHoldsYear() const;
  void createTarget();
  NewFileLimits newFileLimits() const;
  SaveOutcome writeTarget();
  // The file (the name asked, in any case) emptied, where it is there.
  void emptyStaleFile(const std::string& asked, SaveStaging& staging);
  MergeResult tellSaved(const SaveOutcome& saved, const MergedCounts& counts);
  // One line for a source file that ends in part of a record.
  void tellCutOff(const std::string& path, std::uint64_t bytes, std::size_t recordSize);

  ProgramRun& run_;
  const MergeInput& in_;
  const ProtocolSink& line_;
  TOSchlaege Quelle1Data, Quelle2Data, ZielData;
  std::size_t source2Fields_ = 0;
  RecordList verpaechList_{kVerpaechRecSize};
  // The lease file of the source just read, read in the same state of its folder.
  std::optional<LeaseReadResult> leaseRead_;
  // Bytes past the last whole record of the sources' files, which the target does not take.
  std::uint64_t cutOffBytes_ = 0;
  long offset_ = 0;
  long largestIndex1_ = -32768;  // source 1's largest field index, below 0 as well
  HarvestYear year_ = 0;
  bool writingTarget_ = false;
  // The answer that refused the target's question, for the closing line.
  BoxResult declinedWith_ = BoxResult::No;
};

inline Text num(long long v) {
  return numberText(v);
}
