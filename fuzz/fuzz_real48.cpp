// Real decode/encode: any 6 bytes decode to a finite value, and decode -> encode -> decode is
// stable (a decoded value is representable, so it encodes to a Real that decodes to itself).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "real48.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (std::size_t at = 0; at + 6 <= size; at += 6) {
    const long double v = decodeReal(data + at);
    std::uint8_t again[6];
    encodeReal(v, again);
    if (decodeReal(again) != v) std::abort();
    if (data[at] != 0 && std::memcmp(again, data + at, 6) != 0) std::abort();
    // Arbitrary sums as the checks make them: beyond the Real's range is reported, not thrown,
    // and a sum within it rounds to a Real that rounds to itself.
    if (at >= 6) {
      const std::optional<long double> sum = roundToRealInRange(decodeReal(data + at - 6) + v);
      if (sum && roundToRealInRange(*sum) != sum) std::abort();
    }
  }
  return 0;
}
