#pragma once
// The display loader: loads a picture from a file URL or from bytes and shows
// it as a Bitmap, its only child. By default the file is read and decoded on
// the main thread in the runtime's tick; a LoaderContext can move both to a
// worker thread, bound what counts as a picture and reduce what is kept. The
// outcome is never delivered inside load or loadBytes: it arrives through the
// tick on contentLoaderInfo() as the init and complete events, or as the error
// event for a file that cannot be read or bytes that are no PNG or JPEG
// picture within the limits.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/bitmap.hpp"
#include "platform/http.hpp"

namespace rt {

class Loader;

/// How a loader reads, checks and keeps a picture.
struct LoaderContext {
  /// Read and decode on a worker thread (a few at a time for the whole
  /// process), so that a large picture never holds up a frame. Destroying the
  /// loader, or a newer load, abandons the work: nothing is delivered then.
  bool decodeOffThread = false;
  /// More bytes than this count as no picture (0: no limit).
  size_t maxBytes = 0;
  /// A picture wider or taller than this counts as no picture (0: the
  /// runtime's own limit); told from the picture's header, before decoding.
  int maxWidth = 0;
  int maxHeight = 0;
  /// The bitmap kept is at most this wide and tall: a larger picture is
  /// reduced to it, each pixel the average of the area it covers (0: kept whole).
  int fitWidth = 0;
  int fitHeight = 0;
};

/// Width and height of a picture.
struct PictureSize {
  int width = 0;
  int height = 0;
};

/// What a loader has loaded; the target of its events.
class LoaderInfo : public EventDispatcher {
 public:
  /// The loaded Bitmap once complete, null before.
  std::shared_ptr<DisplayObject> content;
  /// The address loaded ("" for bytes).
  std::string url;
  /// The loader this belongs to (null once the loader is gone).
  Loader* loader() const { return loader_; }

 private:
  friend class Loader;
  Loader* loader_ = nullptr;
};

class Loader : public DisplayObjectContainer {
 public:
  Loader();
  ~Loader() override;
  Kind kind() const override { return Kind::Loader; }

  LoaderInfo& contentLoaderInfo() { return *info_; }
  DisplayObject* content() const { return info_->content.get(); }

  /// Loads a "file://" address. An address that cannot be parsed raises the
  /// runtime's argument error at once; any other scheme fails with the error event.
  void load(const URLRequest& request, const LoaderContext& context = {});
  void loadBytes(const ByteArray& bytes, const LoaderContext& context = {});
  /// Writes `bytes` to the file at `path` (created, or emptied first), then
  /// loads the picture they hold as `load` of that file would. The write is
  /// done where the decoding is: on the worker with `decodeOffThread`. A write
  /// that fails is the error event ("Error #2038: File I/O Error.").
  void saveAndLoad(const std::filesystem::path& path, ByteArray bytes, const LoaderContext& context = {});

 private:
  struct Job;
  using Reader = std::function<std::optional<ByteArray>(std::string&)>;
  void start(std::string url, Reader read, const LoaderContext& context);
  void abandon();
  std::shared_ptr<LoaderInfo> info_;
  uint64_t generation_ = 0;  // a newer load supersedes an older one not yet delivered
  std::shared_ptr<Job> job_;  // the worker's job in flight, if any
};

/// Decodes PNG or JPEG bytes into a bitmap (transparent when the picture has
/// an alpha channel), checked and reduced as the context says; null for
/// anything else or a picture over 8191 pixels a side. `error` (when given)
/// tells why there is no bitmap.
std::shared_ptr<BitmapData> decodeImage(std::span<const uint8_t> bytes, const LoaderContext& context = {},
                                        std::string* error = nullptr);

/// The size a PNG or JPEG picture declares in its header, without decoding
/// it; none for bytes that are neither.
std::optional<PictureSize> pictureSize(std::span<const uint8_t> bytes);

}  // namespace rt
