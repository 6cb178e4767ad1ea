// Writes example data folders for trying the window: "Quelle1" and "Quelle2" with the years 2008
// and 2009 (consistent data: no check asks anything) and an empty "Ziel", all in the folder named
// on the command line, which is made when missing. A folder that exists already is left as it is.
#include <cstdio>
#include <string>
#include <vector>

#include "file_error.h"
#include "file_services.h"
#include "program_arguments.h"
#include "record_maker.h"
#include "records.h"
#include "short_text.h"
#include "temp_file.h"

namespace {

using Bytes = RecordBytes;

// Printed to stdout when asked for with --help, and to stderr with exit status 2 when the
// arguments don't fit.
const char* const kUsage =
    "Aufruf: schlagmerge-sample-data ORDNER\n"
    "Legt in ORDNER die Beispielordner Quelle1, Quelle2 (Erntejahre 2008 und 2009) und ein leeres\n"
    "Ziel an; vorhandene Ordner bleiben, wie sie sind.\n";

// Index and teil together tell the entries of a year apart: Quelle1 has field 3 in 2008 as parts 0
// and 1, each with its own area and its own work records.
struct Field {
  std::int16_t index;
  std::uint8_t teil;
  const char* name;  // UTF-8
  long double area;
  std::uint16_t betrNr;
};

// Belongs to the Field of the same index and teil. Total is the size of the whole parcel and
// repeats in each entry that shares it, while area is what this field takes of it.
struct Part {  // a parcel part of a field
  std::int16_t index;
  std::uint8_t teil;
  const char* gemarkung;
  const char* flur;
  const char* flurstueck;
  long double total;
  long double area;
};

// The year picks the three file names, but of the records only those built by schlag are given it;
// arbeit and flur set none.
struct Year {
  HarvestYear year;
  std::vector<Field> fields;
  std::vector<Part> parts;
};

// Records lie end to end with no header or separator between them, so a file is just the sum of
// its records.
void append(Bytes& file, const Bytes& record) {
  file.insert(file.end(), record.begin(), record.end());
}

Bytes schlag(const Field& f, HarvestYear year) {
  return makeRecord(SchlagFields{.schlagIndex = f.index,
                                 .teil = f.teil,
                                 .erntejahr = year,
                                 .schlagname = Text::fromUtf8(f.name),
                                 .schlagflaeche = f.area,
                                 .betrSchlagNr = f.betrNr});
}

// Amount is per unit of area and goes in as value A; value B is the total for the field. For 180
// on an area of 5.25 that gives 945.
Bytes arbeit(const Field& f, std::uint8_t art, const char* item, const char* unit,
             long double amount) {
  // Field holds a signed index, and braces allow no narrowing, so the conversion has to be spelled
  // out. The sample indexes are small and positive, which keeps the value the same.
  return makeRecord(ArbeitFields{.schlagIndex = static_cast<std::uint16_t>(f.index),
                                 .art = art,
                                 .teil = f.teil,
                                 .posten1Text = Text::fromUtf8(item),
                                 .posten1Kurztext = Text::fromUtf8(unit),
                                 .posten1WertA = amount,
                                 .posten1WertB = amount * f.area});
}

Bytes flur(const Part& p) {
  return makeRecord(FlurFields{.schlagIndex = p.index,
                               .teil = p.teil,
                               .flurstText1 = Text::fromUtf8(p.gemarkung),
                               .flurstText2 = Text::fromUtf8(p.flur),
                               .flurstText3 = Text::fromUtf8(p.flurstueck),
                               .gesamtflaeche = p.total,
                               .teilflaeche = p.area});
}

// The program never looks into a lease record; a description at its start tells them apart.
Bytes lease(const char* text) {
  // Starts as zeros at the full record size, so that leases appended one after another each begin
  // at a multiple of it.
  Bytes b(kVerpaechRecSize, 0);
  writeShortText(b.data(), kVerpaechRecSize - 1, Text::fromUtf8(text));
  return b;
}

// Builds the year's three files in memory before it writes the first one. Each field gets two work
// records, so the four fields of Quelle1 in 2009 make eight, beside five parcel parts. The folder
// must exist by then, which writeSource sees to.
void writeYear(const std::string& folder, const Year& y) {
  Bytes fields, work, parts;
  for (const Field& f : y.fields) {
    append(fields, schlag(f, y.year));
    append(work, arbeit(f, 1, "Winterweizen", "kg", 180));
    append(work, arbeit(f, 2, "Kalkammonsalpeter", "dt", 3));
  }
  for (const Part& p : y.parts) append(parts, flur(p));
  writeFileAtomically(pathIn(folder, SchlagFileName(y.year)), fields.data(), fields.size());
  writeFileAtomically(pathIn(folder, ArbeitFileName(y.year)), work.data(), work.size());
  writeFileAtomically(pathIn(folder, FlurFileName(y.year)), parts.data(), parts.size());
}

// Creates the folder before anything is put into it, then writes three files for each year and one
// lease file. A FileError from any step goes up to makeIfMissing, which reports it.
void writeSource(const std::string& folder, const std::vector<Year>& years,
                 const std::vector<const char*>& leases) {
  createFolder(folder);
  for (const Year& y : years) writeYear(folder, y);
  Bytes file;
  for (const char* l : leases) append(file, lease(l));
  // The lease file has no year in its name, so it is written once, outside the loop over the
  // years.
  writeFileAtomically(pathIn(folder, "Verpaech.dat"), file.data(), file.size());
}

// Field areas equal the sums of their parcel parts, and no parcel's parts exceed its total.
const std::vector<Year> kQuelle1 = {
    {2008,
     {{1, 0, "Große Breite", 5.25L, 101},
      {2, 0, "Mühlenstück", 3.5L, 102},
      {3, 0, "Am Bach", 2.0L, 103},
      {3, 1, "Am Bach", 1.25L, 103}},
     {{1, 0, "Nordheim", "3", "12", 8.0L, 5.25L},
      {2, 0, "Nordheim", "3", "14/1", 3.5L, 3.5L},
      {3, 0, "Nordheim", "3", "12", 8.0L, 2.0L},
      {3, 1, "Südfeld", "1", "7", 1.5L, 1.25L}}},
    {2009,
     {{1, 0, "Große Breite", 5.25L, 101},
      {2, 0, "Mühlenstück", 3.5L, 102},
      {3, 0, "Am Bach", 3.25L, 103},
      {4, 0, "Kirchweg", 4.0L, 104}},
     {{1, 0, "Nordheim", "3", "12", 8.0L, 5.25L},
      {2, 0, "Nordheim", "3", "14/1", 3.5L, 3.5L},
      {3, 0, "Nordheim", "3", "12", 8.0L, 2.0L},
      {3, 0, "Südfeld", "1", "7", 1.5L, 1.25L},
      {4, 0, "Kirchdorf", "2", "31", 4.0L, 4.0L}}},
};

// Indexes start at 1 again and so collide with those of Quelle1, which gives a merge something to
// shift: in 2009 the largest index of Quelle1 is 4, so fields 1 to 3 from here become 5 to 7. The
// names and the numbers from 201 on differ from Quelle1, so the origin of a field stays visible
// after a merge.
const std::vector<Year> kQuelle2 = {
    {2008,
     {{1, 0, "Heidekamp", 6.0L, 201}, {2, 0, "Lange Wiese", 2.75L, 202}},
     {{1, 0, "Heide", "5", "2", 6.0L, 6.0L}, {2, 0, "Heide", "5", "9", 3.0L, 2.75L}}},
    {2009,
     {{1, 0, "Heidekamp", 6.0L, 201},
      {2, 0, "Lange Wiese", 2.75L, 202},
      {3, 0, "Schäferei", 1.5L, 203}},
     {{1, 0, "Heide", "5", "2", 6.0L, 6.0L},
      {2, 0, "Heide", "5", "9", 3.0L, 2.75L},
      {3, 0, "Heide", "6", "40", 1.5L, 1.5L}}},
};

void tellFailure(const std::string& folder, const FileError& e) {
  std::fprintf(stderr, "%s: %s\n", folder.c_str(), toUtf8(e.text()).c_str());
}

// Returns false only when writing failed with a FileError; other exceptions pass through. A folder
// that was there already counts as success, so a second run over complete folders ends with 0. The
// write callback gets the path and has to create the folder itself.
bool makeIfMissing(const std::string& folder, const auto& write) {
  // A plain file of that name also stops the writing, since no folder could be made in its place.
  if (folderExists(folder) || fileExists(folder)) {
    std::printf("%s ist schon vorhanden und bleibt, wie er ist\n", folder.c_str());
    return true;
  }
  try {
    write(folder);
    std::printf("%s geschrieben\n", folder.c_str());
    return true;
  } catch (const FileError& e) {
    tellFailure(folder, e);
    return false;
  }
}

}  // namespace

// Ends with 0 when each folder was written or already there, 1 when a folder could not be made or
// filled, and 2 for wrong arguments.
int main(int argc, char* argv[]) {
  useUtf8Console();
  const std::vector<std::string> args = programArguments(argc, argv);
  // No argument, or more than one, becomes an empty string here and ends in the usage text below.
  const std::string arg = args.size() == 1 ? args[0] : "";
  if (arg == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // A leading dash is taken for a mistyped option, so that no folder of that name is made by
  // accident. A folder really called -x can still be given as ./-x.
  if (arg.empty() || arg[0] == '-') {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string& base = arg;
  try {
    createFolders(base);
  } catch (const FileError& e) {
    tellFailure(base, e);
    return 1;
  }
  bool ok = makeIfMissing(pathIn(base, "Quelle1"), [](const std::string& f) {
    writeSource(f, kQuelle1, {"Pacht Meyer, Nordheim 3/20", "Pacht Schulte, Südfeld 1/8"});
  });
  // The call stands before && ok on purpose: the other way round, a failure with Quelle1 would
  // skip this folder. As written, each folder gets its try and one failure still makes the exit
  // status 1.
  ok = makeIfMissing(pathIn(base, "Quelle2"),
                     [](const std::string& f) {
                       writeSource(f, kQuelle2, {"Pacht Kirchengemeinde Heide 5/11"});
                     }) &&
       ok;
  ok = makeIfMissing(pathIn(base, "Ziel"), [](const std::string& f) { createFolder(f); }) && ok;
  return ok ? 0 : 1;
}
