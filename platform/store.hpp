#pragma once
// Local stores (SharedObject): a named map of values written as one JSON file
// per store in the data folder, the data folder's one way (a new file, fsync,
// rename, folder fsync).
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/value.hpp"

namespace rt {

struct WriteFailure;
class FolderLock;
class NewFile;
struct LostSave;

class StoreData {
 public:
  /// The value of a key; undefined when absent.
  Value get(std::string_view key) const;
  /// Gives the key that value (a value set to what it holds already changes nothing).
  void set(const std::string& key, Value v);
  bool has(std::string_view key) const { return values_.find(key) != values_.end(); }
  void erase(std::string_view key);
  const std::map<std::string, Value, std::less<>>& values() const { return values_; }
  Value operator[](std::string_view key) const { return get(key); }

  /// Moves whenever a key is added or removed or its value becomes another
  /// (of another type, or another number or text), and when the store is
  /// read anew; never for a value set to what it was. No two changes of any
  /// store in the process have the same version, so two equal versions of a
  /// store hold the same values.
  uint64_t version() const { return version_; }

 private:
  friend class SharedObject;
  void changed();
  std::map<std::string, Value, std::less<>> values_;
  uint64_t version_ = 0;
};

class SharedObject {
 public:
  /// The store of that name in the current runtime (the same object for the
  /// same name).
  static std::shared_ptr<SharedObject> getLocal(const std::string& name);

  SharedObject(std::string name, std::filesystem::path file);
  ~SharedObject();
  SharedObject(const SharedObject&) = delete;
  SharedObject& operator=(const SharedObject&) = delete;
  const std::string& name() const { return name_; }
  const std::filesystem::path& file() const { return file_; }
  StoreData data;
  /// Writes all the store holds, never throwing. The text is written now,
  /// on this thread, to a new file beside the store's, so a flush that has
  /// returned outlives the process if it is killed (the next start puts it
  /// in place); it outlives a power cut only once the writer has synced it.
  /// Syncing it and putting it in the file's place run on the current
  /// runtime's store writer (on this thread when no runtime is current). The
  /// file on disk is always one whole flush; flushes reach the disk in the
  /// order asked, and a flush still queued when the same store flushes again
  /// is not put in place (the writer removes its file; the newer one is put
  /// in place in its own turn). Each write's outcome is traced and reported
  /// to the runtime's save teller, at once or, from the writer, at a later
  /// tick; the teller decides what the player reads of it (see SaveTeller).
  /// As every flush writes everything, the next flush writes what one that
  /// failed could not; the store stays unsaved until then, and
  /// retryIfUnsaved writes it once more. The runtime writes what is queued
  /// before it goes, even for stores already gone. Text that is not UTF-8 is written with U+FFFD in
  /// place of the bad bytes; a store too large to be written indented is
  /// written compact. True when the text was handed to the writer (or, with
  /// no runtime, written); false when it was not written: a text larger than
  /// kMaxFileBytes, which the reader would refuse, a store held (see open),
  /// or a new file that could not be written.
  bool flush();

  /// Reads the file. Only the data folder's holder (the runtime that holds
  /// its FolderLock, or a store on its own that took it) writes there; a
  /// store in a folder another game holds reads what is there, is held, and
  /// works in memory. The holder first puts in place a flush whose process
  /// died before the writer put it there (the newest whole new file of the
  /// store's that holds a JSON object sharing a key with a good store in
  /// place); one that cannot be read, synced or put in place now is left
  /// for a later start and the store is held. Only a regular file is read,
  /// never through a link, and at most kMaxFileBytes of it. A link, or a file
  /// that cannot be opened or read (too many open files, permissions, the
  /// disk), is held: left exactly as it is, the store opens empty and works
  /// in memory, and no flush of this run writes it; the player is told. An
  /// entry known to be bad (a folder, a FIFO, a device, a file that is
  /// larger, or that holds no JSON object, or one whose text the writer could
  /// not write back) is renamed aside ("<file>.unreadable-<time>"), reported,
  /// and the store opens empty. A text cut short or followed by stray bytes
  /// keeps the values before the fault; a value the store cannot take (of a
  /// kind it does not hold, or one the JSON reader refuses, as a lone
  /// surrogate escape or a number out of range) is dropped with a trace line,
  /// as is a key that cannot be read with its value: the other keys are kept,
  /// the original file is copied aside, and the store's file is written anew.
  /// Bytes that are not UTF-8 are replaced the same way. Of the copies set
  /// aside, the three newest are kept.
  void open();

  /// A store holds a few short values; a file far larger was not written by it.
  static constexpr size_t kMaxFileBytes = 1024 * 1024;
  /// How many copies of a store set aside are kept (the newest).
  static constexpr size_t kKeptAside = 3;

  /// Why this run neither writes nor replaces the store's file (its file
  /// could not be read for a passing reason, or is a link, or another game
  /// holds the folder); empty when it writes.
  const std::string& held() const { return held_; }

  /// Writes the store once more if its last write failed (or one still in
  /// flight does): after the writes queued before, by the writer, and only
  /// when no flush came after them. The end of a run calls it (see
  /// Runtime::retryFailedSaves).
  void retryIfUnsaved();

  /// Test hook: fail the next write after the temporary file is written.
  static void failNextRenameForTest();
  /// Test hook: the next write on the writer's thread throws.
  static void throwInNextWriteForTest();

 private:
  /// Whether the store's progress is on the disk, as its writes' outcomes
  /// tell; shared with the writer's jobs.
  struct SaveState;
  /// One write of the store, run by the writer.
  struct Write;
  enum class TextFault { None, TooLarge, Unwritable };
  /// The text a flush writes; with a fault, why there is none the reader
  /// would take is in `text`.
  TextFault serialize(std::string& text);
  /// Whether this store writes its folder (see open); held when not.
  bool claimFolder();
  bool takesLeftover(std::span<const uint8_t> bytes) const;
  void setAside(const std::string& why);
  void hold(const std::string& why, const std::string& shown);
  /// Records that flush number `flush` was lost here, on the main thread,
  /// and reports it (the trace, and the save teller).
  void lostHere(uint64_t flush, const LostSave& loss);
  /// Hands the write of flush number `flush` to the writer: the new file
  /// prepared, or, with none, `text` written once more if the last write
  /// failed. Whether it was handed (or, with no writer, written).
  bool hand(uint64_t flush, std::optional<NewFile> prepared, std::string text);
  std::string name_;
  std::filesystem::path file_;
  std::shared_ptr<SaveState> saves_;
  std::string held_;
  bool heldTraced_ = false;
  enum class Folder { Unknown, Ours, Refused } folder_ = Folder::Unknown;
  std::string refused_;
  /// A store on its own: the lock it took on its folder.
  std::unique_ptr<FolderLock> ownLock_;
  /// The size of the last text made, to make room for the next at once.
  size_t textSize_ = 0;
  /// Whether the last text made was compact (too large indented).
  bool textCompact_ = false;
};

/// A stored value read as a number: an int or Number, or text that reads as
/// one; nothing for NaN and every other value (absent, null, Boolean, other text).
std::optional<double> storedNumber(const Value& v);
/// A stored value read as an int: storedNumber truncated toward zero; nothing
/// when that is no number or lies outside the 32-bit range (never wrapped).
std::optional<int32_t> storedInt(const Value& v);
/// A stored value as trace lines show it: text quoted (quotedForTrace),
/// anything else as it converts to text.
std::string storedForTrace(const Value& v);

/// A file name that is safe for a store's name.
std::string storeFileName(std::string_view name);

}  // namespace rt
