#pragma once
// PNG pictures of a chosen size in pixels and on the wire, for the icon tests:
// one colour, the pixels in stored (uncompressed) deflate blocks, padded to an
// exact byte count with a private ancillary chunk that decoders skip.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace strip_test {

inline uint32_t pngCrc(const std::string& bytes, size_t from) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = from; i < bytes.size(); ++i) {
    c ^= static_cast<uint8_t>(bytes[i]);
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return c ^ 0xFFFFFFFFu;
}

inline void pngU32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

inline void pngChunk(std::string& out, const char* type, const std::string& data) {
  pngU32(out, static_cast<uint32_t>(data.size()));
  const size_t from = out.size();
  out += type;
  out += data;
  pngU32(out, pngCrc(out, from));
}

/// A w × h RGBA picture all of one colour (0xAARRGGBB), `size` bytes long
/// when given (which must leave room for the padding chunk's 12 bytes).
inline std::string makePng(int w, int h, uint32_t argb = 0xFF3366CCu, size_t size = 0) {
  std::string raw;
  raw.reserve(size_t(h) * (size_t(w) * 4 + 1));
  for (int y = 0; y < h; ++y) {
    raw += '\0';  // no filter
    for (int x = 0; x < w; ++x) {
      raw += static_cast<char>((argb >> 16) & 0xFF);
      raw += static_cast<char>((argb >> 8) & 0xFF);
      raw += static_cast<char>(argb & 0xFF);
      raw += static_cast<char>(argb >> 24);
    }
  }
  std::string z = {'\x78', '\x01'};
  size_t at = 0;
  do {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    const bool last = at + n == raw.size();
    z += static_cast<char>(last ? 1 : 0);
    z += static_cast<char>(n & 0xFF);
    z += static_cast<char>(n >> 8);
    z += static_cast<char>(~n & 0xFF);
    z += static_cast<char>((~n >> 8) & 0xFF);
    z.append(raw, at, n);
    at += n;
  } while (at < raw.size());
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  pngU32(z, b << 16 | a);

  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  pngU32(header, static_cast<uint32_t>(w));
  pngU32(header, static_cast<uint32_t>(h));
  header += std::string{'\x08', '\x06', '\x00', '\x00', '\x00'};  // 8 bits, RGBA
  pngChunk(png, "IHDR", header);
  pngChunk(png, "IDAT", z);
  const size_t bare = png.size() + 12;  // with IEND
  if (size) {
    if (size < bare + 12) throw std::invalid_argument("no room to pad the picture");
    pngChunk(png, "prVt", std::string(size - bare - 12, 'p'));
  }
  pngChunk(png, "IEND", "");
  return png;
}

}  // namespace strip_test
