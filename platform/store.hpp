#pragma once
// Local stores (SharedObject): a named map of values written as one JSON file
// per store in the data folder, atomically (temporary file, fsync, rename).
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/value.hpp"

namespace rt {

class StoreData {
 public:
  /// The value of a key; undefined when absent.
  Value get(std::string_view key) const;
  void set(const std::string& key, Value v) { values_[key] = std::move(v); }
  bool has(std::string_view key) const { return values_.find(key) != values_.end(); }
  void erase(std::string_view key);
  const std::map<std::string, Value, std::less<>>& values() const { return values_; }
  Value operator[](std::string_view key) const { return get(key); }

 private:
  friend class SharedObject;
  std::map<std::string, Value, std::less<>> values_;
};

class SharedObject {
 public:
  /// The store of that name in the current runtime (the same object for the
  /// same name).
  static std::shared_ptr<SharedObject> getLocal(const std::string& name);

  SharedObject(std::string name, std::filesystem::path file);
  const std::string& name() const { return name_; }
  const std::filesystem::path& file() const { return file_; }
  StoreData data;
  /// Writes the store; false (and a trace line) when it could not be written,
  /// never an exception. Every flush writes all the store holds, so what one
  /// flush could not write the next one writes. Text that is not UTF-8 is
  /// written with U+FFFD in place of the bad bytes.
  bool flush();

  /// Reads the file; a file that cannot be read or parsed is moved aside and
  /// reported, and the store opens empty. A value of a kind the store does not
  /// hold (an array, an object of another form) is dropped with a trace line:
  /// the other keys are kept, the original file is copied aside as an
  /// unreadable one is, and the store's file is written anew. Bytes that are
  /// not UTF-8 are replaced the same way; a file larger than kMaxFileBytes
  /// counts as unreadable.
  void open();

  /// A store holds a few short values; a file far larger was not written by it.
  static constexpr size_t kMaxFileBytes = 1024 * 1024;

  /// Test hook: fail the next flush after the temporary file is written.
  static void failNextRenameForTest();

 private:
  bool write();
  std::string name_;
  std::filesystem::path file_;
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
