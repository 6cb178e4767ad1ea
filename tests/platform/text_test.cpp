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

// A native path or a plain byte string never turns into text unconverted, nor text into a path.
static_assert(!std::is_convertible_v<std::string, Text>);
static_assert(!std::is_convertible_v<const char*, Text>);
static_assert(!std::is_convertible_v<Text, std::string>);
static_assert(std::is_convertible_v<const char (&)[4], Text>);
}  // namespace
