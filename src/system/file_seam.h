#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// Every file operation of the program passes through here, so that tests can make the Nth one
// fail: running as root, permission bits cannot provoke failures.
enum class FileOp {
  Open,
  Read,
  Write,
  Close,
  Copy,
  Rename,
  Delete,
  Fsync,
  Mkdir,
  Lock,
  Link,
  Access
};

namespace fileseam {

struct FaultPlan {
  std::optional<FileOp> kind{};  // empty: count every operation
  std::uint64_t nth = 0;         // 1-based index of the first failing operation; 0: none
  bool persistent = false;       // fail every counted operation from the nth on
  // Instead of failing, a hit Read or Write moves only part of its bytes (at least one), as the
  // system may do at any time. Hits on other operations then pass unharmed.
  bool partial = false;
  std::string pathContains{};  // when set, count only operations on paths containing it
};

// Starts counting from zero with the given plan.
void arm(const FaultPlan& plan);
// Stops injecting faults; the counters keep running.
void disarm();
// Operations counted since the last arm() (those matching the plan's kind).
std::uint64_t counted();
// Whether at least one fault was injected since the last arm().
bool injected();

// Tests that write thousands of small files can leave the disk syncs out; the fsync calls are
// still counted and can still be made to fail. On by default.
void setDurableSync(bool on);
bool durableSync();

// Arms a plan for the lifetime of the object, so that a failing test cannot leave it armed.
class Scoped {
 public:
  explicit Scoped(const FaultPlan& plan) { arm(plan); }
  ~Scoped() { disarm(); }
  Scoped(const Scoped&) = delete;
  Scoped& operator=(const Scoped&) = delete;
};

// Called by the file layer before each operation on path (for operations on an open file, the
// path it was opened by): true means "fail now" (errno is set to EIO).
bool shouldFail(FileOp op, const char* path);

// The file layer tells of each descriptor opened (returning fd) and closed, so that a plan aimed
// at a path can also hit the operations on files opened by that path. Descriptors are kept only
// under such a plan, from its arm() on: the program itself, which arms none, never pays for it.
int opened(int fd, const char* path);
void closed(int fd);
// The path fd was opened by, when the seam kept it; otherwise nullptr.
const char* pathOf(int fd);

// Called by the file layer before a Read or Write of n bytes: -1 means "fail now" (errno is
// set to EIO), otherwise the number of bytes to move (n, or fewer when a partial transfer is
// due).
std::ptrdiff_t transferLimit(FileOp op, const char* path, std::size_t n);

}  // namespace fileseam
