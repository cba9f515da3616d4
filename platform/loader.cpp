#include "platform/loader.hpp"

#include <climits>
#include <fstream>
#include <iterator>

#include "platform/runtime.hpp"

// The decoder, for PNG and JPEG only, kept private to this file.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace rt {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percentDecode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    int hi = 0, lo = 0;
    if (s[i] == '%' && i + 2 < s.size() && (hi = hexValue(s[i + 1])) >= 0 && (lo = hexValue(s[i + 2])) >= 0) {
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

std::shared_ptr<BitmapData> decodeImage(std::span<const uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > INT_MAX) return nullptr;
  const int len = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(bytes.data(), len, &w, &h, &channels)) return nullptr;
  if (w < 1 || h < 1 || w > 8191 || h > 8191 || int64_t(w) * h > 16777215) return nullptr;
  stbi_uc* rgba = stbi_load_from_memory(bytes.data(), len, &w, &h, &channels, 4);
  if (!rgba) return nullptr;
  const bool transparent = channels == 2 || channels == 4;
  auto bd = std::make_shared<BitmapData>(w, h, transparent, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const stbi_uc* p = rgba + (size_t(y) * w + x) * 4;
      bd->setPixel32(x, y, uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
  }
  stbi_image_free(rgba);
  return bd;
}

Loader::Loader() : info_(std::make_shared<LoaderInfo>()) { info_->loader_ = this; }

Loader::~Loader() { info_->loader_ = nullptr; }

void Loader::load(const URLRequest& request) {
  const detail::ParsedUrl u = detail::parseUrl(request.url);
  const std::string url = request.url;
  if (u.scheme != "file" || !(u.host.empty() || u.host == "localhost")) {
    start(url, [url](std::string& error) -> std::optional<ByteArray> {
      error = "Error #2032: Stream Error. URL: " + url + " (only file addresses are loaded)";
      return std::nullopt;
    });
    return;
  }
  const std::string path = percentDecode(u.target.substr(0, u.target.find('?')));
  start(url, [url, path](std::string& error) -> std::optional<ByteArray> {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      error = "Error #2035: URL Not Found. URL: " + url;
      return std::nullopt;
    }
    return ByteArray(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  });
}

void Loader::loadBytes(const ByteArray& bytes) {
  start("", [bytes](std::string&) -> std::optional<ByteArray> { return bytes; });
}

void Loader::start(std::string url, std::function<std::optional<ByteArray>(std::string&)> read) {
  Runtime& rt = Runtime::current();
  const uint64_t generation = ++generation_;
  info_->url = std::move(url);
  // The job holds the information object: listeners hear the outcome even
  // if the loader itself is gone by then.
  rt.post([info = info_, generation, read = std::move(read)] {
    Loader* self = info->loader_;
    if (self && self->generation_ != generation) return;  // a newer load took over
    std::string error;
    std::shared_ptr<BitmapData> picture;
    if (std::optional<ByteArray> bytes = read(error)) {
      picture = decodeImage(*bytes);
      if (!picture) error = "Error #2124: Loaded file is an unknown type.";
    }
    if (!picture) {
      Event e(Event::IO_ERROR);
      e.text = error;
      info->dispatchEvent(e);
      return;
    }
    auto bitmap = std::make_shared<Bitmap>(picture);
    if (self) {
      if (info->content && info->content->parent() == self) self->removeChild(*info->content);
      self->addChild(bitmap);
    }
    info->content = bitmap;
    Event init(Event::INIT);
    info->dispatchEvent(init);
    Event complete(Event::COMPLETE);
    info->dispatchEvent(complete);
  });
}

}  // namespace rt
