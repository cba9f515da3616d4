#pragma once
// Files: the application storage folder (a folder "app-storage" inside the
// runtime's data folder, created when first asked for), paths within it, a
// byte stream to write or read a file whole, and the bounded reading and the
// replacing writing the display loader does in the data folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>

#include "platform/http.hpp"

namespace rt {

class File {
 public:
  File() = default;
  explicit File(std::filesystem::path nativePath);

  /// The application storage folder of the current runtime (created if missing).
  static File applicationStorageDirectory();

  /// A relative path below this one, or an absolute path as it is; "." and ".." resolved.
  File resolvePath(const std::string& path) const;
  bool exists() const;
  /// "file://" and the absolute path, with bytes outside letters, digits and
  /// "-._~/" percent-encoded.
  std::string url() const;
  std::string nativePath() const { return path_.string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

namespace FileMode {
inline constexpr const char* READ = "read";
/// Creates the file (and missing folders above it) or empties it.
inline constexpr const char* WRITE = "write";
}  // namespace FileMode

/// Failures raise the runtime's I/O error: a missing file to read (#3003),
/// a file that cannot be opened or written (#2038), a stream not open
/// (#2029), an operation against the open mode (#2037), reading past the end (#2030).
class FileStream {
 public:
  FileStream() = default;
  ~FileStream() { close(); }
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  void open(const File& file, std::string_view fileMode);
  /// Writes `length` bytes of `bytes` from `offset` (0: all from offset).
  void writeBytes(const ByteArray& bytes, size_t offset = 0, size_t length = 0);
  /// Reads `length` bytes (0: all that are left) into `bytes` at `offset`,
  /// growing it as needed.
  void readBytes(ByteArray& bytes, size_t offset = 0, size_t length = 0);
  size_t bytesAvailable() const;
  void close();

 private:
  enum class Mode { Closed, Read, Write } mode_ = Mode::Closed;
  std::fstream stream_;
  size_t size_ = 0;      // read mode: the file's size
  size_t position_ = 0;  // read mode: bytes read so far
};

/// A file read whole, or why it was not.
struct FileBytes {
  enum class Fault { None, Missing, NotRegular, TooLarge, Unreadable };
  Fault fault = Fault::None;
  ByteArray bytes;
  /// Why not, in a few words on one line ("not a regular file: a FIFO").
  std::string reason;
};

/// Reads the file at `path` whole if it is a regular file of at most
/// `maxBytes` bytes. The entry itself is judged, never what a link there
/// points to: a symbolic link, folder, FIFO, device or socket is refused
/// (NotRegular), and nothing blocks. A file over the limit is not read past
/// the limit and one byte.
FileBytes readRegularFile(const std::filesystem::path& path, size_t maxBytes);

/// Writes `bytes` as the file at `path`, creating missing folders above it:
/// they go to a new file in the same folder (".<name>.tmp-<random>"), which
/// is then renamed over the entry. Whatever the entry was (a link, a FIFO,
/// another file) is replaced, never followed or written through; a folder
/// there is left as it is and the write fails. False, with `reason` told,
/// when it fails; no new file is left behind then.
bool replaceFile(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string* reason = nullptr);

}  // namespace rt
