#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fixture_records.h"
#include "merge_run.h"
#include "program_run.h"
#include "scripted_interaction.h"
#include "temp_folder.h"

inline constexpr int kYear = 2009;

// Records as a load leaves them (year filled in, marker cleared, parcel type already reset),
// and consistent enough that the load-time checks ask nothing: the target must then hold
// exactly these bytes, only the field index shifted.
Bytes field(std::int16_t index, std::uint8_t teil, const Text& name, std::uint16_t betrNr,
            std::uint8_t seed = 1);
Bytes work(std::uint16_t index, std::uint8_t teil = 0, std::uint8_t seed = 2);
Bytes part(std::int16_t index, std::int16_t teil = 0, std::uint8_t seed = 3);

// The record with the field index at its offset moved by offset (field, work or parcel part,
// told apart by size).
Bytes shifted(Bytes record, long offset);
std::vector<Bytes> shifted(const std::vector<Bytes>& records, long offset);
// The records of a, then those of b, back to back.
Bytes joined(const std::vector<Bytes>& a, const std::vector<Bytes>& b);

struct SourceData {
  std::vector<Bytes> fields = {}, works = {}, parts = {};
  std::optional<Bytes> lease = {};  // Verpaech.dat as it lies in the folder
};
void writeSource(const std::string& folder, const SourceData& data, int year = kYear);

using Snapshot = std::map<std::string, Bytes>;
Snapshot snapshot(const std::string& folder);

// SchlagIndex of each record of a target file.
std::vector<long> indicesOf(const std::string& path);

// One program run with three fixture folders and a protocol collected in UTF-8.
class MergeTest : public ::testing::Test {
 protected:
  MergeTest();
  ~MergeTest() override;

  MergeInput input(int year = kYear) const;
  MergeResult merge(const MergeInput& in);
  MergeResult merge() { return merge(input()); }
  std::string file(const std::string& folder, const std::string& name) const {
    return folder + "/" + name;
  }
  std::string logText() const;

  TempFolder root;
  const std::string q1 = root / "Quelle1", q2 = root / "Quelle2", ziel = root / "Ziel";
  ScriptedInteraction ui;
  std::unique_ptr<ProgramRun> program;
  std::vector<std::string> protocol;
  // Called with each protocol line (UTF-8) as it arrives, before it is stored.
  std::function<void(const std::string&)> onLine;
};
