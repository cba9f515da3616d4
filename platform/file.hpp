#pragma once
// Files: the application storage folder (a folder "app-storage" inside the
// runtime's data folder, created when first asked for), paths within it, a
// byte stream to write or read a file whole, and the one bounded reader and
// the one replacing writer of the data folder (stores and cached pictures).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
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
/// a file that cannot be read or written (#2038), a stream not open
/// (#2029), an operation against the open mode (#2037), reading past the end
/// (#2030). Reading is the data folder's one reader (a regular file, never
/// through a link, at most kMaxReadBytes); what is written reaches the file
/// the data folder's one way when the stream closes (close() raises #2038
/// when it cannot; the entry then keeps what it held).
class FileStream {
 public:
  static constexpr size_t kMaxReadBytes = 64u << 20;
  FileStream() = default;
  ~FileStream();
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
  std::filesystem::path path_;
  ByteArray bytes_;      // read: the file's bytes; write: those to write
  size_t position_ = 0;  // read mode: bytes read so far
};

/// The system's text for an errno value ("No space left on device").
std::string errnoText(int error);

/// A file read whole, or why it was not.
struct FileBytes {
  enum class Fault { None, Missing, NotRegular, TooLarge, Unreadable };
  Fault fault = Fault::None;
  ByteArray bytes;
  /// Why not, in a few words on one line ("not a regular file: a FIFO").
  std::string reason;
  /// NotRegular: the entry is a symbolic link (never followed).
  bool link = false;
  /// Unreadable: the errno of the open or read that failed.
  int error = 0;
};

/// Reads the file at `path` whole if it is a regular file of at most
/// `maxBytes` bytes. The entry itself is judged, never what a link there
/// points to: a symbolic link, folder, FIFO, device or socket is refused
/// (NotRegular), and nothing blocks. A file over the limit is not read past
/// the limit and one byte. This is the one reader of the data folder.
FileBytes readRegularFile(const std::filesystem::path& path, size_t maxBytes);

/// Why a write of the data folder failed: the errno of the step that failed
/// (0 when none applies) and a line naming the step and the file.
struct WriteFailure {
  int error = 0;
  std::string reason;
};

/// How long a replacing write lasts. Synced: the new file is synced before
/// its rename and the folder after it, so that the entry, after a crash, is
/// the old file or the new one, whole. Unsynced: nothing is synced (the
/// rename still puts a whole file in place for every reader while the
/// system runs, but after a crash the entry may be empty or cut short): for
/// files that can be fetched again and whose reader refuses a torn one.
enum class Durability { Synced, Unsynced };

/// A file written in full beside the entry it is to replace, under a name no
/// other writer uses, not yet in the entry's place: the first half of the one
/// way the data folder is written. Once written, its bytes outlive the
/// process (in the page cache) even if it is killed before commit(); see
/// finishInterruptedWrites for what becomes of such a file.
class NewFile {
 public:
  /// Creates ".<entry name>.tmp-<pid>-<count>-<random>-<size>-<crc32>" in the
  /// entry's folder (made when missing) with O_EXCL, never through a link,
  /// and writes `bytes` in it. Nothing, with `why` told, when it could not be
  /// written whole; no file is left behind then.
  static std::optional<NewFile> write(const std::filesystem::path& entry, std::span<const uint8_t> bytes,
                                      WriteFailure* why = nullptr);
  NewFile(NewFile&& other) noexcept;
  NewFile& operator=(NewFile&& other) noexcept;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  /// Removes the file unless it was committed.
  ~NewFile();

  /// Puts the file in the entry's place: synced, renamed over the entry
  /// (whatever it is, never followed; a folder there fails the commit), the
  /// folder synced (no sync at all when Unsynced). False, with `why` told,
  /// when a step fails; the file is removed then.
  bool commit(WriteFailure* why = nullptr, Durability durability = Durability::Synced);
  /// Removes the file.
  void discard();
  const std::filesystem::path& path() const { return path_; }
  const std::filesystem::path& entry() const { return entry_; }

 private:
  NewFile(int fd, std::filesystem::path path, std::filesystem::path entry);
  int fd_ = -1;
  std::filesystem::path path_;
  std::filesystem::path entry_;
};

/// Writes `bytes` as the file at `path` the one way: NewFile::write, then
/// commit. False, with `reason` (and `failure`) told, when it fails; no new
/// file is left behind then.
bool replaceFile(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string* reason = nullptr,
                 WriteFailure* failure = nullptr, Durability durability = Durability::Synced);

/// Syncs a folder, so that the renames in it last.
bool syncFolder(const std::filesystem::path& folder);

/// Tidies what writes of `folder` left behind when their process died:
/// every NewFile there whose process is gone (and the temporary names an
/// older writer used) is removed, at most kSweepBound entries looked at.
/// For an entry that `recover` accepts (by file name), the newest complete
/// file (its size and checksum those its name records) that is newer than
/// the entry is put in the entry's place first, unless the entry is a link
/// or anything else but a regular file. `only`, when given, limits the
/// work to the files of that one entry.
void finishInterruptedWrites(const std::filesystem::path& folder, const std::function<bool(const std::string&)>& recover,
                             const std::string& only = {});
inline constexpr size_t kSweepBound = 10000;

/// Test seam: the steps of the data folder's reads and writes.
enum class FileStep { Open, Create, Write, Sync, Rename, SyncFolder };
/// Test seam: each step is told to the hook (from any thread) before it is
/// taken; an errno it returns fails the step as the system would. Null
/// removes the hook.
void setFileStepHookForTest(std::function<int(FileStep, const std::filesystem::path&)> hook);

}  // namespace rt
