#include "merge_run.h"

#include "merge_stages.h"

MergeResult MergeRun::execute() {
  if (refusedFolders() || sameSources()) return {MergeEnd::Refused};
  if (!in_.year) {
    box(BoxKind::Error, Text("Eine Jahreseingabe fehlt oder es stehen keine Daten zur Verfügung"));
    return {MergeEnd::Refused};
  }
  year_ = *in_.year;
  prepareTarget();
  line_(Text("Schläge zusammenführen vom Erntejahr ") + num(year_));

  if (!readSource(quelle1_, in_.folder1, "1")) return {sourceEnd_};
  line_("Aus Quelle1 " + num(static_cast<long long>(quelle1_.data.SchlagList.size())) +
        Text(" Schläge gelesen"));
  takeSource1();
  if (!readLeases()) return {MergeEnd::Refused};
  line_(Text("  größter Indexwert = ") + num(offset_));

  lendTargetToSource2();
  if (!readSource(quelle2_, in_.folder2, "2")) return {sourceEnd_};
  line_("Aus Quelle2 " + num(static_cast<long long>(quelle2_.data.SchlagList.size())) +
        " Schlaege gelesen");
  if (!source2Fits()) return {MergeEnd::Refused};
  takeSource2();
  if (!readLeases()) return {MergeEnd::Refused};
  reportRepeatedNumbers();

  if (const auto refused = targetRefused()) return {*refused};
  const MergedCounts counts{ziel_.data.SchlagList.size(), ziel_.data.ArbeitList.size(),
                            ziel_.data.FlurList.size(), verpaechList_.size()};
  return tellSaved(writeTarget(), counts);
}

MergeResult runMerge(ProgramRun& run, const MergeInput& input, const ProtocolSink& protocol) {
  // The stores and the lease list live in the run object and go on every way out.
  MergeRun merge(run, input, protocol);
  MergeResult result = merge.execute();
  result.year = merge.year();
  return result;
}

Text unreadableText(const std::string& path, const Text& reason) {
  return "Die Datei " + pathText(path) + " konnte nicht gelesen werden: " + reason;
}
