#pragma once
// Downloads and opening addresses: URLRequest, URLLoader and navigateToURL.
//
// URLLoader::load sends a plain GET over HTTP (libcurl; no redirects, no other
// protocol) on the runtime's download thread, with connect and read time-outs,
// a limit on the whole download's time, on each line of the response's head,
// on the head as a whole and on the body's size. The outcome is queued for
// the main thread and delivered by the runtime's tick, never inside load: the
// complete event (with `data` or `bytes` filled in) or the error event (the
// connection refused or timed out, a status other than 2xx, a line, head or
// body over its limit, an address that is not plain HTTP). An address that
// cannot be parsed at all raises the runtime's error at once.
//
// The body goes from the download thread to the loader without a copy; a
// body of a declared length lands in the room of one given back earlier
// (detail::giveBackBody), when there is one.
//
// The main thread never touches a download's connection: abandoning one only
// marks it, and the download thread drops it at once, whether it is looking
// up its host's name, connecting or reading, without waiting for a lookup to
// end; one abandoned before it started is never sent. The runtime stops and
// joins its download thread when it goes, likewise without waiting for a
// lookup. Whatever the download thread throws while it runs a download is a
// trace line and that download's failure.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/events.hpp"

namespace rt {

class Runtime;
namespace detail {
class Downloads;
}
using ByteArray = std::vector<uint8_t>;

struct URLRequest {
  URLRequest(std::string url = {}) : url(std::move(url)) {}
  std::string url;
};

namespace URLLoaderDataFormat {
inline constexpr const char* TEXT = "text";
inline constexpr const char* BINARY = "binary";
}  // namespace URLLoaderDataFormat

/// Limits of every download started after they are set.
struct HttpLimits {
  std::chrono::milliseconds connectTimeout{10000};
  std::chrono::milliseconds readTimeout{10000};
  /// The whole download, from the connection to the last byte (status line
  /// and headers included), however slowly the bytes come. A download over it
  /// fails as timed out.
  std::chrono::milliseconds totalTimeout{30000};
  size_t maxBody = 4 * 1024 * 1024;
  /// Each line of the response's head (the status line, each header line),
  /// its line end included. A longer line fails the download; one that has
  /// not ended fails as soon as the download thread finds more than this of
  /// it read (libcurl, which holds such a line whole, never reads more than
  /// 100 KiB of it meanwhile, and a line it gives up fails for this reason too).
  size_t maxLine = 8 * 1024;
  /// The response's head as a whole (all its lines, interim 1xx heads too).
  size_t maxHead = 64 * 1024;
};

class URLLoader : public EventDispatcher {
 public:
  URLLoader() = default;
  /// Abandons a download in flight: its outcome is never delivered.
  ~URLLoader() override;

  /// TEXT or BINARY.
  std::string dataFormat = URLLoaderDataFormat::TEXT;
  /// The body received, when the format is TEXT.
  std::string data;
  /// The body received, when the format is BINARY.
  ByteArray bytes;
  /// A tighter limit on the body of this loader's downloads (0: the runtime's
  /// limit alone). A body over it is abandoned as soon as it passes the limit.
  size_t maxBytes = 0;
  /// Downloads of one group (by name, in one runtime) run at most
  /// `groupLimit` at once; the others wait their turn, in the order they were
  /// started, and the next starts as soon as one ends, without waiting for a
  /// frame. An empty name or a limit below 1: no group.
  std::string group;
  int groupLimit = 0;

  /// Starts a download, abandoning any earlier one of this loader.
  void load(const URLRequest& request);
  /// Abandons the download in flight, if any.
  void close();

  /// The limits in force (10 s connect, 10 s read, 4 MiB); tests shorten them.
  static HttpLimits& limits();

 private:
  friend class detail::Downloads;
  struct Job;
  std::shared_ptr<Job> job_;
};

/// Hands the address to the runtime's URL opener.
void navigateToURL(const URLRequest& request, const std::string& window = {});

/// Percent-encodes everything but the unreserved characters (letters, digits,
/// '-', '.', '_', '~') and those of `alsoKeep`, so that a value can only ever
/// be one query value or path segment of the address it is put into.
std::string percentEncode(std::string_view text, std::string_view alsoKeep = {});

namespace detail {
/// An address split for a request: scheme ("http"), host, port and the
/// path with its query (fragment dropped; "/" when empty).
struct ParsedUrl {
  std::string scheme;
  std::string host;
  int port = 0;
  std::string target;
};
/// Splits "scheme://host[:port][/path][?query][#fragment]". Raises the
/// runtime's argument error for an address that has none of this shape.
ParsedUrl parseUrl(const std::string& url);

/// Starts the thread that runs a runtime's downloads, all at once (libcurl's
/// multi interface). Destroying what it returns abandons every download in
/// flight and joins the thread.
std::shared_ptr<Downloads> startDownloads(Runtime& runtime);

/// The runtime's downloads waiting their group's turn, as the download
/// thread counted them at its last turn (for tests).
size_t waitingDownloads(Runtime& runtime);

/// Room for a binary body of `bytes` bytes: an empty array whose capacity
/// holds them, a body given back (giveBackBody) when one is large enough
/// (the smallest such), else new. A download whose length is declared
/// receives its body into it, so that its pages are already in memory
/// rather than faulted in afresh for every download. Any thread.
ByteArray bodyRoom(size_t bytes);
/// Gives back a body that is done with (a picture decoded and saved from
/// it) for a later download to land in. The process keeps up to half as
/// many as the more-games strip has icons on their way at once, the largest
/// (at most 16 and 8 MiB in all, each of at most 1 MiB): the strip's next
/// icons land in them. One not kept is left with the caller. Any thread;
/// never throws.
void giveBackBody(ByteArray&& body) noexcept;
/// Where the bodies given back and kept lie (for tests).
std::vector<const uint8_t*> spareBodyRooms();
}  // namespace detail

}  // namespace rt
