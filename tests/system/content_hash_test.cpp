// The content hash is SHA-256, by the published test vectors (FIPS 180-2, appendix B), whether
// the bytes come at once or in pieces of any size: the history compares hashes that one system
// recorded with hashes that another takes.
#include "content_hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

TEST(ContentHash, GivesTheSha256OfTheStandardVectorsInAnyPieces) {
  struct Vector {
    std::string message;
    const char* hash;
  };
  const Vector vectors[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Vector& v : vectors) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{63}, std::size_t{1} << 20}) {
      ContentHash hash;
      for (std::size_t at = 0; at < v.message.size(); at += piece)
        hash.add(v.message.data() + at, std::min(piece, v.message.size() - at));
      const std::string hex = hash.hex();
      EXPECT_EQ(hex, v.hash) << v.message.size() << " bytes in pieces of " << piece;
      EXPECT_TRUE(ContentHash::isHex(hex));
    }
  }
  EXPECT_FALSE(
      ContentHash::isHex("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"));
  EXPECT_FALSE(ContentHash::isHex("ba7816bf"));
}

}  // namespace
