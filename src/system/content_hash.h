#pragma once

// The SHA-256 of a file's content, by the system's own implementation (OpenSSL's libcrypto on
// POSIX, CNG on Windows): the history records it for every file it keeps, so that a file
// changed or swapped since is never brought back as the state it stood for.
#include <cstddef>
#include <memory>
#include <string>

class ContentHash {
 public:
  ContentHash();
  ~ContentHash();
  ContentHash(const ContentHash&) = delete;
  ContentHash& operator=(const ContentHash&) = delete;

  void add(const void* data, std::size_t size);
  // The 64 lower-case hex digits of the hash of everything added; ends the hash.
  std::string hex();

  // Whether a text is such a hash.
  static bool isHex(const std::string& text);

 private:
  static std::string hexOf(const unsigned char* digest, std::size_t size);
  struct State;
  std::unique_ptr<State> state_;
};
