#pragma once
// ImageLoader: one tile of the more-games strip. It shows the game's icon and
// opens the game's store page when touched. Icons are cached as files in the
// application storage folder: a tile whose file exists loads the picture from
// it; otherwise it downloads the picture, writes the file and loads it from
// there. A cached icon is never downloaded again; a cached file that turns out
// to be no picture is removed, so that the next run downloads it afresh.
//
// What the server sends is bounded (see Settings): a few downloads at once,
// the others waiting their turn (a slot is free again as soon as its download
// has ended), and a bounded number of icons on their way at once (downloaded
// and not yet decoded); an icon too large on the wire or in pixels is no picture and is
// not cached; the file is written, and the picture read and decoded, off the
// main thread, the picture placed before its file is written (a cache file is
// not synced to the disk: a torn one is no picture, and is fetched again), and
// only what the tile shows is kept (reduced to the tile's size); the cache keeps within a count of files and a size, the icons not
// used for the longest time going first and never one that a tile on the
// screen shows. Only regular files are cache files: anything else where one
// goes is removed, or, when it cannot be (a folder holding files), the icon is
// not cached.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bitmap.hpp"
#include "platform/display.hpp"
#include "platform/file.hpp"
#include "platform/http.hpp"
#include "platform/loader.hpp"

namespace rt {
class Runtime;
}

namespace publisher {

/// The icon cache folder as the tiles of one strip use it: the application
/// storage folder, when it is a real folder. Its figures (the icon files, their
/// sizes and when each was last used) are taken from the folder once, on a
/// picture worker, when the first new icon has been written, and kept up to
/// date from then on, so that no frame waits for a scan of the folder.
/// Trimming runs on the picture workers too, after each new icon. An icon
/// counts only once its file has been checked and written; one whose file is
/// found missing, or is removed, counts no more. A file's modification time
/// is when the icon was last used (written, or read and shown), so that later
/// runs keep the same order.
class IconCache : public std::enable_shared_from_this<IconCache> {
 public:
  /// The application storage folder of the current runtime, made if missing.
  /// Anything else there (a link, a file) is not used: the cache is then off,
  /// which one trace line says. The cache keeps within the settings' bounds
  /// as they are now.
  static std::shared_ptr<IconCache> open();

  /// Whether icons are read from and written to the folder.
  bool usable() const { return usable_; }
  const std::filesystem::path& dir() const { return dir_; }

  /// An icon file of `bytes` bytes has been checked and written just now, on
  /// this (worker) thread: it counts as the one used last, and the cache is
  /// trimmed here. Never throws; its trace lines reach the main thread.
  void written(const std::string& name, uintmax_t bytes) noexcept;
  /// An icon read from its file is shown: it counts as the one used last
  /// (its file's time is set to now, on a picture worker).
  void used(const std::string& name);
  /// An icon file was removed: it counts no more.
  void removed(const std::string& name);

  /// Marks a file as shown by a tile on the screen (or no longer): trimming
  /// leaves it in place, whether it is being read, written or shown.
  static void shown(const std::filesystem::path& file, bool now);

 private:
  struct Limits {
    uintmax_t bytes;
    size_t files;
  };
  IconCache(std::filesystem::path dir, bool usable, rt::Runtime* runtime, Limits limits)
      : dir_(std::move(dir)), usable_(usable), runtime_(runtime), limits_(limits) {}
  /// Runs `work` on a picture worker, as work the runtime waits for; its trace
  /// lines reach the main thread.
  void onWorker(std::function<void(std::vector<std::string>& trace)> work);
  /// Hands trace lines to the main thread.
  void post(std::vector<std::string> trace) const;
  /// Takes the figures from the folder, if not yet done (lock held).
  void scan();
  /// Removes the files not used for the longest time, leaving those shown,
  /// until the cache keeps within its limits (lock held); one trace line for
  /// each. An entry whose file is gone is forgotten on the way.
  void trim(std::vector<std::string>& trace);

  struct Icon {
    std::filesystem::file_time_type used;
    uintmax_t bytes = 0;
  };
  const std::filesystem::path dir_;
  const bool usable_;
  rt::Runtime* const runtime_;  // joins its picture workers before it goes
  const Limits limits_;
  std::mutex m_;  // guards the figures below (worker threads only)
  bool scanned_ = false;
  std::map<std::string, Icon> icons_;  // by file name
  uintmax_t total_ = 0;
};

class ImageLoader : public rt::MovieClip {
 public:
  /// The strip passes 72, 72, the cell's x + 4, 4, the icon's address and the
  /// game's store code, and the icon cache its tiles share (a tile given none
  /// opens one of its own).
  ImageLoader(double _w, double _h, double _ix, double _iy, const std::string& url, const std::string& GameCode,
              std::shared_ptr<IconCache> cache = nullptr);
  ~ImageLoader() override;

  /// The download of the picture, as raw bytes.
  std::unique_ptr<rt::URLLoader> loader;
  double w_img = 0, h_img = 0;
  double x_img = 0, y_img = 0;
  /// The store code less its first "air."; names the cache file and the store page.
  std::string CodeStr;
  /// The loaded picture while it is being placed.
  std::shared_ptr<rt::Bitmap> bitmap;
  /// The icon's cache file (not a temporary one) while it is being written or
  /// read; none once the picture is placed, or when the icon is not cached.
  std::optional<rt::File> FileTmp;

  /// Hears the completed download: hands the bytes to the picture work,
  /// which decodes them and, once the picture is on its way, writes them as
  /// the cache file (off the main thread); nothing is saved here.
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

  /// Whether a file name is an icon cache file's: a safe code and ".png".
  static bool iconFileName(std::string_view name);

 private:
  /// Hears a picture that could not be loaded, from the cache file or from
  /// the downloaded bytes: the cache file, if there is one, is removed.
  void PictureFailed(rt::Event& e);
  void DownloadFailed(rt::Event& e);
  /// Starts the download once the tile's turn has come: at most
  /// `maxIconsArriving` icons of all tiles are on their way at once (their
  /// bodies downloaded or being decoded), the others wait in order.
  void awaitTurn();
  /// The tile's icon has arrived, or failed, or the tile goes: the next
  /// waiting tile's download starts.
  void endTurn();
  /// Starts the download (at most a few of the icons' downloads run at once,
  /// on the download thread); one that cannot start is traced.
  void startDownload();
  /// Hears the download end (complete or failed) and acts on it at once
  /// (SaveFiles, DownloadFailed). Downloads end in whatever order the server
  /// answers; the runtime delivers those that have ended by the time a frame
  /// runs in the order they started, so that a frame asks for their pictures,
  /// and traces their lines, in the strip's order whatever the server's
  /// speed, and none waits for a download still running.
  void downloadEnded(rt::Event& e);
  /// Marks the tile's cache file as shown, for the tile's life.
  void show(const std::filesystem::path& file);
  /// Looks at what stands where the cache file goes, without following a
  /// link: a regular file is read; anything else is removed, and whether the
  /// icon can be cached is returned.
  enum class Entry { Cached, Missing, Blocked };
  Entry checkEntry();
  /// A new display loader for the picture, heard by this tile.
  void startImageLoad();
  /// How the picture is read, checked and kept.
  rt::LoaderContext iconContext() const;

  /// The display loader reading the cache file.
  std::shared_ptr<rt::Loader> imgLoader_;
  /// The icon cache; its folder is not used when it is no real folder.
  std::shared_ptr<IconCache> cache_;
  /// The cache file the tile shows, which trimming leaves in place.
  std::optional<std::filesystem::path> shown_;
  /// The picture was read from its cache file (not downloaded).
  bool fromCache_ = false;
  std::string url_;           // the icon's address
  bool hasTurn_ = false;      // its icon is on its way
};

}  // namespace publisher
