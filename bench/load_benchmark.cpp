// Loading one year of 1,000,000 records with the load-time checks (first load of a program run).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "TOSchlaege.h"
#include "synthetic_data.h"

namespace {

// Answers every question No, so the data on disk stay as generated.
class SilentUser : public Interaction {
 public:
  BoxResult messageBox(BoxKind, const Text&, BoxButtons buttons, int) override {
    return buttons == BoxButtons::YesNo ? BoxResult::No : BoxResult::Ok;
  }
  void setCursor(CursorShape) override {}
};

// An existing SCHL2009.DAT means the folder is reused as it stands, so new counts or a changed
// generator take effect only after the folder is deleted. The three counts add up to 1,000,000;
// the lease records come on top and are not counted.
std::string prepare(const char* name, bool colliding) {
  const std::string folder = std::filesystem::temp_directory_path().string() + "/" + name;
  SyntheticYear s;
  s.fields = 50000;
  s.work = 700000;
  s.parts = 250000;
  s.collidingKeys = colliding;
  if (!std::filesystem::exists(folder + "/SCHL2009.DAT")) writeSyntheticYear(folder, s);
  return folder;
}

void loadWithChecks(benchmark::State& bs, bool colliding) {
  // Each kind of data needs its own folder name, since prepare would otherwise hand the second
  // benchmark the files of the first.
  const std::string folder =
      prepare(colliding ? "schlagmerge-bench-colliding" : "schlagmerge-bench-load", colliding);
  const std::string program = folder + "/bench";
  SilentUser user;
  ULogging log(placesBesideProgram(program), RegionalSettings{});
  log.LogLevel = 0;
  std::size_t records = 0;
  // State and store are built anew in each pass, so no pass finds data loaded by the one before.
  // Their construction and destruction count towards the measured time.
  for (auto _ : bs) {
    FieldDataState state;
    TOSchlaege store({state, log, user, '.'}, DataFolder(folder));
    store.LoadYear(2009);
    records =
        store.data.SchlagList.size() + store.data.ArbeitList.size() + store.data.FlurList.size();
    benchmark::DoNotOptimize(records);
  }
  bs.counters["records"] = static_cast<double>(records);
  // Passes times records per pass lets the library report records per second.
  bs.SetItemsProcessed(static_cast<std::int64_t>(bs.iterations() * records));
}

void BM_LoadYearWithChecks(benchmark::State& bs) {
  loadWithChecks(bs, false);
}
void BM_LoadYearWithChecksCollidingKeys(benchmark::State& bs) {
  loadWithChecks(bs, true);
}

BENCHMARK(BM_LoadYearWithChecks)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadYearWithChecksCollidingKeys)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
