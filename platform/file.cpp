#include "platform/file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <chrono>
#include <mutex>
#include <random>
#include <sys/file.h>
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
  const Runtime& runtime = Runtime::current();
  // Another game's data folder: nothing of this run is kept there.
  if (!runtime.holdsDataFolder()) throw IOError(2038, "File I/O Error.");
  fs::path dir = fs::absolute(runtime.dataDir() / "app-storage");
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

// The test seam: one relaxed load when no hook is set.
std::atomic<bool> g_hookSet{false};
std::mutex g_hookMutex;
std::function<int(FileStep, const fs::path&)> g_hook;

/// The errno the test seam asks this step to fail with; 0 to take it.
int hookSays(FileStep step, const fs::path& path) {
  if (!g_hookSet.load(std::memory_order_acquire)) return 0;
  std::function<int(FileStep, const fs::path&)> hook;
  {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    hook = g_hook;
  }
  return hook ? hook(step, path) : 0;
}

/// A sync's outcome: a file system that does not sync (EINVAL) is taken as
/// synced, as databases do, and `unsupported` set (when given) for the
/// caller to report.
int syncOutcome(int error, bool* unsupported) {
  if (error != EINVAL) return error;
  if (unsupported) *unsupported = true;
  return 0;
}

/// Syncs an open file's bytes to the disk; 0, or the errno.
int syncFile(int fd, const fs::path& path, bool* unsupported) {
  if (const int e = hookSays(FileStep::Sync, path)) return syncOutcome(e, unsupported);
  return syncOutcome(::fsync(fd) == 0 ? 0 : errno, unsupported);
}

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "not a file";
}

/// Random per process, so that processes whose sequences meet still differ.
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

/// The most digits a number of a name has: its reader (decimal) takes no more.
constexpr size_t kMostDigits = 18;
/// The largest sequence a name carries, all kMostDigits nines: a name the
/// game writes is always one it reads back.
constexpr uint64_t kLargestSequence = 999'999'999'999'999'999ull;
static_assert(kLargestSequence + 1 == 1'000'000'000'000'000'000ull && kMostDigits == 18);
/// How far the sequences of leftovers raise the process's own: a crafted
/// name's huge sequence leaves the game more names than it could ever write.
constexpr uint64_t kRaisedAtMost = 100'000'000'000'000'000ull;

/// The last sequence a new file of this process took; raised past those a
/// tidy-up finds (up to kRaisedAtMost).
std::atomic<uint64_t> g_sequence{0};

void raiseSequence(uint64_t seen) {
  seen = std::min(seen, kRaisedAtMost);
  uint64_t now = g_sequence.load();
  while (now < seen && !g_sequence.compare_exchange_weak(now, seen)) {
  }
}

/// The sequence of the process's next new file; never past kLargestSequence.
uint64_t nextSequence() {
  uint64_t now = g_sequence.load();
  while (!g_sequence.compare_exchange_weak(now, std::min(now + 1, kLargestSequence))) {
  }
  return std::min(now + 1, kLargestSequence);
}

constexpr size_t kNamePart = NewFile::kNamePart;
constexpr std::string_view kTmp = ".tmp-";
constexpr std::string_view kCut = ".cut";
/// In a new file's name in place of the checksum: a file written Unsynced,
/// which no start ever puts in place.
constexpr std::string_view kUnchecked = "none";

uint32_t crcOf(std::span<const uint8_t> bytes) {
  uLong crc = ::crc32(0L, Z_NULL, 0);
  for (size_t done = 0; done < bytes.size();) {
    const size_t part = std::min<size_t>(bytes.size() - done, 1u << 30);
    crc = ::crc32(crc, bytes.data() + done, uInt(part));
    done += part;
  }
  return uint32_t(crc);
}

uint32_t crcOf(std::string_view text) { return crcOf({reinterpret_cast<const uint8_t*>(text.data()), text.size()}); }

/// The part of a new file's name before its fields: ".<entry>.tmp-", or
/// for a name longer than kNamePart ".<its first kNamePart bytes>.cut<crc32
/// of the whole name>-".
std::string namePrefix(const std::string& entry) {
  if (entry.size() <= kNamePart) return "." + entry + std::string(kTmp);
  return "." + entry.substr(0, kNamePart) + std::string(kCut) + hex8(crcOf(entry)) + "-";
}

/// What a NewFile's name says.
struct TemporaryName {
  std::string part;  // the entry's name, or its first kNamePart bytes
  bool whole = false;
  uint32_t nameCrc = 0;  // cut: the whole name's crc32
  uint64_t sequence = 0;
  uint64_t minor = 0;  // the older form's count within one process
  uint64_t size = 0;
  uint32_t crc = 0;
  bool checked = true;  // false: the name carries no checksum (kUnchecked)
};

std::optional<uint64_t> decimal(std::string_view s) {
  if (s.empty() || s.size() > kMostDigits) return std::nullopt;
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

uint32_t hexValue(std::string_view s) {
  uint32_t v = 0;
  for (char c : s) v = v * 16 + uint32_t(c <= '9' ? c - '0' : c - 'a' + 10);
  return v;
}

/// ".<entry>.tmp-<sequence>-<random>-<size>-<crc or kUnchecked>", its cut form, or the
/// form of an older writer of this game ("-<pid>-<count>-<random>-<size>-<crc>",
/// all taken as older than the current form).
std::optional<TemporaryName> parseTemporaryName(std::string_view name) {
  if (name.size() < 2 || name[0] != '.') return std::nullopt;
  TemporaryName t;
  std::string_view rest;
  const size_t tmp = name.rfind(kTmp);
  const size_t cut = name.rfind(kCut);
  if (tmp != std::string_view::npos && tmp >= 2 && (cut == std::string_view::npos || tmp > cut)) {
    t.part = std::string(name.substr(1, tmp - 1));
    t.whole = t.part.size() <= kNamePart;
    if (!t.whole) return std::nullopt;
    rest = name.substr(tmp + kTmp.size());
  } else if (cut != std::string_view::npos && cut == 1 + kNamePart && name.size() > cut + kCut.size() + 9 &&
             isHex(name.substr(cut + kCut.size(), 8), 8) && name[cut + kCut.size() + 8] == '-') {
    t.part = std::string(name.substr(1, kNamePart));
    t.nameCrc = hexValue(name.substr(cut + kCut.size(), 8));
    rest = name.substr(cut + kCut.size() + 9);
  } else {
    return std::nullopt;
  }
  std::string_view fields[5];
  size_t n = 0;
  while (n < 5) {
    const size_t dash = rest.find('-');
    fields[n++] = rest.substr(0, dash);
    if (dash == std::string_view::npos) break;
    rest.remove_prefix(dash + 1);
    if (n == 5) return std::nullopt;
  }
  if (n == 4) {
    const auto sequence = decimal(fields[0]), size = decimal(fields[2]);
    t.checked = fields[3] != kUnchecked;
    if (!sequence || *sequence == 0 || !isHex(fields[1], 8) || !size || (t.checked && !isHex(fields[3], 8)))
      return std::nullopt;
    t.sequence = *sequence;
    t.size = *size;
    if (t.checked) t.crc = hexValue(fields[3]);
    return t;
  }
  if (n == 5) {
    const auto pid = decimal(fields[0]), count = decimal(fields[1]), size = decimal(fields[3]);
    if (!pid || *pid == 0 || !count || !isHex(fields[2], 8) || !size || !isHex(fields[4], 8)) return std::nullopt;
    t.minor = *count;
    t.size = *size;
    t.crc = hexValue(fields[4]);
    return t;
  }
  return std::nullopt;
}

/// A folder sync that failed after `entry` was put in place there.
WriteFailure unsyncedFolder(const fs::path& folder, const std::string& entry, int error) {
  return WriteFailure{error, "cannot sync the folder " + folder.string() + " after putting " + entry +
                                 " in place: " + errnoText(error)};
}

/// The temporary name an older writer of this game used: ".<name>.tmp-<16 hex>".
bool olderTemporaryName(std::string_view name) {
  const size_t at = name.rfind(kTmp);
  return name.size() > 1 && name[0] == '.' && at != std::string_view::npos && at >= 2 &&
         isHex(name.substr(at + kTmp.size()), 16);
}

/// Whether a parsed name is one of `entry`'s files.
bool namesEntry(const TemporaryName& t, const std::string& entry) {
  if (t.whole) return t.part == entry;
  return entry.size() > kNamePart && entry.compare(0, kNamePart, t.part) == 0 && crcOf(entry) == t.nameCrc;
}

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
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      entry_(std::move(other.entry_)),
      syncUnsupported_(other.syncUnsupported_) {
  other.path_.clear();
}

NewFile& NewFile::operator=(NewFile&& other) noexcept {
  if (this != &other) {
    discard();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    entry_ = std::move(other.entry_);
    syncUnsupported_ = other.syncUnsupported_;
    other.path_.clear();
  }
  return *this;
}

NewFile::~NewFile() { discard(); }

void NewFile::discard() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

std::optional<NewFile> NewFile::write(const fs::path& entry, std::span<const uint8_t> bytes, WriteFailure* why,
                                      Durability durability) {
  auto fail = [why](int error, std::string reason) -> std::optional<NewFile> {
    if (why) *why = WriteFailure{error, std::move(reason)};
    return std::nullopt;
  };
  const fs::path folder = entry.has_parent_path() ? entry.parent_path() : fs::path(".");
  std::error_code ec;
  fs::create_directories(folder, ec);
  // The name starts with a dot and ends unlike the entry; the sequence
  // orders an entry's files, and the size and checksum tell a whole file
  // from one cut short. A file written Unsynced is never put in place by a
  // later start (what it holds is fetched again), so its bytes are not
  // summed: a file too large to read in a frame costs no pass of its own.
  const std::string prefix = namePrefix(entry.filename().string());
  const std::string tail = "-" + hex8(processRandom()) + "-" + std::to_string(bytes.size()) + "-" +
                           (durability == Durability::Synced ? hex8(crcOf(bytes)) : std::string(kUnchecked));
  fs::path temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    temporary = folder / (prefix + std::to_string(nextSequence()) + tail);
    if (const int e = hookSays(FileStep::Create, temporary)) return fail(e, "cannot create " + temporary.string() + ": " + errnoText(e));
    // Never a file another writer made under the same name.
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) {
      const int e = errno;
      return fail(e, "cannot create " + temporary.string() + ": " + errnoText(e));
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
  int e = synced ? syncFile(fd_, path_, &syncUnsupported_) : 0;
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
  path_.clear();
  // Make the rename itself last.
  if (!synced) return true;
  const fs::path folder = entry_.has_parent_path() ? entry_.parent_path() : fs::path(".");
  if ((e = syncFolder(folder, &syncUnsupported_)) != 0) {
    const WriteFailure failure = unsyncedFolder(folder, entry_.filename().string(), e);
    return fail(failure.error, failure.reason);
  }
  return true;
}

int syncFolder(const fs::path& folder, bool* unsupported) {
  if (const int e = hookSays(FileStep::SyncFolder, folder)) return syncOutcome(e, unsupported);
  Descriptor dfd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dfd.get() < 0) return errno;
  return syncOutcome(::fsync(dfd.get()) == 0 ? 0 : errno, unsupported);
}

bool replaceFile(const fs::path& path, std::span<const uint8_t> bytes, std::string* reason, WriteFailure* failure,
                 Durability durability) {
  WriteFailure why;
  std::optional<NewFile> file = NewFile::write(path, bytes, &why, durability);
  if (file && file->commit(&why, durability)) return true;
  if (reason) *reason = why.reason;
  if (failure) *failure = why;
  return false;
}

FolderLock FolderLock::take(const fs::path& folder) {
  FolderLock lock;
  std::error_code ec;
  fs::create_directories(folder, ec);
  const fs::path file = folder / kLockName;
  auto open = [&file](int flags) {
    if (const int e = hookSays(FileStep::LockOpen, file)) {
      errno = e;
      return -1;
    }
    return ::open(file.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
  };
  int fd = open(O_RDWR | O_CREAT);
  if (fd < 0) {
    const int first = errno;
    // A folder that takes no new file may still hold the lock file; when it
    // does not, the first open's cause is the true one.
    if (first == EROFS || first == EACCES) fd = open(O_RDONLY);
    if (fd < 0) {
      lock.error_ = errno == ELOOP ? ELOOP : first;
      return lock;
    }
  }
  for (;;) {
    const int e = hookSays(FileStep::Lock, file);
    if (e == 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
    const int error = e ? e : errno;
    if (error == EINTR) continue;
    if (error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL) {
      // A file system without locks (some network ones): written without
      // one, as there is no other way to save there.
      lock.fd_ = fd;
      lock.error_ = error;
      return lock;
    }
    lock.error_ = error;
    ::close(fd);
    return lock;
  }
  lock.fd_ = fd;
  return lock;
}

std::string FolderLock::told(const fs::path& folder) const {
  if (held() && !withoutLock()) return "";
  if (!held() && error_ == EWOULDBLOCK) return std::string(kInUse) + " " + folder.string();
  const std::string cause = withoutLock()       ? "its file system does not lock files"
                            : error_ == ELOOP ? std::string("its ") + kLockName + " is a link, which is not used"
                                              : errnoText(error_);
  return "the data folder " + folder.string() + " cannot be locked (" + cause + ")" +
         (withoutLock() ? ": progress is saved, but another game on that folder would not be kept out" : "");
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(other.error_) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    error_ = other.error_;
  }
  return *this;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

Unfinished finishInterruptedWrites(const fs::path& folder, const TidyRules& rules) {
  struct Candidate {
    fs::path path;
    TemporaryName name;
  };
  std::vector<Candidate> mine;
  std::error_code ec;
  // The files read or removed; names are read without bound (it is cheap),
  // so a file of the entry is never missed among others.
  size_t looked = 0;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const auto parsed = parseTemporaryName(name);
    const bool older = !parsed && olderTemporaryName(name);
    if (!parsed && !older) continue;
    if (parsed) raiseSequence(parsed->sequence);
    if (!rules.entry.empty()) {
      if (parsed && namesEntry(*parsed, rules.entry)) mine.push_back(Candidate{it->path(), *parsed});
      continue;
    }
    if (!older && rules.keep && rules.keep(parsed->part, parsed->whole)) continue;
    if (looked == rules.bound) continue;
    ++looked;
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(it->path().c_str());
  }
  Unfinished out;
  if (rules.entry.empty() || mine.empty()) return out;
  // Newest first: the sequence of the writer's files never goes backwards.
  std::sort(mine.begin(), mine.end(), [](const Candidate& a, const Candidate& b) {
    if (a.name.sequence != b.name.sequence) return a.name.sequence > b.name.sequence;
    return a.name.minor > b.name.minor;
  });
  const fs::path entry = folder / rules.entry;
  auto keep = [&out](std::string reason, int error = 0) {
    out.reason = std::move(reason);
    out.error = error;
    return out;
  };
  struct stat est {};
  if (::lstat(entry.c_str(), &est) == 0 && !S_ISREG(est.st_mode)) {
    // Never renamed over: what stands there is dealt with first.
    out.notRegularEntry = true;
    return keep(std::string("a flush left by an earlier run waits, but ") + kindOf(est.st_mode) + " stands there");
  }
  for (size_t i = 0; i < mine.size(); ++i) {
    const Candidate& c = mine[i];
    // Older ones are never taken for newer: what is left unread waits,
    // the store held, for a later start.
    if (looked == rules.bound)
      return keep("more flushes left by earlier runs than one start reads; the rest wait for the next start");
    ++looked;
    struct stat st {};
    if (::lstat(c.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // A file larger than any the entry may hold, of another length than its
    // name says, or with no checksum to tell it whole, is no whole flush:
    // known bad, it goes unread.
    if (!c.name.checked || c.name.size > rules.maxBytes || uint64_t(st.st_size) != c.name.size) {
      ::unlink(c.path.c_str());
      continue;
    }
    const FileBytes file = readRegularFile(c.path, size_t(c.name.size));
    if (file.fault == FileBytes::Fault::Missing) continue;
    if (file.fault == FileBytes::Fault::Unreadable)
      return keep("a flush left by an earlier run cannot be read now (" + file.reason + ")", file.error);
    if (file.fault != FileBytes::Fault::None || file.bytes.size() != c.name.size || crcOf(file.bytes) != c.name.crc ||
        (rules.accepts && !rules.accepts(file.bytes))) {
      ::unlink(c.path.c_str());
      continue;
    }
    // Whole and the entry's: the older ones go first, so that no older one
    // can outlive it and be taken for newer at a later start.
    for (size_t k = i + 1; k < mine.size(); ++k)
      if (::unlink(mine[k].path.c_str()) != 0 && errno != ENOENT) {
        const int e = errno;
        return keep("an older flush left by an earlier run cannot be removed now (" + errnoText(e) + ")", e);
      }
    // Put in place as its writer would have: synced, renamed, the folder synced.
    Descriptor fd(::open(c.path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    int e = fd.get() < 0 ? errno : syncFile(fd.get(), c.path, &out.syncUnsupported);
    if (e) return keep("a flush left by an earlier run cannot be synced now (" + errnoText(e) + ")", e);
    e = hookSays(FileStep::Rename, c.path);
    if (e == 0 && ::rename(c.path.c_str(), entry.c_str()) != 0) e = errno;
    if (e) return keep("a flush left by an earlier run cannot be put in place now (" + errnoText(e) + ")", e);
    if ((e = syncFolder(folder, &out.syncUnsupported)) != 0) out.unsynced = unsyncedFolder(folder, rules.entry, e);
    return out;
  }
  return out;
}

int fileStepHook(FileStep step, const fs::path& path) { return hookSays(step, path); }

void setFileStepHookForTest(std::function<int(FileStep, const fs::path&)> hook) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  g_hook = std::move(hook);
  g_hookSet.store(static_cast<bool>(g_hook), std::memory_order_release);
}

}  // namespace rt
