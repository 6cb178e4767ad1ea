#include "text.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {
TEST(Text, LiteralsPathsAndRecordBytesMeetAsWindows1252) {
  const Text literal = "Bestätigen";
  EXPECT_EQ(literal.cp1252(), "Best\xE4tigen");
  EXPECT_EQ(toUtf8(literal), "Bestätigen");

  const Text line =
      "Der Ordner " + pathText("/home/bauer/Äcker") + " fehlt: " + Text::fromCp1252("Gr\xFC\xDF");
  EXPECT_EQ(line.cp1252(),
            "Der Ordner /home/bauer/\xC4"
            "cker fehlt: Gr\xFC\xDF");
  EXPECT_EQ(toUtf8(line), "Der Ordner /home/bauer/Äcker fehlt: Grüß");
  // A path character Windows-1252 cannot hold shows as "?" in messages.
  EXPECT_EQ(pathText("/tmp/\xE2\x82\xAC\xE6\x97\xA5").cp1252(), "/tmp/\x80?");
}

// A folder name Windows-1252 cannot spell stays exact on the way to the screen, through every
// way a message is put together, while its Windows-1252 bytes (for records, files and the log)
// hold "?" for what the encoding lacks.
TEST(Text, APathWindows1252CannotSpellReachesTheScreenExact) {
  const std::string folder = "/home/bauer/Neu_\u03A9";  // Ω
  Text box = "Der Zielordner " + pathText(folder) + Text(" ist nicht vorhanden. Anlegen?");
  box += '\n';
  box += Text::fromCp1252("Gr\xFC\xDF");
  EXPECT_EQ(box.cp1252(),
            "Der Zielordner /home/bauer/Neu_? ist nicht vorhanden. Anlegen?\nGr\xFC\xDF");
  EXPECT_EQ(toUtf8(box), "Der Zielordner /home/bauer/Neu_Ω ist nicht vorhanden. Anlegen?\nGrüß");
  // Put in front of other text, and the other way round.
  EXPECT_EQ(toUtf8(Text("Pfad: ") + pathText("Neu_\u0142")), "Pfad: Neu_ł");
  EXPECT_EQ(toUtf8(pathText("Neu_\u0142") + Text(" fehlt")), "Neu_ł fehlt");

  // Cut short, it keeps what is left exact; before the lost character, it is plain text again.
  EXPECT_EQ(toUtf8(box.left(31)), "Der Zielordner /home/bauer/Neu_");
  EXPECT_EQ(box.left(31), Text("Der Zielordner /home/bauer/Neu_"));
  EXPECT_EQ(toUtf8(box.left(32)), "Der Zielordner /home/bauer/Neu_Ω");
  EXPECT_EQ(box.left(32).cp1252(), "Der Zielordner /home/bauer/Neu_?");

  // A "?" of its own is not a lost character: the two texts differ on the screen.
  EXPECT_NE(pathText("Neu_?"), pathText("Neu_\u03A9"));
  EXPECT_EQ(pathText("Neu_?").cp1252(), pathText("Neu_\u03A9").cp1252());
}

// A native path or a plain byte string never turns into text unconverted, nor text into a path.
static_assert(!std::is_convertible_v<std::string, Text>);
static_assert(!std::is_convertible_v<const char*, Text>);
static_assert(!std::is_convertible_v<Text, std::string>);
static_assert(std::is_convertible_v<const char (&)[4], Text>);
}  // namespace
