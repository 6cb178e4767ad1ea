/*
 * Computes the hash with OpenSSL: the constructor starts a digest context, add feeds it and hex
 * finishes it. A failing library call throws.
 */
#include <openssl/evp.h>

#include <stdexcept>

#include "content_hash.h"

struct ContentHash::State {
  EVP_MD_CTX* ctx = nullptr;
};

namespace {
[[noreturn]] void failed() {
  throw std::runtime_error("SHA-256 nicht verfügbar");
}
}  // namespace

ContentHash::ContentHash() : state_(std::make_unique<State>()) {
  state_->ctx = EVP_MD_CTX_new();
  if (state_->ctx == nullptr || EVP_DigestInit_ex(state_->ctx, EVP_sha256(), nullptr) != 1)
    failed();
}

ContentHash::~ContentHash() {
  EVP_MD_CTX_free(state_->ctx);
}

void ContentHash::add(const void* data, std::size_t size) {
  // An empty piece leaves the hash unchanged, so OpenSSL is not called for it.
  if (size > 0 && EVP_DigestUpdate(state_->ctx, data, size) != 1) failed();
}

std::string ContentHash::hex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(state_->ctx, digest, &length) != 1) failed();
  // SHA-256 sets length to 32, which gives 64 digits.
  return hexOf(digest, length);
}
