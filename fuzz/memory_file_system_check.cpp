// The in-memory file system against the real one: the same calls, on a folder of the real file
// system and on the memory one, give the same results and the same errors. Run by the normal
// build as a test, so that the fuzz targets' stand-in stays true to the system.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "memory_file_system.h"

namespace {

using Type = sys::Status::Type;

// Notes what each call gives, errno included; paths are given from the root of the files used.
class Recorder {
 public:
  Recorder(sys::FileSystem& fs, std::string root) : fs(fs), root_(std::move(root)) {}
  // Calls get the path with root_, labels the path without it, so that a line reads the same in
  // both runs.
  std::string at(const std::string& path) const { return root_ + path; }
  long note(const std::string& what, long result) {
    // The error text is added only to a negative result: after a success errno may hold anything
    // left from before, which could make equal results look different.
    lines.push_back(what + " -> " + std::to_string(result) +
                    (result < 0 ? std::string(" ") + std::strerror(errno) : ""));
    return result;
  }
  // A descriptor's number is the system's business; only whether there is one is compared.
  int open(const std::string& path, int flags, mode_t mode = 0666) {
    const int fd = fs.open(at(path).c_str(), flags, mode);
    note("open " + path + " " + std::to_string(flags), fd < 0 ? -1 : 0);
    return fd;
  }
  void stat(const std::string& path, bool follow) {
    sys::Status st;
    const int r = follow ? fs.stat(at(path).c_str(), st) : fs.lstat(at(path).c_str(), st);
    note((follow ? "stat " : "lstat ") + path + describe(r, st), r);
  }
  void fstat(int fd, const std::string& label) {
    sys::Status st;
    const int r = fs.fstat(fd, st);
    note("fstat " + label + describe(r, st), r);
  }
  void sameFile(const std::string& a, const std::string& b) {
    sys::Status x, y;
    fs.lstat(at(a).c_str(), x);
    fs.lstat(at(b).c_str(), y);
    // Device and inode numbers differ between the two systems, so only their being equal is noted.
    // Both files must exist, as the results of lstat() are not looked at.
    note("same " + a + " " + b, x.device == y.device && x.inode == y.inode);
  }

  sys::FileSystem& fs;
  std::vector<std::string> lines;

 private:
  static std::string describe(int r, const sys::Status& st) {
    if (r != 0) return {};
    std::string s = " type " + std::to_string(static_cast<int>(st.type)) + " bits " +
                    std::to_string(st.permissions);
    // Only a regular file's size is compared, since what a folder reports as its size depends on
    // the real file system. The bits above are in decimal: 0755 shows as 493.
    if (st.type == Type::Regular) s += " size " + std::to_string(st.size);
    return s;
  }
  std::string root_;
};

// Expects /fifo (a FIFO), /link -> a/f and /loop -> loop to be there.
void script(Recorder& r) {
  // The steps build on what earlier ones left, so moving one changes the results after it. No
  // result is judged here; main() only compares the two runs.
  sys::FileSystem& fs = r.fs;
  char buf[16] = {};
  r.note("mkdir /a", fs.mkdir(r.at("/a").c_str(), 0777));
  r.note("mkdir /a again", fs.mkdir(r.at("/a/").c_str(), 0777));
  r.note("mkdir /x/y", fs.mkdir(r.at("/x/y").c_str(), 0777));
  // a/f does not exist yet, so the link dangles: stat() has nothing to describe, while lstat()
  // describes the link.
  r.stat("/link", true);
  r.stat("/link", false);
  int fd = r.open("/a/f", O_WRONLY | O_CREAT | O_EXCL);
  r.note("write", fs.write(fd, "hello", 5));
  r.note("read write-only", fs.read(fd, buf, 1));
  r.note("close", fs.close(fd));
  r.note("close again", fs.close(fd));
  // Here and below, an open whose descriptor is dropped is one expected to fail, so nothing is
  // left to close.
  r.open("/a/f", O_WRONLY | O_CREAT | O_EXCL);
  r.open("/link", O_RDWR | O_CREAT | O_EXCL);
  r.open("/link", O_RDONLY | O_NOFOLLOW);
  r.stat("/link", true);
  r.stat("/loop", true);
  r.open("/link/", O_RDONLY);
  r.note("mkdir /a/f", fs.mkdir(r.at("/a/f").c_str(), 0777));
  r.note("mkdir /a/f/g", fs.mkdir(r.at("/a/f/g").c_str(), 0777));
  r.open("/a/f/g", O_RDONLY);
  r.open("/a/f/", O_RDONLY);
  r.open("/a/none", O_RDONLY);
  r.open("/a", O_WRONLY);
  r.open("/a", O_RDONLY | O_CREAT);
  r.open("/a/f", O_RDONLY | O_DIRECTORY);
  fd = r.open("/a", O_RDONLY | O_DIRECTORY);
  r.fstat(fd, "/a");
  r.note("read folder", fs.read(fd, buf, sizeof buf));
  fs.close(fd);
  // Without O_NONBLOCK this would wait for a writer that never comes.
  fd = r.open("/fifo", O_RDONLY | O_NONBLOCK);
  r.fstat(fd, "/fifo");
  r.note("read fifo", fs.read(fd, buf, sizeof buf));
  r.note("lseek fifo", fs.lseek(fd, 0, SEEK_SET));
  fs.close(fd);
  // The reading end is closed by now, so this open has no reader and must fail rather than wait.
  r.open("/fifo", O_WRONLY | O_NONBLOCK);

  fd = r.open("/a/f", O_RDWR | O_APPEND);
  r.note("lseek start", fs.lseek(fd, 0, SEEK_SET));
  // O_APPEND overrides the seek to 0: the two bytes follow "hello", which makes 7 bytes and puts
  // the position at 7.
  r.note("write appending", fs.write(fd, "XY", 2));
  r.note("lseek here", fs.lseek(fd, 0, SEEK_CUR));
  r.note("lseek before start", fs.lseek(fd, -1, SEEK_SET));
  r.note("lseek past end", fs.lseek(fd, 3, SEEK_END));
  r.note("read past end", fs.read(fd, buf, 4));
  r.note("lseek start", fs.lseek(fd, 0, SEEK_SET));
  // The bytes go into the label so that the content is compared too: "helloXY" when all 7 are
  // read, an empty text for any other count.
  r.note("read " + std::string(buf, fs.read(fd, buf, sizeof buf) == 7 ? 7 : 0), 0);
  const int other = r.open("/link", O_RDONLY);
  r.note("lock", fs.lockExclusive(fd));
  r.note("lock again", fs.lockExclusive(fd));
  // A second open of the same file in the same process shows whether the lock belongs to the open
  // file: it should be refused until fd is closed.
  r.note("lock by another open", fs.lockExclusive(other));
  fs.close(fd);
  r.note("lock once released", fs.lockExclusive(other));
  fs.close(other);
  fd = r.open("/a/f", O_WRONLY | O_TRUNC);
  r.fstat(fd, "truncated");
  r.note("fchmod", fs.fchmod(fd, 0640));
  r.note("fsync", fs.fsync(fd));
  fs.close(fd);
  r.stat("/a/f", true);
  r.note("fsync closed", fs.fsync(fd));

  r.note("mkdir /b", fs.mkdir(r.at("/b").c_str(), 0777));
  r.note("rename file onto folder", fs.rename(r.at("/a/f").c_str(), r.at("/b").c_str()));
  r.note("rename folder onto file", fs.rename(r.at("/b").c_str(), r.at("/a/f").c_str()));
  r.note("rename into itself", fs.rename(r.at("/a").c_str(), r.at("/a/s").c_str()));
  // /a still holds f, so it cannot be replaced; /b, replaced by /c below, is empty.
  r.note("rename onto full folder", fs.rename(r.at("/b").c_str(), r.at("/a").c_str()));
  r.note("mkdir /c", fs.mkdir(r.at("/c").c_str(), 0777));
  r.note("rename onto empty folder", fs.rename(r.at("/c").c_str(), r.at("/b").c_str()));
  r.note("rename missing", fs.rename(r.at("/none").c_str(), r.at("/b2").c_str()));
  r.note("rename into missing", fs.rename(r.at("/a/f").c_str(), r.at("/z/f").c_str()));
  r.note("rename onto a folder name", fs.rename(r.at("/a/f").c_str(), r.at("/a/h/").c_str()));
  r.note("rename onto itself", fs.rename(r.at("/a/f").c_str(), r.at("/a/f").c_str()));
  fd = r.open("/a/g", O_WRONLY | O_CREAT);
  fs.write(fd, "gg", 2);
  fs.close(fd);
  r.sameFile("/a/f", "/a/g");
  // Opened before the rename, to check that the descriptor stays with its node and still reads
  // "gg" once the name g is gone.
  fd = r.open("/a/g", O_RDONLY);
  r.note("rename over a file", fs.rename(r.at("/a/g").c_str(), r.at("/a/f").c_str()));
  r.note("read renamed open file", fs.read(fd, buf, sizeof buf));
  fs.close(fd);
  r.stat("/a/f", true);
  r.stat("/a/g", true);
  r.note("unlink folder", fs.unlink(r.at("/a").c_str()));
  r.note("unlink missing", fs.unlink(r.at("/a/none").c_str()));
  r.note("unlink below a file", fs.unlink(r.at("/a/f/x").c_str()));
  r.stat("/a/f/x", true);
  r.stat("/a/f/", false);
  r.stat("/a/./../a/f", true);
  r.note("unlink link", fs.unlink(r.at("/link").c_str()));
  r.stat("/a/f", true);
  std::vector<std::string> names;
  r.note("list /a", fs.listFolder(r.at("/a").c_str(), names));
  // By now f is the only name in /a, so the order in which a real folder lists its names cannot
  // make the runs differ.
  for (const std::string& name : names) r.note("  " + name, 0);
  r.note("list a file", fs.listFolder(r.at("/a/f").c_str(), names));

  std::string pattern = r.at("/a/.f.tmp-XXXXXX");
  fd = fs.mkstemp(pattern.data());
  // The name chosen differs from run to run, so only whether the X's were replaced is noted: 1 if
  // they were.
  r.note("mkstemp", fd < 0 ? -1 : pattern.find("XXXXXX") == std::string::npos);
  r.fstat(fd, "mkstemp");
  fs.close(fd);
  std::string bad = r.at("/a/x");
  r.note("mkstemp without X", fs.mkstemp(bad.data()));
  fd = r.open("/a/new", O_WRONLY | O_CREAT);
  // Shows the umask at work: 0666 without 022 leaves 0644, noted as 420. main() sets the process
  // to 022 because the memory system always answers that.
  r.fstat(fd, "created");
  fs.close(fd);
  r.open("/q/new", O_WRONLY | O_CREAT);
  r.open("/a/n2/", O_WRONLY | O_CREAT);
  r.note("umask", fs.umask());
}

}  // namespace

int main() {
  char root[] = "/tmp/schlagmerge-memory-check-XXXXXX";
  if (::mkdtemp(root) == nullptr) return 2;
  ::umask(022);
  Recorder real(sys::realFileSystem(), root);
  ::mkfifo(real.at("/fifo").c_str(), 0644);
  ::symlink("a/f", real.at("/link").c_str());
  ::symlink("loop", real.at("/loop").c_str());
  script(real);
  std::filesystem::remove_all(root);

  MemoryFileSystem memoryFs;
  // The same three nodes as in the real folder, with the same link targets; script() relies on
  // them.
  memoryFs.putOther("/fifo");
  memoryFs.putSymlink("/link", "a/f");
  memoryFs.putSymlink("/loop", "loop");
  Recorder memory(memoryFs, "");
  script(memory);

  int differ = 0;
  // Runs to the longer list, so a line that only one side has is printed against "(none)". Lines
  // are paired by position: one extra shifts all after it, which makes the first difference
  // printed the one to start from.
  for (std::size_t i = 0; i < std::max(real.lines.size(), memory.lines.size()); ++i) {
    const std::string a = i < real.lines.size() ? real.lines[i] : "(none)";
    const std::string b = i < memory.lines.size() ? memory.lines[i] : "(none)";
    if (a == b) continue;
    std::printf("real:   %s\nmemory: %s\n", a.c_str(), b.c_str());
    ++differ;
  }
  std::printf("%zu calls, %d differ\n", real.lines.size(), differ);
  return differ == 0 ? 0 : 1;
}
