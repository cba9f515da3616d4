#include "platform/store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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

#include "platform/runtime.hpp"
#include "platform/text.hpp"

namespace rt {

using json = nlohmann::json;

namespace {
namespace fs = std::filesystem;

std::atomic<bool> g_failNextRename{false};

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

std::string errnoText(int e) { return std::error_code(e, std::generic_category()).message(); }

/// The line with its control bytes written as \xNN, so it stays one line.
std::string oneLine(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out;
}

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

/// Writes `bytes` to a new file at `path` (never through a link); false when
/// it could not be written whole.
bool writeNewFile(const fs::path& path, std::string_view bytes, bool sync, std::string* why) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (why) *why = "cannot create " + path.string() + ": " + errnoText(errno);
    return false;
  }
  bool ok = true;
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (why) *why = "cannot write " + path.string() + ": " + errnoText(errno);
      ok = false;
      break;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  if (ok && sync && ::fsync(fd) != 0) {
    if (why) *why = "cannot sync " + path.string() + ": " + errnoText(errno);
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    if (why) *why = "cannot close " + path.string() + ": " + errnoText(errno);
    ok = false;
  }
  return ok;
}

/// Puts `text` in place of `file` so that the file is always the old or the
/// new whole, even across a crash: a new temporary file beside it, written
/// and synced, renamed over the entry (a link there is replaced, never
/// followed), then the folder synced. Empty when written, else why not.
std::string writeStoreFile(const fs::path& file, std::string_view text) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  auto tmp = file;
  tmp += ".tmp";
  // What an interrupted write or anyone else left under that name goes
  // first; the new file is created, never opened through a link.
  ::unlink(tmp.c_str());
  std::string why;
  if (!writeNewFile(tmp, text, true, &why)) {
    ::unlink(tmp.c_str());
    return why;
  }
  if (g_failNextRename.exchange(false)) {
    ::unlink(tmp.c_str());
    return "the rename was failed on purpose";
  }
  if (::rename(tmp.c_str(), file.c_str()) != 0) {
    why = "cannot rename " + tmp.string() + " to " + file.filename().string() + ": " + errnoText(errno);
    ::unlink(tmp.c_str());
    return why;
  }
  // Make the rename itself durable.
  int dfd = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return {};
}

/// The store files with a write handed to a writer and not yet done. A store
/// opened meanwhile waits for them, so that a store read in this process sees
/// every flush asked before it. (Never destroyed: a writer may still end a
/// write while the program's statics go.)
class Writing {
 public:
  static Writing& of() {
    static Writing* w = new Writing;
    return *w;
  }
  void begin(const fs::path& file) {
    std::lock_guard<std::mutex> lock(m_);
    ++files_[file.string()];
  }
  void end(const fs::path& file) {
    {
      std::lock_guard<std::mutex> lock(m_);
      auto it = files_.find(file.string());
      if (it != files_.end() && --it->second == 0) files_.erase(it);
    }
    done_.notify_all();
  }
  void await(const fs::path& file) {
    std::unique_lock<std::mutex> lock(m_);
    done_.wait(lock, [&] { return files_.find(file.string()) == files_.end(); });
  }

 private:
  std::mutex m_;
  std::condition_variable done_;
  std::map<std::string, int> files_;
};

enum class Entry { Missing, Read, Unreadable };

/// Reads the store file at `file` into `bytes`: only a regular file, never
/// through a link, without blocking on a FIFO or device, and at most
/// `limit` + 1 bytes. Unreadable sets `why`.
Entry readStoreFile(const fs::path& file, size_t limit, std::string& bytes, std::string& why) {
  int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    if (e == ENOENT || e == ENOTDIR) return Entry::Missing;
    why = e == ELOOP ? "not a regular file" : "cannot open: " + errnoText(e);
    return Entry::Unreadable;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    why = "not a regular file";
    return Entry::Unreadable;
  }
  bytes.clear();
  char buf[64 * 1024];
  while (bytes.size() <= limit) {
    const size_t want = std::min(sizeof buf, limit + 1 - bytes.size());
    ssize_t n = ::read(fd, buf, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      why = "cannot read: " + errnoText(errno);
      ::close(fd);
      return Entry::Unreadable;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  if (bytes.size() > limit) {
    why = "larger than " + std::to_string(limit) + " bytes";
    return Entry::Unreadable;
  }
  return Entry::Read;
}

/// The raw texts of a JSON object's members: each key (with its quotes) and
/// its value. Used when the object as a whole cannot be parsed, so that each
/// value can be parsed on its own. Strings, escapes and nesting are honoured;
/// nothing when the text is not an object of that form (a key that is no
/// string, an empty value, brackets that do not match, anything after it).
struct RawMember {
  std::string_view key;
  std::string_view value;
};
std::optional<std::vector<RawMember>> splitMembers(std::string_view t) {
  constexpr auto npos = std::string_view::npos;
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  size_t i = 0;
  auto skipSpace = [&] {
    while (i < t.size() && isSpace(t[i])) ++i;
  };
  // One past the closing quote of the string opening at t[at].
  auto stringEnd = [&](size_t at) -> size_t {
    for (size_t k = at + 1; k < t.size(); ++k) {
      if (t[k] == '\\') ++k;
      else if (t[k] == '"') return k + 1;
    }
    return npos;
  };
  std::vector<RawMember> members;
  skipSpace();
  if (i >= t.size() || t[i] != '{') return std::nullopt;
  ++i;
  skipSpace();
  bool closed = i < t.size() && t[i] == '}';
  if (closed) ++i;
  while (!closed) {
    skipSpace();
    if (i >= t.size() || t[i] != '"') return std::nullopt;
    const size_t keyEnd = stringEnd(i);
    if (keyEnd == npos) return std::nullopt;
    RawMember m;
    m.key = t.substr(i, keyEnd - i);
    i = keyEnd;
    skipSpace();
    if (i >= t.size() || t[i] != ':') return std::nullopt;
    ++i;
    skipSpace();
    const size_t start = i;
    std::vector<char> open;  // the closing bracket each open one awaits
    for (; i < t.size(); ++i) {
      const char c = t[i];
      if (c == '"') {
        const size_t end = stringEnd(i);
        if (end == npos) return std::nullopt;
        i = end - 1;
      } else if (c == '[' || c == '{') {
        open.push_back(c == '[' ? ']' : '}');
      } else if (c == ']' || c == '}') {
        if (open.empty()) {
          if (c == '}') break;
          return std::nullopt;
        }
        if (open.back() != c) return std::nullopt;
        open.pop_back();
      } else if (c == ',' && open.empty()) {
        break;
      }
    }
    if (i >= t.size()) return std::nullopt;
    size_t end = i;
    while (end > start && isSpace(t[end - 1])) --end;
    if (end == start) return std::nullopt;
    m.value = t.substr(start, end - start);
    members.push_back(m);
    closed = t[i] == '}';
    ++i;
  }
  skipSpace();
  if (i != t.size()) return std::nullopt;
  return members;
}
}  // namespace

/// The newest text flushed, and the ticket of the flush that put it there:
/// a writer's job whose ticket is older finds a newer job behind it.
struct SharedObject::Pending {
  std::mutex m;
  uint64_t latest = 0;
  std::string text;
};

Value StoreData::get(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? Value() : it->second;
}

void StoreData::erase(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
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
    : name_(std::move(name)), file_(std::move(file)), pending_(std::make_shared<Pending>()) {}

void SharedObject::failNextRenameForTest() { g_failNextRename = true; }

void SharedObject::open() {
  data.values_.clear();
  Writing::of().await(file_);
  std::string raw, why;
  Entry entry = readStoreFile(file_, kMaxFileBytes, raw, why);
  if (entry == Entry::Missing) return;
  std::map<std::string, Value, std::less<>> values;
  std::vector<std::string> dropped;  // one trace line's end for each
  std::string text;
  if (entry == Entry::Read) {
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
    } else if (auto members = splitMembers(text)) {
      // One value the JSON reader refuses (a lone surrogate escape, a number
      // out of range) loses only itself; a key it refuses, its pair.
      for (const RawMember& m : *members) {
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
    } else {
      why = "not a JSON object";
    }
  }
  if (!why.empty()) {
    // Keep the entry for inspection, whatever it is (a link itself, never
    // its target); open empty.
    auto aside = asidePath(file_);
    std::error_code ec;
    fs::rename(file_, aside, ec);
    trimAside(file_, kKeptAside);
    traceLine("store \"" + name_ + "\" could not be read (" + why + "); " +
              (ec ? "could not be moved aside" : "moved aside to " + aside.string()) + " and opened empty");
    return;
  }
  data.values_ = std::move(values);
  const bool replacedText = text != raw;
  if (dropped.empty() && !replacedText) return;
  // One value the store cannot hold loses only itself: the file as it was is
  // kept aside, and the store's own file is written anew with the rest.
  auto aside = asidePath(file_);
  const bool kept = writeNewFile(aside, raw, false, nullptr);
  if (kept) trimAside(file_, kKeptAside);
  const std::string where = kept ? "kept aside as " + aside.string() : "could not be kept aside";
  for (const auto& line : dropped) traceLine("store \"" + name_ + "\": " + line + " (the file " + where + ")");
  if (replacedText)
    traceLine("store \"" + name_ + "\": bytes that are not UTF-8 replaced by U+FFFD (the file " + where + ")");
  flush();
}

bool SharedObject::flush() {
  std::string text;
  try {
    json j = json::object();
    for (const auto& [k, v] : data.values_) j[k] = toJson(v);
    // Text that is not UTF-8 is written with U+FFFD for the bad bytes.
    text = j.dump(1, ' ', false, json::error_handler_t::replace);
  } catch (const std::exception& e) {
    traceLine("store \"" + name_ + "\" could not be written (" + e.what() + "): " + file_.string());
    return false;
  }
  if (text.size() > kMaxFileBytes) {
    // Its reader would refuse it and set the store aside: the file keeps
    // what it held.
    traceLine("store \"" + name_ + "\" not written: its text would be " + std::to_string(text.size()) +
              " bytes, more than the " + std::to_string(kMaxFileBytes) + " a store file may hold; " + file_.string() +
              " keeps what it held");
    return false;
  }
  uint64_t ticket;
  {
    std::lock_guard<std::mutex> lock(pending_->m);
    pending_->text = std::move(text);
    ticket = ++pending_->latest;
  }
  // The write itself: what the newest flush of this store asked, if no newer
  // one is queued behind this one.
  auto write = [pending = pending_, ticket, file = file_, name = name_]() -> std::string {
    std::string text;
    {
      std::lock_guard<std::mutex> lock(pending->m);
      if (pending->latest != ticket) return {};
      text = std::move(pending->text);
      pending->text.clear();
    }
    std::string why = writeStoreFile(file, text);
    if (why.empty()) return {};
    return oneLine("store \"" + name + "\" could not be written (" + why + "): " + file.string());
  };
  if (Runtime::hasCurrent()) {
    Runtime& runtime = Runtime::current();
    // Until it is written the write counts as the runtime's work still
    // running elsewhere (a failure's trace line is posted first), so a
    // player script or a test that lets such work finish sees it done.
    runtime.addOutstanding(+1);
    Writing::of().begin(file_);
    try {
      // The runtime joins its writer before it goes: the job may hold it.
      runtime.storeWriter().submit([write, runtime = &runtime, file = file_] {
        struct Done {
          Runtime* runtime;
          const fs::path& file;
          ~Done() {
            Writing::of().end(file);
            runtime->addOutstanding(-1);
          }
        } done{runtime, file};
        std::string line = write();
        if (!line.empty()) runtime->post([runtime, line = std::move(line)] { runtime->trace(line); });
      });
      return true;
    } catch (const std::exception&) {
      // No thread can serve the writer: write here.
      Writing::of().end(file_);
      runtime.addOutstanding(-1);
    }
  }
  const std::string line = write();
  if (line.empty()) return true;
  traceLine(line);
  return false;
}

}  // namespace rt
