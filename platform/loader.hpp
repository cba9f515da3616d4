#pragma once
// The display loader: loads a picture from a file URL or from bytes and shows
// it as a Bitmap, its only child. Decoding happens on the main thread in the
// runtime's tick, never inside load or loadBytes; the outcome arrives on
// contentLoaderInfo() as the init and complete events, or as the error event
// for a file that cannot be read or bytes that are no PNG or JPEG picture.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/bitmap.hpp"
#include "platform/http.hpp"

namespace rt {

class Loader;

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
  void load(const URLRequest& request);
  void loadBytes(const ByteArray& bytes);

 private:
  void start(std::string url, std::function<std::optional<ByteArray>(std::string&)> read);
  std::shared_ptr<LoaderInfo> info_;
  uint64_t generation_ = 0;  // a newer load supersedes an older one not yet delivered
};

/// Decodes PNG or JPEG bytes into a bitmap (transparent when the picture has
/// an alpha channel); null for anything else or a picture over 8191 pixels a side.
std::shared_ptr<BitmapData> decodeImage(std::span<const uint8_t> bytes);

}  // namespace rt
