#include "platform/http.hpp"

#include <curl/curl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <linux/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/errors.hpp"
#include "platform/handoff.hpp"
#include "platform/runtime.hpp"

namespace rt {

namespace detail {

ParsedUrl parseUrl(const std::string& url) {
  auto invalid = [] { return ArgumentError(2004, "One of the parameters is invalid."); };
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7F) throw invalid();
  const size_t sep = url.find("://");
  if (sep == std::string::npos || sep == 0 || !std::isalpha(static_cast<unsigned char>(url[0]))) throw invalid();
  ParsedUrl u;
  for (char c : url.substr(0, sep)) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') throw invalid();
    u.scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }

  const std::string rest = url.substr(sep + 3);
  const size_t end = rest.find_first_of("/?#");
  const std::string authority = rest.substr(0, end);
  std::string tail = end == std::string::npos ? "" : rest.substr(end);
  if (authority.find('@') != std::string::npos) throw invalid();

  std::string portText;
  if (!authority.empty() && authority[0] == '[') {
    const size_t close = authority.find(']');
    if (close == std::string::npos) throw invalid();
    u.host = authority.substr(1, close - 1);
    const std::string after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') throw invalid();
      portText = after.substr(1);
    }
  } else {
    const size_t colon = authority.rfind(':');
    u.host = authority.substr(0, colon);
    if (colon != std::string::npos) portText = authority.substr(colon + 1);
  }
  if (u.host.empty() && u.scheme != "file") throw invalid();

  u.port = u.scheme == "http" ? 80 : u.scheme == "https" ? 443 : 0;
  if (!portText.empty()) {
    if (portText.size() > 5) throw invalid();
    int port = 0;
    for (char c : portText) {
      if (!std::isdigit(static_cast<unsigned char>(c))) throw invalid();
      port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535) throw invalid();
    u.port = port;
  }

  tail = tail.substr(0, tail.find('#'));
  if (tail.empty() || tail[0] == '?') tail = "/" + tail;
  u.target = tail;
  return u;
}

}  // namespace detail

namespace {

using Clock = std::chrono::steady_clock;

/// How a download ended.
struct Outcome {
  bool ok = false;
  ByteArray bytes;   // the body, for a BINARY loader
  std::string text;  // the body, for a TEXT loader
  std::string reason;  // why it failed
};

Outcome failure(std::string reason) {
  Outcome out;
  out.reason = std::move(reason);
  return out;
}

/// libcurl's process-wide set-up, once, before any thread uses it (a static
/// local is initialised once, whichever thread comes first).
void initCurlOnce() {
  static const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
  (void)init;
}

std::string ms(std::chrono::milliseconds t) { return std::to_string(t.count()) + " ms"; }

using detail::whatWasThrown;

}  // namespace

/// One download, shared by the loader (main thread) and the download thread.
struct URLLoader::Job {
  // Main thread only.
  URLLoader* owner = nullptr;  // null once abandoned or delivered
  std::weak_ptr<detail::Downloads> downloads;

  // Set before the job is handed to the download thread, then only read.
  std::string url;      // as asked, for the error text
  std::string address;  // as sent
  HttpLimits limits;
  size_t maxBody = 0;
  bool binary = false;
  std::string group;  // empty: none
  int groupLimit = 0;
  /// Made when the job goes to the download thread.
  std::optional<detail::Handoff> handoff;

  bool inGroup() const { return !group.empty() && groupLimit >= 1; }

  /// On the main thread: fills in the loader and dispatches its event. The
  /// body is moved into the loader, never copied.
  static void deliver(const std::shared_ptr<Job>& job, Outcome& out) {
    URLLoader* self = job->owner;
    if (!self) return;
    job->owner = nullptr;
    self->job_.reset();
    if (out.ok) {
      // (A loader whose format changed since the download began gets the
      // body in its format now.)
      const bool binary = self->dataFormat == URLLoaderDataFormat::BINARY;
      if (binary && job->binary) self->bytes = std::move(out.bytes);
      else if (binary) self->bytes.assign(out.text.begin(), out.text.end());
      else if (!job->binary) self->data = std::move(out.text);
      else self->data.assign(out.bytes.begin(), out.bytes.end());
      Event e(Event::COMPLETE);
      self->dispatchEvent(e);
    } else {
      Event e(Event::IO_ERROR);
      e.text = "Error #2032: Stream Error. URL: " + job->url + " (" + out.reason + ")";
      self->dispatchEvent(e);
    }
  }
};

namespace detail {

/// The download thread. A download's life on it: `admit` (it starts, or
/// waits its turn in its group), `open` (libcurl runs it), `report` (its
/// outcome goes to the main thread) and `retire` (its connection is let go
/// and its group's next waiting download may start).
class Downloads {
 public:
  explicit Downloads(Runtime& runtime) : runtime_(runtime) {
    initCurlOnce();
    multi_ = curl_multi_init();
    if (!multi_) throw std::runtime_error("libcurl cannot start");
    try {
      thread_ = std::thread([this] { run(); });
    } catch (...) {
      curl_multi_cleanup(multi_);
      throw;
    }
  }
  ~Downloads() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stopping_ = true;
    }
    curl_multi_wakeup(multi_);
    thread_.join();
    curl_multi_cleanup(multi_);
  }
  Downloads(const Downloads&) = delete;
  Downloads& operator=(const Downloads&) = delete;

  Runtime& runtime() { return runtime_; }

  /// Main thread: hands a job over; it is admitted at the thread's next turn.
  void start(std::shared_ptr<URLLoader::Job> job) {
    {
      std::lock_guard<std::mutex> lock(m_);
      incoming_.push_back(std::move(job));
    }
    curl_multi_wakeup(multi_);
  }
  /// Any thread: the thread looks at its downloads now (one was abandoned).
  void wake() { curl_multi_wakeup(multi_); }
  /// Downloads waiting their group's turn (for tests).
  size_t waiting() const { return waiting_; }

 private:
  using Job = URLLoader::Job;

  /// A download libcurl runs; the download thread's alone.
  struct Transfer {
    std::shared_ptr<Job> job;
    CURL* easy = nullptr;
    ByteArray bytes;              // the body so far (BINARY)
    std::string text;             // the body so far (TEXT)
    size_t head = 0;              // bytes of the head's complete lines so far
    bool headDone = false;        // the final head has ended
    bool gotBody = false;
    bool connected = false;
    /// The connections libcurl has opened for it and not closed yet (the
    /// socket is not to be had from libcurl itself while the transfer runs).
    std::vector<curl_socket_t> sockets;
    /// The most bytes a connection had taken when libcurl closed it.
    uint64_t takenAtClose = 0;
    Clock::time_point started;
    Clock::time_point progress;   // the last line of the head or bytes of the body
    std::string reason;           // why this side stopped it, if it did
    std::string thrown;           // what a callback of it threw, if one did

    size_t bodySize() const { return job->binary ? bytes.size() : text.size(); }
  };

  static size_t onHeader(char* data, size_t size, size_t n, void* p) noexcept {
    auto& t = *static_cast<Transfer*>(p);
    const size_t len = size * n;
    t.progress = Clock::now();
    const HttpLimits& l = t.job->limits;
    if (len > l.maxLine) {
      t.reason = lineTooLong(l);
      return 0;
    }
    t.head += len;
    if (t.head > l.maxHead) {
      t.reason = "headers larger than " + std::to_string(l.maxHead) + " bytes";
      return 0;
    }
    if (len <= 2 && (data[0] == '\r' || data[0] == '\n')) {
      // The blank line: the head ends, the last one unless it was interim.
      long status = 0;
      curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
      t.headDone = status >= 200;
    }
    return len;
  }

  static size_t onBody(char* data, size_t size, size_t n, void* p) noexcept {
    auto& t = *static_cast<Transfer*>(p);
    const size_t len = size * n;
    t.progress = Clock::now();
    try {
      if (!t.gotBody) {
        // The status is known once the body begins: a body of any other
        // status than 2xx is never read.
        t.gotBody = true;
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        if (status < 200 || status >= 300) {
          t.reason = "status " + std::to_string(status);
          return 0;
        }
        // A declared length (within the limit) is the body's room at once:
        // the body is then never moved while it grows.
        curl_off_t declared = -1;
        curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
        if (declared > 0 && static_cast<uint64_t>(declared) <= t.job->maxBody) {
          if (t.job->binary) t.bytes = bodyRoom(static_cast<size_t>(declared));
          else t.text.reserve(static_cast<size_t>(declared));
        }
      }
      if (len > t.job->maxBody - t.bodySize()) {
        t.reason = "body larger than " + std::to_string(t.job->maxBody) + " bytes";
        return 0;
      }
      // Appended as bytes, so that the piece is copied whole, not char by char.
      const auto* piece = reinterpret_cast<const uint8_t*>(data);
      if (t.job->binary) t.bytes.insert(t.bytes.end(), piece, piece + len);
      else t.text.append(data, len);
    } catch (...) {
      t.thrown = t.reason = whatWasThrown(std::current_exception());
      return 0;
    }
    return len;
  }

  static std::string lineTooLong(const HttpLimits& l) {
    return "response line longer than " + std::to_string(l.maxLine) + " bytes";
  }

  /// The downloads of a group running now, and those waiting their turn.
  struct Group {
    int running = 0;
    std::deque<std::shared_ptr<Job>> waiting;
  };

  /// Starts a job now, or queues it behind its group's running downloads. A
  /// job given up before it started is never opened.
  void admit(std::shared_ptr<Job> job) {
    if (job->handoff->abandoned()) return;
    if (!job->inGroup()) {
      open(std::move(job));
      return;
    }
    Group& g = groups_[job->group];
    if (g.running >= job->groupLimit) {
      g.waiting.push_back(std::move(job));
      return;
    }
    if (open(std::move(job))) ++g.running;
  }

  /// Drops the waiting jobs given up, and starts those whose turn has come.
  void startWaiting() {
    size_t waiting = 0;
    for (auto it = groups_.begin(); it != groups_.end();) {
      Group& g = it->second;
      std::erase_if(g.waiting, [](const std::shared_ptr<Job>& j) { return j->handoff->abandoned(); });
      while (!g.waiting.empty() && g.running < g.waiting.front()->groupLimit) {
        std::shared_ptr<Job> next = std::move(g.waiting.front());
        g.waiting.pop_front();
        if (open(std::move(next))) ++g.running;
      }
      waiting += g.waiting.size();
      if (g.running == 0 && g.waiting.empty()) it = groups_.erase(it);
      else ++it;
    }
    waiting_ = waiting;
  }

  /// Hands a job to libcurl; false when it could not start (its failure is
  /// reported then).
  bool open(std::shared_ptr<Job> job) {
    auto t = std::make_unique<Transfer>();
    t->job = std::move(job);
    t->started = t->progress = Clock::now();
    t->easy = curl_easy_init();
    if (!t->easy) {
      report(*t, failure("libcurl cannot start a download"));
      return false;
    }
    const Job& j = *t->job;
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, j.address.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_PROXY, "");  // never through a proxy named in the environment
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // A download let go while its host name is looked up does not wait for
    // the lookup to end.
    curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(j.limits.connectTimeout.count()));
    // A declared length over the limit fails before the body is read.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(j.maxBody));
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Downloads::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Downloads::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_SOCKOPTFUNCTION, &Downloads::onSocket);
    curl_easy_setopt(e, CURLOPT_SOCKOPTDATA, t.get());
    curl_easy_setopt(e, CURLOPT_CLOSESOCKETFUNCTION, &Downloads::onClose);
    curl_easy_setopt(e, CURLOPT_CLOSESOCKETDATA, t.get());
    if (curl_multi_add_handle(multi_, e) != CURLM_OK) {
      report(*t, failure("libcurl cannot start a download"));
      curl_easy_cleanup(e);
      return false;
    }
    transfers_.push_back(std::move(t));
    return true;
  }

  /// Why a transfer that libcurl ended failed.
  static std::string reasonFor(const Transfer& t, CURLcode code) {
    if (!t.reason.empty()) return t.reason;
    switch (code) {
      case CURLE_COULDNT_RESOLVE_HOST:
      case CURLE_COULDNT_CONNECT: return "connection failed";
      // The only time-out left to libcurl; the others are this thread's.
      case CURLE_OPERATION_TIMEDOUT: return "connect timed out";
      case CURLE_FILESIZE_EXCEEDED: return "body larger than " + std::to_string(t.job->maxBody) + " bytes";
      case CURLE_OUT_OF_MEMORY:
        // libcurl gives up a line of the head that runs past its own limit
        // as if it were out of memory: it is the line's length, and ours.
        if (!t.headDone && !t.gotBody && lineSoFar(t) > t.job->limits.maxLine) return lineTooLong(t.job->limits);
        return "out of memory";
      case CURLE_WEIRD_SERVER_REPLY:
      case CURLE_UNSUPPORTED_PROTOCOL: return "not an HTTP reply";
      case CURLE_RECV_ERROR:
      case CURLE_SEND_ERROR:
      case CURLE_GOT_NOTHING:
      case CURLE_PARTIAL_FILE: return "read failed or timed out";
      default: return curl_easy_strerror(code);
    }
  }

  /// The outcome of a transfer libcurl has ended.
  static Outcome outcomeOf(Transfer& t, CURLcode code) {
    if (code != CURLE_OK) return failure(reasonFor(t, code));
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status >= 300) return failure("status " + std::to_string(status));
    Outcome out;
    out.ok = true;
    out.bytes = std::move(t.bytes);
    out.text = std::move(t.text);
    return out;
  }

  /// Queues the outcome for the main thread, unless the loader gave it up.
  void report(Transfer& t, Outcome out) {
    std::shared_ptr<Job> job = t.job;
    // The outcome is moved, not copied, into the loader.
    job->handoff->handOver([job, out = std::move(out)]() mutable { Job::deliver(job, out); });
  }

  /// What the thread itself threw while it ran a download: a trace line, and
  /// the failure of that download.
  void failed(Transfer& t, std::exception_ptr thrown) {
    t.thrown = t.reason = whatWasThrown(thrown);
    traceThrown(t);
    report(t, failure(t.reason));
  }
  void traceThrown(const Transfer& t) {
    runtime_.post([line = "the download of " + t.job->url + " failed: " + t.thrown] { trace(line); });
  }

  /// The time-outs this thread keeps (libcurl's own are in seconds) and the
  /// limit on a line of the head that has not ended yet; the reason when one
  /// has passed. `wait` is lowered to the time left.
  static std::string overdue(Transfer& t, Clock::time_point now, std::chrono::milliseconds& wait) {
    const HttpLimits& l = t.job->limits;
    auto left = [&](Clock::time_point due) {
      wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(due - now));
      return due <= now;
    };
    if (left(t.started + l.totalTimeout)) return "timed out after " + ms(l.totalTimeout);
    if (!t.connected) {
      curl_off_t connect = 0;
      curl_easy_getinfo(t.easy, CURLINFO_CONNECT_TIME_T, &connect);
      if (connect == 0) return {};  // libcurl's connect time-out holds till then
      t.connected = true;
      t.progress = std::max(t.progress, now);
    }
    if (!t.headDone && !t.gotBody && lineSoFar(t) > l.maxLine) return lineTooLong(l);
    if (left(t.progress + l.readTimeout)) return "read failed or timed out";
    return {};
  }

  /// The bytes of the head's line that libcurl holds and that has not ended
  /// yet: what it has taken from the connection less the head's complete
  /// lines. libcurl keeps such a line whole until it ends (or until it has
  /// 100 KiB of it, when it gives up as if out of memory).
  static uint64_t lineSoFar(const Transfer& t) {
    uint64_t taken = t.takenAtClose;
    for (curl_socket_t fd : t.sockets) taken = std::max(taken, takenFrom(fd));
    return taken > t.head ? taken - t.head : 0;
  }

  /// The bytes read from a connection so far (not those waiting to be read).
  static uint64_t takenFrom(curl_socket_t fd) {
    tcp_info info{};
    socklen_t len = sizeof info;
    int unread = 0;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) != 0 || ::ioctl(fd, SIOCINQ, &unread) != 0) return 0;
    const uint64_t queued = static_cast<uint64_t>(std::max(unread, 0));
    return info.tcpi_bytes_received > queued ? info.tcpi_bytes_received - queued : 0;
  }

  /// libcurl has made a connection's socket for a transfer.
  static int onSocket(void* p, curl_socket_t fd, curlsocktype purpose) noexcept {
    if (purpose != CURLSOCKTYPE_IPCXN) return CURL_SOCKOPT_OK;
    try {
      static_cast<Transfer*>(p)->sockets.push_back(fd);
    } catch (...) {
      return CURL_SOCKOPT_ERROR;
    }
    return CURL_SOCKOPT_OK;
  }

  /// libcurl closes a transfer's connection: what it had taken is noted.
  static int onClose(void* p, curl_socket_t fd) noexcept {
    auto& t = *static_cast<Transfer*>(p);
    t.takenAtClose = std::max(t.takenAtClose, takenFrom(fd));
    std::erase(t.sockets, fd);
    return ::close(fd);
  }

  /// Lets a transfer go; its group's slot is free for the next.
  std::vector<std::unique_ptr<Transfer>>::iterator retire(std::vector<std::unique_ptr<Transfer>>::iterator it) {
    curl_multi_remove_handle(multi_, (*it)->easy);
    curl_easy_cleanup((*it)->easy);
    const Job& job = *(*it)->job;
    if (job.inGroup())
      if (auto g = groups_.find(job.group); g != groups_.end()) --g->second.running;
    return transfers_.erase(it);
  }

  void run() {
    for (;;) {
      std::vector<std::shared_ptr<Job>> fresh;
      {
        std::lock_guard<std::mutex> lock(m_);
        if (stopping_) break;
        fresh.swap(incoming_);
      }
      for (auto& job : fresh) {
        try {
          admit(job);
        } catch (...) {
          Transfer t;
          t.job = job;
          failed(t, std::current_exception());
        }
      }

      int running = 0;
      curl_multi_perform(multi_, &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it = std::find_if(transfers_.begin(), transfers_.end(),
                               [&](const auto& t) { return t->easy == msg->easy_handle; });
        if (it == transfers_.end()) continue;
        try {
          if (!(*it)->thrown.empty()) traceThrown(**it);
          report(**it, outcomeOf(**it, msg->data.result));
        } catch (...) {
          failed(**it, std::current_exception());
        }
        retire(it);
      }
      // Abandoned and overdue downloads go at once.
      const auto now = Clock::now();
      std::chrono::milliseconds wait{1000};
      for (auto it = transfers_.begin(); it != transfers_.end();) {
        Transfer& t = **it;
        if (t.job->handoff->abandoned()) {
          it = retire(it);
          continue;
        }
        std::string reason;
        try {
          reason = overdue(t, now, wait);
        } catch (...) {
          failed(t, std::current_exception());
          it = retire(it);
          continue;
        }
        if (!reason.empty()) {
          report(t, failure(std::move(reason)));
          it = retire(it);
          continue;
        }
        ++it;
      }
      // The slots freed let the next waiting downloads start; the poll below
      // returns at once for a transfer just added.
      try {
        startWaiting();
      } catch (...) {
        runtime_.post([why = whatWasThrown(std::current_exception())] {
          trace("the downloads waiting their turn were not started: " + why);
        });
      }
      curl_multi_poll(multi_, nullptr, 0, static_cast<int>(std::max<long>(wait.count(), 0)), nullptr);
    }
    while (!transfers_.empty()) retire(transfers_.end() - 1);
  }

  Runtime& runtime_;
  CURLM* multi_ = nullptr;
  std::mutex m_;  // guards the two below
  std::vector<std::shared_ptr<Job>> incoming_;
  bool stopping_ = false;
  std::vector<std::unique_ptr<Transfer>> transfers_;
  std::map<std::string, Group> groups_;
  std::atomic<size_t> waiting_{0};
  std::thread thread_;
};

std::shared_ptr<Downloads> startDownloads(Runtime& runtime) { return std::make_shared<Downloads>(runtime); }

size_t waitingDownloads(Runtime& runtime) { return runtime.downloads()->waiting(); }

namespace {

/// Bodies given back, for later downloads to land in: up to half as many as
/// the strip's icons on their way at once (32 of at most 512 KiB; keeping
/// all of them would keep 16 MiB for the game's life, and add some MB to the
/// strip's peak), the largest kept when there are more.
class SpareBodies {
 public:
  static constexpr size_t kMost = 16;
  static constexpr size_t kMostBytes = size_t(8) << 20;
  static constexpr size_t kLargest = size_t(1) << 20;

  SpareBodies() { spare_.reserve(kMost); }

  ByteArray take(size_t bytes) {
    ByteArray room;
    {
      std::lock_guard<std::mutex> lock(m_);
      auto best = spare_.end();
      for (auto it = spare_.begin(); it != spare_.end(); ++it)
        if (it->capacity() >= bytes && (best == spare_.end() || it->capacity() < best->capacity())) best = it;
      if (best != spare_.end()) {
        std::swap(*best, spare_.back());
        room = std::move(spare_.back());
        spare_.pop_back();
        held_ -= room.capacity();
      }
    }
    room.clear();
    room.reserve(bytes);
    return room;
  }

  void giveBack(ByteArray&& body) noexcept {
    const size_t bytes = body.capacity();
    if (bytes == 0 || bytes > kLargest) return;
    std::lock_guard<std::mutex> lock(m_);
    if (spare_.size() < kMost && held_ + bytes <= kMostBytes) {
      spare_.push_back(std::move(body));  // within the room reserved
      held_ += bytes;
      return;
    }
    // Full: the largest are kept (the smallest goes back to the caller).
    auto smallest = std::min_element(spare_.begin(), spare_.end(), [](const ByteArray& a, const ByteArray& b) {
      return a.capacity() < b.capacity();
    });
    if (smallest == spare_.end() || smallest->capacity() >= bytes) return;
    if (held_ - smallest->capacity() + bytes > kMostBytes) return;
    held_ += bytes - smallest->capacity();
    std::swap(*smallest, body);
  }

  std::vector<const uint8_t*> rooms() {
    std::lock_guard<std::mutex> lock(m_);
    std::vector<const uint8_t*> out;
    for (const ByteArray& body : spare_) out.push_back(body.data());
    return out;
  }

 private:
  std::mutex m_;  // guards the two below
  std::vector<ByteArray> spare_;
  size_t held_ = 0;  // their capacities, in all
};

SpareBodies& spareBodies() {
  // Never destroyed: a thread may give a body back while the process ends.
  static SpareBodies* const spare = new SpareBodies;
  return *spare;
}

}  // namespace

ByteArray bodyRoom(size_t bytes) { return spareBodies().take(bytes); }

void giveBackBody(ByteArray&& body) noexcept { spareBodies().giveBack(std::move(body)); }

std::vector<const uint8_t*> spareBodyRooms() { return spareBodies().rooms(); }

}  // namespace detail

HttpLimits& URLLoader::limits() {
  static HttpLimits l;
  return l;
}

URLLoader::~URLLoader() { close(); }

void URLLoader::load(const URLRequest& request) {
  detail::ParsedUrl u = detail::parseUrl(request.url);
  close();
  Runtime& rt = Runtime::current();
  auto job = std::make_shared<Job>();
  job->owner = this;
  job->url = request.url;
  job_ = job;
  auto failLater = [&](std::string reason) {
    rt.postDelivery([job, out = failure(std::move(reason))]() mutable { Job::deliver(job, out); });
  };
  if (u.scheme != "http") return failLater("unsupported scheme " + u.scheme);
  job->address = "http://" + (u.host.find(':') != std::string::npos ? "[" + u.host + "]" : u.host) + ":" +
                 std::to_string(u.port) + u.target;
  job->limits = limits();
  job->maxBody = maxBytes != 0 ? std::min(maxBytes, limits().maxBody) : limits().maxBody;
  job->binary = dataFormat == URLLoaderDataFormat::BINARY;
  job->group = group;
  job->groupLimit = groupLimit;
  std::shared_ptr<detail::Downloads> downloads;
  try {
    downloads = rt.downloads();
  } catch (const std::exception& e) {
    return failLater(std::string("no download thread: ") + e.what());
  }
  job->downloads = downloads;
  job->handoff.emplace(rt);
  downloads->start(job);
}

void URLLoader::close() {
  if (!job_) return;
  std::shared_ptr<Job> job = std::move(job_);
  job->owner = nullptr;  // an outcome already queued is dropped
  if (!job->handoff) return;  // a failure queued by load itself
  job->handoff->abandon();
  // The thread lets the download go at once (a runtime that is gone took its
  // downloads with it).
  if (auto downloads = job->downloads.lock()) downloads->wake();
}

std::string percentEncode(std::string_view text, std::string_view alsoKeep) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '.' || c == '_' || c == '~' || alsoKeep.find(static_cast<char>(c)) != std::string_view::npos;
    if (keep) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0xF];
    }
  }
  return out;
}

void navigateToURL(const URLRequest& request, const std::string& window) {
  Runtime::current().openUrl(request.url, window);
}

}  // namespace rt
