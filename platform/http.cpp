#include "platform/http.hpp"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/errors.hpp"
#include "platform/runtime.hpp"
#include "platform/workers.hpp"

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

struct Outcome {
  bool ok = false;
  std::string body;
  std::string reason;  // why it failed
};

/// Starts each download's thread from a thread of its own, so that starting a
/// download costs the main thread a queued job, not a new thread.
void launch(std::function<void()> work) {
  static WorkerPool* launcher = new WorkerPool(1);
  launcher->submit([work = std::move(work)]() mutable { std::thread(std::move(work)).detach(); });
}

}  // namespace

/// One download, shared by the loader (main thread) and its worker thread.
struct URLLoader::Job {
  Runtime* runtime = nullptr;
  URLLoader* owner = nullptr;  // main thread only; null once abandoned or delivered

  std::mutex m;                        // guards the three below
  bool abandoned = false;              // the loader gave the download up
  bool handedOver = false;             // the worker queued the outcome
  httplib::Client* client = nullptr;   // the request in flight
  size_t maxBody = 0;                  // set before the worker starts

  /// The worker's body: fetch, then queue the outcome unless abandoned.
  static void run(std::shared_ptr<Job> job, detail::ParsedUrl u, std::string url, HttpLimits limits) {
    Outcome out = fetch(*job, u, limits);
    std::lock_guard<std::mutex> lock(job->m);
    if (job->abandoned) return;  // the loader has settled the runtime's count
    job->handedOver = true;
    Runtime* rt = job->runtime;
    rt->post([job, out = std::move(out), url = std::move(url)] { deliver(job, out, url); });
    rt->addOutstanding(-1);
  }

  static Outcome fetch(Job& job, const detail::ParsedUrl& u, const HttpLimits& limits) {
    if (u.scheme != "http") return {false, {}, "unsupported scheme " + u.scheme};
    httplib::Client cli(u.host, u.port);
    cli.set_connection_timeout(limits.connectTimeout);
    cli.set_read_timeout(limits.readTimeout);
    cli.set_write_timeout(limits.readTimeout);
    {
      std::lock_guard<std::mutex> lock(job.m);
      if (job.abandoned) return {};
      job.client = &cli;
    }
    Outcome out;
    int status = 0;
    bool tooLarge = false;
    bool tooSlow = false;
    const size_t maxBody = job.maxBody;
    const auto deadline = std::chrono::steady_clock::now() + limits.totalTimeout;
    // The whole download, from the connection to the last byte, is bounded: a
    // watchdog stops the request when the time is up, whatever stage it is in
    // (a server that sends its headers a byte at a time never trips the read
    // time-out). The socket may not be open yet when the time is up: it keeps
    // stopping until the request is over.
    std::mutex watchMutex;
    std::condition_variable watchCv;
    bool over = false;
    std::atomic<bool> expired{false};
    std::thread watchdog([&] {
      std::unique_lock<std::mutex> lock(watchMutex);
      if (watchCv.wait_until(lock, deadline, [&] { return over; })) return;
      expired = true;
      while (!over) {
        cli.stop();
        watchCv.wait_for(lock, std::chrono::milliseconds(20), [&] { return over; });
      }
    });
    auto res = cli.Get(
        u.target, httplib::Headers{},
        [&](const httplib::Response& r) {
          status = r.status;
          return status >= 200 && status < 300;
        },
        [&](const char* data, size_t n) {
          if (std::chrono::steady_clock::now() > deadline) {
            tooSlow = true;
            return false;
          }
          if (out.body.size() + n > maxBody) {
            tooLarge = true;
            return false;
          }
          out.body.append(data, n);
          return true;
        });
    {
      std::lock_guard<std::mutex> lock(watchMutex);
      over = true;
    }
    watchCv.notify_all();
    watchdog.join();
    {
      std::lock_guard<std::mutex> lock(job.m);
      job.client = nullptr;
    }
    if (res && !expired) {
      out.ok = true;
    } else if (tooSlow || expired) {
      out.reason = "timed out after " + std::to_string(limits.totalTimeout.count()) + " ms";
    } else if (tooLarge) {
      out.reason = "body larger than " + std::to_string(maxBody) + " bytes";
    } else if (status != 0 && (status < 200 || status >= 300)) {
      out.reason = "status " + std::to_string(status);
    } else {
      switch (res.error()) {
        case httplib::Error::Connection: out.reason = "connection failed"; break;
        case httplib::Error::ConnectionTimeout: out.reason = "connect timed out"; break;
        case httplib::Error::Read: out.reason = "read failed or timed out"; break;
        default: out.reason = httplib::to_string(res.error()); break;
      }
    }
    if (!out.ok) out.body.clear();
    return out;
  }

  /// On the main thread: fills in the loader and dispatches its event.
  static void deliver(const std::shared_ptr<Job>& job, const Outcome& out, const std::string& url) {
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
      e.text = "Error #2032: Stream Error. URL: " + url + " (" + out.reason + ")";
      self->dispatchEvent(e);
    }
  }
};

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
  job->runtime = &rt;
  job->owner = this;
  job->maxBody = maxBytes != 0 ? std::min(maxBytes, limits().maxBody) : limits().maxBody;
  job_ = job;
  rt.addOutstanding(+1);
  launch(
      [job, u = std::move(u), url = request.url, limits = limits()]() mutable {
        Job::run(std::move(job), std::move(u), std::move(url), limits);
      });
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
    if (job->client) job->client->stop();  // the worker errors out and ends on its own
  }
  // The worker will not queue anything now; take back its mark on the runtime.
  if (!queued && Runtime::hasCurrent() && &Runtime::current() == job->runtime) job->runtime->addOutstanding(-1);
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
