#pragma once
// A loopback stand-in of the publisher's server, for the more-games strip's
// tests and benchmarks: the list reply and the icons.
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/server_thread.hpp"

namespace strip_test {

/// A 2 × 2 PNG.
inline const std::string kPng = {
    '\x89', 'P',    'N',    'G',    '\r',   '\n',   '\x1a', '\n',   '\x00', '\x00', '\x00', '\x0d', 'I',    'H',
    'D',    'R',    '\x00', '\x00', '\x00', '\x02', '\x00', '\x00', '\x00', '\x02', '\x08', '\x06', '\x00', '\x00',
    '\x00', '\x72', '\xb6', '\x0d', '\x24', '\x00', '\x00', '\x00', '\x11', 'I',    'D',    'A',    'T',    '\x78',
    '\x9c', '\x63', '\xf8', '\xcf', '\xc0', '\xf0', '\x1f', '\x84', '\x19', '\x60', '\x0c', '\x00', '\x47', '\xca',
    '\x07', '\xf9', '\x67', '\x59', '\x6e', '\xb7', '\x00', '\x00', '\x00', '\x00', 'I',    'E',    'N',    'D',
    '\xae', '\x42', '\x60', '\x82'};

/// The publisher's server on 127.0.0.1: one reply text (with the given
/// status), and one PNG for every icon (`anyIcon`), or, once icons are named
/// with `icon`, only those (any other is not found).
class LoopbackServer {
 public:
  explicit LoopbackServer(int status = 200) {
    server_.Get("/gamead/adnew0120.asp", [this, status](const httplib::Request& req, httplib::Response& res) {
      record(req);
      res.status = status;
      std::lock_guard<std::mutex> lock(m_);
      res.set_content(reply_, "text/plain; charset=utf-8");
    });
    server_.Get(R"(/ico/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      record(req);
      std::unique_lock<std::mutex> lock(m_);
      ++inFlight_;
      maxInFlight_ = std::max(maxInFlight_, inFlight_);
      // Held until `hold` requests are in flight together (or 5 s have
      // gone), then that whole group goes; but not before `holdAtLeast`.
      const auto arrived = std::chrono::steady_clock::now();
      const int group = group_;
      if (inFlight_ >= hold_) {
        ++group_;
        gate_.notify_all();
      } else {
        gate_.wait_for(lock, std::chrono::seconds(5), [this, group] { return group_ != group; });
      }
      gate_.wait_until(lock, arrived + holdAtLeast_, [] { return false; });
      // An icon held by name waits until it is let go (or 120 s have gone).
      gate_.wait_for(lock, std::chrono::seconds(120), [&] { return !heldIcons_.count(req.matches[1].str()); });
      --inFlight_;
      std::shared_ptr<const std::string> body = anyIcon_;
      if (!icons_.empty()) {
        auto it = icons_.find(req.matches[1]);
        if (it == icons_.end()) {
          res.status = 404;
          return;
        }
        body = it->second;
      }
      // Sent from the one copy the server holds, not from a copy for each
      // request: the server's memory stays out of what its client measures.
      res.set_content_provider(body->size(), "image/png",
                               [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                 return sink.write(body->data() + offset, std::min<size_t>(length, 64 * 1024));
                               });
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    serving_.emplace(server_);
    // The socket listens from the bind on; wait for the accept loop all the same.
    for (int i = 0; i < 1000 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackServer() {
    letGo();
    serving_.reset();
  }
  std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void reply(std::string text) {
    std::lock_guard<std::mutex> lock(m_);
    reply_ = std::move(text);
  }
  void icon(const std::string& file, std::string bytes) {
    std::lock_guard<std::mutex> lock(m_);
    icons_[file] = std::make_shared<const std::string>(std::move(bytes));
  }
  /// The PNG served for every icon while none is named (at first kPng).
  void anyIcon(std::string bytes) {
    std::lock_guard<std::mutex> lock(m_);
    anyIcon_ = std::make_shared<const std::string>(std::move(bytes));
  }
  /// Holds each icon request until `n` of them are in flight together and
  /// for at least `atLeast`, so that downloads the client allows at once are
  /// seen at once here, and any more than it should allow too.
  void holdIcons(int n, std::chrono::milliseconds atLeast) {
    std::lock_guard<std::mutex> lock(m_);
    hold_ = n;
    holdAtLeast_ = atLeast;
  }
  /// Holds the requests for the icon `file` until it is let go.
  void holdIcon(const std::string& file) {
    std::lock_guard<std::mutex> lock(m_);
    heldIcons_.insert(file);
  }
  /// Lets every icon held by name go.
  void letGo() {
    std::lock_guard<std::mutex> lock(m_);
    heldIcons_.clear();
    gate_.notify_all();
  }
  /// Lets the icon `file` go.
  void letGo(const std::string& file) {
    std::lock_guard<std::mutex> lock(m_);
    heldIcons_.erase(file);
    gate_.notify_all();
  }
  /// The most icon requests that were in flight together.
  int maxInFlight() {
    std::lock_guard<std::mutex> lock(m_);
    return maxInFlight_;
  }
  /// Every request so far, path and query.
  std::vector<std::string> requests() {
    std::lock_guard<std::mutex> lock(m_);
    std::vector<std::string> out;
    for (const auto& r : requests_) out.push_back(r.second);
    return out;
  }
  /// The paths requested since the last call.
  std::vector<std::string> takeRequests() {
    std::lock_guard<std::mutex> lock(m_);
    std::vector<std::string> out;
    for (size_t i = taken_; i < requests_.size(); ++i) out.push_back(requests_[i].first);
    taken_ = requests_.size();
    return out;
  }

 private:
  void record(const httplib::Request& req) {
    std::string query;
    for (const auto& [k, v] : req.params) query += (query.empty() ? "?" : "&") + k + "=" + v;
    std::lock_guard<std::mutex> lock(m_);
    requests_.emplace_back(req.path, req.path + query);
  }
  httplib::Server server_;
  std::optional<test_support::ServerThread> serving_;
  int port_ = 0;
  std::mutex m_;
  std::string reply_;
  std::shared_ptr<const std::string> anyIcon_ = std::make_shared<const std::string>(kPng);
  std::map<std::string, std::shared_ptr<const std::string>> icons_;
  std::condition_variable gate_;
  int hold_ = 0;
  std::set<std::string> heldIcons_;
  std::chrono::milliseconds holdAtLeast_{0};
  int group_ = 0;
  int inFlight_ = 0;
  int maxInFlight_ = 0;
  std::vector<std::pair<std::string, std::string>> requests_;  // (path, path and query)
  size_t taken_ = 0;
};

}  // namespace strip_test
