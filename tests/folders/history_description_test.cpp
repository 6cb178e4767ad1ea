// A generation's description is input anyone who may write the folder can change: every line is
// one describe writes, naming only the files a save of the described year touches, or the
// generation is damaged with the line that is not; a restore never acts on anything else.
#include <gtest/gtest.h>

#include <string>

#include "cp1252.h"
#include "history_description.h"

namespace {

// A hash is written as 64 hex digits; the table below swaps in 'g' to get one of the right length
// that is refused.
const std::string kHash(64, 'a');

std::string described(const std::string& lines) {
  return "schlagmerge stand 2\ntime\t2026-12-16 21:40:12\nyear\t2009\noccasion\tmerge\n" + lines +
         "END\n";
}

TEST(HistoryDescription, WhatDescribeWritesReadsBackAsItWas) {
  HistoryGeneration g;
  g.time = "2026-12-16 21:40:12";
  // 65535 is the highest year accepted; 65536 is refused in the table below.
  g.note = {65535, SaveOccasion::Restore};
  g.kept = {"SCHL65535.DAT", "schl65535.bak", "Verpaech.dat"};
  // schl65535.bak is kept but has no hash here, so a kept file without one must survive the round
  // trip as well.
  g.hashes = {{"SCHL65535.DAT", kHash}, {"Verpaech.dat", std::string(64, '0')}};
  g.made["ARB65535.DAT"] = {kHash, {{1, 2}, 3, 4, 0}};
  g.absent = {"FLUR65535.DAT", "VERPAECH.BAK"};
  const DescriptionRead read = parseDescription(describe(g));
  // Fatal, because the lines below dereference the generation, which is empty when the text was
  // refused.
  ASSERT_TRUE(read.generation) << toUtf8(read.problem);
  EXPECT_EQ(read.generation->time, g.time);
  EXPECT_EQ(read.generation->note.year, 65535);
  EXPECT_EQ(read.generation->note.occasion, SaveOccasion::Restore);
  EXPECT_EQ(read.generation->kept, g.kept);
  EXPECT_EQ(read.generation->hashes, g.hashes);
  EXPECT_EQ(read.generation->absent, g.absent);
  ASSERT_EQ(read.generation->made.count("ARB65535.DAT"), 1u);
  EXPECT_EQ(read.generation->made.at("ARB65535.DAT").stamp.size, 3u);
  // The first format, without hashes, and the year 0.
  const DescriptionRead first = parseDescription(
      "schlagmerge stand 1\ntime\t2020-01-02 03:04:05\nyear\t0\noccasion\tcorrection\n"
      "kept\tARB0.DAT\nabsent\tARB0.bak\nEND\n");
  ASSERT_TRUE(first.generation) << toUtf8(first.problem);
  // The year stands in file names without padding, so year 0 gives ARB0.DAT. A lone 0 is a valid
  // year, although 02009 is refused for its leading zero.
  EXPECT_EQ(first.generation->kept, std::vector<std::string>{"ARB0.DAT"});
}

// Texts are judged from the top and the first bad line is the one named. Some cases stop right
// after their bad line without an END and still expect that line's number, not " unvollständig". A
// name with a path in it makes the line invalid, whereas a plain name that does not belong to the
// year is quoted in the problem.
TEST(HistoryDescription, EveryOtherLineDamagesTheGenerationNamingIt) {
  struct Case {
    const char* what;
    std::string text;
    const char* problem;
  };
  const std::string made = "made\tSCHL2009.DAT\t" + kHash + "\t1:2:3:4\n";
  const Case cases[] = {
      {"empty", "", " unvollständig"},
      {"cut off before the end", described("kept\tSCHL2009.DAT\n").substr(0, 90), " unvollständig"},
      {"no end line", described("").substr(0, described("").size() - 4), " unvollständig"},
      {"other header", "schlagmerge stand 3\nEND\n", ": Zeile 1 ist ungültig"},
      {"end before the year", "schlagmerge stand 2\ntime\t2026-12-16 21:40:12\nEND\n",
       ": Zeile 3 ist ungültig"},
      {"time with an escape sequence",
       "schlagmerge stand 2\ntime\t\x1b]0;x\x07\nyear\t2009\noccasion\tmerge\nEND\n",
       ": Zeile 2 ist ungültig"},
      {"time in another shape",
       "schlagmerge stand 2\ntime\t2026-12-16T21:40:12\nyear\t2009\noccasion\tmerge\nEND\n",
       ": Zeile 2 ist ungültig"},
      {"negative year", "schlagmerge stand 2\ntime\t2026-12-16 21:40:12\nyear\t-5\n",
       ": Zeile 3 ist ungültig"},
      {"year beyond the files'", "schlagmerge stand 2\ntime\t2026-12-16 21:40:12\nyear\t65536\n",
       ": Zeile 3 ist ungültig"},
      {"year with a leading zero", "schlagmerge stand 2\ntime\t2026-12-16 21:40:12\nyear\t02009\n",
       ": Zeile 3 ist ungültig"},
      {"unknown occasion",
       "schlagmerge stand 2\ntime\t2026-12-16 21:40:12\nyear\t2009\noccasion\tx\n",
       ": Zeile 4 ist ungültig"},
      {"year twice", described("year\t2009\n"), ": Zeile 5 ist ungültig"},
      {"unknown key", described("moved\tSCHL2009.DAT\n"), ": Zeile 5 ist ungültig"},
      {"line without a tab", described("kept SCHL2009.DAT\n"), ": Zeile 5 ist ungültig"},
      {"a user's file absent", described("absent\tnotizen.txt\n"),
       ": Zeile 5 nennt notizen.txt, die kein Speichern des Jahres 2009 schreibt"},
      {"another year's file kept", described("kept\tSCHL2008.DAT\n"),
       ": Zeile 5 nennt SCHL2008.DAT, die kein Speichern des Jahres 2009 schreibt"},
      {"our own description kept", described("kept\t.schlagmerge-stand\n"),
       ": Zeile 5 nennt .schlagmerge-stand, die kein Speichern des Jahres 2009 schreibt"},
      {"a user's file made", described("made\tnotizen.txt\t" + kHash + "\t1:2:3:4\n"),
       ": Zeile 5 nennt notizen.txt, die kein Speichern des Jahres 2009 schreibt"},
      {"a path", described("absent\t../SCHL2009.DAT\n"), ": Zeile 5 ist ungültig"},
      {"kept twice", described("kept\tSCHL2009.DAT\nkept\tSCHL2009.DAT\n"),
       ": Zeile 6 ist ungültig"},
      {"kept and absent", described("kept\tSCHL2009.DAT\nabsent\tSCHL2009.DAT\n"),
       ": Zeile 6 ist ungültig"},
      {"made twice", described(made + made), ": Zeile 6 ist ungültig"},
      {"hash not hex", described("kept\tSCHL2009.DAT\t" + std::string(64, 'g') + "\n"),
       ": Zeile 5 ist ungültig"},
      {"stamp cut short", described("made\tSCHL2009.DAT\t" + kHash + "\t1:2:3\n"),
       ": Zeile 5 ist ungültig"},
      {"made in the first format",
       "schlagmerge stand 1\ntime\t2026-12-16 21:40:12\nyear\t2009\noccasion\tmerge\n" + made +
           "END\n",
       ": Zeile 5 ist ungültig"},
      {"text after the end", described("") + "absent\tnotizen.txt\n", ": Zeile 6 ist ungültig"},
  };
  for (const Case& c : cases) {
    const DescriptionRead read = parseDescription(c.text);
    // A single bad line leaves no generation at all, not one with the good lines in it.
    EXPECT_FALSE(read.generation) << c.what;
    // The whole problem is compared, so a changed line number or file name fails the case.
    EXPECT_EQ(toUtf8(read.problem), c.problem) << c.what;
  }
}

}  // namespace
