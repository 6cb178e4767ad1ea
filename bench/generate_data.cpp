// Writes a synthetic data folder for benchmarks and trials:
//   schlagmerge-gen FOLDER [--year Y] [--fields N] [--work N] [--parts N] [--leases N]
//                          [--seed S] [--first-number N] [--defects] [--colliding]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "synthetic_data.h"

namespace {
constexpr const char* kUsage =
    "usage: %s FOLDER [--year Y] [--fields N] [--work N] [--parts N] [--leases N]\n"
    "       [--seed S] [--first-number N] [--defects] [--colliding]\n"
    "Writes a synthetic data folder for benchmarks and trials into FOLDER.\n";
}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::printf(kUsage, argv[0]);
      return 0;
    }
  }
  if (argc < 2) {
    std::fprintf(stderr, kUsage, argv[0]);
    return 2;
  }
  if (argv[1][0] == '-') {
    // An option where the folder belongs would otherwise become a folder of that name.
    std::fprintf(stderr, "the output folder must not start with '-': %s\n", argv[1]);
    std::fprintf(stderr, kUsage, argv[0]);
    return 2;
  }
  SyntheticYear s;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    const auto next = [&]() -> unsigned long {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s needs a value\n", a.c_str());
        std::exit(2);
      }
      return std::strtoul(argv[++i], nullptr, 10);
    };
    if (a == "--year")
      s.year = static_cast<std::uint16_t>(next());
    else if (a == "--fields")
      s.fields = next();
    else if (a == "--work")
      s.work = next();
    else if (a == "--parts")
      s.parts = next();
    else if (a == "--leases")
      s.leases = next();
    else if (a == "--seed")
      s.seed = static_cast<std::uint32_t>(next());
    else if (a == "--first-number")
      s.firstBetrNr = static_cast<std::uint16_t>(next());
    else if (a == "--defects")
      s.defects = true;
    else if (a == "--colliding")
      s.collidingKeys = true;
    else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return 2;
    }
  }
  writeSyntheticYear(argv[1], s);
  return 0;
}
