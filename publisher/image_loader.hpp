#pragma once
// ImageLoader: one tile of the more-games strip. It shows the game's icon and
// opens the game's store page when touched. Icons are cached as files in the
// application storage folder: a tile whose file exists loads the picture from
// it; otherwise it downloads the picture, writes the file and loads it from
// there. A cached icon is never downloaded again; a cached file that turns out
// to be no picture is removed, so that the next run downloads it afresh.
//
// What the server sends is bounded (see Settings): a few downloads at once,
// the others waiting their turn; an icon too large on the wire or in pixels is
// no picture and is not cached; the picture is read and decoded off the main
// thread and only what the tile shows is kept (reduced to the tile's size);
// the cache files together stay within a size, the oldest going first.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/bitmap.hpp"
#include "platform/display.hpp"
#include "platform/file.hpp"
#include "platform/http.hpp"
#include "platform/loader.hpp"

namespace publisher {

class ImageLoader : public rt::MovieClip {
 public:
  /// The strip passes 72, 72, the cell's x + 4, 4, the icon's address and the
  /// game's store code.
  ImageLoader(double _w, double _h, double _ix, double _iy, const std::string& url, const std::string& GameCode);
  ~ImageLoader() override;

  /// The download of the picture, as raw bytes.
  std::unique_ptr<rt::URLLoader> loader;
  double w_img = 0, h_img = 0;
  double x_img = 0, y_img = 0;
  /// The store code less its first "air."; names the cache file and the store page.
  std::string CodeStr;
  /// The loaded picture while it is being placed.
  std::shared_ptr<rt::Bitmap> bitmap;
  /// The cache file while it is being written or read.
  std::optional<rt::File> FileTmp;

  void SaveFiles(rt::Event& e);
  void ReadImgFile();
  void LoadImgFile(rt::Event& e);
  void AddImg();
  void GoUrlFun(rt::MouseEvent& e);

  /// The store code as the cache file and store page use it: the first "air."
  /// removed, wherever it stands.
  static std::string codeOf(std::string_view gameCode);
  /// Whether a code can name a cache file: 1 to 200 letters, digits, '.', '_'
  /// or '-', not starting with '.' and holding no "..". Anything else could
  /// name a file outside the storage folder or a hidden one, and gets no file.
  static bool safeFileName(std::string_view code);

  /// Removes the oldest icon cache files of `dir` (by last write, then name)
  /// until those left hold at most `limit` bytes. Only icon cache files count
  /// and go: regular files named a safe code + ".png". Files being read now
  /// are kept.
  static void trimCache(const std::filesystem::path& dir, uintmax_t limit);

  /// Its turn has come: the download it waited for starts (the strip's queue calls this).
  void startWaitingDownload();

 private:
  void DropBadFile(rt::Event& e);
  void DownloadFailed(rt::Event& e);
  /// Starts the download now (a slot is free); one that cannot start is traced.
  void startDownload();
  /// Gives back this tile's download slot, if it holds one.
  void endDownload();
  void setReading(bool reading);
  /// A new display loader for the picture, heard by this tile.
  void startImageLoad();
  /// How the picture is read, checked and kept.
  rt::LoaderContext iconContext() const;

  /// The display loader reading the cache file.
  std::shared_ptr<rt::Loader> imgLoader_;
  /// The icon's address, kept while the download waits for its turn.
  std::string url_;
  bool waiting_ = false;      // queued for a download slot
  bool downloading_ = false;  // holds a download slot
  bool reading_ = false;      // its cache file is being read
  bool wroteFile_ = false;    // this tile wrote its cache file
};

}  // namespace publisher
