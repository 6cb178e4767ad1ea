// A store that leaves the work and parcel records in their files (as the merge and `check` use
// it) must ask, tell, log and save exactly what a store holding them does.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "scripted_interaction.h"
#include "store_fixture.h"

namespace {

// Yes to every question, OK to every message.
class YesUser : public ScriptedInteraction {
 public:
  BoxResult messageBox(BoxKind kind, const Text& text, BoxButtons buttons, int help) override {
    answer(buttons == BoxButtons::YesNo ? BoxResult::Yes : BoxResult::Ok);
    return ScriptedInteraction::messageBox(kind, text, buttons, help);
  }
};

struct Year {
  std::vector<Bytes> schlaege, arbeiten, flure;
  std::size_t arbeitTail = 0;  // bytes of a partial record behind the work records
};

struct StreamCase {
  const char* name;
  std::function<Year()> year;
  std::size_t boxes;  // the checks' boxes and questions the year gives
};
void PrintTo(const StreamCase& c, std::ostream* os) {
  *os << c.name;
}

// One program run's store over a folder of the year.
struct YearRun : StoreFixture {
  YearRun(const Year& y, bool streamed) {
    writeRecords(file("SCHL2005.DAT"), y.schlaege);
    Bytes arbeit = concat(y.arbeiten);
    arbeit.resize(arbeit.size() + y.arbeitTail, 0x5a);
    writeBytes(file("ARB2005.DAT"), arbeit);
    writeRecords(file("FLUR2005.DAT"), y.flure);
    if (streamed) store.streamRecordFiles();
  }
  // Loads with the checks and saves the year as it stands, where the checks' save did not.
  void loadAndSave() {
    ASSERT_EQ(store.LoadYear(2005), 0);
    if (!store.lastLoad().correctionsSaved) {
      ASSERT_EQ(store.SaveYear(SaveOccasion::Correction).end, SaveOutcome::End::Written);
    }
  }
  std::vector<std::string> lines() const {
    std::vector<std::string> out = logLines();
    for (std::string& line : out)
      for (std::size_t at; (at = line.find(data)) != std::string::npos;)
        line.replace(at, data.size(), "DATA");
    return out;
  }
  std::map<std::string, Bytes> files() const {
    std::map<std::string, Bytes> out;
    for (const std::string& name : listDataFolder(data)) out[name] = readBytes(file(name));
    return out;
  }
  YesUser user;
  TOSchlaege store{{state, log, user, ','}, folder()};
};

class StreamedStore : public ::testing::TestWithParam<StreamCase> {};

TEST_P(StreamedStore, AsksLogsAndSavesWhatAStoreHoldingTheRecordsDoes) {
  const Year year = GetParam().year();
  YearRun held(year, false), streamed(year, true);
  held.loadAndSave();
  streamed.loadAndSave();
  EXPECT_EQ(held.user.texts().size(), GetParam().boxes)
      << ::testing::PrintToString(held.user.texts());
  EXPECT_EQ(streamed.user.texts(), held.user.texts());
  EXPECT_EQ(streamed.lines(), held.lines());
  EXPECT_EQ(streamed.files(), held.files());
  EXPECT_EQ(streamed.store.data.arbeitCount(), held.store.data.ArbeitList.size());
  EXPECT_EQ(streamed.store.data.flurCount(), held.store.data.FlurList.size());
}

Bytes dirtyFlur(std::int16_t index, long double gesamt, long double teil, std::uint8_t seed) {
  Bytes b = makeFlur({.index = index,
                      .gesamt = gesamt,
                      .teilflaeche = teil,
                      .typ = 3,
                      .flaecheL = 5,
                      .seed = seed});
  b[FlurLayout::Zusatztext] = 30;       // longer than the text may be
  b[FlurLayout::Zusatztext + 2] = 200;  // a character the load clears
  return b;
}

// Work records of index 1, with a Folgewert to pass on in every third, and a run of four of an
// index without a field record from position from on; marker bytes set.
std::vector<Bytes> workRun(std::size_t count, std::size_t from) {
  std::vector<Bytes> out;
  for (std::size_t i = 0; i < count; ++i) {
    const bool orphan = i >= from && i < from + 4;
    out.push_back(makeArbeit({.index = static_cast<std::uint16_t>(orphan ? 7 : 1),
                              .folgekennung = static_cast<std::uint8_t>(i % 3 == 0 ? 0 : 1),
                              .seed = static_cast<std::uint8_t>(i),
                              .merker = 9}));
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StreamedStore,
    ::testing::Values(
        StreamCase{"clean_year",
                   [] {
                     return Year{{makeSchlag({.index = 1, .flaeche = 1})},
                                 {makeArbeit({.index = 1})},
                                 {makeFlur({.index = 1})}};
                   },
                   0},
        StreamCase{"duplicates_orphans_and_a_Folgewert_passed_on_from_a_removed_record",
                   [] {
                     Year y;
                     y.schlaege = {makeSchlag({.index = 1, .name = "A", .flaeche = 3}),
                                   makeSchlag({.index = 1, .name = "A2", .seed = 5}),
                                   makeSchlag({.index = 2, .name = "B", .flaeche = 1})};
                     y.arbeiten = {makeArbeit({.index = 1, .seed = 10, .merker = 4}),
                                   makeArbeit({.index = 9, .seed = 11}),
                                   makeArbeit({.index = 9, .folgekennung = 1, .seed = 12}),
                                   makeArbeit({.index = 1, .folgekennung = 1, .seed = 13}),
                                   makeArbeit({.index = 2, .teil = 4, .seed = 14}),
                                   makeArbeit({.index = 2, .folgekennung = 2, .seed = 15})};
                     Bytes blank = makeArbeit({.index = 2, .art = 6, .seed = 16});
                     TArbeitRec(blank.data()).setPosten2Text(" ");
                     y.arbeiten.push_back(blank);
                     y.flure = {makeFlur({.index = 1, .teilflaeche = 2}),
                                makeFlur({.index = 9, .text1 = "X", .seed = 20}),
                                dirtyFlur(2, 1, 2, 21), dirtyFlur(2, 4, 1, 22)};
                     return y;
                   },
                   // three field areas, one parcel's differing totals and its three parts above
                   // them, one duplicate, two work runs, one parcel run, the save question
                   12},
        StreamCase{"more_records_than_a_block_with_an_orphan_run_across_its_end",
                   [] {
                     Year y;
                     y.schlaege = {makeSchlag({.index = 1})};
                     y.arbeiten = workRun(9000, 8190);
                     for (int i = 0; i < 17000; ++i)
                       y.flure.push_back(makeFlur(
                           {.index = static_cast<std::int16_t>(i >= 16382 && i < 16386 ? 5 : 1),
                            .text1 = i % 2 ? "A" : "B",
                            .gesamt = 100000,
                            .teilflaeche = 1,
                            .seed = static_cast<std::uint8_t>(i)}));
                     return y;
                   },
                   // field area, one work run, one parcel run, the save question
                   4},
        StreamCase{"a_partial_record_after_the_work_records",
                   [] {
                     Year y{{makeSchlag({.index = 1})}, workRun(10, 5), {makeFlur({.index = 1})}};
                     y.arbeitTail = 100;
                     return y;
                   },
                   // the partial record's read error, the field area, one work run; no save
                   // question with a record read in part
                   3}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
