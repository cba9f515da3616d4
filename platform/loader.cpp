#include "platform/loader.hpp"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "platform/file.hpp"
#include "platform/runtime.hpp"
#include "platform/workers.hpp"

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

std::optional<PictureSize> pictureSize(std::span<const uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > INT_MAX) return std::nullopt;
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels)) return std::nullopt;
  return PictureSize{w, h};
}

namespace {

constexpr const char* kUnknownType = "Error #2124: Loaded file is an unknown type.";

/// The error of bytes over a loader's limit.
std::string overByteLimit(size_t maxBytes) {
  return std::string(kUnknownType) + " (more than " + std::to_string(maxBytes) + " bytes)";
}

/// Non-premultiplied RGBA, w × h, reduced to tw × th: every source pixel falls
/// in one target pixel, which takes the alpha-weighted average of its pixels.
std::shared_ptr<BitmapData> reduce(const stbi_uc* rgba, int w, int h, int tw, int th, bool transparent) {
  auto bd = std::make_shared<BitmapData>(tw, th, transparent, 0);
  struct Sum {
    uint64_t r = 0, g = 0, b = 0, a = 0, n = 0;
  };
  std::vector<Sum> row(static_cast<size_t>(tw));
  std::vector<int> column(static_cast<size_t>(w));
  for (int x = 0; x < w; ++x) column[size_t(x)] = static_cast<int>(int64_t(x) * tw / w);
  auto flush = [&](int ty) {
    for (int tx = 0; tx < tw; ++tx) {
      Sum& s = row[size_t(tx)];
      uint32_t argb = 0;
      if (s.n && s.a) {
        const uint32_t a = static_cast<uint32_t>((s.a + s.n / 2) / s.n);
        const auto channel = [&](uint64_t v) { return static_cast<uint32_t>((v + s.a / 2) / s.a); };
        argb = a << 24 | channel(s.r) << 16 | channel(s.g) << 8 | channel(s.b);
      }
      bd->setPixel32(tx, ty, argb);
      s = Sum{};
    }
  };
  int current = 0;
  for (int y = 0; y < h; ++y) {
    const int ty = static_cast<int>(int64_t(y) * th / h);
    if (ty != current) {
      flush(current);
      current = ty;
    }
    const stbi_uc* p = rgba + size_t(y) * w * 4;
    for (int x = 0; x < w; ++x, p += 4) {
      Sum& s = row[size_t(column[size_t(x)])];
      s.r += uint64_t(p[0]) * p[3];
      s.g += uint64_t(p[1]) * p[3];
      s.b += uint64_t(p[2]) * p[3];
      s.a += p[3];
      ++s.n;
    }
  }
  flush(current);
  return bd;
}

}  // namespace

std::shared_ptr<BitmapData> decodeImage(std::span<const uint8_t> bytes, const LoaderContext& context,
                                        std::string* error) {
  auto fail = [&](std::string why) -> std::shared_ptr<BitmapData> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (context.maxBytes && bytes.size() > context.maxBytes)
    return fail(overByteLimit(context.maxBytes));
  const std::optional<PictureSize> size = pictureSize(bytes);
  if (!size) return fail(kUnknownType);
  int w = size->width, h = size->height;
  if (w < 1 || h < 1 || w > 8191 || h > 8191 || int64_t(w) * h > 16777215) return fail(kUnknownType);
  if ((context.maxWidth && w > context.maxWidth) || (context.maxHeight && h > context.maxHeight))
    return fail(std::string(kUnknownType) + " (" + std::to_string(w) + " x " + std::to_string(h) +
                " pixels, more than " + std::to_string(context.maxWidth) + " x " +
                std::to_string(context.maxHeight) + ")");
  int channels = 0;
  stbi_uc* rgba = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!rgba) return fail(kUnknownType);
  const bool transparent = channels == 2 || channels == 4;
  const int tw = context.fitWidth ? std::min(w, context.fitWidth) : w;
  const int th = context.fitHeight ? std::min(h, context.fitHeight) : h;
  std::shared_ptr<BitmapData> bd;
  if (tw != w || th != h) {
    bd = reduce(rgba, w, h, tw, th, transparent);
  } else {
    bd = std::make_shared<BitmapData>(w, h, transparent, 0);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const stbi_uc* p = rgba + (size_t(y) * w + x) * 4;
        bd->setPixel32(x, y, uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
      }
    }
  }
  stbi_image_free(rgba);
  return bd;
}

namespace {

/// Delivers a load's outcome to its information object (main thread).
void deliver(const std::shared_ptr<LoaderInfo>& info, Loader* self, std::shared_ptr<BitmapData> picture,
             const std::string& error) {
  if (!picture) {
    Event e(Event::IO_ERROR);
    e.text = error;
    info->dispatchEvent(e);
    return;
  }
  auto bitmap = std::make_shared<Bitmap>(std::move(picture));
  if (self) {
    if (info->content && info->content->parent() == self) self->removeChild(*info->content);
    self->addChild(bitmap);
  }
  info->content = bitmap;
  Event init(Event::INIT);
  info->dispatchEvent(init);
  Event complete(Event::COMPLETE);
  info->dispatchEvent(complete);
}

/// Reads and decodes; the error says why there is no picture.
std::shared_ptr<BitmapData> readPicture(const std::function<std::optional<ByteArray>(std::string&)>& read,
                                        const LoaderContext& context, std::string& error) {
  std::optional<ByteArray> bytes = read(error);
  if (!bytes) return nullptr;
  return decodeImage(*bytes, context, &error);
}

}  // namespace

/// One read and decode on a worker, shared by the loader (main thread) and the worker.
struct Loader::Job {
  Runtime* runtime = nullptr;
  std::mutex m;             // guards the two below
  bool abandoned = false;   // the loader gave the work up
  bool handedOver = false;  // the worker queued the outcome
};

Loader::Loader() : info_(std::make_shared<LoaderInfo>()) { info_->loader_ = this; }

Loader::~Loader() {
  abandon();
  info_->loader_ = nullptr;
}

void Loader::load(const URLRequest& request, const LoaderContext& context) {
  const detail::ParsedUrl u = detail::parseUrl(request.url);
  const std::string url = request.url;
  if (u.scheme != "file" || !(u.host.empty() || u.host == "localhost")) {
    start(
        url,
        [url](std::string& error) -> std::optional<ByteArray> {
          error = "Error #2032: Stream Error. URL: " + url + " (only file addresses are loaded)";
          return std::nullopt;
        },
        context);
    return;
  }
  const std::string path = percentDecode(u.target.substr(0, u.target.find('?')));
  const size_t maxBytes = context.maxBytes;
  start(
      url,
      [url, path, maxBytes](std::string& error) -> std::optional<ByteArray> {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
          error = "Error #2035: URL Not Found. URL: " + url;
          return std::nullopt;
        }
        if (maxBytes) {
          // A file over the limit is not read at all.
          std::error_code ec;
          const auto size = std::filesystem::file_size(path, ec);
          if (!ec && size > maxBytes) {
            error = overByteLimit(maxBytes);
            return std::nullopt;
          }
        }
        return ByteArray(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      },
      context);
}

void Loader::loadBytes(const ByteArray& bytes, const LoaderContext& context) {
  start("", [bytes](std::string&) -> std::optional<ByteArray> { return bytes; }, context);
}

void Loader::saveAndLoad(const std::filesystem::path& path, ByteArray bytes, const LoaderContext& context) {
  const std::string url = File(path).url();
  start(
      url,
      [path, bytes = std::move(bytes), url](std::string& error) mutable -> std::optional<ByteArray> {
        std::error_code ec;
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
          error = "Error #2038: File I/O Error. URL: " + url;
          return std::nullopt;
        }
        return std::move(bytes);
      },
      context);
}

void Loader::abandon() {
  if (!job_) return;
  std::shared_ptr<Job> job = std::move(job_);
  std::lock_guard<std::mutex> lock(job->m);
  job->abandoned = true;
  // The worker will not queue anything now; take back its mark on the runtime.
  if (!job->handedOver && Runtime::hasCurrent() && &Runtime::current() == job->runtime)
    job->runtime->addOutstanding(-1);
}

void Loader::start(std::string url, Reader read, const LoaderContext& context) {
  Runtime& rt = Runtime::current();
  abandon();
  const uint64_t generation = ++generation_;
  info_->url = std::move(url);
  if (!context.decodeOffThread) {
    // The job holds the information object: listeners hear the outcome even
    // if the loader itself is gone by then.
    rt.post([info = info_, generation, read = std::move(read), context] {
      Loader* self = info->loader_;
      if (self && self->generation_ != generation) return;  // a newer load took over
      std::string error;
      std::shared_ptr<BitmapData> picture = readPicture(read, context, error);
      deliver(info, self, std::move(picture), error);
    });
    return;
  }
  auto job = std::make_shared<Job>();
  job->runtime = &rt;
  job_ = job;
  rt.addOutstanding(+1);
  // The worker holds the information object weakly: it is let go on the main thread only.
  std::weak_ptr<LoaderInfo> weakInfo = info_;
  rt.pictureWorkers().submit([job, weakInfo, generation, read = std::move(read), context] {
    {
      std::lock_guard<std::mutex> lock(job->m);
      if (job->abandoned) return;
    }
    std::string error;
    std::shared_ptr<BitmapData> picture = readPicture(read, context, error);
    std::lock_guard<std::mutex> lock(job->m);
    if (job->abandoned) return;  // the loader has settled the runtime's count
    job->handedOver = true;
    Runtime* rt = job->runtime;
    rt->post([job, weakInfo, generation, picture = std::move(picture), error = std::move(error)]() mutable {
      std::shared_ptr<LoaderInfo> info = weakInfo.lock();
      Loader* self = info ? info->loader_ : nullptr;
      if (!self || self->generation_ != generation) return;
      self->job_.reset();
      deliver(info, self, std::move(picture), error);
    });
    rt->addOutstanding(-1);
  });
}

}  // namespace rt
