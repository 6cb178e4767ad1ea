/*
 * Strings the merge's stages together in a fixed order: check the folders, read and take source 1,
 * do the same with source 2, then ask about the target and save. A stage that refuses ends the run
 * through stopped(), which tells the closing line and builds the result. The stages share the
 * stores, the lease list and offset_ in one MergeRun, so they cannot be reordered freely. runMerge
 * creates that object, closes the protocol when an exception ends the run, and passes the
 * exception on.
 */
#include "merge_run.h"

#include "merge_stages.h"
#include "stop_request.h"
#include "text_error.h"

namespace {

// A source that gave no fields: told as unreadable when a file of it could not be read.
MergeStop noSourceData(const TOSchlaege& source, MergeStop noData) {
  if (source.lastLoad().lockedOut) return MergeStop::Locked;
  return source.lastLoad().unreadFiles.empty() ? noData : MergeStop::UnreadableFile;
}

}  // namespace

void MergeRun::tellEnd(const Text& closing) {
  line_(closing);
  run_.log().LogAblauf(endingLogText(closing));
}

MergeResult MergeRun::stopped(MergeStop why) {
  // declinedWith_ is still No unless targetRefused has asked its question.
  tellEnd(closingLine(why, declinedWith_));
  return {endOf(why)};
}

void MergeRun::tellFailure(const Text& reason) {
  tellEnd(failureLine(reason, writingTarget_));
}

void MergeRun::tellStopped() {
  tellEnd(stoppedLine());
}

MergeResult MergeRun::execute() {
  if (const auto refused = refusedFolders()) return stopped(*refused);
  if (!in_.year) {
    box(BoxKind::Error, Text("Eine Jahreseingabe fehlt oder es stehen keine Daten zur Verfügung"));
    return stopped(MergeStop::NoYear);
  }
  year_ = *in_.year;
  // Needs year_ for the file names, and must precede the first read because it lends source 1 its
  // room in the target's list.
  prepareTarget();
  line_(Text("Schläge zusammenführen vom Erntejahr ") + num(year_));

  if (!readSource(Quelle1Data, in_.folder1, "1"))
    return stopped(noSourceData(Quelle1Data, MergeStop::NoDataInSource1));
  line_("Aus Quelle1 " + num(static_cast<long long>(Quelle1Data.data.SchlagList.size())) +
        Text(" Schläge gelesen"));
  takeSource1();
  if (!readLeases()) return stopped(MergeStop::UnreadableFile);
  line_(Text("  größter Indexwert = ") + num(offset_));

  lendTargetToSource2();
  if (!readSource(Quelle2Data, in_.folder2, "2"))
    return stopped(noSourceData(Quelle2Data, MergeStop::NoDataInSource2));
  line_("Aus Quelle2 " + num(static_cast<long long>(Quelle2Data.data.SchlagList.size())) +
        " Schlaege gelesen");
  // May raise offset_, so it comes before takeSource2 applies it: with 40 as source 1's largest
  // index and 0 as source 2's smallest, offset_ becomes 41.
  if (!source2Fits()) return stopped(MergeStop::IndicesOutOfRange);
  takeSource2();
  if (!readLeases()) return stopped(MergeStop::UnreadableFile);
  reportRepeatedNumbers();

  if (const auto refused = targetRefused()) return stopped(*refused);
  const MergedCounts counts{
      ZielData.data.SchlagList.size(), static_cast<std::size_t>(ZielData.data.arbeitCount()),
      static_cast<std::size_t>(ZielData.data.flurCount()), verpaechList_.size()};
  // From here on, tellFailure no longer says that the target was not written.
  writingTarget_ = true;
  return tellSaved(writeTarget(), counts);
}

MergeResult runMerge(ProgramRun& run, const MergeInput& input, const ProtocolSink& protocol) {
  // The stores and the lease list live in the run object and go on every way out.
  MergeRun merge(run, input, protocol);
  MergeResult result;
  try {
    result = merge.execute();
  } catch (const Stopped&) {
    try {
      merge.tellStopped();
    } catch (const std::exception&) {
    }
    throw;
  } catch (const std::exception& e) {
    // The failure itself is what the caller must see, even if telling the end fails too.
    try {
      merge.tellFailure(exceptionText(e));
    } catch (const std::exception&) {
    }
    throw;
  }
  // execute() leaves the result's year at 0, so it is filled in here for refused runs as well.
  result.year = merge.year();
  return result;
}
