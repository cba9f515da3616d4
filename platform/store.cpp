#include "platform/store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/file.hpp"
#include "platform/runtime.hpp"
#include "platform/text.hpp"

namespace rt {

using json = nlohmann::json;

namespace {
namespace fs = std::filesystem;

std::atomic<bool> g_failNextRename{false};
std::atomic<bool> g_throwInNextWrite{false};

json toJson(const Value& v) {
  switch (v.type()) {
    case Value::Type::Undefined: return json{{"undefined", true}};
    case Value::Type::Null: return nullptr;
    case Value::Type::Boolean: return v.toBoolean();
    case Value::Type::Int: return v.toInt();
    case Value::Type::Number: {
      double d = v.toNumber();
      if (!std::isfinite(d)) return json{{"number", numberToString(d)}};
      return json(d);
    }
    case Value::Type::String: return *v.asString();
  }
  return nullptr;
}

/// The value a JSON value stands for; nothing for a kind the store does not hold.
std::optional<Value> fromJson(const json& j) {
  if (j.is_null()) return Value::null();
  if (j.is_boolean()) return Value(j.get<bool>());
  if (j.is_number_unsigned()) {
    // Beyond the signed range too: kept as a number, never wrapped.
    const auto u = j.get<uint64_t>();
    if (u <= uint64_t(INT32_MAX)) return Value(static_cast<int>(u));
    return Value(static_cast<double>(u));
  }
  if (j.is_number_integer()) {
    auto i = j.get<int64_t>();
    if (i >= INT32_MIN && i <= INT32_MAX) return Value(static_cast<int>(i));
    return Value(static_cast<double>(i));
  }
  if (j.is_number()) return Value(j.get<double>());
  if (j.is_string()) return Value(j.get<std::string>());
  if (j.is_object() && j.contains("undefined")) return Value();
  if (j.is_object() && j.contains("number") && j["number"].is_string())
    return Value(stringToNumber(j["number"].get<std::string>()));
  return std::nullopt;
}


Runtime* currentRuntime() { return Runtime::hasCurrent() ? &Runtime::current() : nullptr; }

void traceLine(const std::string& s) {
  if (Runtime::hasCurrent()) Runtime::current().trace(oneLine(s));
}

/// A file name beside `file` for a copy of it that is kept for inspection;
/// no entry of that name exists (a link of that name counts).
fs::path asidePath(const fs::path& file) {
  auto stamp = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                   .count();
  std::error_code ec;
  auto aside = file;
  aside += ".unreadable-" + std::to_string(stamp);
  for (int n = 1; fs::exists(fs::symlink_status(aside, ec)); ++n) {
    aside = file;
    aside += ".unreadable-" + std::to_string(stamp) + "-" + std::to_string(n);
  }
  return aside;
}

/// The (time, count) of a set-aside copy's name suffix "<time>" or
/// "<time>-<count>"; nothing for any other suffix.
std::optional<std::pair<uint64_t, uint64_t>> asideOrder(std::string_view suffix) {
  auto number = [](std::string_view digits) -> std::optional<uint64_t> {
    if (digits.empty() || digits.size() > 18) return std::nullopt;
    uint64_t n = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + static_cast<uint64_t>(c - '0');
    }
    return n;
  };
  const size_t dash = suffix.find('-');
  const auto stamp = number(suffix.substr(0, dash));
  if (!stamp) return std::nullopt;
  if (dash == std::string_view::npos) return std::make_pair(*stamp, uint64_t{0});
  const auto count = number(suffix.substr(dash + 1));
  if (!count) return std::nullopt;
  return std::make_pair(*stamp, *count);
}

/// Removes the oldest copies of `file` set aside, keeping `keep`: only
/// regular files named exactly as the store names them are counted, and each
/// is removed itself (a link is never followed).
void trimAside(const fs::path& file, size_t keep) {
  const std::string prefix = file.filename().string() + ".unreadable-";
  std::vector<std::pair<std::pair<uint64_t, uint64_t>, fs::path>> copies;
  std::error_code ec;
  for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    const auto order = asideOrder(std::string_view(name).substr(prefix.size()));
    std::error_code sec;
    if (!order || it->symlink_status(sec).type() != fs::file_type::regular) continue;
    copies.emplace_back(*order, it->path());
  }
  if (copies.size() <= keep) return;
  std::sort(copies.begin(), copies.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (size_t i = keep; i < copies.size(); ++i) fs::remove(copies[i].second, ec);
}

std::span<const uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

/// The cause of a failed write in the player's words.
std::string plainCause(const WriteFailure& f) {
  switch (f.error) {
    case EROFS: return "the data folder is read-only";
    case EACCES:
    case EPERM: return "the data folder may not be written to (permission denied)";
    case ENOSPC: return "the disk is full";
    case EDQUOT: return "the disk quota is used up";
    case EFBIG: return "the file is larger than the system allows";
    case EIO: return "the disk reported an input/output error";
    case EMFILE:
    case ENFILE: return "too many files are open";
    case EISDIR: return "a folder stands where the file goes";
    case 0: return f.reason;
    default: return errnoText(f.error);
  }
}

/// Reports a cause of the store's or its folder's to the save teller, which
/// tells it once a run (main thread; nothing without a runtime).
void tellOnceARun(const std::string& s) {
  if (Runtime::hasCurrent()) Runtime::current().saveTeller().onceARun(oneLine(s));
}

/// Reports that the data folder's file system does not sync (main thread).
void reportNoSync() {
  if (!Runtime::hasCurrent()) return;
  Runtime& runtime = Runtime::current();
  if (runtime.saveTeller().noSync()) runtime.trace(SaveTeller::kNoSync);
}

/// The one registry of store writes in flight: each file's writes handed to
/// a writer and not yet done. A store opened meanwhile waits for its file's,
/// so that a store read in this process sees every flush asked before it.
/// (Never destroyed: a writer may still end a write while the program's
/// statics go.)
class Writes {
 public:
  static Writes& of() {
    static Writes* w = new Writes;
    return *w;
  }
  void await(const std::string& file) {
    std::unique_lock<std::mutex> lock(m_);
    if (files_.find(file) == files_.end()) return;
    lock.unlock();
    fileStepHook(FileStep::AwaitWrites, file);
    lock.lock();
    done_.wait(lock, [&] { return files_.find(file) == files_.end(); });
  }

  /// A write in flight, from the flush that hands it over until the writer
  /// is done with it and has posted what it found: counted here and, as the
  /// runtime's outstanding work, on the runtime. Its end uncounts both.
  class Ticket {
   public:
    Ticket(Runtime& runtime, const fs::path& file) : file_(file.string()), mark_(runtime) { of().begin(file_); }
    ~Ticket() {
      of().end(file_);
      mark_.release();
    }
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;

   private:
    std::string file_;
    Outstanding mark_;
  };

 private:
  void begin(const std::string& file) {
    std::lock_guard<std::mutex> lock(m_);
    ++files_[file];
  }
  void end(const std::string& file) {
    {
      std::lock_guard<std::mutex> lock(m_);
      auto it = files_.find(file);
      if (it != files_.end() && --it->second == 0) files_.erase(it);
    }
    done_.notify_all();
  }
  std::mutex m_;
  std::condition_variable done_;
  std::map<std::string, int> files_;
};

/// The folder a store's file is in.
fs::path folderOf(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

/// Whether two paths name one folder.
bool sameFolder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  const bool same = fs::equivalent(a, b, ec);
  if (!ec) return same;
  return fs::absolute(a, ec).lexically_normal() == fs::absolute(b, ec).lexically_normal();
}

/// Appends an integer in decimal, as the JSON writer writes it.
void appendInt(std::string& out, int i) {
  char digits[12];
  char* const end = digits + sizeof digits;
  char* p = end;
  uint32_t rest = i < 0 ? 0u - uint32_t(i) : uint32_t(i);
  do {
    *--p = char('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (i < 0) *--p = '-';
  out.append(p, end);
}

/// Appends a store's values to `out` as the JSON reader's own writer writes
/// that object (indented by one space, or compact), in the same bytes: bytes
/// that are not UTF-8 become U+FFFD. Plain printable ASCII text, what a
/// store mostly holds, is copied as it is, and an integer written in
/// decimal; any other text and every other value goes through the JSON
/// writer.
void dumpValues(std::string& out, const std::map<std::string, Value, std::less<>>& values, bool indented) {
  if (values.empty()) {
    out += "{}";
    return;
  }
  nlohmann::detail::serializer<json> writer(nlohmann::detail::output_adapter<char, std::string>(out), ' ',
                                            json::error_handler_t::replace);
  auto text = [&](const std::string& s) {
    const bool plain = std::all_of(s.begin(), s.end(), [](char c) {
      const auto b = static_cast<unsigned char>(c);
      return b >= 0x20 && b < 0x80 && b != '"' && b != '\\';
    });
    if (plain) {
      out += '"';
      out += s;
      out += '"';
    } else {
      writer.dump(json(s), indented, false, 1, 1);
    }
  };
  out += indented ? "{\n" : "{";
  bool first = true;
  for (const auto& [key, value] : values) {
    if (!first) out += indented ? ",\n" : ",";
    first = false;
    if (indented) out += ' ';
    text(key);
    out += indented ? ": " : ":";
    if (const std::string* s = value.asString())
      text(*s);
    else if (value.type() == Value::Type::Int)
      appendInt(out, value.toInt());
    else
      writer.dump(toJson(value), indented, false, 1, 1);
  }
  out += indented ? "\n}" : "}";
}

/// The raw texts of a JSON object's members: each key (with its quotes) and
/// its value. Used when the object as a whole cannot be parsed, so that each
/// value can be parsed on its own. Strings, escapes and nesting are honoured.
/// Where the text stops being an object of that form (cut short, a key that
/// is no string, an empty value, brackets that do not match, anything after
/// the object), `fault` is that byte: the members before it are whole. A
/// value at the very end of a text cut short counts when it shows its own end
/// (a closing quote or bracket, or a space after it).
struct RawMember {
  std::string_view key;
  std::string_view value;
};
struct RawMembers {
  std::vector<RawMember> members;
  std::optional<size_t> fault;
};
RawMembers splitMembers(std::string_view t) {
  constexpr auto npos = std::string_view::npos;
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  RawMembers out;
  size_t i = 0;
  auto skipSpace = [&] {
    while (i < t.size() && isSpace(t[i])) ++i;
  };
  auto fault = [&](size_t at) {
    out.fault = at;
    return std::move(out);
  };
  // One past the closing quote of the string opening at t[at].
  auto stringEnd = [&](size_t at) -> size_t {
    for (size_t k = at + 1; k < t.size(); ++k) {
      if (t[k] == '\\') ++k;
      else if (t[k] == '"') return k + 1;
    }
    return npos;
  };
  skipSpace();
  if (i >= t.size() || t[i] != '{') return fault(i);
  ++i;
  skipSpace();
  bool closed = i < t.size() && t[i] == '}';
  if (closed) ++i;
  while (!closed) {
    skipSpace();
    const size_t memberStart = i;
    if (i >= t.size() || t[i] != '"') return fault(i);
    const size_t keyEnd = stringEnd(i);
    if (keyEnd == npos) return fault(memberStart);
    RawMember m;
    m.key = t.substr(i, keyEnd - i);
    i = keyEnd;
    skipSpace();
    if (i >= t.size() || t[i] != ':') return fault(memberStart);
    ++i;
    skipSpace();
    const size_t start = i;
    std::vector<char> open;  // the closing bracket each open one awaits
    for (; i < t.size(); ++i) {
      const char c = t[i];
      if (c == '"') {
        const size_t end = stringEnd(i);
        if (end == npos) return fault(memberStart);
        i = end - 1;
      } else if (c == '[' || c == '{') {
        open.push_back(c == '[' ? ']' : '}');
      } else if (c == ']' || c == '}') {
        if (open.empty()) {
          if (c == '}') break;
          return fault(memberStart);
        }
        if (open.back() != c) return fault(memberStart);
        open.pop_back();
      } else if (c == ',' && open.empty()) {
        break;
      }
    }
    size_t end = i;
    while (end > start && isSpace(t[end - 1])) --end;
    if (end == start) return fault(memberStart);
    m.value = t.substr(start, end - start);
    if (i >= t.size()) {
      // Cut short: the last value counts only when it shows its own end.
      const char last = t[end - 1];
      if (open.empty() && (last == '"' || last == ']' || last == '}' || end < t.size())) out.members.push_back(m);
      return fault(t.size());
    }
    out.members.push_back(m);
    closed = t[i] == '}';
    ++i;
  }
  skipSpace();
  if (i != t.size()) return fault(i);
  return out;
}
}  // namespace

/// A lost save: its trace line, and what the player reads of it.
struct LostSave {
  std::string trace;
  std::string line;
};

namespace {
LostSave lossOf(const std::string& name, const fs::path& file, const WriteFailure& why) {
  return {oneLine("store \"" + name + "\" could not be written (" + why.reason + "): " + file.string()),
          oneLine("progress could not be saved: " + plainCause(why))};
}

/// What one write of a store found, for the trace and the save teller: made
/// where the write ran, reported on the main thread.
struct WriteFound {
  uint64_t store = 0;  // the store's number for the save teller
  uint64_t flush = 0;  // the flush the write was of
  enum class Outcome { Nothing, Saved, Lost } outcome = Outcome::Nothing;
  std::string trace;  // may be empty
  std::string loss;   // Lost: what the player reads
  bool syncUnsupported = false;
  bool saysAnything() const { return outcome != Outcome::Nothing || syncUnsupported || !trace.empty(); }
};

/// Traces what a write found and reports it to the save teller, which
/// decides what the player reads (main thread).
void report(Runtime& runtime, const WriteFound& found) {
  SaveTeller& teller = runtime.saveTeller();
  if (found.syncUnsupported && teller.noSync()) runtime.trace(SaveTeller::kNoSync);
  if (!found.trace.empty()) runtime.trace(found.trace);
  if (found.outcome == WriteFound::Outcome::Lost) teller.lost(found.store, found.flush, found.loss);
  if (found.outcome == WriteFound::Outcome::Saved) teller.saved(found.store, found.flush);
}

/// The numbers of the process's stores, handed out in turn.
std::atomic<uint64_t> g_storeNumbers{0};
}  // namespace

/// Whether a store's progress is on the disk, as its writes' outcomes tell:
/// the newest flush whose outcome is known and whether it failed, and how
/// many writes are in flight. A flush's outcome that comes after a newer
/// one's says nothing more (a write with the writer may end after a newer
/// flush failed at once). Shared with the writer's jobs (any thread), so a
/// store may go before its write ran.
struct SharedObject::SaveState {
  /// The store's number for the save teller.
  const uint64_t store = ++g_storeNumbers;
  /// The ticket of the newest flush handed to the writer: a write whose
  /// ticket is older has a newer one behind it and removes its own file.
  std::atomic<uint64_t> latest{0};

  /// The next flush's number (main thread).
  uint64_t nextFlush() { return ++flushes_; }
  /// A write starts: in flight until it ends (record, or wroteNothing).
  void writeStarts() {
    std::lock_guard<std::mutex> lock(m_);
    ++inFlight_;
  }
  /// Records whether flush number `flush` failed; `started`: its write was
  /// in flight (writeStarts) and has ended. True when it is a save that puts
  /// right the store's failure before it.
  bool record(uint64_t flush, bool failed, bool started) {
    std::lock_guard<std::mutex> lock(m_);
    if (started) --inFlight_;
    if (flush < newest_) return false;
    newest_ = flush;
    const bool mended = unsaved_ && !failed;
    unsaved_ = failed;
    return mended;
  }
  /// A write in flight ended writing nothing: a newer flush was behind it,
  /// or it was a last try that the write before it made needless.
  void wroteNothing() {
    std::lock_guard<std::mutex> lock(m_);
    --inFlight_;
  }
  /// Whether the newest outcome known is a failure, or a write still in
  /// flight may end in one.
  bool mayBeUnsaved() {
    std::lock_guard<std::mutex> lock(m_);
    return unsaved_ || inFlight_ > 0;
  }
  bool lastFailed() {
    std::lock_guard<std::mutex> lock(m_);
    return unsaved_;
  }

 private:
  std::mutex m_;
  uint64_t flushes_ = 0;
  uint64_t newest_ = 0;   // the flush of the newest outcome known
  bool unsaved_ = false;  // that outcome was a failure
  int inFlight_ = 0;
};

/// One write of a store: its flush's new file put in place, or, for a last
/// try (no file), `text` written only if the write before it failed. Run
/// once: by the writer or, with none, where it was handed.
struct SharedObject::Write {
  std::shared_ptr<SaveState> state;
  std::string name;
  fs::path file;
  uint64_t flush = 0;
  /// The newest flush handed when this one was: a newer one supersedes it.
  uint64_t ticket = 0;
  std::optional<NewFile> prepared;
  std::string text;
  std::atomic<bool> ran{false};

  /// Writes, records the outcome on the store's state and says what it
  /// found (nothing when it ran already).
  WriteFound run() {
    WriteFound found;
    found.store = state->store;
    found.flush = flush;
    if (ran.exchange(true)) return found;
    WriteFailure why;
    const Result result = put(why);
    found.syncUnsupported = prepared && prepared->syncUnsupported();
    if (result == Result::Nothing) {
      state->wroteNothing();
      return found;
    }
    const bool failed = result == Result::Failed;
    const bool mended = state->record(flush, failed, true);
    if (failed) {
      LostSave loss = lossOf(name, file, why);
      found.outcome = WriteFound::Outcome::Lost;
      found.trace = std::move(loss.trace);
      found.loss = std::move(loss.line);
    } else {
      found.outcome = WriteFound::Outcome::Saved;
      if (mended) found.trace = "store \"" + name + "\" written after a failed write: " + file.string();
    }
    return found;
  }

 private:
  enum class Result { Nothing, Saved, Failed };
  /// The write itself; whatever it throws is a failure.
  Result put(WriteFailure& why) {
    try {
      if (state->latest.load() != ticket) {
        if (prepared) prepared->discard();
        return Result::Nothing;
      }
      if (!prepared) {
        if (!state->lastFailed()) return Result::Nothing;
        prepared = NewFile::write(file, bytesOf(text), &why);
        if (!prepared) return Result::Failed;
      }
      if (g_throwInNextWrite.exchange(false)) throw std::runtime_error("a write that throws, on purpose");
      if (g_failNextRename.exchange(false)) {
        prepared->discard();
        why = WriteFailure{0, "the rename was failed on purpose"};
        return Result::Failed;
      }
      return prepared->commit(&why) ? Result::Saved : Result::Failed;
    } catch (const std::exception& e) {
      if (prepared) prepared->discard();
      why = WriteFailure{0, std::string("the write raised an error: ") + e.what()};
    } catch (...) {
      if (prepared) prepared->discard();
      why = WriteFailure{0, "the write raised an error"};
    }
    return Result::Failed;
  }
};

Value StoreData::get(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? Value() : it->second;
}

namespace {
/// The versions of every store of the process, handed out in turn.
std::atomic<uint64_t> g_storeVersions{0};

/// Whether two values are one: the same type and the same Boolean, number or
/// text (a Number's NaN is itself, and 0 is -0, as their texts are).
bool sameValue(const Value& a, const Value& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Value::Type::Boolean: return a.toBoolean() == b.toBoolean();
    case Value::Type::Int: return a.toInt() == b.toInt();
    case Value::Type::Number: {
      const double x = a.toNumber(), y = b.toNumber();
      return x == y || (std::isnan(x) && std::isnan(y));
    }
    case Value::Type::String: return *a.asString() == *b.asString();
    default: return true;
  }
}
}  // namespace

void StoreData::changed() { version_ = ++g_storeVersions; }

void StoreData::set(const std::string& key, Value v) {
  // try_emplace leaves v as it is when the key is there.
  auto [it, added] = values_.try_emplace(key, std::move(v));
  if (!added) {
    if (sameValue(it->second, v)) return;
    it->second = std::move(v);
  }
  changed();
}

void StoreData::erase(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  changed();
}

std::optional<double> storedNumber(const Value& v) {
  double d;
  if (v.isNumeric()) {
    d = v.toNumber();
  } else if (const std::string* text = v.asString()) {
    // Blank text converts to 0, but holds no number.
    if (text->find_first_not_of(" \t\n\r\f\v") == std::string::npos) return std::nullopt;
    d = stringToNumber(*text);
  } else {
    return std::nullopt;
  }
  if (std::isnan(d)) return std::nullopt;
  return d;
}

std::optional<int32_t> storedInt(const Value& v) {
  const std::optional<double> d = storedNumber(v);
  if (!d || !std::isfinite(*d)) return std::nullopt;
  const double whole = std::trunc(*d);
  if (whole < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
      whole > static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::nullopt;
  return static_cast<int32_t>(whole);
}

std::string storedForTrace(const Value& v) {
  if (const std::string* text = v.asString()) return quotedForTrace(*text);
  return v.toString();
}

std::string storeFileName(std::string_view name) {
  std::string out;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (ok) {
      out += c;
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
      out += buf;
    }
  }
  if (out.empty()) out = "%";
  return out + ".json";
}

std::shared_ptr<SharedObject> SharedObject::getLocal(const std::string& name) { return Runtime::current().store(name); }

SharedObject::SharedObject(std::string name, std::filesystem::path file)
    : name_(std::move(name)), file_(std::move(file)), saves_(std::make_shared<SaveState>()) {}

void SharedObject::failNextRenameForTest() { g_failNextRename = true; }
void SharedObject::throwInNextWriteForTest() { g_throwInNextWrite = true; }

SharedObject::~SharedObject() = default;

bool SharedObject::claimFolder() {
  if (folder_ == Folder::Unknown) {
    const fs::path folder = folderOf(file_);
    bool ours = false;
    std::string refused;
    if (Runtime::hasCurrent() && sameFolder(Runtime::current().dataDir(), folder)) {
      ours = Runtime::current().holdsDataFolder();
      refused = Runtime::current().dataFolderRefusal();
    } else {
      // A store on its own, in a folder no runtime here uses, holds the
      // folder itself while it lives.
      ownLock_ = std::make_unique<FolderLock>(FolderLock::take(folder));
      ours = ownLock_->held();
      refused = ownLock_->told(folder);
      if (!ours) {
        ownLock_.reset();
      } else if (!refused.empty()) {
        // Written without a lock: said once.
        traceLine(refused);
        tellOnceARun(refused);
      }
    }
    folder_ = ours ? Folder::Ours : Folder::Refused;
    if (!ours) refused_ = refused;
  }
  if (folder_ == Folder::Refused) held_ = refused_;
  return folder_ == Folder::Ours;
}

void SharedObject::hold(const std::string& why, const std::string& shown) {
  held_ = why;
  traceLine("store \"" + name_ + "\" could not be read (" + why + "); " + file_.string() +
            " is left as it is and this run's changes to the store are not saved");
  // Lost for the run: the save teller says nothing is saved again while it
  // is held, and tells it again at the end.
  if (Runtime* runtime = currentRuntime())
    runtime->saveTeller().held(
        saves_->store, oneLine("progress could not be read (" + shown + "): this run's progress will not be saved"));
}

bool SharedObject::takesLeftover(std::span<const uint8_t> bytes) const {
  const json left = json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (left.is_discarded() || !left.is_object()) return false;
  // A good store in place and a text that shares none of its keys: another
  // store's text under this store's name, not a flush of this one.
  const FileBytes now = readRegularFile(file_, kMaxFileBytes);
  if (now.fault != FileBytes::Fault::None || left.empty()) return true;
  const json in = json::parse(now.bytes.begin(), now.bytes.end(), nullptr, false);
  if (in.is_discarded() || !in.is_object() || in.empty()) return true;
  for (const auto& [k, v] : left.items())
    if (in.contains(k)) return true;
  return false;
}

void SharedObject::setAside(const std::string& why) {
  // Keep the entry for inspection, whatever it is (a link itself, never
  // its target); open empty.
  auto aside = asidePath(file_);
  std::error_code ec;
  fs::rename(file_, aside, ec);
  bool syncUnsupported = false;
  if (!ec)
    if (const int e = syncFolder(folderOf(file_), &syncUnsupported))
      traceLine("store \"" + name_ + "\": the folder could not be synced after setting its file aside (" +
                errnoText(e) + ")");
  if (syncUnsupported) reportNoSync();
  trimAside(file_, kKeptAside);
  traceLine("store \"" + name_ + "\" could not be read (" + why + "); " +
            (ec ? "could not be moved aside" : "moved aside to " + aside.string()) + " and opened empty");
  tellOnceARun("progress could not be read (" + file_.string() + ": " + why + "): " +
             (ec ? "it starts afresh" : "the file was moved aside to " + aside.string() + " and it starts afresh"));
}

void SharedObject::open() {
  data.changed();
  data.values_.clear();
  held_.clear();
  Writes::of().await(file_.string());
  // Only the folder's holder puts in place a flush whose process died
  // before its writer did, or moves or rewrites anything; another game
  // reads what is there and plays in memory.
  const bool writes = claimFolder();
  const std::string entry = file_.filename().string();
  auto finishLeftovers = [&] {
    TidyRules rules;
    rules.entry = entry;
    rules.maxBytes = kMaxFileBytes;
    rules.accepts = [this](std::span<const uint8_t> b) { return takesLeftover(b); };
    return finishInterruptedWrites(folderOf(file_), rules);
  };
  Unfinished left;
  if (writes) left = finishLeftovers();
  FileBytes file = readRegularFile(file_, kMaxFileBytes);
  if (left.notRegularEntry && file.fault == FileBytes::Fault::NotRegular && !file.link) {
    // A flush waits behind something that is no file: that goes aside
    // first, and the flush takes its place.
    setAside("not a regular file");
    left = finishLeftovers();
    file = readRegularFile(file_, kMaxFileBytes);
  }
  if (file.fault == FileBytes::Fault::NotRegular && file.link) {
    // Someone's own arrangement: neither followed nor moved nor replaced.
    hold("a symbolic link, not used", file_.string() + " is a link, which is not used");
    return;
  }
  if (!left.reason.empty()) {
    // What a killed run left cannot be finished now: held as a store that
    // cannot be read is, for a later start to finish.
    hold(left.reason, file_.string() + ": " + left.reason);
    return;
  }
  if (left.syncUnsupported) reportNoSync();
  if (left.unsynced) {
    // In place, but not yet sure to outlive a power cut: a save that failed,
    // tried again with the next flush or at the end of the run.
    lostHere(saves_->nextFlush(), lossOf(name_, file_, *left.unsynced));
  }
  if (file.fault == FileBytes::Fault::Missing) return;
  if (file.fault == FileBytes::Fault::Unreadable) {
    // A passing fault (too many open files, permissions, the disk): the
    // file may be sound, so it is kept as it is.
    hold("cannot open: " + file.reason, file_.string() + ": " + file.reason);
    return;
  }
  std::string why;
  if (file.fault == FileBytes::Fault::NotRegular) why = "not a regular file";
  if (file.fault == FileBytes::Fault::TooLarge) why = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
  const std::string raw(file.bytes.begin(), file.bytes.end());
  std::map<std::string, Value, std::less<>> values;
  std::vector<std::string> dropped;  // one trace line's end for each
  std::string text;
  if (why.empty()) {
    // Bytes that are not UTF-8 can only stand inside a text; they cost that
    // text its bad bytes, not the whole store.
    text = validUtf8(raw);
    auto take = [&](const std::string& key, const json& j) {
      if (auto value = fromJson(j)) values[key] = std::move(*value);
      else dropped.push_back("the value of " + quotedForTrace(key) + " is not one a store holds; dropped");
    };
    json whole = json::parse(text, nullptr, false);
    if (!whole.is_discarded()) {
      if (whole.is_object()) {
        for (auto& [k, v] : whole.items()) take(k, v);
      } else {
        why = "not a JSON object";
      }
    } else if (RawMembers split = splitMembers(text); !split.members.empty()) {
      // One value the JSON reader refuses (a lone surrogate escape, a number
      // out of range) loses only itself; a key it refuses, its pair; a text
      // cut short or followed by stray bytes, what stands from the fault on.
      for (const RawMember& m : split.members) {
        json key = json::parse(m.key, nullptr, false);
        if (key.is_discarded() || !key.is_string()) {
          dropped.push_back("a key that cannot be read, " + quotedForTrace(m.key.substr(1, m.key.size() - 2)) +
                            ", dropped with its value");
          continue;
        }
        json value = json::parse(m.value, nullptr, false);
        if (value.is_discarded())
          dropped.push_back("the value of " + quotedForTrace(key.get<std::string>()) + " cannot be read; dropped");
        else
          take(key.get<std::string>(), value);
      }
      if (split.fault)
        dropped.push_back(*split.fault >= text.size()
                              ? "the text is cut short; the values before the cut are kept"
                              : "the text cannot be read from byte " + std::to_string(*split.fault) +
                                    " on; the values before it are kept");
    } else {
      why = "not a JSON object";
    }
  }
  if (why.empty()) {
    // What is read can be written again: a store its own writer could not
    // write back is no store.
    data.values_ = std::move(values);
    std::string written;
    if (serialize(written) != TextFault::None) {
      why = written;
      data.values_.clear();
    }
  }
  if (!why.empty()) {
    if (writes) {
      setAside(why);
    } else {
      traceLine("store \"" + name_ + "\" could not be read (" + why + "); " + file_.string() +
                " is left as it is: " + held_);
    }
    return;
  }
  const bool replacedText = text != raw;
  if (dropped.empty() && !replacedText) return;
  if (!writes) {
    // Another game's file: what could be read is played with, the file is
    // its own.
    for (const auto& line : dropped) traceLine("store \"" + name_ + "\": " + line + " (the file is left as it is)");
    return;
  }
  // What cannot be read loses only itself: the file as it was is kept
  // aside, and the store's own file is written anew with the rest.
  auto aside = asidePath(file_);
  const bool kept = replaceFile(aside, bytesOf(raw));
  if (kept) trimAside(file_, kKeptAside);
  const std::string where = kept ? "kept aside as " + aside.string() : "could not be kept aside";
  for (const auto& line : dropped) traceLine("store \"" + name_ + "\": " + line + " (the file " + where + ")");
  if (replacedText)
    traceLine("store \"" + name_ + "\": bytes that are not UTF-8 replaced by U+FFFD (the file " + where + ")");
  tellOnceARun("progress was partly damaged (" + file_.string() + "): what could be read is kept" +
             (kept ? "; the file as it was is kept as " + aside.string() : ""));
  flush();
}

SharedObject::TextFault SharedObject::serialize(std::string& text) {
  try {
    // Text that is not UTF-8 is written with U+FFFD for the bad bytes. A
    // store too large to be written indented is written compact. Which one
    // is told before the text is made, so that it is made once: the
    // indented text is at least the values' least sizes (a string's bytes
    // and quotes, an integer's digits, a word's letters, one byte for any
    // other value) with the keys, their quotes, 5 bytes a member (",\n",
    // the space before the key, ": ") and 2 more ("{\n" and "\n}" less the
    // first member's ",\n"). Only when that fits is the indented text made,
    // and made again compact when the values ran longer than their least
    // sizes (escapes, numbers with a fraction) past the bound, which is rare.
    // A store whose last text was indented skips the count: its indented
    // text is made at once, and made again compact only if its values grew
    // past the bound since.
    bool indented = true;
    size_t estimate = textSize_ + 16;
    if (textSize_ == 0 || textCompact_) {
      size_t least = 2;
      for (const auto& [k, v] : data.values_) {
        size_t value = 1;
        if (const std::string* s = v.asString()) {
          value = s->size() + 2;
        } else if (v.type() == Value::Type::Int) {
          const int i = v.toInt();
          value = i < 0 ? 2 : 1;
          for (uint32_t rest = i < 0 ? 0u - uint32_t(i) : uint32_t(i); rest >= 10; rest /= 10) ++value;
        } else if (v.type() == Value::Type::Boolean) {
          value = v.toBoolean() ? 4 : 5;
        } else if (v.type() == Value::Type::Null) {
          value = 4;
        }
        least += k.size() + 2 + value + 5;
      }
      indented = least <= kMaxFileBytes;
      // Room for the text made once, from the size the last one had (or the
      // least it may have).
      if (textSize_ == 0) estimate = least;
    }
    text.clear();
    text.reserve(std::min(estimate + estimate / 16, kMaxFileBytes + 1));
    dumpValues(text, data.values_, indented);
    if (indented && text.size() > kMaxFileBytes) {
      text.clear();
      dumpValues(text, data.values_, false);
      indented = false;
    }
    textCompact_ = !indented;
  } catch (const std::exception& e) {
    text = e.what();
    return TextFault::Unwritable;
  }
  textSize_ = text.size();
  if (text.size() > kMaxFileBytes) {
    text = "its text would be " + std::to_string(text.size()) + " bytes, more than the " +
           std::to_string(kMaxFileBytes) + " a store file may hold";
    return TextFault::TooLarge;
  }
  return TextFault::None;
}

void SharedObject::lostHere(uint64_t flush, const LostSave& loss) {
  saves_->record(flush, true, false);
  WriteFound found;
  found.store = saves_->store;
  found.flush = flush;
  found.outcome = WriteFound::Outcome::Lost;
  found.trace = loss.trace;
  found.loss = loss.line;
  if (Runtime* runtime = currentRuntime()) report(*runtime, found);
}

bool SharedObject::flush() {
  if (!claimFolder() || !held_.empty()) {
    // Its file could not be read at start, or another game writes the
    // folder: this run never writes over it.
    if (!heldTraced_)
      traceLine("store \"" + name_ + "\" not written (" + held_ + "); " + file_.string() + " keeps what it held");
    heldTraced_ = true;
    return false;
  }
  const uint64_t flush = saves_->nextFlush();
  auto fail = [&](const LostSave& loss) {
    lostHere(flush, loss);
    return false;
  };
  std::string text;
  switch (serialize(text)) {
    case TextFault::None: break;
    case TextFault::TooLarge:
      // Its reader would refuse it and set the store aside: the file keeps
      // what it held.
      return fail({"store \"" + name_ + "\" not written: " + text + "; " + file_.string() + " keeps what it held",
                   "progress could not be saved: it is larger than a store may be"});
    case TextFault::Unwritable: return fail(lossOf(name_, file_, WriteFailure{0, text}));
  }
  // The text goes to a new file beside the store's now, on this thread, so
  // that a flush that has returned outlives the process even if it is killed
  // at once; the writer syncs it and puts it in place.
  WriteFailure why;
  std::optional<NewFile> prepared = NewFile::write(file_, bytesOf(text), &why);
  if (!prepared) return fail(lossOf(name_, file_, why));
  return hand(flush, std::move(prepared), {});
}

void SharedObject::retryIfUnsaved() {
  if (folder_ != Folder::Ours || !held_.empty() || !saves_->mayBeUnsaved()) return;
  // The text as the store holds it now, written by the writer after what it
  // has queued, only if the last of those failed.
  std::string text;
  // Still lost: told by the flush that found it, and at the end of the run.
  if (serialize(text) != TextFault::None) return;
  hand(saves_->nextFlush(), std::nullopt, std::move(text));
}

bool SharedObject::hand(uint64_t flush, std::optional<NewFile> prepared, std::string text) {
  auto write = std::make_shared<Write>();
  write->state = saves_;
  write->name = name_;
  write->file = file_;
  write->flush = flush;
  // A last try is superseded by any flush after it, never supersedes one.
  write->ticket = prepared ? ++saves_->latest : saves_->latest.load();
  write->prepared = std::move(prepared);
  write->text = std::move(text);
  saves_->writeStarts();
  if (Runtime* runtime = currentRuntime()) {
    // Counted as in flight until it is written and what it found posted,
    // so that a store opened meanwhile waits for it and a player script or
    // a test that lets such work finish sees it done.
    auto ticket = std::make_shared<Writes::Ticket>(*runtime, file_);
    try {
      // The runtime joins its writer before it goes: the job may hold it.
      runtime->storeWriter().submit([write, ticket, runtime]() mutable {
        const std::shared_ptr<Writes::Ticket> done = std::move(ticket);
        WriteFound found = write->run();
        if (!found.saysAnything()) return;
        try {
          runtime->post([runtime, found = std::move(found)] { report(*runtime, found); });
        } catch (...) {
          // No memory left to tell it: the next flush writes everything again.
        }
      });
      return true;
    } catch (const std::exception&) {
      // No thread can serve the writer: written here (once, whatever became
      // of the job).
    }
  }
  const WriteFound found = write->run();
  if (Runtime* runtime = currentRuntime()) report(*runtime, found);
  return found.outcome != WriteFound::Outcome::Lost;
}

}  // namespace rt
