#include "platform/http.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/errors.hpp"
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

struct Outcome {
  bool ok = false;
  std::string body;
  std::string reason;  // why it failed
};

/// libcurl's process-wide set-up, once, before any thread uses it (a static
/// local is initialised once, whichever thread comes first).
void initCurlOnce() {
  static const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
  (void)init;
}

std::string ms(std::chrono::milliseconds t) { return std::to_string(t.count()) + " ms"; }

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
  std::string group;  // empty: none
  int groupLimit = 0;

  std::mutex m;            // guards the two below
  bool abandoned = false;  // the loader gave the download up
  bool handedOver = false; // the outcome is queued for the main thread

  bool isAbandoned() {
    std::lock_guard<std::mutex> lock(m);
    return abandoned;
  }

  /// On the main thread: fills in the loader and dispatches its event.
  static void deliver(const std::shared_ptr<Job>& job, const Outcome& out) {
    URLLoader* self = job->owner;
    if (!self) return;
    job->owner = nullptr;
    self->job_.reset();
    if (out.ok) {
      if (self->dataFormat == URLLoaderDataFormat::BINARY) self->bytes.assign(out.body.begin(), out.body.end());
      else self->data = out.body;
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

  /// Main thread: hands a job over; it starts at the thread's next turn.
  void start(std::shared_ptr<URLLoader::Job> job) {
    {
      std::lock_guard<std::mutex> lock(m_);
      incoming_.push_back(std::move(job));
    }
    curl_multi_wakeup(multi_);
  }
  /// Any thread: the thread looks at its downloads now (one was abandoned).
  void wake() { curl_multi_wakeup(multi_); }

 private:
  using Job = URLLoader::Job;

  /// A download in flight; the download thread's alone.
  struct Transfer {
    std::shared_ptr<Job> job;
    CURL* easy = nullptr;
    std::string body;
    size_t head = 0;              // bytes of the head so far
    bool gotBody = false;
    bool connected = false;
    Clock::time_point started;
    Clock::time_point progress;   // the last line of the head or bytes of the body
    std::string reason;           // why this side stopped it, if it did
  };

  static size_t onHeader(char* data, size_t size, size_t n, void* p) {
    auto& t = *static_cast<Transfer*>(p);
    const size_t len = size * n;
    t.progress = Clock::now();
    const HttpLimits& l = t.job->limits;
    if (len > l.maxLine) {
      t.reason = "response line longer than " + std::to_string(l.maxLine) + " bytes";
      return 0;
    }
    t.head += len;
    if (t.head > l.maxHead) {
      t.reason = "headers larger than " + std::to_string(l.maxHead) + " bytes";
      return 0;
    }
    (void)data;
    return len;
  }

  static size_t onBody(char* data, size_t size, size_t n, void* p) {
    auto& t = *static_cast<Transfer*>(p);
    const size_t len = size * n;
    t.progress = Clock::now();
    if (!t.gotBody) {
      // The status is known once the body begins: a body of any other status
      // than 2xx is never read.
      t.gotBody = true;
      long status = 0;
      curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
      if (status < 200 || status >= 300) {
        t.reason = "status " + std::to_string(status);
        return 0;
      }
    }
    if (len > t.job->maxBody - t.body.size()) {
      t.reason = "body larger than " + std::to_string(t.job->maxBody) + " bytes";
      return 0;
    }
    t.body.append(data, len);
    return len;
  }

  /// The downloads of a group running now, and those waiting their turn.
  struct Group {
    int running = 0;
    std::deque<std::shared_ptr<Job>> waiting;
  };

  /// Starts a job now, or queues it behind its group's running downloads.
  void admit(std::shared_ptr<Job> job) {
    if (job->group.empty() || job->groupLimit < 1) {
      add(std::move(job));
      return;
    }
    Group& g = groups_[job->group];
    if (g.running >= job->groupLimit) {
      g.waiting.push_back(std::move(job));
      return;
    }
    if (add(job)) ++g.running;
  }

  /// A download of `name` has ended: the next waiting one still wanted starts.
  void release(const std::string& name) {
    auto it = groups_.find(name);
    if (it == groups_.end()) return;
    Group& g = it->second;
    --g.running;
    while (!g.waiting.empty()) {
      std::shared_ptr<Job> next = std::move(g.waiting.front());
      g.waiting.pop_front();
      if (next->isAbandoned()) continue;
      if (g.running >= next->groupLimit) {
        g.waiting.push_front(std::move(next));
        break;
      }
      if (add(next)) ++g.running;
    }
    if (g.running == 0 && g.waiting.empty()) groups_.erase(it);
  }

  /// Hands a job to libcurl; false when it could not start (its failure is
  /// queued then).
  bool add(std::shared_ptr<Job> job) {
    auto t = std::make_unique<Transfer>();
    t->job = std::move(job);
    t->started = t->progress = Clock::now();
    t->easy = curl_easy_init();
    if (!t->easy) {
      finish(*t, {false, {}, "libcurl cannot start a download"});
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
    curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(j.limits.connectTimeout.count()));
    // A declared length over the limit fails before the body is read.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(j.maxBody));
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Downloads::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Downloads::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    if (curl_multi_add_handle(multi_, e) != CURLM_OK) {
      finish(*t, {false, {}, "libcurl cannot start a download"});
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
      // libcurl gives up a line of the head that passes its own limit.
      case CURLE_OUT_OF_MEMORY:
        if (!t.gotBody) return "response line longer than " + std::to_string(t.job->limits.maxLine) + " bytes";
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

  /// A transfer libcurl has ended.
  void ended(Transfer& t, CURLcode code) {
    Outcome out;
    if (code == CURLE_OK) {
      long status = 0;
      curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
      if (status >= 200 && status < 300) {
        out.ok = true;
        out.body = std::move(t.body);
      } else {
        out.reason = "status " + std::to_string(status);
      }
    } else {
      out.reason = reasonFor(t, code);
    }
    finish(t, std::move(out));
  }

  /// Queues the outcome for the main thread, unless the loader gave it up.
  void finish(Transfer& t, Outcome out) {
    const std::shared_ptr<Job>& job = t.job;
    std::lock_guard<std::mutex> lock(job->m);
    if (job->abandoned) return;  // the loader has settled the runtime's count
    job->handedOver = true;
    runtime_.post([job, out = std::move(out)] { Job::deliver(job, out); });
    runtime_.addOutstanding(-1);
  }

  /// The time-outs this thread keeps (libcurl's own are in seconds); the
  /// reason when one has passed. `wait` is lowered to the time left.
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
    if (left(t.progress + l.readTimeout)) return "read failed or timed out";
    return {};
  }

  /// Lets a transfer go; the next of its group is started at the thread's
  /// next turn (not here: the list of transfers is being walked).
  std::vector<std::unique_ptr<Transfer>>::iterator drop(std::vector<std::unique_ptr<Transfer>>::iterator it) {
    curl_multi_remove_handle(multi_, (*it)->easy);
    curl_easy_cleanup((*it)->easy);
    const Job& job = *(*it)->job;
    if (!job.group.empty() && job.groupLimit >= 1) released_.push_back(job.group);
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
      for (auto& job : fresh) admit(std::move(job));

      int running = 0;
      curl_multi_perform(multi_, &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it = std::find_if(transfers_.begin(), transfers_.end(),
                               [&](const auto& t) { return t->easy == msg->easy_handle; });
        if (it == transfers_.end()) continue;
        ended(**it, msg->data.result);
        drop(it);
      }
      // Abandoned and overdue downloads go at once.

      const auto now = Clock::now();
      std::chrono::milliseconds wait{1000};
      for (auto it = transfers_.begin(); it != transfers_.end();) {
        Transfer& t = **it;
        if (t.job->isAbandoned()) {
          it = drop(it);
          continue;
        }
        if (std::string reason = overdue(t, now, wait); !reason.empty()) {
          finish(t, {false, {}, std::move(reason)});
          it = drop(it);
          continue;
        }
        ++it;
      }
      // Each ended download of a group lets the next waiting one start; the
      // poll below returns at once for a transfer just added.
      std::vector<std::string> released;
      released.swap(released_);
      for (const std::string& name : released) release(name);
      curl_multi_poll(multi_, nullptr, 0, static_cast<int>(std::max<long>(wait.count(), 0)), nullptr);
    }
    while (!transfers_.empty()) drop(transfers_.end() - 1);
  }

  Runtime& runtime_;
  CURLM* multi_ = nullptr;
  std::mutex m_;  // guards the two below
  std::vector<std::shared_ptr<Job>> incoming_;
  bool stopping_ = false;
  std::vector<std::unique_ptr<Transfer>> transfers_;
  std::map<std::string, Group> groups_;
  std::vector<std::string> released_;  // groups of the transfers let go this turn
  std::thread thread_;
};

std::shared_ptr<Downloads> startDownloads(Runtime& runtime) { return std::make_shared<Downloads>(runtime); }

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
    job->handedOver = true;
    rt.post([job, reason = std::move(reason)] { Job::deliver(job, {false, {}, reason}); });
  };
  if (u.scheme != "http") return failLater("unsupported scheme " + u.scheme);
  job->address = "http://" + (u.host.find(':') != std::string::npos ? "[" + u.host + "]" : u.host) + ":" +
                 std::to_string(u.port) + u.target;
  job->limits = limits();
  job->maxBody = maxBytes != 0 ? std::min(maxBytes, limits().maxBody) : limits().maxBody;
  job->group = group;
  job->groupLimit = groupLimit;
  std::shared_ptr<detail::Downloads> downloads;
  try {
    downloads = rt.downloads();
  } catch (const std::exception& e) {
    return failLater(std::string("no download thread: ") + e.what());
  }
  job->downloads = downloads;
  rt.addOutstanding(+1);
  downloads->start(job);
}

void URLLoader::close() {
  if (!job_) return;
  std::shared_ptr<Job> job = std::move(job_);
  job->owner = nullptr;  // an outcome already queued is dropped
  bool queued;
  {
    std::lock_guard<std::mutex> lock(job->m);
    job->abandoned = true;
    queued = job->handedOver;
  }
  // The download thread will queue nothing now: take back the download's mark
  // on the runtime, and have the thread drop it at once. A runtime that is
  // gone took its downloads with it.
  if (auto downloads = job->downloads.lock()) {
    if (!queued) downloads->runtime().addOutstanding(-1);
    downloads->wake();
  }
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
