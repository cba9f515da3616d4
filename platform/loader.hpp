#pragma once
// The display loader: loads a picture from a file URL or from bytes and shows
// it as a Bitmap, its only child. By default the file is read and decoded on
// the main thread in the runtime's tick; a LoaderContext can move both to a
// worker thread, bound what counts as a picture and reduce what is kept. The
// outcome is never delivered inside load or loadBytes: it arrives through the
// tick on contentLoaderInfo() (in the order the loads started, among those
// that have ended by then) as the init and complete events, or as the error
// event for a file that cannot be read, bytes that are no PNG or JPEG picture
// within the limits, or whatever else went wrong in the work (its text says
// why).
//
// What a picture may cost is bounded: its size is told from its header before
// it is decoded, a JPEG with more than 64 scans is no picture, and a PNG's
// image data is inflated for decoding under the bound its header implies (a
// PNG whose data inflates to more is no picture), in that one pass. Only a
// regular file is read, never through a symbolic link, and never more than a
// bound. The bytes a load is done with (decoded or refused, and saved) are
// given back for a later download to land in (detail::giveBackBody).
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
  /// More bytes than this count as no picture (0: bytes given are taken
  /// whole; a file is read up to 64 MiB).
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
  /// runtime's argument error at once; any other scheme fails with the error
  /// event. The file must be a regular file, itself not a link ("Error #2035:
  /// URL Not Found." with "not a regular file: a folder", "... a FIFO", "... a
  /// symbolic link" and the like); it is opened without waiting and read up
  /// to its limit and a byte.
  void load(const URLRequest& request, const LoaderContext& context = {});
  void loadBytes(const ByteArray& bytes, const LoaderContext& context = {});
  /// The same, with the bytes moved into the work rather than copied.
  void loadBytes(ByteArray&& bytes, const LoaderContext& context = {});
  /// Decodes `bytes` (moved into the work, not copied), delivers the picture
  /// as `load` of a file of them would, then writes them as the file at
  /// `path`: the picture does not wait for its file. Bytes that are no
  /// picture are not written. The file is replaced by a new one renamed over
  /// it (see replaceFile), so a link there is replaced, not followed; it is
  /// not synced (Durability::Unsynced): it is for files that can be fetched
  /// again, and a file torn by a crash is no picture. The write is done where
  /// the decoding is: on the worker with `decodeOffThread`, and there it is
  /// completed even if the loader is destroyed or loads again meanwhile:
  /// only the delivery is given up. Until the file is in place (or the work
  /// is dropped before it runs) the write counts as the runtime's
  /// outstanding work, abandoned or not. A write that fails is a trace line
  /// ("Error #2038: File I/O Error." and why, then ": not saved"); the picture
  /// is delivered all the same. `saved`, if any, is called where the write
  /// was done, as soon as the file is in place, abandoned or not; it must
  /// not throw.
  void saveAndLoad(const std::filesystem::path& path, ByteArray bytes, const LoaderContext& context = {},
                   std::function<void()> saved = {});

 private:
  struct Job;
  struct Work;
  void start(Work work);
  void abandon();
  std::shared_ptr<LoaderInfo> info_;
  uint64_t generation_ = 0;  // a newer load supersedes an older one not yet delivered
  std::shared_ptr<Job> job_;  // the worker's job in flight, if any
};

/// Decodes PNG or JPEG bytes into a bitmap (transparent when the picture has
/// an alpha channel), checked (checkPicture) and reduced as the context says;
/// null for anything else. `error` (when given) tells why there is no bitmap.
std::shared_ptr<BitmapData> decodeImage(std::span<const uint8_t> bytes, const LoaderContext& context = {},
                                        std::string* error = nullptr);

/// Why bytes are no picture under the context, told without decoding them;
/// "" when they may be decoded. Counted against the context's limits: the
/// byte count, the size the header declares (at most 8191 pixels a side and
/// 16,777,215 in all, and the context's width and height). A PNG's chunks,
/// each of a type of four ASCII letters, must hold a header first and image
/// data (not all of its chunks empty); a JPEG of more than 64 scans is
/// no picture. Told in time linear in the bytes. (A PNG whose image data
/// inflates to more than 4096 bytes past the filtered rows its header
/// implies is no picture either: decodeImage finds it while it inflates the
/// data, stopping there.)
std::string checkPicture(std::span<const uint8_t> bytes, const LoaderContext& context = {});

/// The size a PNG or JPEG picture declares in its header, without decoding
/// it; none for bytes that are neither.
std::optional<PictureSize> pictureSize(std::span<const uint8_t> bytes);

namespace detail {
/// The decoder's large blocks that the calling thread holds between
/// pictures (mapped by the loader, at most 8.5 MiB in all once a picture is
/// done): their bytes and their number (for tests).
struct DecoderMemory {
  size_t keptBytes = 0;
  size_t blocks = 0;
};
DecoderMemory decoderMemory();

/// For tests: what the picture workers call for each load they run, with the
/// load's address: `starting` before its work begins, `handedOn` once its
/// outcome is handed on (queued for the main thread). Set and cleared while
/// no picture work runs.
struct PictureWorkHooks {
  std::function<void(const std::string& url)> starting;
  std::function<void(const std::string& url)> handedOn;
};
void setPictureWorkHooks(PictureWorkHooks hooks);
}  // namespace detail

}  // namespace rt
