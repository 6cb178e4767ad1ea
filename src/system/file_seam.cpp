/*
 * Counts file operations against one process-wide plan and decides which of them fail or move
 * fewer bytes. shouldFail and transferLimit both go through hit, which filters by kind and path
 * before it counts. arm resets the count and the recorded descriptors, while disarm only stops the
 * hits.
 */
#include "file_seam.h"

#include <cerrno>
#include <string_view>
#include <unordered_map>

namespace fileseam {
namespace {
struct State {
  bool armed = false;
  FaultPlan plan;
  std::uint64_t count = 0;
  bool injected = false;
};
State& state() {
  static State s;
  return s;
}

// The path each open descriptor was opened by, kept while a plan aims at a path.
std::unordered_map<int, std::string>& openPaths() {
  static std::unordered_map<int, std::string> paths;
  return paths;
}

// Counts the operation and tells whether the plan hits it.
bool hit(FileOp op, const char* path) {
  State& s = state();
  // An operation the plan does not aim at returns before the count, so it does not advance towards
  // nth.
  if (s.plan.kind && *s.plan.kind != op) return false;
  if (!s.plan.pathContains.empty() &&
      (path == nullptr ||
       std::string_view(path).find(s.plan.pathContains) == std::string_view::npos))
    return false;
  ++s.count;
  if (!s.armed || s.plan.nth == 0) return false;
  // With nth 3, a persistent plan hits counts 3, 4, 5 and on; otherwise count 3 alone.
  return s.plan.persistent ? s.count >= s.plan.nth : s.count == s.plan.nth;
}
}  // namespace

namespace {
bool& syncFlag() {
  static bool on = true;
  return on;
}
}  // namespace

void setDurableSync(bool on) {
  syncFlag() = on;
}
bool durableSync() {
  return syncFlag();
}

void arm(const FaultPlan& plan) {
  State& s = state();
  s.armed = true;
  s.plan = plan;
  s.count = 0;
  s.injected = false;
  openPaths().clear();
}

void disarm() {
  state().armed = false;
}

int opened(int fd, const char* path) {
  const State& s = state();
  // disarm leaves the plan in place, so descriptors opened after it are still recorded under a
  // path plan.
  if (fd >= 0 && !s.plan.pathContains.empty()) openPaths()[fd] = path;
  return fd;
}

void closed(int fd) {
  if (!openPaths().empty()) openPaths().erase(fd);
}

const char* pathOf(int fd) {
  if (openPaths().empty()) return nullptr;
  const auto it = openPaths().find(fd);
  return it == openPaths().end() ? nullptr : it->second.c_str();
}

std::uint64_t counted() {
  return state().count;
}

bool injected() {
  return state().injected;
}

bool shouldFail(FileOp op, const char* path) {
  // hit runs first, so a partial plan still counts the operation it lets pass.
  if (!hit(op, path) || state().plan.partial) return false;
  state().injected = true;
  errno = EIO;
  return true;
}

std::ptrdiff_t transferLimit(FileOp op, const char* path, std::size_t n) {
  if (!hit(op, path)) return static_cast<std::ptrdiff_t>(n);
  if (state().plan.partial) {
    // A single byte cannot be split; it passes whole.
    if (n < 2) return static_cast<std::ptrdiff_t>(n);
    state().injected = true;
    // Rounds down: 5 bytes become 2, and the smallest split, 2 bytes, still moves 1.
    return static_cast<std::ptrdiff_t>(n / 2);
  }
  state().injected = true;
  errno = EIO;
  return -1;
}

}  // namespace fileseam
