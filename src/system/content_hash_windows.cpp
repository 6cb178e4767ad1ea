/*
 * Computes the hash with Windows CNG. One provider serves all objects, while each has its own hash
 * handle and the working memory behind it; add feeds the handle and hex finishes it. A failing
 * call throws.
 */
#include <windows.h>

#include <bcrypt.h>

#include <stdexcept>
#include <vector>

#include "content_hash.h"

struct ContentHash::State {
  BCRYPT_HASH_HANDLE hash = nullptr;
  // CNG works inside this buffer, so it must neither move nor go away while the handle lives.
  std::vector<unsigned char> object;
};

namespace {
[[noreturn]] void failed() {
  throw std::runtime_error("SHA-256 nicht verfügbar");
}

// The provider is opened once for the process; CNG keeps it thread-safe.
BCRYPT_ALG_HANDLE provider() {
  // If opening throws, the static stays uninitialised and the next call tries again.
  static BCRYPT_ALG_HANDLE alg = [] {
    BCRYPT_ALG_HANDLE h = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&h, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
      failed();
    return h;
  }();
  return alg;
}
}  // namespace

ContentHash::ContentHash() : state_(std::make_unique<State>()) {
  DWORD objectSize = 0, got = 0;
  if (!BCRYPT_SUCCESS(BCryptGetProperty(provider(), BCRYPT_OBJECT_LENGTH,
                                        reinterpret_cast<PUCHAR>(&objectSize), sizeof objectSize,
                                        &got, 0)))
    failed();
  state_->object.resize(objectSize);
  if (!BCRYPT_SUCCESS(BCryptCreateHash(provider(), &state_->hash, state_->object.data(), objectSize,
                                       nullptr, 0, 0)))
    failed();
}

ContentHash::~ContentHash() {
  // Runs before state_ frees the buffer the handle uses.
  if (state_->hash != nullptr) BCryptDestroyHash(state_->hash);
}

void ContentHash::add(const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  while (size > 0) {
    // CNG takes a 32-bit length, so large input goes in pieces of at most 1 GiB; 2.5 GiB takes
    // three calls.
    const ULONG n = size > 0x40000000 ? 0x40000000 : static_cast<ULONG>(size);
    if (!BCRYPT_SUCCESS(BCryptHashData(state_->hash, const_cast<PUCHAR>(p), n, 0))) failed();
    p += n;
    size -= n;
  }
}

std::string ContentHash::hex() {
  unsigned char digest[32];
  // The size passed must match the digest length exactly, 32 bytes for SHA-256.
  if (!BCRYPT_SUCCESS(BCryptFinishHash(state_->hash, digest, sizeof digest, 0))) failed();
  return hexOf(digest, sizeof digest);
}
