#include "records.h"

std::string SchlagFileName(std::uint16_t year) {
  return "SCHL" + std::to_string(year) + ".DAT";
}
std::string ArbeitFileName(std::uint16_t year) {
  return "ARB" + std::to_string(year) + ".DAT";
}
std::string FlurFileName(std::uint16_t year) {
  return "FLUR" + std::to_string(year) + ".DAT";
}
