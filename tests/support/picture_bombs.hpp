#pragma once
// Pictures for testing how pictures are bounded, as bytes in a std::string:
// honest PNGs of every colour type, bit depth and interlacing, with pixels
// told by a pattern; PNGs whose image data inflates far past what their
// header implies (made in milliseconds, whatever the inflated size); and
// progressive JPEGs with as many scans as asked. Header-only: the tests and
// the benchmarks include it.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace picture_bombs {

inline void putU32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

inline void putU16(std::string& out, uint32_t v) {
  out += static_cast<char>((v >> 8) & 0xFF);
  out += static_cast<char>(v & 0xFF);
}

/// One PNG chunk: length, type, data, CRC.
inline void pngChunk(std::string& png, std::string_view type, std::string_view data) {
  putU32(png, static_cast<uint32_t>(data.size()));
  const size_t from = png.size();
  png += type;
  png += data;
  const auto* p = reinterpret_cast<const Bytef*>(png.data() + from);
  putU32(png, static_cast<uint32_t>(crc32(0, p, static_cast<uInt>(png.size() - from))));
}

enum class Colour : uint8_t { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };

inline int channelsOf(Colour c) {
  switch (c) {
    case Colour::Grey: return 1;
    case Colour::Rgb: return 3;
    case Colour::Palette: return 1;
    case Colour::GreyAlpha: return 2;
    case Colour::Rgba: return 4;
  }
  return 1;
}

struct PngHeader {
  uint32_t width = 1;
  uint32_t height = 1;
  int depth = 8;
  Colour colour = Colour::Rgba;
  bool interlaced = false;
};

/// The seven passes of Adam7: first column and row, then steps.
struct Pass {
  uint32_t x0, y0, dx, dy;
};
inline constexpr std::array<Pass, 7> kAdam7{{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                             {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};

/// The passes a header's pixels are stored in: one, or Adam7's.
inline std::vector<Pass> passesOf(const PngHeader& h) {
  if (!h.interlaced) return {{0, 0, 1, 1}};
  return {kAdam7.begin(), kAdam7.end()};
}

inline uint32_t cellsOf(uint32_t size, uint32_t start, uint32_t step) {
  return size > start ? (size - start + step - 1) / step : 0;
}

/// The bytes of filtered image data the header implies.
inline uint64_t filteredSize(const PngHeader& h) {
  const uint64_t bits = uint64_t(channelsOf(h.colour)) * uint64_t(h.depth);
  uint64_t total = 0;
  for (const Pass& p : passesOf(h)) {
    const uint64_t w = cellsOf(h.width, p.x0, p.dx), rows = cellsOf(h.height, p.y0, p.dy);
    if (w && rows) total += rows * (1 + (w * bits + 7) / 8);
  }
  return total;
}

/// The pattern's sample of channel `c` at (x, y), at the header's depth.
inline uint32_t sampleAt(const PngHeader& h, uint32_t x, uint32_t y, int c) {
  const uint32_t top = (1u << h.depth) - 1;
  const bool alpha = (h.colour == Colour::GreyAlpha && c == 1) || (h.colour == Colour::Rgba && c == 3);
  if (alpha) return top;  // opaque: the pixels compare exactly
  const uint32_t v = x * 37 + y * 91 + uint32_t(c) * 53 + (x * y) % 7;
  if (h.colour == Colour::Palette) return v % (1u << h.depth);
  return h.depth == 16 ? (v * 257 + 11) & 0xFFFF : v & top;
}

/// Palette entry i (RGB).
inline std::array<uint8_t, 3> paletteEntry(uint32_t i) {
  return {uint8_t(i * 29 + 7), uint8_t(255 - i * 3), uint8_t(i * 101)};
}

/// What the pattern's pixel at (x, y) is in ARGB, 8 bits a channel (16-bit
/// samples keep their high byte; 1, 2 and 4-bit grey is scaled to 0..255).
inline uint32_t expectedArgb(const PngHeader& h, uint32_t x, uint32_t y) {
  auto eight = [&](uint32_t v) -> uint32_t {
    if (h.depth == 16) return v >> 8;
    return v * 255 / ((1u << h.depth) - 1);
  };
  switch (h.colour) {
    case Colour::Grey:
    case Colour::GreyAlpha: {
      const uint32_t g = eight(sampleAt(h, x, y, 0));
      return 0xFF000000u | g << 16 | g << 8 | g;
    }
    case Colour::Rgb:
    case Colour::Rgba:
      return 0xFF000000u | eight(sampleAt(h, x, y, 0)) << 16 | eight(sampleAt(h, x, y, 1)) << 8 |
             eight(sampleAt(h, x, y, 2));
    case Colour::Palette: {
      const auto e = paletteEntry(sampleAt(h, x, y, 0));
      return 0xFF000000u | uint32_t(e[0]) << 16 | uint32_t(e[1]) << 8 | e[2];
    }
  }
  return 0;
}

/// The filtered image data of the pattern (filter "none" on every row).
inline std::string filteredData(const PngHeader& h) {
  std::string out;
  const int channels = channelsOf(h.colour);
  for (const Pass& p : passesOf(h)) {
    const uint32_t w = cellsOf(h.width, p.x0, p.dx), rows = cellsOf(h.height, p.y0, p.dy);
    if (!w || !rows) continue;
    for (uint32_t r = 0; r < rows; ++r) {
      out += '\0';
      uint32_t acc = 0;
      int bits = 0;
      for (uint32_t i = 0; i < w; ++i) {
        for (int c = 0; c < channels; ++c) {
          const uint32_t v = sampleAt(h, p.x0 + i * p.dx, p.y0 + r * p.dy, c);
          if (h.depth == 16) {
            putU16(out, v);
            continue;
          }
          acc = acc << h.depth | v;
          bits += h.depth;
          if (bits == 8) {
            out += static_cast<char>(acc);
            acc = 0;
            bits = 0;
          }
        }
      }
      if (bits) out += static_cast<char>(acc << (8 - bits));
    }
  }
  return out;
}

/// The zlib stream of `raw`.
inline std::string zlibOf(std::string_view raw, int level = 6) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), level) != Z_OK)
    throw std::runtime_error("compress2 failed");
  out.resize(size);
  return out;
}

/// A zlib stream that inflates to `n` zero bytes, about n / 1000 bytes long,
/// made in a few milliseconds whatever `n`: one fully flushed deflate run of
/// 1 MiB of zeros repeated, then the rest, then an empty last block.
inline std::string zerosStream(uint64_t n) {
  auto flushedRun = [](size_t count) {
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
    std::string zeros(count, '\0'), out(deflateBound(&z, static_cast<uLong>(count)) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(zeros.data());
    z.avail_in = static_cast<uInt>(count);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int ret = deflate(&z, Z_FULL_FLUSH);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    if (ret != Z_OK || z.avail_in != 0) throw std::runtime_error("deflate failed");
    return out;
  };
  constexpr uint64_t kRun = 1 << 20;
  std::string out = "\x78\x9c";
  if (n >= kRun) {
    const std::string run = flushedRun(kRun);
    out.reserve(2 + run.size() * (n / kRun) + 64);
    for (uint64_t i = 0; i < n / kRun; ++i) out += run;
  }
  if (n % kRun) out += flushedRun(static_cast<size_t>(n % kRun));
  out += std::string("\x03\x00", 2);  // the last block: fixed codes, no data
  putU32(out, static_cast<uint32_t>((n % 65521) << 16 | 1));  // Adler-32 of n zeros
  return out;
}

/// A PNG of the header whose image data is `zdata` (a zlib stream), split
/// into IDAT chunks of at most `idatSize` bytes. Palette pictures get a full
/// palette.
inline std::string pngWith(const PngHeader& h, std::string_view zdata, size_t idatSize = 8192) {
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  putU32(header, h.width);
  putU32(header, h.height);
  header += static_cast<char>(h.depth);
  header += static_cast<char>(h.colour);
  header += '\0';  // deflate
  header += '\0';  // adaptive filters
  header += static_cast<char>(h.interlaced ? 1 : 0);
  pngChunk(png, "IHDR", header);
  if (h.colour == Colour::Palette) {
    std::string palette;
    for (uint32_t i = 0; i < (1u << h.depth); ++i)
      for (uint8_t v : paletteEntry(i)) palette += static_cast<char>(v);
    pngChunk(png, "PLTE", palette);
  }
  size_t at = 0;
  do {
    const size_t n = std::min(idatSize, zdata.size() - at);
    pngChunk(png, "IDAT", zdata.substr(at, n));
    at += n;
  } while (at < zdata.size());
  pngChunk(png, "IEND", "");
  return png;
}

/// An honest PNG of the pattern; `extraZeros` more bytes of zeros after the
/// image data, inside the compressed stream (some encoders leave a few).
inline std::string honestPng(const PngHeader& h, size_t extraZeros = 0) {
  std::string raw = filteredData(h);
  raw.append(extraZeros, '\0');
  return pngWith(h, zlibOf(raw));
}

/// A side × side 8-bit grey PNG of noise, as the strip's largest icons are:
/// every pixel a random multiple of 25 below 250 (drawn from `seed`), every
/// row filter "none", compressed at zlib's level 9 into one IDAT chunk
/// (about 470 KB at 1000 × 1000, just under the icons' 512 KiB limit).
inline std::string noisyGreyPng(uint32_t side, uint32_t seed = 1) {
  const PngHeader h{side, side, 8, Colour::Grey, false};
  std::string raw;
  raw.reserve(size_t(side) * (side + 1));
  std::mt19937 random(seed);
  for (uint32_t y = 0; y < side; ++y) {
    raw += '\0';
    for (uint32_t x = 0; x < side; ++x) raw += static_cast<char>(25 * (random() % 10));
  }
  const std::string zdata = zlibOf(raw, 9);
  return pngWith(h, zdata, zdata.size());
}

/// A w × h RGBA PNG whose image data inflates to `inflated` bytes of zeros
/// (every row filter "none", every pixel clear black): with `inflated` past
/// h × (1 + 4w), more than its header implies.
inline std::string inflateBombPng(uint32_t w, uint32_t h, uint64_t inflated) {
  return pngWith(PngHeader{w, h, 8, Colour::Rgba, false}, zerosStream(inflated), 1 << 16);
}

/// A 1 × 1 8-bit palette PNG whose palette comes as `palettes` PLTE chunks
/// of one entry each (15 bytes a chunk: 34,000 of them are under 512 KiB).
inline std::string manyPalettesPng(size_t palettes) {
  std::string png = pngWith(PngHeader{1, 1, 8, Colour::Palette, false}, zlibOf(std::string(2, '\0')));
  std::string chunks;
  for (size_t i = 0; i < palettes; ++i) pngChunk(chunks, "PLTE", std::string(3, static_cast<char>(i)));
  const size_t fullPalette = 12 + 3 * 256;  // pngWith's, after the signature and IHDR
  return png.replace(33, fullPalette, chunks);
}

/// A progressive grey JPEG of w × h (each 1 to 65535) with `scans` scans
/// (at least 1): a DC scan, then AC scans that each code every block as a
/// run of empty blocks, a dozen bytes each. It decodes to mid-grey (128).
inline std::string progressiveJpeg(int w, int h, int scans) {
  if (w < 1 || h < 1 || w > 65535 || h > 65535 || scans < 1) throw std::invalid_argument("progressiveJpeg");
  const uint64_t blocks = uint64_t((w + 7) / 8) * uint64_t((h + 7) / 8);
  std::string out = "\xFF\xD8";
  auto segment = [&out](uint8_t marker, const std::string& data) {
    out += '\xFF';
    out += static_cast<char>(marker);
    putU16(out, static_cast<uint32_t>(data.size() + 2));
    out += data;
  };
  segment(0xDB, std::string(1, '\0') + std::string(64, '\x01'));  // quantisation table 0: all ones
  std::string frame;
  frame += '\x08';
  putU16(frame, static_cast<uint32_t>(h));
  putU16(frame, static_cast<uint32_t>(w));
  frame += std::string("\x01\x01\x11\x00", 4);  // one component: id 1, 1 × 1, table 0
  segment(0xC2, frame);
  // DC table 0: category 0 alone, code "0". AC table 0: a run of 2^14 or
  // more empty blocks (0xE0) as "0", runs of 2^r (0x00 to 0xD0) as 5 bits
  // 10000 + r.
  std::string tables;
  tables += '\x00';
  tables += '\x01';
  tables += std::string(15, '\0');
  tables += '\x00';
  tables += '\x10';
  tables += '\x01';
  tables += std::string(3, '\0');
  tables += '\x0E';
  tables += std::string(11, '\0');
  tables += '\xE0';
  for (int r = 0; r < 14; ++r) tables += static_cast<char>(r << 4);
  segment(0xC4, tables);

  struct Bits {
    std::string& out;
    uint32_t acc = 0;
    int n = 0;
    void put(uint32_t v, int count) {
      for (int i = count - 1; i >= 0; --i) {
        acc = acc << 1 | ((v >> i) & 1);
        if (++n == 8) byte();
      }
    }
    void byte() {
      out += static_cast<char>(acc);
      if (acc == 0xFF) out += '\0';  // stuffed
      acc = 0;
      n = 0;
    }
    void end() {
      while (n) put(1, 1);  // padded with ones
    }
  };
  // The DC scan: every block's difference is category 0.
  segment(0xDA, std::string("\x01\x01\x00\x00\x00\x00", 6));
  Bits dc{out};
  for (uint64_t i = 0; i < blocks; ++i) dc.put(0, 1);
  dc.end();
  // Each AC scan: every block in runs of empty blocks, at most 32767 a run.
  for (int s = 1; s < scans; ++s) {
    segment(0xDA, std::string("\x01\x01\x00\x01\x3F\x00", 6));
    Bits ac{out};
    for (uint64_t left = blocks; left > 0;) {
      const uint32_t run = static_cast<uint32_t>(std::min<uint64_t>(left, 32767));
      int r = 0;
      while ((run >> (r + 1)) != 0) ++r;
      if (r == 14) ac.put(0, 1);
      else ac.put(16 + uint32_t(r), 5);
      ac.put(run - (1u << r), r);
      left -= run;
    }
    ac.end();
  }
  out += "\xFF\xD9";
  return out;
}

}  // namespace picture_bombs
