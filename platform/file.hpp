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
/// Such a file's new name carries "none" for its checksum (see NewFile): no
/// start puts it in place (a leftover is removed), so its bytes are not
/// summed.
enum class Durability { Synced, Unsynced };

/// A file written in full beside the entry it is to replace, under a name no
/// other writer uses, not yet in the entry's place: the first half of the one
/// way the data folder is written. Once written, its bytes outlive the
/// process if it is killed before commit() (they are in the page cache), but
/// not a power cut: they reach the disk only when commit() syncs them. See
/// finishInterruptedWrites for what becomes of such a file.
class NewFile {
 public:
  /// Creates ".<entry name>.tmp-<sequence>-<random>-<size>-<crc32>" in the
  /// entry's folder (made when missing) with O_EXCL, the file itself never
  /// through a link, and writes `bytes` in it. The sequence grows with every
  /// new file of the process and starts past the leftovers' in the folders it
  /// tidied, so the newest of an entry's files has the largest, with one
  /// exception: a leftover raises it at most to 10^17, so that it never runs
  /// past the 18 digits a name's reader takes (every name written is one
  /// read back), and a leftover numbered past that (no run of the game's
  /// writes so many) stays numbered above the new files. An entry name longer
  /// than kNamePart bytes is cut to them, and the name says so (".cut<crc32
  /// of the whole name>-" in place of ".tmp-"). Nothing, with `why` told,
  /// when it could not be written whole; no file is left behind then.
  static std::optional<NewFile> write(const std::filesystem::path& entry, std::span<const uint8_t> bytes,
                                      WriteFailure* why = nullptr, Durability durability = Durability::Synced);
  NewFile(NewFile&& other) noexcept;
  NewFile& operator=(NewFile&& other) noexcept;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  /// Removes the file unless it was committed.
  ~NewFile();

  /// Puts the file in the entry's place: synced, renamed over the entry
  /// (whatever it is, never followed; a folder there fails the commit), the
  /// folder synced (no sync at all when Unsynced). False, with `why` told,
  /// when a step fails: before the rename the file is removed then; a folder
  /// sync that fails after it leaves the entry in place, not yet sure to
  /// outlive a power cut. A file system that cannot sync (EINVAL) counts as
  /// synced, and syncUnsupported() says so.
  bool commit(WriteFailure* why = nullptr, Durability durability = Durability::Synced);
  /// Whether a sync of the commit was refused as unsupported (EINVAL: the
  /// file system does not sync), for the caller to tell.
  bool syncUnsupported() const { return syncUnsupported_; }
  /// Removes the file.
  void discard();
  const std::filesystem::path& path() const { return path_; }
  const std::filesystem::path& entry() const { return entry_; }

  /// The longest part of an entry's name a new file's name carries whole.
  static constexpr size_t kNamePart = 100;

 private:
  NewFile(int fd, std::filesystem::path path, std::filesystem::path entry);
  int fd_ = -1;
  std::filesystem::path path_;
  std::filesystem::path entry_;
  bool syncUnsupported_ = false;
};

/// Writes `bytes` as the file at `path` the one way: NewFile::write, then
/// commit. False, with `reason` (and `failure`) told, when it fails; no new
/// file is left behind then.
bool replaceFile(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string* reason = nullptr,
                 WriteFailure* failure = nullptr, Durability durability = Durability::Synced);

/// Syncs a folder, so that the renames in it last; 0, or the errno. A file
/// system that cannot sync a folder (EINVAL) counts as synced, with
/// `unsupported` (when given) set.
int syncFolder(const std::filesystem::path& folder, bool* unsupported = nullptr);

/// The advisory lock (flock) on the file kLockName in a data folder. The one
/// runtime that holds it is the folder's only writer and the only one that
/// tidies it; the kernel lets it go however its process ends, so a kill
/// leaves no stale lock. Two takers conflict even in one process. The lock
/// file must stay while a game runs: a second game would lock a new one.
class FolderLock {
 public:
  static constexpr const char* kLockName = "escape.lock";
  /// Why a game does not write a folder another holds, in the player's
  /// words; the folder follows.
  static constexpr const char* kInUse = "another game is using the data folder";
  FolderLock() = default;
  /// Takes the lock on `folder` (made when missing) without waiting. Where
  /// the file system does not lock files, the folder is held without a lock.
  static FolderLock take(const std::filesystem::path& folder);
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();
  /// Whether this taker writes the folder: it holds the lock, or the file
  /// system has none (withoutLock).
  bool held() const { return fd_ >= 0; }
  /// Held, but the file system does not lock files (ENOLCK, EOPNOTSUPP,
  /// ENOSYS, EINVAL): another game on the folder would not be kept out.
  bool withoutLock() const { return held() && error_ != 0; }
  /// Not held: EWOULDBLOCK when another holds it, ELOOP when the lock file
  /// is a link, else the errno of the first step that failed (the open that
  /// would make the file, not a read-only open tried after it). Held
  /// without a lock: the lock's errno.
  int error() const { return error_; }
  /// What the player is told of `folder` for this lock: why it is not
  /// written ("another game is using the data folder DIR", "the data folder
  /// DIR cannot be locked (CAUSE)"), or that it is written without a lock;
  /// empty when held with one.
  std::string told(const std::filesystem::path& folder) const;

 private:
  int fd_ = -1;
  int error_ = 0;
};

/// The most files one tidy-up reads, or removes in a sweep (see
/// finishInterruptedWrites).
inline constexpr size_t kSweepBound = 10000;

/// How a tidy-up treats the new files left in a folder.
struct TidyRules {
  /// When set, the one entry (a store's file name) whose files are
  /// recovered: the newest whole one that `accepts` takes is put in the
  /// entry's place, older and broken ones removed; every other file is left
  /// alone. When empty, every file is removed but those of entries `keep`
  /// names (by the part of the name a file carries; `whole` false when it
  /// was cut).
  std::string entry;
  std::function<bool(std::string_view part, bool whole)> keep;
  /// The largest file recovered: a larger one is no flush of the entry.
  size_t maxBytes = 0;
  /// Whether a whole file's bytes may stand as the entry; null: all may.
  std::function<bool(std::span<const uint8_t>)> accepts;
  /// The most files a tidy-up reads, or removes in a sweep; names are read
  /// without bound, and an entry's files older than the one put in place
  /// are all removed (see finishInterruptedWrites).
  size_t bound = kSweepBound;
};

/// The files of an entry a tidy-up left because they could not be finished
/// now (a read, sync, rename or removal that failed, or an entry that is
/// not a regular file): the entry is to be held, never written over, until
/// a later start finishes them.
struct Unfinished {
  std::string reason;  // empty: finished
  int error = 0;
  bool notRegularEntry = false;  // a link, folder, FIFO ... stands as the entry
  /// Finished, but the folder sync after the rename failed: the flush is in
  /// place, not yet sure to outlive a power cut, as after a save whose
  /// commit failed there.
  std::optional<WriteFailure> unsynced;
  /// A sync was refused as unsupported (the file system does not sync).
  bool syncUnsupported = false;
};

/// Tidies the new files that writes of `folder` left when their process
/// died, by `rules`. Only the folder's FolderLock holder may call it, with
/// none of its own writes of those entries in flight: every file of ours
/// there is then a leftover, and each is newer than its entry (the one
/// writer removes a superseded or failed file before it puts a later one in
/// place). Only our own names are touched (never what merely ends like
/// them), and only regular files. Every name of the folder is read, so that
/// no file of the entry is missed however many others the folder holds. At
/// most `rules.bound` files are read (or, in a sweep, removed): the entry's
/// files are read newest first, and those a start could not read within the
/// bound are left for a later one, told as unfinished. Before the newest
/// whole one is put in place, every older file of the entry is removed,
/// unread and not counted against the bound (one left would be taken for
/// newer at a later start): that removal is bounded only by the names the
/// folder holds. What a read,
/// sync or rename could not do now is left for a later start (and told),
/// never removed.
Unfinished finishInterruptedWrites(const std::filesystem::path& folder, const TidyRules& rules);

/// Test seam: the steps of the data folder's reads and writes.
enum class FileStep {
  Open,
  Create,
  Write,
  Sync,
  Rename,
  SyncFolder,
  /// The opens of a data folder's lock file (kLockName).
  LockOpen,
  /// The lock itself (flock) on that file.
  Lock,
  /// A store's open waits for the writes of its file still in flight (told
  /// only when there are some, before it waits; the hook's errno is not used).
  AwaitWrites
};
/// Test seam: each step is told to the hook (from any thread) before it is
/// taken; an errno it returns fails the step as the system would. Null
/// removes the hook. Free when no hook is set.
void setFileStepHookForTest(std::function<int(FileStep, const std::filesystem::path&)> hook);
/// Test seam: tells the hook a step taken outside this file; its errno, or 0.
int fileStepHook(FileStep step, const std::filesystem::path& path);

}  // namespace rt
