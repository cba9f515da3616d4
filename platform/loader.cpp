#include "platform/loader.hpp"

#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file.hpp"
#include "platform/handoff.hpp"
#include "platform/runtime.hpp"
#include "platform/workers.hpp"

// The decoder, for PNG and JPEG only, kept private to this file. A PNG's
// image data is inflated by zlib under the bound its header sets
// (inflateImageData below), not by the decoder's own inflater: the bound is
// checked while the data is inflated for decoding, in the one pass.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_ZLIB
// The widest and tallest picture taken, in pixels.
#define STBI_MAX_DIMENSIONS 8191
// The decoder's memory: its large blocks are the thread's own (DecoderBlocks
// below), kept from one picture to the next.
#define STBI_MALLOC(size) rt::decoderAllocate(size)
#define STBI_REALLOC_SIZED(p, oldSize, size) rt::decoderReallocate(p, oldSize, size)
#define STBI_FREE(p) rt::decoderFree(p)
namespace rt {
void* decoderAllocate(size_t bytes);
void* decoderReallocate(void* p, size_t oldBytes, size_t bytes);
void decoderFree(void* p);
}  // namespace rt
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace rt {
namespace {
char* inflateImageData(const char* buffer, int len, int guess, int* outlen, bool zlibHeader);
}  // namespace
}  // namespace rt

extern "C" {
// What the decoder calls for a PNG's image data (all of it, its chunks joined).
STBIDEF char* stbi_zlib_decode_malloc_guesssize_headerflag(const char* buffer, int len, int initial_size, int* outlen,
                                                           int parse_header) {
  return rt::inflateImageData(buffer, len, initial_size, outlen, parse_header != 0);
}
}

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
/// What a file read for a loader may hold when its context sets no limit.
constexpr size_t kReadBound = size_t(64) << 20;
/// Inflated PNG image data tolerated past what the header implies: a few
/// encoders leave some stray bytes there.
constexpr uint64_t kImageDataSlack = 4096;
/// More scans than any real JPEG has.
constexpr int kMaxScans = 64;
/// The widest and tallest picture, and the most pixels, taken.
constexpr int kMaxSide = STBI_MAX_DIMENSIONS;
constexpr int64_t kMaxPixels = 16777215;

/// The error of bytes over a loader's limit.
std::string overByteLimit(size_t maxBytes) {
  return std::string(kUnknownType) + " (more than " + std::to_string(maxBytes) + " bytes)";
}

/// No picture, and why.
std::string noPicture(const std::string& why) { return std::string(kUnknownType) + " (" + why + ")"; }

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

/// The bytes of filtered image data a PNG header (IHDR's 13 bytes) implies:
/// each row of each pass (one, or Adam7's seven) is a filter byte and its
/// pixels' bytes. None for a header no decoder takes. (Its size is checked
/// before, with the picture's.)
std::optional<uint64_t> impliedImageData(const uint8_t* header) {
  const uint64_t w = be32(header), h = be32(header + 4);
  const int depth = header[8], colour = header[9];
  if (w == 0 || h == 0 || w > uint64_t(kMaxSide) || h > uint64_t(kMaxSide)) return std::nullopt;
  if (header[10] != 0 || header[11] != 0 || header[12] > 1) return std::nullopt;
  int channels = 0;
  bool depthOk = false;
  switch (colour) {
    case 0: channels = 1, depthOk = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16; break;
    case 2: channels = 3, depthOk = depth == 8 || depth == 16; break;
    case 3: channels = 1, depthOk = depth == 1 || depth == 2 || depth == 4 || depth == 8; break;
    case 4: channels = 2, depthOk = depth == 8 || depth == 16; break;
    case 6: channels = 4, depthOk = depth == 8 || depth == 16; break;
    default: return std::nullopt;
  }
  if (!depthOk) return std::nullopt;
  const uint64_t bits = uint64_t(channels) * uint64_t(depth);
  auto rows = [bits](uint64_t width, uint64_t height) { return height * (1 + (width * bits + 7) / 8); };
  if (header[12] == 0) return rows(w, h);
  struct Pass {
    uint64_t x0, y0, dx, dy;
  };
  static constexpr Pass adam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                   {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  uint64_t total = 0;
  for (const Pass& p : adam7) {
    const uint64_t pw = w > p.x0 ? (w - p.x0 + p.dx - 1) / p.dx : 0;
    const uint64_t ph = h > p.y0 ? (h - p.y0 + p.dy - 1) / p.dy : 0;
    if (pw && ph) total += rows(pw, ph);  // an empty pass has no rows at all
  }
  return total;
}

/// The most inflated image data a PNG may hold, its image data (the IDAT
/// chunks' contents, in order, where they lie in the PNG's bytes) and why
/// its inflating stopped: set for the decoding of a PNG on this thread.
struct ImageDataBound {
  uint64_t most = 0;
  std::vector<std::span<const uint8_t>> data;
  std::string why;
};
thread_local ImageDataBound* tImageData = nullptr;

/// The large blocks of one thread's decoding: the inflated image data and
/// the decoded pixels, from about 1 MiB to a few MiB each for a large icon
/// (a 1000 x 1000 grey one's are just under 1 MiB). They are mapped here
/// rather than taken from malloc, and a thread keeps them (up to kKeptBytes
/// in all) from one picture to the next: a picture worker neither maps nor
/// faults in new memory for every picture (nor for every hostile one: data
/// that runs past its bound fills at most the bound, in a block already
/// there), malloc's own heaps never hold them, and they go back to the
/// system, whole, when the thread ends. Smaller blocks are malloc's. Only
/// the thread that took a block gives it back (the decoder runs on one
/// thread from start to end).
class DecoderBlocks {
 public:
  /// Blocks from this size up are the thread's own (a 128 x 128 icon's
  /// pixels and more).
  static constexpr size_t kLarge = size_t(64) << 10;
  /// Kept between pictures: what a 1024 x 1024 picture of four 8-bit
  /// channels inflates to, and its pixels, with room to spare.
  static constexpr size_t kKeptBytes = (size_t(8) << 20) + (size_t(512) << 10);

  DecoderBlocks() = default;
  DecoderBlocks(const DecoderBlocks&) = delete;
  DecoderBlocks& operator=(const DecoderBlocks&) = delete;
  ~DecoderBlocks() {
    for (const Block& b : blocks_) ::munmap(b.data, b.capacity);
  }

  /// At least `bytes` bytes (their pages touched only as they are written);
  /// null when there is no memory for them.
  void* allocate(size_t bytes) {
    if (bytes < kLarge) return std::malloc(bytes);
    // The smallest free block that holds them, or a new one.
    Block* best = nullptr;
    for (Block& b : blocks_)
      if (!b.inUse && b.capacity >= bytes && (!best || b.capacity < best->capacity)) best = &b;
    if (best) {
      best->inUse = true;
      return best->data;
    }
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    if (bytes > SIZE_MAX - page) return nullptr;
    const size_t capacity = (bytes + page - 1) / page * page;
    void* data = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) return nullptr;
    try {
      blocks_.push_back(Block{static_cast<char*>(data), capacity, true});
    } catch (...) {
      ::munmap(data, capacity);
      return nullptr;
    }
    return data;
  }

  void* reallocate(void* p, size_t oldBytes, size_t bytes) {
    if (!p) return allocate(bytes);
    Block* block = find(p);
    if (block && block->capacity >= bytes) return p;
    if (!block && bytes < kLarge) return std::realloc(p, bytes);
    void* moved = allocate(bytes);
    if (!moved) return nullptr;
    std::memcpy(moved, p, std::min(oldBytes, bytes));
    free(p);
    return moved;
  }

  void free(void* p) {
    Block* block = p ? find(p) : nullptr;
    if (!block) {
      std::free(p);
      return;
    }
    block->inUse = false;
    // Over what is kept, free blocks go, the smallest first.
    for (;;) {
      size_t held = 0;
      Block* smallest = nullptr;
      for (Block& b : blocks_) {
        held += b.capacity;
        if (!b.inUse && (!smallest || b.capacity < smallest->capacity)) smallest = &b;
      }
      if (held <= kKeptBytes || !smallest) return;
      ::munmap(smallest->data, smallest->capacity);
      blocks_.erase(blocks_.begin() + (smallest - blocks_.data()));
    }
  }

  detail::DecoderMemory held() const {
    detail::DecoderMemory m;
    for (const Block& b : blocks_) m.keptBytes += b.capacity;
    m.blocks = blocks_.size();
    return m;
  }

 private:
  struct Block {
    char* data;
    size_t capacity;
    bool inUse;
  };
  Block* find(void* p) {
    for (Block& b : blocks_)
      if (b.data == p) return &b;
    return nullptr;
  }
  std::vector<Block> blocks_;
};
thread_local DecoderBlocks tBlocks;

/// Inflates a PNG's image data for the decoder, into a block of the
/// thread's that the decoder gives back when it is done with it, and stops
/// as soon as it passes the bound (null then, with the reason in
/// tImageData). The data is read from the PNG's own chunks (tImageData), not
/// from the decoder's buffer, which holds a placeholder (see decodeChecked).
/// Data cut short is what it is: the decoder finds too few rows in it.
char* inflateImageData(const char* /*buffer*/, int /*len*/, int /*guess*/, int* outlen, bool zlibHeader) {
  ImageDataBound* bound = tImageData;
  if (!bound) return nullptr;  // no header has set a bound: no picture
  auto fail = [bound](std::string why) -> char* {
    bound->why = std::move(why);
    return nullptr;
  };
  // The chunks' contents one after the other, from `part` and `offset` on.
  const std::vector<std::span<const uint8_t>>& parts = bound->data;
  size_t part = 0, offset = 0;
  if (zlibHeader) {
    // The zlib header, checked as a decoder does; it may span chunks.
    uint8_t head[2];
    size_t got = 0;
    while (got < 2 && part < parts.size()) {
      if (offset < parts[part].size()) head[got++] = parts[part][offset++];
      else ++part, offset = 0;
    }
    if (got < 2 || (head[0] << 8 | head[1]) % 31 != 0 || (head[0] & 15) != 8 || (head[0] >> 4) > 7 ||
        (head[1] & 0x20) != 0)
      return fail("image data that is not zlib data");
  }
  const std::string past = "image data past the " + std::to_string(bound->most - kImageDataSlack) +
                           " bytes its header implies";
  // Room for the bound and a byte past it: its pages are touched only as
  // the data fills them.
  const size_t room = static_cast<size_t>(bound->most + 1);
  std::unique_ptr<char, void (*)(char*)> out(static_cast<char*>(tBlocks.allocate(room)),
                                             [](char* block) { tBlocks.free(block); });
  if (!out) return fail("out of memory");
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return fail("out of memory");
  struct End {
    z_stream& z;
    ~End() { inflateEnd(&z); }
  } end{z};
  // Gives zlib the next piece of data that is not empty; false when none is left.
  auto feed = [&] {
    for (; part < parts.size(); ++part, offset = 0) {
      const std::span<const uint8_t> piece = parts[part].subspan(offset);
      if (piece.empty()) continue;
      z.next_in = const_cast<Bytef*>(piece.data());
      z.avail_in = static_cast<uInt>(piece.size());  // a chunk is under 2^31 bytes
      ++part, offset = 0;
      return true;
    }
    return false;
  };
  feed();
  size_t produced = 0;
  for (;;) {
    if (produced == room) return fail(past);
    z.next_out = reinterpret_cast<Bytef*>(out.get() + produced);
    z.avail_out = static_cast<uInt>(std::min<size_t>(room - produced, UINT_MAX));
    const uInt offered = z.avail_out;
    const int ret = inflate(&z, Z_NO_FLUSH);
    produced += offered - z.avail_out;
    if (produced > bound->most) return fail(past);
    if (ret == Z_STREAM_END) break;
    if (ret == Z_MEM_ERROR) return fail("out of memory");
    if (ret != Z_OK && ret != Z_BUF_ERROR) return fail("image data that is not deflate data");
    if (z.avail_in == 0 && !feed() && z.avail_out > 0) break;  // all of it inflated
  }
  *outlen = static_cast<int>(produced);
  return out.release();
}

/// Walks a PNG's chunks, without inflating its image data; why it is no
/// picture, or "". `most` is set to the inflated image data its header allows.
std::string checkPngChunks(std::span<const uint8_t> b, uint64_t* most = nullptr) {
  size_t at = 8;
  bool sawHeader = false;
  bool sawData = false;
  bool indexed = false;           // a palette picture
  std::optional<size_t> entries;  // its palette's entries, once there is one
  for (;;) {
    if (b.size() - at < 12) return "its chunks end early";
    const uint32_t length = be32(b.data() + at);
    if (length > 0x7FFFFFFFu || length > b.size() - at - 12) return "a chunk runs past the end";
    const std::string_view type(reinterpret_cast<const char*>(b.data() + at + 4), 4);
    const uint8_t* content = b.data() + at + 8;
    at += 12 + size_t(length);
    // A type's letters tell what the chunk is (its first one's case whether
    // a decoder may pass over it): anything but four letters is no chunk.
    if (!std::all_of(type.begin(), type.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }))
      return "a chunk type that is not four letters";
    if (!sawHeader) {
      if (type == "CgBI") continue;  // Apple's variant: deflate without the zlib header
      if (type != "IHDR" || length != 13) return "no header first";
      const std::optional<uint64_t> implied = impliedImageData(content);
      if (!implied) return "a header of an unknown kind";
      if (most) *most = *implied + kImageDataSlack;
      sawHeader = true;
      indexed = content[9] == 3;
      continue;
    }
    if (type == "IEND") break;
    // A PNG has one palette at most (any colour type): the decoder is given
    // a palette picture's as long as its indices reach (pngForDecoder), so
    // what it is given holds at most one palette more than the file. A
    // transparency chunk longer than the palette in the file, which the
    // decoder would refuse, is refused here.
    if (type == "PLTE") {
      if (entries) return "more than one palette";
      entries = length / 3;
    }
    if (indexed && type == "tRNS" && entries && length > *entries) return "more alphas than palette entries";
    // Empty image data chunks add nothing to the image data.
    if (type == "IDAT" && length > 0) sawData = true;
  }
  if (!sawData) return "no image data";
  return "";
}

/// The PNG the decoder is given for a checked PNG `b`, and its image data
/// (the IDAT chunks' contents, in order) left where it lies in `b`. The
/// decoder joins the IDAT chunks' contents into a buffer of its own before
/// it inflates them: what it is given holds, in the first IDAT chunk's
/// place, one IDAT chunk of one placeholder byte, and the inflating reads
/// the data from `b` (inflateImageData). It holds the chunks the decoder
/// reads (the critical ones and tRNS) as they are, in their order, and none
/// of those it would pass over; nothing after IEND. (The decoder checks no
/// chunk's CRC.) A palette picture's palette is made as long as its indices
/// reach (2 to the bit depth entries), the entries past those in the file
/// opaque black: the decoder looks every index up in a palette of its own
/// that holds only the entries given, with no check. (A checked PNG has one
/// palette: what the decoder is given is at most 768 bytes longer than `b`.)
std::vector<uint8_t> pngForDecoder(std::span<const uint8_t> b, std::vector<std::span<const uint8_t>>& data) {
  std::vector<uint8_t> out(b.begin(), b.begin() + 8);
  bool sawHeader = false, sawData = false;
  size_t reach = 0;  // the palette entries a palette picture's indices reach
  for (size_t at = 8; b.size() - at >= 12;) {
    const size_t length = be32(b.data() + at);
    const std::string_view type(reinterpret_cast<const char*>(b.data() + at + 4), 4);
    const std::span<const uint8_t> chunk = b.subspan(at, 12 + length);
    at += 12 + length;
    if (type == "IHDR" && !sawHeader) {  // the checked one
      sawHeader = true;
      if (chunk[8 + 9] == 3) reach = size_t(1) << chunk[8 + 8];
    }
    // A shorter palette is padded; one of no entries, or of a length no
    // palette has, goes as it is, for the decoder to refuse.
    if (type == "PLTE" && length > 0 && length % 3 == 0 && length < 3 * reach) {
      const size_t padded = 3 * reach;
      for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(padded >> shift));
      out.insert(out.end(), chunk.begin() + 4, chunk.end() - 4);  // its type and entries
      out.resize(out.size() + padded - length, 0);
      out.insert(out.end(), chunk.end() - 4, chunk.end());  // (the CRC, not checked)
      continue;
    }
    if (type == "IDAT") {
      if (!sawData) {
        static constexpr uint8_t placeholder[13] = {0, 0, 0, 1, 'I', 'D', 'A', 'T', 0, 0, 0, 0, 0};
        out.insert(out.end(), placeholder, placeholder + sizeof placeholder);
        sawData = true;
      }
      // (Empty ones add nothing: a picture of them costs no room here.)
      if (length > 0) data.push_back(chunk.subspan(8, length));
      continue;
    }
    const bool critical = type[0] >= 'A' && type[0] <= 'Z';
    if (critical || type == "tRNS") out.insert(out.end(), chunk.begin(), chunk.end());
    if (type == "IEND") break;
  }
  return out;
}

/// Walks a JPEG's segments, skipping each scan's entropy-coded data, and
/// counts its scans; why it is no picture, or "".
std::string checkJpegScans(std::span<const uint8_t> b) {
  const size_t n = b.size();
  size_t at = 2;
  int scans = 0;
  while (at < n) {
    if (b[at] != 0xFF) {  // padding between segments, which decoders pass over
      ++at;
      continue;
    }
    while (at < n && b[at] == 0xFF) ++at;  // fill bytes
    if (at == n) break;
    const uint8_t marker = b[at++];
    if (marker == 0xD9) break;  // the end of the image
    if (marker == 0x00 || marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (n - at < 2) break;  // cut short: the decoder tells
    const size_t length = size_t(b[at]) << 8 | b[at + 1];
    if (length < 2) return "a segment shorter than its length field";
    if (length > n - at) break;
    at += length;
    if (marker != 0xDA) continue;
    if (++scans > kMaxScans) return "more than " + std::to_string(kMaxScans) + " scans";
    // The scan's data runs to the next marker that is neither a stuffed
    // zero nor a restart.
    while (at < n) {
      const void* ff = std::memchr(b.data() + at, 0xFF, n - at);
      if (!ff) {
        at = n;
        break;
      }
      at = size_t(static_cast<const uint8_t*>(ff) - b.data());
      if (at + 1 >= n) {
        at = n;
        break;
      }
      const uint8_t next = b[at + 1];
      if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) at += 2;
      else if (next == 0xFF) ++at;
      else break;
    }
  }
  return "";
}

/// A decoded pixel of N 8-bit channels (grey, grey and alpha, RGB, RGBA;
/// not premultiplied) as ARGB.
template <int N>
uint32_t argbOf(const stbi_uc* p) {
  if constexpr (N == 1) return 0xFF000000u | uint32_t(p[0]) * 0x010101u;
  else if constexpr (N == 2) return uint32_t(p[1]) << 24 | uint32_t(p[0]) * 0x010101u;
  else if constexpr (N == 3) return 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  else return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

/// The decoded pixels (w × h of N channels) as a bitmap, whole.
template <int N>
std::shared_ptr<BitmapData> wholeBitmap(const stbi_uc* pixels, int w, int h, bool transparent) {
  auto bd = std::make_shared<BitmapData>(w, h, transparent, 0);
  const stbi_uc* p = pixels;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x, p += N) bd->setPixel32(x, y, argbOf<N>(p));
  return bd;
}

/// The decoded pixels (w × h of N channels) reduced to tw × th: every source
/// pixel falls in one target pixel, which takes the alpha-weighted average
/// of its pixels.
template <int N>
std::shared_ptr<BitmapData> reducedBitmap(const stbi_uc* pixels, int w, int h, int tw, int th, bool transparent) {
  auto bd = std::make_shared<BitmapData>(tw, th, transparent, 0);
  struct Sum {
    uint64_t r = 0, g = 0, b = 0, a = 0;
  };
  std::vector<Sum> row(static_cast<size_t>(tw));
  // Source column x falls in target column x * tw / w, which never falls as
  // x grows: target column tx takes the run [first[tx], first[tx + 1]), its
  // first column the least x with x * tw >= tx * w.
  std::vector<int> first(static_cast<size_t>(tw) + 1);
  for (int tx = 0; tx <= tw; ++tx)
    first[size_t(tx)] = static_cast<int>((int64_t(tx) * w + tw - 1) / tw);
  constexpr bool kOpaque = N == 1 || N == 3;
  // `rows`: the source rows the target row took, so a target pixel's count
  // of source pixels is its run's length times that.
  auto flush = [&](int ty, int rows) {
    for (int tx = 0; tx < tw; ++tx) {
      Sum& s = row[size_t(tx)];
      const uint64_t n = uint64_t(first[size_t(tx) + 1] - first[size_t(tx)]) * uint64_t(rows);
      if constexpr (kOpaque) {
        if constexpr (N == 1) s.g = s.b = s.r;
        s.r *= 255, s.g *= 255, s.b *= 255, s.a = 255 * n;
      }
      uint32_t argb = 0;
      if (n && s.a) {
        const uint32_t a = static_cast<uint32_t>((s.a + n / 2) / n);
        const auto channel = [&](uint64_t v) { return static_cast<uint32_t>((v + s.a / 2) / s.a); };
        argb = a << 24 | channel(s.r) << 16 | channel(s.g) << 8 | channel(s.b);
      }
      bd->setPixel32(tx, ty, argb);
      s = Sum{};
    }
  };
  int current = 0, rows = 0;
  for (int y = 0; y < h; ++y) {
    const int ty = static_cast<int>(int64_t(y) * th / h);
    if (ty != current) {
      flush(current, rows);
      current = ty;
      rows = 0;
    }
    ++rows;
    const stbi_uc* p = pixels + size_t(y) * w * N;
    for (int tx = 0; tx < tw; ++tx) {
      Sum& s = row[size_t(tx)];
      const stbi_uc* const end = pixels + (size_t(y) * w + size_t(first[size_t(tx) + 1])) * N;
      if constexpr (kOpaque) {
        // Every weight is 255: the plain sums, weighted when flushed.
        uint64_t r = 0, g = 0, b = 0;
        for (; p < end; p += N) {
          r += p[0];
          if constexpr (N == 3) g += p[1], b += p[2];
        }
        s.r += r, s.g += g, s.b += b;
      } else {
        for (; p < end; p += N) {
          const uint64_t a = p[N - 1];
          s.r += uint64_t(p[0]) * a;
          s.g += uint64_t(p[N == 4 ? 1 : 0]) * a;
          s.b += uint64_t(p[N == 4 ? 2 : 0]) * a;
          s.a += a;
        }
      }
    }
  }
  flush(current, rows);
  return bd;
}

/// The decoded pixels (w × h of `channels` channels) as a bitmap of at most
/// tw × th.
std::shared_ptr<BitmapData> bitmapOf(const stbi_uc* pixels, int channels, int w, int h, int tw, int th) {
  const bool transparent = channels == 2 || channels == 4;
  const auto make = [&]<int N>() {
    return tw == w && th == h ? wholeBitmap<N>(pixels, w, h, transparent)
                              : reducedBitmap<N>(pixels, w, h, tw, th, transparent);
  };
  switch (channels) {
    case 1: return make.operator()<1>();
    case 2: return make.operator()<2>();
    case 3: return make.operator()<3>();
    case 4: return make.operator()<4>();
    default: return nullptr;
  }
}

/// The decoder's pixels, freed when they go.
struct StbiFree {
  void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

/// Decodes bytes that passed checkPicture; a PNG's image data is inflated
/// under its header's bound while it is decoded.
std::shared_ptr<BitmapData> decodeChecked(std::span<const uint8_t> bytes, const LoaderContext& context,
                                          std::string& error) {
  ImageDataBound bound;
  std::span<const uint8_t> decoded = bytes;
  std::vector<uint8_t> placeholder;  // a PNG as the decoder is given it
  static constexpr uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() >= 8 && std::equal(png, png + 8, bytes.begin())) {
    if (std::string why = checkPngChunks(bytes, &bound.most); !why.empty()) {
      error = noPicture(why);
      return nullptr;
    }
    placeholder = pngForDecoder(bytes, bound.data);
    decoded = placeholder;
  }
  // The decoder takes their size as an int: the bytes are at most INT_MAX
  // (pictureSize), a PNG's copy may be a palette longer.
  if (decoded.size() > size_t(INT_MAX)) {
    error = noPicture("more than " + std::to_string(INT_MAX) + " bytes to decode");
    return nullptr;
  }
  int w = 0, h = 0, channels = 0;
  tImageData = &bound;
  // In the picture's own channels (a grey picture stays one byte a pixel):
  // its pixels are made ARGB as they are reduced or copied into the bitmap.
  std::unique_ptr<stbi_uc, StbiFree> pixels(
      stbi_load_from_memory(decoded.data(), static_cast<int>(decoded.size()), &w, &h, &channels, 0));
  tImageData = nullptr;
  if (!pixels) {
    error = bound.why.empty() ? std::string(kUnknownType) : noPicture(bound.why);
    return nullptr;
  }
  const int tw = context.fitWidth ? std::min(w, context.fitWidth) : w;
  const int th = context.fitHeight ? std::min(h, context.fitHeight) : h;
  std::shared_ptr<BitmapData> bd = bitmapOf(pixels.get(), channels, w, h, tw, th);
  if (!bd) error = kUnknownType;
  return bd;
}

/// What was thrown, in a few words on one line.
std::string reasonOf(std::exception_ptr thrown) { return detail::whatWasThrown(thrown); }

}  // namespace

void* decoderAllocate(size_t bytes) { return tBlocks.allocate(bytes); }
void* decoderReallocate(void* p, size_t oldBytes, size_t bytes) { return tBlocks.reallocate(p, oldBytes, bytes); }
void decoderFree(void* p) { tBlocks.free(p); }

detail::DecoderMemory detail::decoderMemory() { return tBlocks.held(); }

namespace {
detail::PictureWorkHooks gHooks;
}  // namespace

void detail::setPictureWorkHooks(PictureWorkHooks hooks) { gHooks = std::move(hooks); }

std::string checkPicture(std::span<const uint8_t> bytes, const LoaderContext& context) {
  if (context.maxBytes && bytes.size() > context.maxBytes) return overByteLimit(context.maxBytes);
  const std::optional<PictureSize> size = pictureSize(bytes);
  if (!size) return kUnknownType;
  const int w = size->width, h = size->height;
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide || int64_t(w) * h > kMaxPixels) return kUnknownType;
  if ((context.maxWidth && w > context.maxWidth) || (context.maxHeight && h > context.maxHeight))
    return std::string(kUnknownType) + " (" + std::to_string(w) + " x " + std::to_string(h) + " pixels, more than " +
           std::to_string(context.maxWidth) + " x " + std::to_string(context.maxHeight) + ")";
  static constexpr uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::string why;
  if (bytes.size() >= 8 && std::equal(png, png + 8, bytes.begin())) why = checkPngChunks(bytes);
  else if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) why = checkJpegScans(bytes);
  else return kUnknownType;
  return why.empty() ? std::string() : noPicture(why);
}

std::shared_ptr<BitmapData> decodeImage(std::span<const uint8_t> bytes, const LoaderContext& context,
                                        std::string* error) {
  std::string why = checkPicture(bytes, context);
  std::shared_ptr<BitmapData> bd;
  if (why.empty()) bd = decodeChecked(bytes, context, why);
  if (error) *error = std::move(why);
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

std::string fileError(const std::string& url, const std::string& why) {
  return "Error #2038: File I/O Error. URL: " + url + " (" + why + ")";
}

}  // namespace

/// What a load does: get the bytes, check them, decode them and, for
/// saveAndLoad, save them once the outcome is on its way. Run on a worker or
/// in the tick.
struct Loader::Work {
  std::string url;
  /// The bytes, or none and why.
  std::function<std::optional<ByteArray>(std::string& error)> read;
  /// Where the bytes are written once they have decoded, whether or not the
  /// load is abandoned: what has arrived is kept.
  std::optional<std::filesystem::path> saveTo;
  LoaderContext context;
  /// Called once the bytes are written to `saveTo`.
  std::function<void()> saved = {};
  /// Held from the load's start while the bytes are to be saved: work that
  /// will still change the data folder counts as the runtime's until it has
  /// (or is dropped before it runs), abandoned or not. (Shared only because
  /// the work travels in a std::function.)
  std::shared_ptr<Outstanding> saving = {};

  struct Outcome {
    std::shared_ptr<BitmapData> picture;
    std::string error;
    bool abandoned = false;
    /// The bytes that decoded, when they are to be saved.
    ByteArray toSave = {};
  };

  /// Reads, checks and decodes, asking between the steps whether the load
  /// is abandoned. Whatever a step throws is the outcome's error.
  Outcome run(const std::function<bool()>& abandoned) {
    Outcome out;
    bool reading = true;  // reading, rather than checking or decoding
    try {
      if (!saveTo && abandoned()) return {nullptr, "", true};
      std::optional<ByteArray> bytes = read(out.error);
      if (!bytes) return out;
      // Bytes not kept for their file are given back, once decoded or
      // refused, for a later download to land in.
      struct GiveBack {
        ByteArray& bytes;
        ~GiveBack() { detail::giveBackBody(std::move(bytes)); }
      } giveBack{*bytes};
      reading = false;
      if (!saveTo && abandoned()) return {nullptr, "", true};
      if (out.error = checkPicture(*bytes, context); !out.error.empty()) return out;
      // A PNG's image data is held to its bound as it is decoded: bytes to
      // be saved are decoded first, abandoned or not.
      out.picture = decodeChecked(*bytes, context, out.error);
      if (!out.picture) return out;
      if (saveTo) out.toSave = std::move(*bytes);
      if (abandoned()) out = {nullptr, "", true, std::move(out.toSave)};
    } catch (...) {
      const std::string why = reasonOf(std::current_exception());
      out.picture = nullptr;
      out.error = reading ? fileError(url, why) : noPicture(why);
    }
    return out;
  }

  /// Writes the bytes that decoded as the file `saveTo` (not synced: what
  /// is saved this way can be fetched again, and a torn file is no picture),
  /// then lets the saving mark go. A write that fails is told to `told` (a
  /// trace line, for the main thread) before that.
  void save(ByteArray bytes, const std::function<void(std::string)>& told) noexcept {
    try {
      if (saveTo && !bytes.empty()) {
        std::string why;
        if (replaceFile(*saveTo, bytes, &why, nullptr, Durability::Unsynced)) {
          if (saved) saved();
        } else {
          told(fileError(url, why) + ": not saved");
        }
      }
    } catch (...) {
      try {
        told(fileError(url, reasonOf(std::current_exception())) + ": not saved");
      } catch (...) {
        // No memory for the line: the file is not saved all the same.
      }
    }
    // The bytes go back for a later download to land in, before the work
    // counts as done.
    detail::giveBackBody(std::move(bytes));
    if (saving) saving->release();
  }
};

/// One load on a worker, shared by the loader (main thread) and the worker.
struct Loader::Job {
  explicit Job(Runtime& runtime) : handoff(runtime) {}
  detail::Handoff handoff;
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
    start({url,
           [url](std::string& error) -> std::optional<ByteArray> {
             error = "Error #2032: Stream Error. URL: " + url + " (only file addresses are loaded)";
             return std::nullopt;
           },
           std::nullopt, context});
    return;
  }
  const std::string path = percentDecode(u.target.substr(0, u.target.find('?')));
  const size_t bound = context.maxBytes ? context.maxBytes : kReadBound;
  start({url,
         [url, path, bound](std::string& error) -> std::optional<ByteArray> {
           FileBytes file = readRegularFile(path, bound);
           switch (file.fault) {
             case FileBytes::Fault::None: return std::move(file.bytes);
             case FileBytes::Fault::Missing: error = "Error #2035: URL Not Found. URL: " + url; break;
             case FileBytes::Fault::NotRegular:
               error = "Error #2035: URL Not Found. URL: " + url + " (" + file.reason + ")";
               break;
             case FileBytes::Fault::TooLarge: error = overByteLimit(bound); break;
             case FileBytes::Fault::Unreadable: error = fileError(url, file.reason); break;
           }
           return std::nullopt;
         },
         std::nullopt, context});
}

void Loader::loadBytes(const ByteArray& bytes, const LoaderContext& context) { loadBytes(ByteArray(bytes), context); }

void Loader::loadBytes(ByteArray&& bytes, const LoaderContext& context) {
  // The bytes are moved, not copied, into the one run of the work.
  auto held = std::make_shared<ByteArray>(std::move(bytes));
  start({"", [held](std::string&) -> std::optional<ByteArray> { return std::move(*held); }, std::nullopt, context});
}

void Loader::saveAndLoad(const std::filesystem::path& path, ByteArray bytes, const LoaderContext& context,
                         std::function<void()> saved) {
  // The bytes are moved, not copied, into the one run of the work.
  auto held = std::make_shared<ByteArray>(std::move(bytes));
  start({File(path).url(), [held](std::string&) -> std::optional<ByteArray> { return std::move(*held); }, path,
         context, std::move(saved), std::make_shared<Outstanding>(Runtime::current())});
}

void Loader::abandon() {
  if (!job_) return;
  std::shared_ptr<Job> job = std::move(job_);
  job->handoff.abandon();
}

void Loader::start(Work work) {
  Runtime& rt = Runtime::current();
  abandon();
  const uint64_t generation = ++generation_;
  info_->url = work.url;
  if (!work.context.decodeOffThread) {
    // The work holds the information object: listeners hear the outcome even
    // if the loader itself is gone by then.
    rt.postDelivery([info = info_, generation, work = std::move(work)]() mutable {
      auto superseded = [&] { return info->loader_ && info->loader_->generation_ != generation; };
      Work::Outcome out = work.run(superseded);
      // The picture first, then its file.
      if (!out.abandoned) deliver(info, info->loader_, std::move(out.picture), out.error);
      work.save(std::move(out.toSave), [](std::string line) { trace(line); });
    });
    return;
  }
  // The job takes its start ticket here: its outcome is delivered after
  // those of loads started before it that have arrived by then, and waits
  // for none still running.
  auto job = std::make_shared<Job>(rt);
  job_ = job;
  const std::string url = work.url;
  // The worker holds the information object weakly: it is let go on the main thread only.
  std::weak_ptr<LoaderInfo> weakInfo = info_;
  try {
    // The runtime joins its picture workers before it goes: the work never
    // outlives it.
    rt.pictureWorkers().submit([&rt, job, weakInfo, generation, work = std::move(work)]() mutable {
      if (gHooks.starting) gHooks.starting(work.url);
      Work::Outcome out = work.run([&job] { return job->handoff.abandoned(); });
      ByteArray toSave = std::move(out.toSave);
      // The picture is placed as soon as it is decoded and its turn has
      // come; its file is written meanwhile, counted on its own
      // (work.saving) until it is in place.
      std::function<void()> deliverIt = [weakInfo, generation, out = std::move(out)]() mutable {
        std::shared_ptr<LoaderInfo> info = weakInfo.lock();
        Loader* self = info ? info->loader_ : nullptr;
        if (!self || self->generation_ != generation) return;
        self->job_.reset();
        deliver(info, self, std::move(out.picture), out.error);
      };
      try {
        job->handoff.handOver(std::move(deliverIt));
      } catch (...) {
        // No memory to queue it: the outcome is lost, its file is written all the same.
      }
      if (gHooks.handedOn) gHooks.handedOn(work.url);
      work.save(std::move(toSave), [&rt](std::string line) { rt.post([line = std::move(line)] { trace(line); }); });
    });
  } catch (...) {
    // No worker takes the work: it fails, through the tick as ever.
    abandon();
    rt.postDelivery([weakInfo, generation, error = fileError(url, reasonOf(std::current_exception()))] {
      std::shared_ptr<LoaderInfo> info = weakInfo.lock();
      Loader* self = info ? info->loader_ : nullptr;
      if (self && self->generation_ == generation) deliver(info, self, nullptr, error);
    });
  }
}

}  // namespace rt
