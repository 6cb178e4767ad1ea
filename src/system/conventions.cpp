/*
 * Fills a caller-owned std::tm, so no result shares the C library's static buffer.
 */
#include "conventions.h"

std::tm localTimeOf(std::int64_t unixTime) {
  const auto t = static_cast<std::time_t>(unixTime);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &t);
#else
  localtime_r(&t, &local);
#endif
  return local;
}
