// How the listing names each generation: a sound one with who made it where that was another
// user of the folder, a damaged one as damaged, and someone else's as left alone, never damaged.
#include <gtest/gtest.h>

#include "history_texts.h"
#include "path_rules.h"

namespace {

TEST(HistoryTexts, AGenerationIsListedSoundWithItsMakerDamagedOrLeftAlone) {
  struct Case {
    const char* name;
    const char* maker;
    const char* damage;
    bool untrusted;
    const char* line;
  };
  const Case cases[] = {
      {"ours", "", "", false, "  1  16.12.2026  21:40:12  2009   2 KB          Zusammenführung"},
      {"another member's", "ben", "", false,
       "  1  16.12.2026  21:40:12  2009   2 KB          Zusammenführung, angelegt von ben"},
      {"damaged", "", "SCHL2009.DAT fehlt", false,
       "  1  beschädigt: /d/.schlagmerge-verlauf/20261216-214012: SCHL2009.DAT fehlt"},
      {"someone else's", "", "wurde von mallory angelegt", true,
       "  1  bleibt unberührt: /d/.schlagmerge-verlauf/20261216-214012: wurde von mallory "
       "angelegt"},
  };
  for (const Case& c : cases) {
    HistoryGeneration g;
    g.name = "20261216-214012";
    g.time = "2026-12-16 21:40:12";
    g.note = {2009, SaveOccasion::Merge};
    g.maker = c.maker;
    g.damage = Text::fromUtf8(c.damage);
    g.untrusted = c.untrusted;
    // The generation's folder as the system spells its paths.
    std::string line = c.line;
    if (const auto at = line.find("/2026"); at != std::string::npos)
      line.replace(at, 1, pathIn("x", "y").substr(1, 1));
    EXPECT_EQ(toUtf8(historyLine(1, g, 2048, "/d/.schlagmerge-verlauf")), line) << c.name;
    const FolderHistory history("/d");
    if (!g.damaged()) continue;
    const std::string told = toUtf8(damagedText(history, g));
    EXPECT_NE(told.find(c.untrusted ? "bleibt unberührt" : "beschädigt"), std::string::npos)
        << c.name << ": " << told;
  }
}

}  // namespace
