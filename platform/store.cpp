#include "platform/store.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <exception>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/runtime.hpp"
#include "platform/text.hpp"

namespace rt {

using json = nlohmann::json;

namespace {
bool g_failNextRename = false;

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

/// A file name beside `file` for a copy of it that is kept for inspection.
std::filesystem::path asidePath(const std::filesystem::path& file) {
  auto stamp = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                   .count();
  std::error_code ec;
  auto aside = file;
  aside += ".unreadable-" + std::to_string(stamp);
  for (int n = 1; std::filesystem::exists(aside, ec); ++n) {
    aside = file;
    aside += ".unreadable-" + std::to_string(stamp) + "-" + std::to_string(n);
  }
  return aside;
}

void traceLine(const std::string& s) {
  if (Runtime::hasCurrent()) Runtime::current().trace(s);
}
}  // namespace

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

SharedObject::SharedObject(std::string name, std::filesystem::path file) : name_(std::move(name)), file_(std::move(file)) {}

void SharedObject::failNextRenameForTest() { g_failNextRename = true; }

void SharedObject::open() {
  data.values_.clear();
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return;
  std::vector<std::string> dropped;
  bool replacedText = false;
  try {
    const auto size = std::filesystem::file_size(file_, ec);
    if (!ec && size > kMaxFileBytes) throw std::runtime_error("larger than " + std::to_string(kMaxFileBytes) + " bytes");
    std::ifstream in(file_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    if (!in.good() && !in.eof()) throw std::runtime_error("cannot read");
    const std::string raw = ss.str();
    // Bytes that are not UTF-8 can only stand inside a text; they cost that
    // text its bad bytes, not the whole store.
    const std::string text = validUtf8(raw);
    replacedText = text != raw;
    json j = json::parse(text);
    if (!j.is_object()) throw std::runtime_error("not an object");
    std::map<std::string, Value, std::less<>> values;
    for (auto& [k, v] : j.items()) {
      if (auto value = fromJson(v)) values[k] = std::move(*value);
      else dropped.push_back(k);
    }
    data.values_ = std::move(values);
  } catch (const std::exception& e) {
    // Keep the unreadable file for inspection; open empty.
    auto aside = asidePath(file_);
    std::filesystem::rename(file_, aside, ec);
    traceLine("store \"" + name_ + "\" could not be read (" + e.what() + "); moved aside to " + aside.string() +
              " and opened empty");
    return;
  }
  if (dropped.empty() && !replacedText) return;
  // One value the store cannot hold loses only itself: the file as it was is
  // kept aside, and the store's own file is written anew with the rest.
  auto aside = asidePath(file_);
  std::filesystem::copy_file(file_, aside, ec);
  const std::string where = ec ? "could not be kept aside" : "kept aside as " + aside.string();
  for (const auto& key : dropped)
    traceLine("store \"" + name_ + "\": the value of \"" + key + "\" is not one a store holds; dropped (the file " +
              where + ")");
  if (replacedText)
    traceLine("store \"" + name_ + "\": bytes that are not UTF-8 replaced by U+FFFD (the file " + where + ")");
  flush();
}

bool SharedObject::flush() {
  try {
    return write();
  } catch (const std::exception& e) {
    traceLine("store \"" + name_ + "\" could not be written (" + e.what() + "): " + file_.string());
    return false;
  }
}

bool SharedObject::write() {
  json j = json::object();
  for (const auto& [k, v] : data.values_) j[k] = toJson(v);
  // Text that is not UTF-8 is written with U+FFFD for the bad bytes.
  const std::string text = j.dump(1, ' ', false, json::error_handler_t::replace);
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  auto tmp = file_;
  tmp += ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    traceLine("store \"" + name_ + "\" could not be written: " + tmp.string());
    return false;
  }
  const char* p = text.data();
  size_t left = text.size();
  bool ok = true;
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && g_failNextRename) {
    g_failNextRename = false;
    ok = false;
  }
  if (ok) {
    std::filesystem::rename(tmp, file_, ec);
    ok = !ec;
  }
  if (!ok) {
    std::filesystem::remove(tmp, ec);
    traceLine("store \"" + name_ + "\" could not be written: " + file_.string());
    return false;
  }
  // Make the rename itself durable.
  int dfd = ::open(file_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace rt
