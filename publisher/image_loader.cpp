#include "publisher/image_loader.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <exception>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/http.hpp"
#include "platform/runtime.hpp"
#include "publisher/gameconfig.hpp"
#include "publisher/rate_box.hpp"
#include "publisher/settings.hpp"

namespace publisher {

namespace {

namespace fs = std::filesystem;

/// The download slots shared by every tile: those holding one, and the tiles
/// waiting for one in the order they asked.
struct Downloads {
  int active = 0;
  std::deque<ImageLoader*> waiting;
};
Downloads& downloads() {
  static Downloads d;
  return d;
}

/// Whether a download may start now.
bool slotFree() { return downloads().active < std::max(1, settings().maxIconDownloads); }

/// Starts the downloads of waiting tiles while slots are free.
void startWaiting() {
  Downloads& d = downloads();
  while (slotFree() && !d.waiting.empty()) {
    ImageLoader* next = d.waiting.front();
    d.waiting.pop_front();
    next->startWaitingDownload();
  }
}

/// Cache files being read now, which trimming the cache leaves in place.
std::multiset<fs::path>& filesBeingRead() {
  static std::multiset<fs::path> files;
  return files;
}

}  // namespace

std::string ImageLoader::codeOf(std::string_view gameCode) {
  std::string code(gameCode);
  if (auto at = code.find("air."); at != std::string::npos) code.erase(at, 4);
  return code;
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
                         const std::string& GameCode)
    : rt::MovieClip("ImageLoader") {
  // Nothing to touch until the picture is placed.
  mouseEnabled = false;
  try {
    rt::File dir = rt::File::applicationStorageDirectory();
    CodeStr = codeOf(GameCode);
    w_img = _w;
    h_img = _h;
    x_img = _ix;
    y_img = _iy;
    if (!safeFileName(CodeStr)) throw std::invalid_argument("no cache file for the game code \"" + CodeStr + "\"");
    FileTmp = dir.resolvePath(CodeStr + ".png");
    if (FileTmp->exists()) {
      rt::trace(CodeStr + ".png ============>> " + "exists");
      ReadImgFile();
    } else {
      loader = std::make_unique<rt::URLLoader>();
      loader->dataFormat = rt::URLLoaderDataFormat::BINARY;
      loader->maxBytes = settings().maxIconBytes;
      loader->addEventListener(rt::Event::COMPLETE, rt::Listener(this, &ImageLoader::SaveFiles));
      loader->addEventListener(rt::Event::IO_ERROR, rt::Listener(this, &ImageLoader::DownloadFailed));
      // An address that cannot be parsed fails here, whenever its turn would come.
      (void)rt::detail::parseUrl(url);
      url_ = url;
      if (slotFree()) {
        startDownload();
      } else {
        waiting_ = true;
        downloads().waiting.push_back(this);
      }
    }
  } catch (const std::exception& e) {
    rt::trace(std::string("Unable to load URL:") + e.what());
  }
}

void ImageLoader::startDownload() {
  try {
    loader->load(rt::URLRequest(url_));
  } catch (const std::exception& e) {
    rt::trace(std::string("Unable to load URL:") + e.what());
    return;
  }
  downloading_ = true;
  ++downloads().active;
  url_.clear();
}

void ImageLoader::endDownload() {
  if (!downloading_) return;
  downloading_ = false;
  --downloads().active;
  startWaiting();
}

void ImageLoader::startWaitingDownload() {
  waiting_ = false;
  startDownload();
}

void ImageLoader::setReading(bool reading) {
  if (reading == reading_ || !FileTmp) return;
  reading_ = reading;
  auto& files = filesBeingRead();
  if (reading) {
    files.insert(FileTmp->path());
  } else if (auto it = files.find(FileTmp->path()); it != files.end()) {
    files.erase(it);
  }
}

ImageLoader::~ImageLoader() {
  setReading(false);
  if (waiting_) {
    auto& queue = downloads().waiting;
    queue.erase(std::remove(queue.begin(), queue.end(), this), queue.end());
  }
  if (downloading_) {
    // The strip is going, and its other tiles with it: the next waiting tile
    // starts from the main loop, not from here.
    downloading_ = false;
    --downloads().active;
    if (rt::Runtime::hasCurrent()) rt::Runtime::current().post(startWaiting);
  }
  // The display loader goes with the tile, and its work with it; the tile
  // stops listening all the same.
  if (imgLoader_) {
    imgLoader_->contentLoaderInfo().removeEventListener(rt::Event::COMPLETE,
                                                        rt::Listener(this, &ImageLoader::LoadImgFile));
    imgLoader_->contentLoaderInfo().removeEventListener(rt::Event::IO_ERROR,
                                                        rt::Listener(this, &ImageLoader::DropBadFile));
  }
}

void ImageLoader::DownloadFailed(rt::Event&) { endDownload(); }

void ImageLoader::SaveFiles(rt::Event&) {
  // The tile keeps no copy of the bytes: they go to the file and the decoder.
  rt::ByteArray received = std::move(loader->bytes);
  loader->bytes = {};
  // Only bytes that declare a picture within the limits are cached; the rest
  // would be no picture anyway, now and in every later run.
  const int side = settings().maxIconSide;
  const std::optional<rt::PictureSize> size = rt::pictureSize(received);
  if (!size || size->width > side || size->height > side) {
    endDownload();
    rt::trace(CodeStr + ".png: no picture of at most " + std::to_string(side) + " x " + std::to_string(side) +
              " pixels, not cached");
    return;
  }
  // The file is written, and the picture decoded from the same bytes, off the
  // main thread. The download slot is held until then, so that the pictures
  // waiting in memory stay as few as the downloads at once.
  startImageLoad();
  wroteFile_ = true;
  imgLoader_->saveAndLoad(FileTmp->path(), std::move(received), iconContext());
  setReading(true);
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
  imgLoader_->contentLoaderInfo().addEventListener(rt::Event::IO_ERROR, rt::Listener(this, &ImageLoader::DropBadFile));
}

void ImageLoader::ReadImgFile() {
  try {
    startImageLoad();
    imgLoader_->load(rt::URLRequest(FileTmp->url()), iconContext());
    setReading(true);
  } catch (const std::exception& e) {
    rt::trace(std::string("Unable to load URL:") + e.what());
  }
}

void ImageLoader::LoadImgFile(rt::Event&) {
  bitmap = std::dynamic_pointer_cast<rt::Bitmap>(imgLoader_->contentLoaderInfo().content);
  rt::trace(FileTmp->url());
  // A new file in the cache (kept, as in use): the cache keeps within its size.
  if (wroteFile_) trimCache(FileTmp->path().parent_path(), settings().iconCacheBytes);
  setReading(false);
  FileTmp.reset();
  endDownload();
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

void ImageLoader::DropBadFile(rt::Event& e) {
  // A file that is no picture would fail in every later run: remove it so
  // that the next run downloads the icon again.
  endDownload();
  if (!FileTmp) return;
  setReading(false);
  std::error_code ec;
  std::filesystem::remove(FileTmp->path(), ec);
  rt::trace("removed the cache file " + CodeStr + ".png: " + e.text);
}

void ImageLoader::trimCache(const fs::path& dir, uintmax_t limit) {
  struct Entry {
    fs::file_time_type written;
    std::string name;
    uintmax_t size;
  };
  std::vector<Entry> icons;
  uintmax_t total = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".png") != 0) continue;
    if (!safeFileName(std::string_view(name).substr(0, name.size() - 4))) continue;
    std::error_code e2;
    if (!it->is_regular_file(e2) || it->is_symlink(e2)) continue;
    const uintmax_t size = it->file_size(e2);
    if (e2) continue;
    const fs::file_time_type written = it->last_write_time(e2);
    if (e2) continue;
    icons.push_back({written, name, size});
    total += size;
  }
  if (total <= limit) return;
  std::sort(icons.begin(), icons.end(), [](const Entry& a, const Entry& b) {
    return a.written != b.written ? a.written < b.written : a.name < b.name;
  });
  const auto& busy = filesBeingRead();
  for (const Entry& icon : icons) {
    if (total <= limit) break;
    const fs::path path = dir / icon.name;
    if (busy.count(path)) continue;
    std::error_code e2;
    if (!fs::remove(path, e2) || e2) continue;
    total -= icon.size;
    rt::trace("removed the old cache file " + icon.name + ": the icon cache holds at most " + std::to_string(limit) +
              " bytes");
  }
}

}  // namespace publisher
