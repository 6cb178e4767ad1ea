/*
 * Routes file calls through a hook and on to the system's implementation, whose results come back
 * unchanged. The hook runs before the real call, so a derived class can act at the moment a call
 * begins. StopAtCall uses this to number the calls and request a stop at a chosen one, and it
 * looks at each rename once it has been carried out, to learn which call number belonged to the
 * journal.
 */
#pragma once

// A file system that hands every call to the system's own, installed for its lifetime behind
// the platform layer's file calls. Tests derive from it to watch every call (onCall) or to
// change what single calls report or do.
#include <cstdint>
#include <string>
#include <vector>

#include "file_services.h"
#include "folder_transaction.h"
#include "stop_request.h"
#include "system_calls.h"

// Keep one object alive at a time: the destructor installs null, not whatever was installed before
// it.
class ForwardingFileSystem : public sys::FileSystem {
 public:
  ForwardingFileSystem() { sys::install(this); }
  ~ForwardingFileSystem() override { sys::install(nullptr); }
  // A copy would uninstall the file system at its own end while the original was still in use.
  ForwardingFileSystem(const ForwardingFileSystem&) = delete;
  ForwardingFileSystem& operator=(const ForwardingFileSystem&) = delete;

  // The overrides share one pattern: hook first, then the real call. A derived override that
  // should still be counted has to go through the base method, as StopAtCall::rename does.
  int open(const char* path, int flags, mode_t mode) override {
    onCall();
    return real().open(path, flags, mode);
  }
  int mkstemp(char* pattern) override {
    onCall();
    return real().mkstemp(pattern);
  }
  ssize_t read(int fd, void* buf, std::size_t n) override {
    onCall();
    return real().read(fd, buf, n);
  }
  ssize_t write(int fd, const void* buf, std::size_t n) override {
    onCall();
    return real().write(fd, buf, n);
  }
  int close(int fd) override {
    onCall();
    return real().close(fd);
  }
  int fsync(int fd) override {
    onCall();
    return real().fsync(fd);
  }
  int rename(const char* from, const char* to) override {
    onCall();
    return real().rename(from, to);
  }
  int unlink(const char* path) override {
    onCall();
    return real().unlink(path);
  }
  int mkdir(const char* path, mode_t mode) override {
    onCall();
    return real().mkdir(path, mode);
  }
  int rmdir(const char* path) override {
    onCall();
    return real().rmdir(path);
  }
  int fstat(int fd, sys::Status& st) override {
    onCall();
    return real().fstat(fd, st);
  }
  int stat(const char* path, sys::Status& st) override {
    onCall();
    return real().stat(path, st);
  }
  int lstat(const char* path, sys::Status& st) override {
    onCall();
    return real().lstat(path, st);
  }
  off_t lseek(int fd, off_t offset, int whence) override {
    onCall();
    return real().lseek(fd, offset, whence);
  }
  int fchmod(int fd, mode_t mode) override {
    onCall();
    return real().fchmod(fd, mode);
  }
  int fchown(int fd, std::uint32_t owner, std::uint32_t group) override {
    onCall();
    return real().fchown(fd, owner, group);
  }
  int lockExclusive(int fd) override {
    onCall();
    return real().lockExclusive(fd);
  }
  int lockShared(int fd) override {
    onCall();
    return real().lockShared(fd);
  }
  int link(const char* from, const char* to) override {
    onCall();
    return real().link(from, to);
  }
  int replaceBlocked(const char* path) override {
    onCall();
    return real().replaceBlocked(path);
  }
  int defaultAccessBits(const char* folder, mode_t& bits) override {
    onCall();
    return real().defaultAccessBits(folder, bits);
  }
  int grantUser(int fd, std::uint32_t user, mode_t bits, bool withoutOwningGroup) override {
    onCall();
    return real().grantUser(fd, user, bits, withoutOwningGroup);
  }
  int cloneFile(int to, int from) override {
    onCall();
    return real().cloneFile(to, from);
  }
  bool setDirect(int fd, bool on) override {
    onCall();
    return real().setDirect(fd, on);
  }
  int listFolder(const char* path, std::vector<std::string>& names) override {
    onCall();
    return real().listFolder(path, names);
  }
  mode_t umask() override {
    onCall();
    return real().umask();
  }
  int readExtendedAccess(const char* path, sys::ExtendedAccess& out) override {
    onCall();
    return real().readExtendedAccess(path, out);
  }
  int writeExtendedAccess(int fd, const sys::ExtendedAccess& access) override {
    onCall();
    return real().writeExtendedAccess(fd, access);
  }

 protected:
  // Runs before the real call, so if an override throws, that call is not made.
  virtual void onCall() {}
  // Calls go straight to the real implementation, because the sys functions would lead back to the
  // installed object.
  static sys::FileSystem& real() { return sys::realFileSystem(); }
};

// A stop requested as the nth call of the file system begins (every call counts), as a signal
// arriving at that moment would be; notes the call that puts a save's journal in place.
class StopAtCall : public ForwardingFileSystem {
 public:
  // With n = 0 no stop is requested, since the first call already has number 1; a test can so
  // count the calls of an undisturbed run.
  explicit StopAtCall(std::uint64_t n) : n_(n) {}
  int rename(const char* from, const char* to) override {
    // The base method runs onCall first, so afterwards calls holds the number of this very rename.
    const int r = ForwardingFileSystem::rename(from, to);
    // Zero stands for "not seen yet", so only the first rename to the journal's name is noted,
    // whatever its result and folder.
    if (fileNameOf(to) == FolderTransaction::kJournalName && journalCall == 0) journalCall = calls;
    return r;
  }
  std::uint64_t calls = 0;
  std::uint64_t journalCall = 0;

 private:
  void onCall() override {
    // Equality, not "at least", makes this one request, even though the calls go on.
    if (++calls == n_) stoprequest::request(stoprequest::kTerminate);
  }
  std::uint64_t n_;
};
