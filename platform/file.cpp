#include "platform/file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <chrono>
#include <limits>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <mutex>
#include <random>
#include <signal.h>
#include <system_error>
#include <utility>
#include <vector>
#include <zlib.h>

#include "platform/errors.hpp"
#include "platform/http.hpp"
#include "platform/runtime.hpp"

namespace rt {

namespace fs = std::filesystem;

File::File(fs::path nativePath) : path_(std::move(nativePath)) {}

File File::applicationStorageDirectory() {
  fs::path dir = fs::absolute(Runtime::current().dataDir() / "app-storage");
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw IOError(2038, "File I/O Error.");
  return File(dir);
}

File File::resolvePath(const std::string& path) const { return File((path_ / path).lexically_normal()); }

bool File::exists() const {
  std::error_code ec;
  return !path_.empty() && fs::exists(path_, ec);
}

std::string File::url() const {
  return "file://" + percentEncode(fs::absolute(path_).generic_string(), "/");
}

void FileStream::open(const File& file, std::string_view fileMode) {
  close();
  if (fileMode == FileMode::READ) {
    // The data folder's one reader: a regular file, never through a link,
    // bounded.
    FileBytes read = readRegularFile(file.path(), kMaxReadBytes);
    if (read.fault == FileBytes::Fault::Missing || (read.fault == FileBytes::Fault::NotRegular && !read.link))
      throw IOError(3003, "File or directory does not exist.");
    if (read.fault != FileBytes::Fault::None) throw IOError(2038, "File I/O Error.");
    bytes_ = std::move(read.bytes);
    position_ = 0;
    path_ = file.path();
    mode_ = Mode::Read;
  } else if (fileMode == FileMode::WRITE) {
    // The bytes go to the file the data folder's one way when it closes.
    bytes_.clear();
    position_ = 0;
    path_ = file.path();
    mode_ = Mode::Write;
  } else {
    throw ArgumentError(2008, "Parameter fileMode must be one of the accepted values.");
  }
}

void FileStream::writeBytes(const ByteArray& bytes, size_t offset, size_t length) {
  if (mode_ == Mode::Closed) throw IOError(2029, "This URLStream object does not have a stream opened.");
  if (mode_ != Mode::Write) throw IOError(2037, "Functions called in incorrect sequence, or earlier call was unsuccessful.");
  if (offset > bytes.size()) return;
  if (length == 0 || length > bytes.size() - offset) length = bytes.size() - offset;
  if (bytes_.size() + length > kMaxReadBytes) throw IOError(2038, "File I/O Error.");
  bytes_.insert(bytes_.end(), bytes.begin() + std::ptrdiff_t(offset), bytes.begin() + std::ptrdiff_t(offset + length));
}

void FileStream::readBytes(ByteArray& bytes, size_t offset, size_t length) {
  if (mode_ == Mode::Closed) throw IOError(2029, "This URLStream object does not have a stream opened.");
  if (mode_ != Mode::Read) throw IOError(2037, "Functions called in incorrect sequence, or earlier call was unsuccessful.");
  if (length == 0) length = bytesAvailable();
  if (length > bytesAvailable()) throw IOError(2030, "End of file was encountered.");
  if (bytes.size() < offset + length) bytes.resize(offset + length);
  std::copy_n(bytes_.begin() + std::ptrdiff_t(position_), length, bytes.begin() + std::ptrdiff_t(offset));
  position_ += length;
}

size_t FileStream::bytesAvailable() const { return mode_ == Mode::Read ? bytes_.size() - position_ : 0; }

void FileStream::close() {
  if (mode_ == Mode::Closed) return;
  const bool write = mode_ == Mode::Write;
  mode_ = Mode::Closed;
  ByteArray bytes = std::move(bytes_);
  bytes_.clear();
  position_ = 0;
  if (write && !replaceFile(path_, bytes)) throw IOError(2038, "File I/O Error.");
}

FileStream::~FileStream() {
  try {
    close();
  } catch (const Error&) {
    // Nobody is left to tell; the entry keeps what it held.
  }
}

namespace {

/// A descriptor closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::mutex g_hookMutex;
std::function<int(FileStep, const fs::path&)> g_hook;

/// The errno the test seam asks this step to fail with; 0 to take it.
int hookSays(FileStep step, const fs::path& path) {
  std::function<int(FileStep, const fs::path&)> hook;
  {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    hook = g_hook;
  }
  return hook ? hook(step, path) : 0;
}

/// Syncs an open file's bytes to the disk; 0, or the errno.
int syncFile(int fd, const fs::path& path) {
  if (const int e = hookSays(FileStep::Sync, path)) return e;
  return ::fsync(fd) == 0 ? 0 : errno;
}

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "not a file";
}

/// Random per process, so that processes whose counts meet still differ.
uint32_t processRandom() {
  static const uint32_t r = [] {
    uint64_t s = uint64_t(::getpid()) << 32 ^ uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    try {
      s ^= uint64_t(std::random_device{}()) << 16;
    } catch (...) {
      // The clock and the process id will do.
    }
    s = (s ^ (s >> 30)) * 0xBF58476D1CE4E5B9ull;
    s = (s ^ (s >> 27)) * 0x94D049BB133111EBull;
    return uint32_t(s ^ (s >> 31));
  }();
  return r;
}

std::string hex8(uint32_t v) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08x", v);
  return buf;
}

/// The longest part of an entry's name a temporary name carries.
constexpr size_t kNamePart = 100;
constexpr std::string_view kTmp = ".tmp-";

/// What a NewFile's name says: ".<entry>.tmp-<pid>-<count>-<random>-<size>-<crc32>".
struct TemporaryName {
  std::string entry;  // as far as the name carries it
  bool entryWhole = false;
  long pid = 0;
  uint64_t count = 0;
  uint64_t size = 0;
  uint32_t crc = 0;
};

std::optional<uint64_t> decimal(std::string_view s) {
  if (s.empty() || s.size() > 18) return std::nullopt;
  uint64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + uint64_t(c - '0');
  }
  return n;
}

bool isHex(std::string_view s, size_t size) {
  return s.size() == size && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

std::optional<TemporaryName> parseTemporaryName(std::string_view name) {
  if (name.size() < 2 || name[0] != '.') return std::nullopt;
  const size_t at = name.rfind(kTmp);
  if (at == std::string_view::npos || at < 2) return std::nullopt;
  std::string_view rest = name.substr(at + kTmp.size());
  std::string_view fields[5];
  for (int i = 0; i < 5; ++i) {
    const size_t dash = rest.find('-');
    if ((dash == std::string_view::npos) != (i == 4)) return std::nullopt;
    fields[i] = rest.substr(0, dash);
    if (dash != std::string_view::npos) rest.remove_prefix(dash + 1);
  }
  const auto pid = decimal(fields[0]), count = decimal(fields[1]), size = decimal(fields[3]);
  if (!pid || *pid == 0 || !count || !isHex(fields[2], 8) || !size || !isHex(fields[4], 8)) return std::nullopt;
  TemporaryName t;
  t.entry = std::string(name.substr(1, at - 1));
  t.entryWhole = t.entry.size() < kNamePart;
  t.pid = long(*pid);
  t.count = *count;
  t.size = *size;
  t.crc = uint32_t(std::stoul(std::string(fields[4]), nullptr, 16));
  return t;
}

/// The temporary names older writers used: ".<name>.tmp-<16 hex>" and
/// "<name>.json.tmp".
bool olderTemporaryName(std::string_view name) {
  if (name.size() > 9 && name.substr(name.size() - 9) == ".json.tmp") return true;
  const size_t at = name.rfind(kTmp);
  return name.size() > 1 && name[0] == '.' && at != std::string_view::npos && at >= 2 &&
         isHex(name.substr(at + kTmp.size()), 16);
}

/// The NewFiles of this process not yet committed or discarded.
std::mutex g_inFlightMutex;
std::set<std::string>& inFlight() {
  static auto* files = new std::set<std::string>;  // never destroyed: writers may end late
  return *files;
}
void setInFlight(const fs::path& path, bool on) {
  std::lock_guard<std::mutex> lock(g_inFlightMutex);
  if (on) inFlight().insert(path.string());
  else inFlight().erase(path.string());
}

/// When process `pid` started, in seconds since the epoch; nothing when
/// that cannot be told.
std::optional<int64_t> processStart(long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  // Field 22 of the line, the 20th after the command's name: clock ticks
  // from boot.
  for (int i = 0; i < 20 && fields >> field; ++i) {
  }
  const auto ticks = decimal(field);
  std::ifstream bootStat("/proc/stat");
  std::string line;
  std::optional<uint64_t> boot;
  while (!boot && std::getline(bootStat, line))
    if (line.rfind("btime ", 0) == 0) boot = decimal(line.substr(6));
  const long hz = ::sysconf(_SC_CLK_TCK);
  if (!ticks || !boot || hz <= 0) return std::nullopt;
  return int64_t(*boot) + int64_t(*ticks / uint64_t(hz));
}

/// Whether the file's writer may still be at work: this process with the
/// file not yet done, or a process of that id that started before the file
/// was last written (an id taken again by a later process is not its writer).
bool writerAlive(const fs::path& path, long pid, int64_t mtimeSeconds) {
  if (pid == long(::getpid())) {
    std::lock_guard<std::mutex> lock(g_inFlightMutex);
    return inFlight().count(path.string()) != 0;
  }
  if (pid <= 0 || pid > long(std::numeric_limits<pid_t>::max())) return false;
  if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) return false;
  const auto started = processStart(pid);
  return !started || *started <= mtimeSeconds + 1;
}

uint32_t crcOf(std::span<const uint8_t> bytes) {
  uLong crc = ::crc32(0L, Z_NULL, 0);
  for (size_t done = 0; done < bytes.size();) {
    const size_t part = std::min<size_t>(bytes.size() - done, 1u << 30);
    crc = ::crc32(crc, bytes.data() + done, uInt(part));
    done += part;
  }
  return uint32_t(crc);
}

int64_t mtimeOf(const struct stat& st) { return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec; }

}  // namespace

std::string errnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

FileBytes readRegularFile(const fs::path& path, size_t maxBytes) {
  FileBytes out;
  auto fail = [&out](FileBytes::Fault fault, std::string reason, int error = 0) {
    out.fault = fault;
    out.reason = std::move(reason);
    out.error = error;
    out.bytes.clear();
    return std::move(out);
  };
  if (const int e = hookSays(FileStep::Open, path)) return fail(FileBytes::Fault::Unreadable, errnoText(e), e);
  // Not following a link, and not waiting for a FIFO's writer.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return fail(FileBytes::Fault::Missing, "no such file");
    if (error == ELOOP) {
      out.link = true;
      return fail(FileBytes::Fault::NotRegular, "not a regular file: a symbolic link");
    }
    // A socket cannot be opened at all: it is no file either.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
      return fail(FileBytes::Fault::NotRegular, std::string("not a regular file: ") + kindOf(st.st_mode));
    return fail(FileBytes::Fault::Unreadable, errnoText(error), error);
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return fail(FileBytes::Fault::Unreadable, errnoText(errno), errno);
  if (!S_ISREG(st.st_mode)) return fail(FileBytes::Fault::NotRegular, std::string("not a regular file: ") + kindOf(st.st_mode));
  const size_t limit = std::min(maxBytes, SIZE_MAX - 1);
  if (st.st_size < 0 || uintmax_t(st.st_size) > limit)
    return fail(FileBytes::Fault::TooLarge, "more than " + std::to_string(limit) + " bytes");
  // The file may grow while it is read: never more than the limit and one byte.
  out.bytes.resize(size_t(st.st_size) + 1);
  size_t have = 0;
  for (;;) {
    if (have == out.bytes.size()) {
      if (have > limit) return fail(FileBytes::Fault::TooLarge, "more than " + std::to_string(limit) + " bytes");
      out.bytes.resize(std::min(limit + 1, std::max<size_t>(have * 2, 4096)));
    }
    const ssize_t n = ::read(fd.get(), out.bytes.data() + have, out.bytes.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      return fail(FileBytes::Fault::Unreadable, errnoText(error), error);
    }
    if (n == 0) break;
    have += size_t(n);
  }
  if (have > limit) return fail(FileBytes::Fault::TooLarge, "more than " + std::to_string(limit) + " bytes");
  out.bytes.resize(have);
  return out;
}

NewFile::NewFile(int fd, fs::path path, fs::path entry) : fd_(fd), path_(std::move(path)), entry_(std::move(entry)) {}

NewFile::NewFile(NewFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), entry_(std::move(other.entry_)) {
  other.path_.clear();
}

NewFile& NewFile::operator=(NewFile&& other) noexcept {
  if (this != &other) {
    discard();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    entry_ = std::move(other.entry_);
    other.path_.clear();
  }
  return *this;
}

NewFile::~NewFile() { discard(); }

void NewFile::discard() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!path_.empty()) {
    ::unlink(path_.c_str());
    setInFlight(path_, false);
  }
  path_.clear();
}

std::optional<NewFile> NewFile::write(const fs::path& entry, std::span<const uint8_t> bytes, WriteFailure* why) {
  auto fail = [why](int error, std::string reason) -> std::optional<NewFile> {
    if (why) *why = WriteFailure{error, std::move(reason)};
    return std::nullopt;
  };
  const fs::path folder = entry.has_parent_path() ? entry.parent_path() : fs::path(".");
  std::error_code ec;
  fs::create_directories(folder, ec);
  // A short form of the entry's name keeps the new file's name within the
  // folder's limits; it starts with a dot and ends unlike the entry. The
  // size and checksum in the name tell a whole file from one cut short.
  static std::atomic<uint64_t> counter{0};
  const std::string name = entry.filename().string().substr(0, kNamePart);
  const std::string tail = "-" + std::to_string(bytes.size()) + "-" + hex8(crcOf(bytes));
  fs::path temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    temporary = folder / ("." + name + std::string(kTmp) + std::to_string(::getpid()) + "-" +
                          std::to_string(++counter) + "-" + hex8(processRandom()) + tail);
    if (const int e = hookSays(FileStep::Create, temporary)) return fail(e, "cannot create " + temporary.string() + ": " + errnoText(e));
    // Counted as this process's before it exists, so no sweep takes it.
    setInFlight(temporary, true);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
      const int e = errno;
      setInFlight(temporary, false);
      if (e != EEXIST) return fail(e, "cannot create " + temporary.string() + ": " + errnoText(e));
    }
  }
  if (fd < 0) return fail(EEXIST, "no new file could be made beside " + entry.string());
  NewFile file(fd, temporary, entry);
  auto broken = [&](int e) {
    file.discard();
    return fail(e, "cannot write " + temporary.string() + ": " + errnoText(e));
  };
  if (const int e = hookSays(FileStep::Write, temporary)) return broken(e);
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return broken(errno);
    }
    if (n == 0) return broken(EIO);
    done += size_t(n);
  }
  return file;
}

bool NewFile::commit(WriteFailure* why, Durability durability) {
  auto fail = [&](int error, std::string reason) {
    discard();
    if (why) *why = WriteFailure{error, std::move(reason)};
    return false;
  };
  if (path_.empty() || fd_ < 0) return fail(EBADF, "nothing to put in place of " + entry_.string());
  const bool synced = durability == Durability::Synced;
  int e = synced ? syncFile(fd_, path_) : 0;
  if (e) return fail(e, "cannot sync " + path_.string() + ": " + errnoText(e));
  if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR) {
    e = errno;
    return fail(e, "cannot close " + path_.string() + ": " + errnoText(e));
  }
  e = hookSays(FileStep::Rename, path_);
  if (e == 0 && ::rename(path_.c_str(), entry_.c_str()) != 0) e = errno;
  if (e)
    return fail(e, e == EISDIR ? "a folder is there" : "cannot rename " + path_.string() + " to " +
                                                            entry_.filename().string() + ": " + errnoText(e));
  setInFlight(path_, false);
  path_.clear();
  // Make the rename itself last.
  if (synced) syncFolder(entry_.has_parent_path() ? entry_.parent_path() : fs::path("."));
  return true;
}

bool syncFolder(const fs::path& folder) {
  Descriptor dfd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (const int e = hookSays(FileStep::SyncFolder, folder)) return e == 0;
  return dfd.get() >= 0 && ::fsync(dfd.get()) == 0;
}

bool replaceFile(const fs::path& path, std::span<const uint8_t> bytes, std::string* reason, WriteFailure* failure,
                 Durability durability) {
  WriteFailure why;
  std::optional<NewFile> file = NewFile::write(path, bytes, &why);
  if (file && file->commit(&why, durability)) return true;
  if (reason) *reason = why.reason;
  if (failure) *failure = why;
  return false;
}

void finishInterruptedWrites(const fs::path& folder, const std::function<bool(const std::string&)>& recover,
                             const std::string& only) {
  struct Candidate {
    fs::path path;
    TemporaryName name;
    int64_t mtime = 0;
  };
  std::map<std::string, std::vector<Candidate>> byEntry;
  std::error_code ec;
  size_t seen = 0;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end && seen < kSweepBound; it.increment(ec), ++seen) {
    const std::string name = it->path().filename().string();
    const auto parsed = parseTemporaryName(name);
    if (!only.empty() && !(parsed && parsed->entryWhole && parsed->entry == only)) continue;
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (!parsed) {
      if (olderTemporaryName(name)) ::unlink(it->path().c_str());
      continue;
    }
    if (writerAlive(it->path(), parsed->pid, int64_t(st.st_mtim.tv_sec))) continue;
    if (parsed->entryWhole && recover && recover(parsed->entry))
      byEntry[parsed->entry].push_back(Candidate{it->path(), *parsed, mtimeOf(st)});
    else
      ::unlink(it->path().c_str());
  }
  for (auto& [entryName, candidates] : byEntry) {
    // Newest first: by time, then by the order one process made them in.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
      if (a.mtime != b.mtime) return a.mtime > b.mtime;
      if (a.name.pid != b.name.pid) return a.name.pid > b.name.pid;
      return a.name.count > b.name.count;
    });
    const fs::path entry = folder / entryName;
    struct stat est {};
    const bool entryThere = ::lstat(entry.c_str(), &est) == 0;
    const bool replaceable = !entryThere || S_ISREG(est.st_mode);
    bool done = !replaceable;
    for (const Candidate& c : candidates) {
      if (!done && (!entryThere || c.mtime >= mtimeOf(est)) && c.name.size <= (size_t(1) << 30)) {
        const FileBytes file = readRegularFile(c.path, size_t(c.name.size));
        if (file.fault == FileBytes::Fault::None && file.bytes.size() == c.name.size &&
            crcOf(file.bytes) == c.name.crc) {
          // Whole: the flush it holds is put in place as its writer would have.
          Descriptor fd(::open(c.path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
          if (fd.get() >= 0 && syncFile(fd.get(), c.path) == 0 && ::rename(c.path.c_str(), entry.c_str()) == 0) {
            syncFolder(folder);
            done = true;
            continue;
          }
        }
      }
      ::unlink(c.path.c_str());
    }
  }
}

void setFileStepHookForTest(std::function<int(FileStep, const fs::path&)> hook) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  g_hook = std::move(hook);
}

}  // namespace rt
