#include "platform/file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <chrono>
#include <random>
#include <system_error>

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
    std::error_code ec;
    if (!fs::is_regular_file(file.path(), ec)) throw IOError(3003, "File or directory does not exist.");
    stream_.open(file.path(), std::ios::in | std::ios::binary);
    if (!stream_) throw IOError(2038, "File I/O Error.");
    size_ = static_cast<size_t>(fs::file_size(file.path(), ec));
    position_ = 0;
    mode_ = Mode::Read;
  } else if (fileMode == FileMode::WRITE) {
    std::error_code ec;
    if (file.path().has_parent_path()) fs::create_directories(file.path().parent_path(), ec);
    stream_.open(file.path(), std::ios::out | std::ios::binary | std::ios::trunc);
    if (!stream_) throw IOError(2038, "File I/O Error.");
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
  stream_.write(reinterpret_cast<const char*>(bytes.data() + offset), static_cast<std::streamsize>(length));
  if (!stream_) throw IOError(2038, "File I/O Error.");
}

void FileStream::readBytes(ByteArray& bytes, size_t offset, size_t length) {
  if (mode_ == Mode::Closed) throw IOError(2029, "This URLStream object does not have a stream opened.");
  if (mode_ != Mode::Read) throw IOError(2037, "Functions called in incorrect sequence, or earlier call was unsuccessful.");
  if (length == 0) length = bytesAvailable();
  if (length > bytesAvailable()) throw IOError(2030, "End of file was encountered.");
  if (bytes.size() < offset + length) bytes.resize(offset + length);
  stream_.read(reinterpret_cast<char*>(bytes.data() + offset), static_cast<std::streamsize>(length));
  if (static_cast<size_t>(stream_.gcount()) != length) throw IOError(2038, "File I/O Error.");
  position_ += length;
}

size_t FileStream::bytesAvailable() const { return mode_ == Mode::Read ? size_ - position_ : 0; }

void FileStream::close() {
  if (mode_ == Mode::Closed) return;
  stream_.close();
  mode_ = Mode::Closed;
  size_ = position_ = 0;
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
  /// Closes now; false when closing reports an error (a write not completed).
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

std::string errnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "not a file";
}

/// A name no other writer picks: random per process, counted per call.
std::string uniqueSuffix() {
  static const uint64_t seed = [] {
    uint64_t s = uint64_t(::getpid()) << 32 ^ uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    try {
      s ^= uint64_t(std::random_device{}()) << 16;
    } catch (...) {
      // The clock and the process id will do.
    }
    return s;
  }();
  static std::atomic<uint64_t> counter{0};
  uint64_t z = seed + 0x9E3779B97F4A7C15ull * ++counter;  // splitmix64
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  static constexpr char hex[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, z >>= 4) out[size_t(i)] = hex[z & 15];
  return out;
}

}  // namespace

FileBytes readRegularFile(const fs::path& path, size_t maxBytes) {
  FileBytes out;
  auto fail = [&out](FileBytes::Fault fault, std::string reason) {
    out.fault = fault;
    out.reason = std::move(reason);
    out.bytes.clear();
    return std::move(out);
  };
  // Not following a link, and not waiting for a FIFO's writer.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return fail(FileBytes::Fault::Missing, "no such file");
    if (error == ELOOP) return fail(FileBytes::Fault::NotRegular, "not a regular file: a symbolic link");
    return fail(FileBytes::Fault::Unreadable, errnoText(error));
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return fail(FileBytes::Fault::Unreadable, errnoText(errno));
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
      return fail(FileBytes::Fault::Unreadable, errnoText(errno));
    }
    if (n == 0) break;
    have += size_t(n);
  }
  if (have > limit) return fail(FileBytes::Fault::TooLarge, "more than " + std::to_string(limit) + " bytes");
  out.bytes.resize(have);
  return out;
}

bool replaceFile(const fs::path& path, std::span<const uint8_t> bytes, std::string* reason) {
  auto fail = [reason](std::string why) {
    if (reason) *reason = std::move(why);
    return false;
  };
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::error_code ec;
  fs::create_directories(folder, ec);
  // A short form of the entry's name keeps the new file's name within the
  // folder's limits; it starts with a dot and ends unlike the entry.
  const std::string name = path.filename().string().substr(0, 100);
  fs::path temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    temporary = folder / ("." + name + ".tmp-" + uniqueSuffix());
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return fail(errnoText(errno));
  }
  if (fd < 0) return fail("no new file could be made");
  Descriptor file(fd);
  auto discard = [&](std::string why) {
    file.close();
    ::unlink(temporary.c_str());
    return fail(std::move(why));
  };
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(file.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return discard(errnoText(errno));
    }
    done += size_t(n);
  }
  if (!file.close()) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return fail(errnoText(error));
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return fail(error == EISDIR ? "a folder is there" : errnoText(error));
  }
  return true;
}

}  // namespace rt
