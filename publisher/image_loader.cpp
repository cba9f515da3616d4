#include "publisher/image_loader.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <deque>
#include <exception>
#include <filesystem>
#include <mutex>
#include <set>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/file.hpp"
#include "platform/http.hpp"
#include "platform/runtime.hpp"
#include "publisher/gameconfig.hpp"
#include "publisher/rate_box.hpp"
#include "publisher/settings.hpp"

namespace publisher {

namespace {

namespace fs = std::filesystem;

/// Cache files that tiles on the screen show (being read, written or shown),
/// on any thread, which trimming leaves in place.
struct Shown {
  std::mutex m;
  std::multiset<fs::path> files;
};
Shown& shownFiles() {
  static Shown s;
  return s;
}

/// Entries of the cache folder looked at when its figures are taken: a folder
/// stuffed with other files costs a bounded scan.
constexpr size_t kMostEntriesScanned = 1 << 16;

/// Sets the file's modification time to now, on the entry itself (a link is
/// never followed); the error, if any.
std::error_code touch(const fs::path& file) {
  if (::utimensat(AT_FDCWD, file.c_str(), nullptr, AT_SYMLINK_NOFOLLOW) == 0) return {};
  return std::error_code(errno, std::generic_category());
}

/// The icons on their way, all tiles together (main thread only): a tile
/// holds a turn from the start of its download until its picture is placed
/// or has failed; the others wait, in the order they came.
struct Turns {
  size_t taken = 0;
  std::deque<ImageLoader*> waiting;
};
Turns& turns() {
  static Turns t;
  return t;
}

}  // namespace

std::shared_ptr<IconCache> IconCache::open() {
  fs::path dir;
  bool usable = false;
  try {
    // In the form the tiles' file paths take, which the trim compares with.
    dir = rt::File::applicationStorageDirectory().path().lexically_normal();
    std::error_code ec;
    // The folder itself, not what a link there leads to.
    usable = fs::symlink_status(dir, ec).type() == fs::file_type::directory;
  } catch (const std::exception&) {
    // Something that is no folder stands there, or none can be made.
  }
  if (!usable)
    rt::trace(std::string("the icon cache is not used: ") + (rt::Runtime::current().holdsDataFolder()
                                                                 ? "app-storage in the data folder is not a folder"
                                                                 : rt::Runtime::current().dataFolderRefusal()));
  const Limits limits{settings().iconCacheBytes, settings().iconCacheFiles};
  return std::shared_ptr<IconCache>(new IconCache(std::move(dir), usable, &rt::Runtime::current(), limits));
}

void IconCache::shown(const fs::path& file, bool now) {
  Shown& screen = shownFiles();
  std::lock_guard<std::mutex> lock(screen.m);
  if (now) {
    screen.files.insert(file);
  } else if (auto it = screen.files.find(file); it != screen.files.end()) {
    screen.files.erase(it);
  }
}

void IconCache::written(const std::string& name, uintmax_t bytes) noexcept {
  if (!usable_) return;
  std::vector<std::string> trace;
  try {
    std::lock_guard<std::mutex> lock(m_);
    scan();
    auto [it, fresh] = icons_.try_emplace(name);
    if (!fresh) total_ -= it->second.bytes;
    it->second = Icon{fs::file_time_type::clock::now(), bytes};
    total_ += bytes;
    trim(trace);
  } catch (const std::exception& e) {
    trace.push_back(std::string("the icon cache was not kept: ") + e.what());
  }
  post(std::move(trace));
}

void IconCache::used(const std::string& name) {
  onWorker([this, name](std::vector<std::string>& trace) {
    const std::error_code ec = touch(dir_ / name);
    if (ec == std::errc::no_such_file_or_directory) {
      // Removed since it was read: nothing of it is kept.
      if (auto it = icons_.find(name); it != icons_.end()) {
        total_ -= it->second.bytes;
        icons_.erase(it);
      }
      return;
    }
    if (ec) {
      trace.push_back("the icon cache cannot mark " + name + " as used (" + ec.message() + ")");
      return;
    }
    // Until the figures are taken the file's own time says it.
    if (auto it = icons_.find(name); it != icons_.end()) it->second.used = fs::file_time_type::clock::now();
  });
}

void IconCache::removed(const std::string& name) {
  onWorker([this, name](std::vector<std::string>&) {
    if (auto it = icons_.find(name); it != icons_.end()) {
      total_ -= it->second.bytes;
      icons_.erase(it);
    }
  });
}

void IconCache::post(std::vector<std::string> trace) const {
  if (trace.empty()) return;
  try {
    runtime_->post([trace = std::move(trace)] {
      for (const std::string& line : trace) rt::trace(line);
    });
  } catch (...) {
    // No memory for the lines: they are lost, the cache is not.
  }
}

void IconCache::onWorker(std::function<void(std::vector<std::string>&)> work) {
  if (!usable_) return;
  rt::Runtime& runtime = *runtime_;
  // The runtime joins its picture workers before it goes, so the work never
  // outlives it; it counts as the runtime's work until its lines are posted.
  auto mark = std::make_shared<rt::Outstanding>(runtime);
  try {
    runtime.pictureWorkers().submit([self = shared_from_this(), mark, work = std::move(work)] {
      std::vector<std::string> trace;
      try {
        std::lock_guard<std::mutex> lock(self->m_);
        work(trace);
      } catch (const std::exception& e) {
        trace.push_back(std::string("the icon cache was not kept: ") + e.what());
      }
      self->post(std::move(trace));
      mark->release();
    });
  } catch (const std::exception& e) {
    mark->release();
    rt::trace(std::string("the icon cache was not kept: ") + e.what());
  }
}

void IconCache::scan() {
  if (scanned_) return;
  scanned_ = true;
  std::error_code ec;
  size_t seen = 0;
  for (fs::directory_iterator it(dir_, ec), end; !ec && it != end && seen < kMostEntriesScanned;
       it.increment(ec), ++seen) {
    const std::string name = it->path().filename().string();
    if (!ImageLoader::iconFileName(name)) continue;
    std::error_code e2;
    if (it->symlink_status(e2).type() != fs::file_type::regular) continue;
    const uintmax_t bytes = it->file_size(e2);
    if (e2) continue;
    const fs::file_time_type used = it->last_write_time(e2);
    if (e2) continue;
    // An icon already counted (written since the strip began) keeps its figures.
    if (icons_.try_emplace(name, Icon{used, bytes}).second) total_ += bytes;
  }
}

void IconCache::trim(std::vector<std::string>& trace) {
  const Limits& limits = limits_;
  auto over = [&] { return total_ > limits.bytes || icons_.size() > limits.files; };
  if (!over()) return;
  // Those not used for the longest time first (then by name).
  std::vector<std::pair<fs::file_time_type, std::string>> byUse;
  byUse.reserve(icons_.size());
  for (const auto& [name, icon] : icons_) byUse.emplace_back(icon.used, name);
  std::sort(byUse.begin(), byUse.end());
  Shown& screen = shownFiles();
  for (const auto& [used, name] : byUse) {
    if (!over()) break;
    const bool tooLarge = total_ > limits.bytes;
    const fs::path path = dir_ / name;
    bool gone = false, removed = false;
    {
      // No tile starts to show the file while it is looked at and removed.
      std::lock_guard<std::mutex> lock(screen.m);
      if (screen.files.count(path)) continue;
      std::error_code ec;
      const fs::file_type type = fs::symlink_status(path, ec).type();
      if (type == fs::file_type::regular) {
        removed = fs::remove(path, ec);
        // Removed, or gone already; one that cannot be removed still counts.
        gone = !ec;
      } else if (type == fs::file_type::not_found) {
        gone = true;
      } else {
        // Something else put there: not an icon of the cache any more.
        gone = !ec && type != fs::file_type::none;
      }
    }
    if (!gone) continue;
    auto it = icons_.find(name);
    total_ -= it->second.bytes;
    icons_.erase(it);
    if (removed)
      trace.push_back("removed the old cache file " + name + ": the icon cache holds at most " +
                      (tooLarge ? std::to_string(limits.bytes) + " bytes" : std::to_string(limits.files) + " icons"));
  }
}

std::string ImageLoader::codeOf(std::string_view gameCode) {
  std::string code(gameCode);
  if (auto at = code.find("air."); at != std::string::npos) code.erase(at, 4);
  return code;
}

bool ImageLoader::iconFileName(std::string_view name) {
  return name.size() > 4 && name.substr(name.size() - 4) == ".png" && safeFileName(name.substr(0, name.size() - 4));
}

bool ImageLoader::safeFileName(std::string_view code) {
  if (code.empty() || code.size() > 200 || code.front() == '.') return false;
  if (code.find("..") != std::string_view::npos) return false;
  for (unsigned char c : code) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

ImageLoader::ImageLoader(double _w, double _h, double _ix, double _iy, const std::string& url,
                         const std::string& GameCode, std::shared_ptr<IconCache> cache)
    : rt::MovieClip("ImageLoader"), cache_(std::move(cache)) {
  // Nothing to touch until the picture is placed.
  mouseEnabled = false;
  try {
    if (!cache_) cache_ = IconCache::open();
    CodeStr = codeOf(GameCode);
    w_img = _w;
    h_img = _h;
    x_img = _ix;
    y_img = _iy;
    if (!safeFileName(CodeStr)) throw std::invalid_argument("no cache file for the game code \"" + CodeStr + "\"");
    if (cache_->usable()) {
      FileTmp = rt::File(cache_->dir()).resolvePath(CodeStr + ".png");
      // Shown from now on: the file is not trimmed while it is looked at, read or written.
      show(FileTmp->path());
      switch (checkEntry()) {
        case Entry::Cached:
          rt::trace(CodeStr + ".png ============>> " + "exists");
          fromCache_ = true;
          ReadImgFile();
          return;
        case Entry::Blocked:
          FileTmp.reset();
          return;
        case Entry::Missing:
          break;
      }
    }
    loader = std::make_unique<rt::URLLoader>();
    loader->dataFormat = rt::URLLoaderDataFormat::BINARY;
    loader->maxBytes = settings().maxIconBytes;
    loader->addEventListener(rt::Event::COMPLETE, rt::Listener(this, &ImageLoader::downloadEnded));
    loader->addEventListener(rt::Event::IO_ERROR, rt::Listener(this, &ImageLoader::downloadEnded));
    // An address that cannot be parsed fails here, whenever its turn would come.
    (void)rt::detail::parseUrl(url);
    // At most a few icons download at once, all tiles together: the others
    // wait their turn on the download thread, which starts the next as soon
    // as one ends.
    loader->group = "icons";
    loader->groupLimit = std::max(1, settings().maxIconDownloads);
    url_ = url;
    awaitTurn();
  } catch (const std::exception& e) {
    rt::trace(std::string("Unable to load URL:") + e.what());
  }
}

ImageLoader::Entry ImageLoader::checkEntry() {
  const fs::path& path = FileTmp->path();
  std::error_code ec;
  const fs::file_type type = fs::symlink_status(path, ec).type();
  if (type == fs::file_type::regular) return Entry::Cached;
  if (type == fs::file_type::not_found) return Entry::Missing;
  if (ec) {
    rt::trace(CodeStr + ".png cannot be looked at (" + ec.message() + "): the icon is not cached");
    return Entry::Blocked;
  }
  // A link (removed, never followed), an empty folder, a FIFO, ...: a bad
  // cache file, in the way of a good one.
  if (fs::remove(path, ec) && !ec) {
    rt::trace("removed the cache file " + CodeStr + ".png: not a regular file");
    return Entry::Missing;
  }
  rt::trace(CodeStr + ".png is not a regular file and cannot be removed: the icon is not cached");
  return Entry::Blocked;
}

void ImageLoader::awaitTurn() {
  Turns& t = turns();
  if (t.taken >= std::max<size_t>(1, settings().maxIconsArriving)) {
    t.waiting.push_back(this);
    return;
  }
  ++t.taken;
  hasTurn_ = true;
  startDownload();
}

void ImageLoader::endTurn() {
  Turns& t = turns();
  if (!hasTurn_) {
    std::erase(t.waiting, this);
    return;
  }
  hasTurn_ = false;
  --t.taken;
  while (!t.waiting.empty() && t.taken < std::max<size_t>(1, settings().maxIconsArriving)) {
    ImageLoader* next = t.waiting.front();
    t.waiting.pop_front();
    ++t.taken;
    next->hasTurn_ = true;
    next->startDownload();
  }
}

void ImageLoader::startDownload() {
  try {
    loader->load(rt::URLRequest(url_));
  } catch (const std::exception& e) {
    rt::trace(std::string("Unable to load URL:") + e.what());
    endTurn();
  }
}

void ImageLoader::downloadEnded(rt::Event& e) {
  // A failure here is the tile's own.
  try {
    if (e.type == rt::Event::COMPLETE) SaveFiles(e);
    else DownloadFailed(e);
  } catch (const std::exception& error) {
    rt::trace(std::string("Unable to load URL:") + error.what());
  }
}

void ImageLoader::show(const std::filesystem::path& file) {
  IconCache::shown(file, true);
  shown_ = file;
}

ImageLoader::~ImageLoader() {
  endTurn();
  if (shown_) IconCache::shown(*shown_, false);
  // The display loader goes with the tile, and its work with it; the tile
  // stops listening all the same.
  if (imgLoader_) {
    imgLoader_->contentLoaderInfo().removeEventListener(rt::Event::COMPLETE,
                                                        rt::Listener(this, &ImageLoader::LoadImgFile));
    imgLoader_->contentLoaderInfo().removeEventListener(rt::Event::IO_ERROR,
                                                        rt::Listener(this, &ImageLoader::PictureFailed));
  }
}

// A failed download leaves no file: the next run tries again.
void ImageLoader::DownloadFailed(rt::Event&) { endTurn(); }

void ImageLoader::SaveFiles(rt::Event&) {
  // The download has ended (its slot went to the next tile on the download
  // thread). The picture is decoded and its file written on the picture
  // workers, bounded on their own; the main thread only passes the bytes on.
  // The tile keeps no copy of them: they are moved on to the decoder.
  rt::ByteArray received = std::move(loader->bytes);
  loader->bytes = {};
  // Only bytes that declare a picture within the limits are cached; the rest
  // would be no picture anyway, now and in every later run.
  const int side = settings().maxIconSide;
  const std::optional<rt::PictureSize> size = rt::pictureSize(received);
  if (!size || size->width > side || size->height > side) {
    rt::trace(CodeStr + ".png: no picture of at most " + std::to_string(side) + " x " + std::to_string(side) +
              " pixels, not cached");
    endTurn();
    return;
  }
  startImageLoad();
  if (!FileTmp) {
    // No cache folder to use: the picture is shown, not kept.
    imgLoader_->loadBytes(std::move(received), iconContext());
    return;
  }
  // The picture is decoded, and the file written from the same bytes, off the
  // main thread: the picture is placed as soon as it is decoded, the file
  // (not synced: an icon can always be fetched again) follows. The write goes
  // on even if the tile goes first, and the cache counts the file once it is
  // written.
  const uintmax_t bytes = received.size();
  imgLoader_->saveAndLoad(FileTmp->path(), std::move(received), iconContext(),
                          [cache = cache_, name = CodeStr + ".png", bytes] { cache->written(name, bytes); });
}

rt::LoaderContext ImageLoader::iconContext() const {
  // Read and decoded off the main thread; only the tile's size is kept.
  rt::LoaderContext context;
  context.decodeOffThread = true;
  context.maxBytes = settings().maxIconBytes;
  context.maxWidth = context.maxHeight = settings().maxIconSide;
  context.fitWidth = static_cast<int>(std::ceil(std::max(1.0, w_img)));
  context.fitHeight = static_cast<int>(std::ceil(std::max(1.0, h_img)));
  return context;
}

void ImageLoader::startImageLoad() {
  imgLoader_ = std::make_shared<rt::Loader>();
  imgLoader_->contentLoaderInfo().addEventListener(rt::Event::COMPLETE, rt::Listener(this, &ImageLoader::LoadImgFile));
  imgLoader_->contentLoaderInfo().addEventListener(rt::Event::IO_ERROR, rt::Listener(this, &ImageLoader::PictureFailed));
}

void ImageLoader::ReadImgFile() {
  try {
    startImageLoad();
    imgLoader_->load(rt::URLRequest(FileTmp->url()), iconContext());
  } catch (const std::exception& e) {
    rt::trace(std::string("Unable to load URL:") + e.what());
  }
}

void ImageLoader::LoadImgFile(rt::Event&) {
  bitmap = std::dynamic_pointer_cast<rt::Bitmap>(imgLoader_->contentLoaderInfo().content);
  if (FileTmp) rt::trace(FileTmp->url());
  if (FileTmp && fromCache_) cache_->used(CodeStr + ".png");
  FileTmp.reset();
  endTurn();
  AddImg();
}

void ImageLoader::AddImg() {
  bitmap->smoothing = true;
  bitmap->x = x_img;
  bitmap->y = y_img;
  bitmap->width = w_img;
  bitmap->height = h_img;
  addChild(bitmap);
  mouseEnabled = true;
  addEventListener(rt::MouseEvent::MOUSE_DOWN, rt::Listener(this, &ImageLoader::GoUrlFun));
  bitmap.reset();
}

void ImageLoader::GoUrlFun(rt::MouseEvent&) {
  const std::string code = rt::percentEncode(CodeStr);
  const std::string address = gameconfig::OsType == "IOS"
                                  ? std::string("itms-apps://") + appStoreHost + "/app/id" + code
                                  : "market://details?id=" + code;
  rt::navigateToURL(rt::URLRequest(address), "_blank");
}

void ImageLoader::PictureFailed(rt::Event& e) {
  // A cache file that is no picture would fail in every later run: remove it
  // so that the next run downloads the icon again. (Downloaded bytes that
  // are no picture were never written; the line is the same for them.)
  endTurn();
  if (!FileTmp) return;
  std::error_code ec;
  std::filesystem::remove(FileTmp->path(), ec);
  if (!ec) cache_->removed(CodeStr + ".png");
  rt::trace("removed the cache file " + CodeStr + ".png: " + e.text);
}

}  // namespace publisher
