/*
 * Builds the records and source folders the merge tests start from, runs merges on them and reads
 * the results back as raw bytes. Lists of single records go through writeSource into year files,
 * and the same lists, passed through shifted and joined, give the bytes expected in the target.
 * The fixture keeps one ProgramRun, which merge() uses, and gathers the protocol lines as they
 * arrive.
 */
#include "merge_fixture.h"

#include <filesystem>

#include "file_seam.h"
#include "log_file.h"

Bytes field(std::int16_t index, std::uint8_t teil, const Text& name, std::uint16_t betrNr,
            std::uint8_t seed) {
  return makeSchlag({.index = index,
                     .teil = teil,
                     .name = name,
                     .betrNr = betrNr,
                     .seed = seed,
                     .erntejahr = kYear});
}

Bytes work(std::uint16_t index, std::uint8_t teil, std::uint8_t seed) {
  return makeArbeit({.index = index, .teil = teil, .seed = seed, .merker = 0});
}

Bytes part(std::int16_t index, std::int16_t teil, std::uint8_t seed) {
  // No part area, so no field or parcel total is exceeded; each seed its own parcel.
  return makeFlur({.index = index,
                   .teil = teil,
                   .text1 = "Flur" + numberText(seed),
                   .teilflaeche = 0,
                   .seed = seed});
}

// Works on its own copy, so the caller's record keeps its index: 3 with offset 2 comes back as 5.
// A size that is neither a field's nor a work's is taken for a parcel part.
Bytes shifted(Bytes r, long offset) {
  if (r.size() == SchlagLayout::Size) {
    TSchlagRec v(r.data());
    v.setSchlagIndex(static_cast<std::int16_t>(v.SchlagIndex() + offset));
  } else if (r.size() == ArbeitLayout::Size) {
    TArbeitRec v(r.data());
    v.setSchlagIndex(static_cast<std::uint16_t>(v.SchlagIndex() + offset));
  } else {
    TFlurRec v(r.data());
    v.setSchlagIndex(static_cast<std::int16_t>(v.SchlagIndex() + offset));
  }
  return r;
}

std::vector<Bytes> shifted(const std::vector<Bytes>& records, long offset) {
  std::vector<Bytes> out;
  for (const Bytes& r : records) out.push_back(shifted(r, offset));
  return out;
}

// The field file is written even for an empty list; empty works or parts write nothing, so a file
// already there stays. A lease that is set but empty still counts as present.
void writeSource(const std::string& folder, const SourceData& d, int year) {
  const auto y = static_cast<std::uint16_t>(year);
  writeRecords(folder + "/" + SchlagFileName(y), d.fields);
  if (!d.works.empty()) writeRecords(folder + "/" + ArbeitFileName(y), d.works);
  if (!d.parts.empty()) writeRecords(folder + "/" + FlurFileName(y), d.parts);
  if (d.lease) writeBytes(folder + "/Verpaech.dat", *d.lease);
}

Snapshot snapshot(const std::string& folder) {
  Snapshot s;
  for (const std::string& name : listDataFolder(folder)) s[name] = readBytes(folder + "/" + name);
  return s;
}

// The path's text picks the record layout, and the file must consist of whole records, as each
// step reads one at its offset.
std::vector<long> indicesOf(const std::string& path) {
  const Bytes b = readBytes(path);
  std::vector<long> out;
  if (path.find("SCHL") != std::string::npos)
    for (std::size_t o = 0; o < b.size(); o += SchlagLayout::Size)
      out.push_back(ConstSchlagRec(b.data() + o).SchlagIndex());
  else if (path.find("ARB") != std::string::npos)
    for (std::size_t o = 0; o < b.size(); o += ArbeitLayout::Size)
      out.push_back(ConstArbeitRec(b.data() + o).SchlagIndex());
  else
    for (std::size_t o = 0; o < b.size(); o += FlurLayout::Size)
      out.push_back(ConstFlurRec(b.data() + o).SchlagIndex());
  return out;
}

MergeTest::MergeTest() {
  for (const std::string* f : {&q1, &q2, &ziel}) std::filesystem::create_directory(*f);
  program = std::make_unique<ProgramRun>(root / "schlagmerge", ui);
}

// Runs before the members are destroyed, so no armed fault can hit their cleanup or the next test.
MergeTest::~MergeTest() {
  fileseam::disarm();
}

MergeInput MergeTest::input(int year) const {
  return {q1, q2, ziel, year};
}

// Lines add up over several merges in one test unless it clears protocol itself.
MergeResult MergeTest::merge(const MergeInput& in) {
  return runMerge(*program, in, [this](const Text& line) {
    const std::string utf8 = toUtf8(line);
    if (onLine) onLine(utf8);
    protocol.push_back(utf8);
  });
}

std::string MergeTest::logText() const {
  return logTextAsUtf8(readText(root / "Log/schlagmerge.log"));
}

Bytes joined(const std::vector<Bytes>& a, const std::vector<Bytes>& b) {
  std::vector<Bytes> all = a;
  all.insert(all.end(), b.begin(), b.end());
  return concat(all);
}
