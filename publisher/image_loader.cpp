#include "publisher/image_loader.hpp"

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/http.hpp"
#include "platform/runtime.hpp"
#include "publisher/gameconfig.hpp"
#include "publisher/rate_box.hpp"

namespace publisher {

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
      loader->addEventListener(rt::Event::COMPLETE, rt::Listener(this, &ImageLoader::SaveFiles));
      loader->load(rt::URLRequest(url));
    }
  } catch (const std::exception& e) {
    rt::trace(std::string("Unable to load URL:") + e.what());
  }
}

ImageLoader::~ImageLoader() {
  // A picture still being decoded is delivered to the loader's information
  // object even after the loader is gone; this tile must not hear it then.
  if (imgLoader_) {
    imgLoader_->contentLoaderInfo().removeEventListener(rt::Event::COMPLETE,
                                                        rt::Listener(this, &ImageLoader::LoadImgFile));
    imgLoader_->contentLoaderInfo().removeEventListener(rt::Event::IO_ERROR,
                                                        rt::Listener(this, &ImageLoader::DropBadFile));
  }
}

void ImageLoader::SaveFiles(rt::Event&) {
  rt::FileStream stream;
  stream.open(*FileTmp, rt::FileMode::WRITE);
  stream.writeBytes(loader->bytes);
  stream.close();
  ReadImgFile();
}

void ImageLoader::ReadImgFile() {
  try {
    imgLoader_ = std::make_shared<rt::Loader>();
    imgLoader_->contentLoaderInfo().addEventListener(rt::Event::COMPLETE,
                                                     rt::Listener(this, &ImageLoader::LoadImgFile));
    imgLoader_->contentLoaderInfo().addEventListener(rt::Event::IO_ERROR,
                                                     rt::Listener(this, &ImageLoader::DropBadFile));
    imgLoader_->load(rt::URLRequest(FileTmp->url()));
  } catch (const std::exception& e) {
    rt::trace(std::string("Unable to load URL:") + e.what());
  }
}

void ImageLoader::LoadImgFile(rt::Event&) {
  bitmap = std::dynamic_pointer_cast<rt::Bitmap>(imgLoader_->contentLoaderInfo().content);
  rt::trace(FileTmp->url());
  FileTmp.reset();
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
  if (!FileTmp) return;
  std::error_code ec;
  std::filesystem::remove(FileTmp->path(), ec);
  rt::trace("removed the cache file " + CodeStr + ".png: " + e.text);
}

}  // namespace publisher
