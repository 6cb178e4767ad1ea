/*
 * Checks reading and writing of INI files by putting exact bytes into a temporary folder, working
 * on them through IniFile and comparing the bytes afterwards. The constructor reads the file, the
 * write calls change the object, and save() brings the result to disk. Failures of file operations
 * are set off through fileseam::Scoped, and where that object lives decides whether the
 * constructor or save() meets them.
 */
#include "ini_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "cp1252.h"
#include "file_error.h"
#include "file_seam.h"
#include "temp_folder.h"

namespace {
// Hands the text over as bytes, so that the mixed line ends and Windows-1252 characters of the
// tests need no conversion.
void writeText(const std::string& path, const std::string& text) {
  writeBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

struct IntegerCase {
  std::string value;
  std::int32_t expected;
};

TEST(IniFile, ReadIntegerTakesDecimalAndHexAndGivesTheDefaultForTheRest) {
  TempFolder tmp;
  // 99 is the default passed below, so it marks a value that was refused. Hex may fill all 32
  // bits, so 0xFFFFFFFF is -1, while 0x100000000 needs a 33rd bit and is refused. Decimal ends at
  // INT_MAX, so 2147483648 is refused too. Blanks around a number are dropped, but anything else
  // left over, as in "12abc" or "1 2", refuses the whole value.
  const IntegerCase cases[] = {{"42", 42},
                               {" 42 ", 42},
                               {"-1", -1},
                               {"+5", 5},
                               {"70000", 70000},
                               {"0x1F", 31},
                               {"0XfF", 255},
                               {"0xFFFFFFFF", -1},
                               {"-2147483648", INT_MIN},
                               {"2147483647", INT_MAX},
                               {"2147483648", 99},
                               {"0x100000000", 99},
                               {"abc", 99},
                               {"12abc", 99},
                               {"0x", 99},
                               {"", 99},
                               {"-", 99},
                               {"1 2", 99},
                               {"0x1G", 99},
                               {"1.5", 99}};
  for (const IntegerCase& c : cases) {
    writeText(tmp / "a.INI", "[S]\r\nK=" + c.value + "\r\n");
    EXPECT_EQ(IniFile(tmp / "a.INI").readInteger("S", "K", 99), c.expected)
        << "'" << c.value << "'";
  }
  // The file still holds the last case, so there is a section S with K alone in it. A missing key,
  // a missing section and a missing file each give back their own default.
  const IniFile ini(tmp / "a.INI");
  EXPECT_EQ(ini.readInteger("S", "Other", 7), 7);
  EXPECT_EQ(ini.readInteger("None", "K", 8), 8);
  EXPECT_EQ(IniFile(tmp / "missing.INI").readInteger("S", "K", 9), 9);
}

TEST(IniFile, NamesCompareWithoutCaseAndTheFirstOfDuplicatesCounts) {
  TempFolder tmp;
  writeText(tmp / "a.INI",
            "[logging]\nlevel=1\nLEVEL=2\n[LOGGING]\nCount=3\n[" + utf8ToCp1252("Ä") + "]\nK=4\n");
  IniFile ini(tmp / "a.INI");
  EXPECT_EQ(ini.readInteger("Logging", "Level", 0), 1);
  // The second section of that name is never looked into.
  EXPECT_EQ(ini.readInteger("Logging", "Count", 0), 0);
  EXPECT_EQ(ini.readInteger(utf8ToCp1252("Ä"), "k", 0), 4);
  // Only a to z fold.
  EXPECT_EQ(ini.readInteger(utf8ToCp1252("ä"), "K", 0), 0);
  // Writing finds names the same way as reading: the first matching line is changed and keeps its
  // own spelling "level". Count is added to the first section although the second one has a Count,
  // because reading would not find it there.
  ini.writeInteger("LOGGING", "LeVeL", 5);
  ini.writeInteger("Logging", "Count", 6);
  ini.save();
  EXPECT_EQ(readText(tmp / "a.INI"),
            "[logging]\nlevel=5\nLEVEL=2\nCount=6\r\n[LOGGING]\nCount=3\n[" + utf8ToCp1252("Ä") +
                "]\nK=4\n");
}

// Everything but the lines written stays byte for byte: other sections, comments, blank
// lines, mixed line ends, Windows-1252 bytes and a last line without its end.
const std::string kBefore = "; " + utf8ToCp1252("Grüße") + " \x80\x81\r\n" +
                            "\r\n"
                            "[Other]\n"
                            "Level=7\r\n"
                            "[Logging]\r\n"
                            "Level = 0x10 \n"
                            "; comment\r\n"
                            "Count=2\r\n"
                            "\r\n"
                            "; trailing comment\n"
                            "[Last]\r\n"
                            "Name=" +
                            utf8ToCp1252("Müller") + "  ";

TEST(IniFile, ReadingAndSavingUnchangedKeepsEveryByte) {
  TempFolder tmp;
  writeText(tmp / "a.INI", kBefore);
  IniFile ini(tmp / "a.INI");
  // "Level = 0x10 " gives 16: the blanks around name and value are skipped in reading but stay in
  // the file.
  EXPECT_EQ(ini.readInteger("Logging", "Level", 0), 16);
  EXPECT_EQ(ini.readString("Last", "Name"), utf8ToCp1252("Müller"));
  ini.writeInteger("Logging", "Count", 2);  // same value: the line stays as it is
  ini.save();
  EXPECT_EQ(readText(tmp / "a.INI"), kBefore);
}

TEST(IniFile, WritingTouchesOnlyItsLineAndAppendsNewKeysAndSections) {
  TempFolder tmp;
  writeText(tmp / "a.INI", kBefore);
  IniFile ini(tmp / "a.INI");
  // The line already reads as 16, but its text is 0x10, so it is written anew as "Level=16". The
  // blanks go, the single \n at its end stays.
  ini.writeInteger("Logging", "Level", 16);
  // Goes right after Count=2, the last key of the section, and so ahead of the blank line and the
  // comment that close it.
  ini.writeInteger("Logging", "Filesize", -50000);
  // The last line of the file has no line end. It must get one first, or the new key would become
  // part of the value of Name.
  ini.writeInteger("Last", "New", 1);
  ini.writeString("Neu", "Text", utf8ToCp1252("Bäume"));
  ini.save();
  const std::string expected = "; " + utf8ToCp1252("Grüße") + " \x80\x81\r\n" +
                               "\r\n"
                               "[Other]\n"
                               "Level=7\r\n"
                               "[Logging]\r\n"
                               "Level=16\n"
                               "; comment\r\n"
                               "Count=2\r\n"
                               "Filesize=-50000\r\n"
                               "\r\n"
                               "; trailing comment\n"
                               "[Last]\r\n"
                               "Name=" +
                               utf8ToCp1252("Müller") +
                               "  \r\n"
                               "New=1\r\n"
                               "[Neu]\r\n"
                               "Text=" +
                               utf8ToCp1252("Bäume") + "\r\n";
  EXPECT_EQ(readText(tmp / "a.INI"), expected);
  IniFile again(tmp / "a.INI");
  EXPECT_EQ(again.readInteger("Logging", "Filesize", 0), -50000);
  EXPECT_EQ(again.readString("Neu", "Text"), utf8ToCp1252("Bäume"));
}

// With no key to follow, the new line comes directly after the header and before the blank line.
// It ends in \r\n even though the other lines of this file end in \n.
TEST(IniFile, KeyOfAnEmptySectionGoesRightBelowItsHeader) {
  TempFolder tmp;
  writeText(tmp / "a.INI", "[Logging]\n\n[Other]\nK=1\n");
  IniFile ini(tmp / "a.INI");
  ini.writeInteger("Logging", "Level", 3);
  ini.save();
  EXPECT_EQ(readText(tmp / "a.INI"), "[Logging]\nLevel=3\r\n\n[Other]\nK=1\n");
}

// A missing file is no error, unlike one that cannot be read: the keys are kept in the order
// written, and save() may create the file.
TEST(IniFile, MissingFileIsEmptyAndSavingCreatesIt) {
  TempFolder tmp;
  IniFile ini(tmp / "new.INI");
  ini.writeInteger("Logging", "Level", 3);
  ini.writeInteger("Logging", "Count", 4);
  ini.save();
  EXPECT_EQ(readText(tmp / "new.INI"), "[Logging]\r\nLevel=3\r\nCount=4\r\n");
}

// A file that is there but cannot be read must not be replaced by the little its reader knew.
TEST(IniFile, UnreadableFileReadsAsEmptyAndIsNeverSavedOver) {
  TempFolder tmp;
  writeText(tmp / "a.INI", kBefore);
  for (const FileOp op : {FileOp::Open, FileOp::Read}) {
    // Being optional, the object can be built inside the scope of the failure and used after it.
    // The failure is over when save() runs, so the refusal has to come from what the object
    // remembers of its failed reading.
    std::optional<IniFile> ini;
    {
      fileseam::Scoped armed({op, 1});
      ini.emplace(tmp / "a.INI");
    }
    // The 3 is the default; the file itself says 16.
    EXPECT_EQ(ini->readInteger("Logging", "Level", 3), 3);
    ini->writeInteger("Logging", "Level", 3);
    EXPECT_THROW(ini->save(), FileError);
    EXPECT_EQ(readText(tmp / "a.INI"), kBefore);
    // The refused save must not leave a second file in the folder either.
    EXPECT_EQ(listFolder(tmp.path()), (std::vector<std::string>{"a.INI"}));
  }
}

TEST(IniFile, FailedSaveLeavesTheFileAsItWas) {
  TempFolder tmp;
  writeText(tmp / "a.INI", kBefore);
  IniFile ini(tmp / "a.INI");
  ini.writeInteger("Logging", "Level", 1);
  // Armed only after the constructor has read the file. Since save() fails at the rename, the old
  // bytes survive only if the new content was not put into a.INI before that step.
  fileseam::Scoped armed({FileOp::Rename, 1});
  EXPECT_THROW(ini.save(), FileError);
  EXPECT_EQ(readText(tmp / "a.INI"), kBefore);
}
}  // namespace
