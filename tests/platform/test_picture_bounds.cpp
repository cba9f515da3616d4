// A picture's data is bounded by its header: image data that inflates past
// what the header implies, or a JPEG with more scans than a real one has, is
// no picture; honest pictures of every PNG layout still decode exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fixture.hpp"
#include "platform/loader.hpp"
#include "tests/support/picture_bombs.hpp"
#include "tests/support/strip_icon.hpp"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace {

namespace pb = picture_bombs;
using strip_icon::spanOf;

rt::ByteArray bytesOf(const std::string& s) { return rt::ByteArray(s.begin(), s.end()); }

/// Decodes; the error text when there is no picture.
struct Decoded {
  std::shared_ptr<rt::BitmapData> bitmap;
  std::string error;
};
Decoded decode(const std::string& bytes, const rt::LoaderContext& context = {}) {
  Decoded d;
  d.bitmap = rt::decodeImage(spanOf(bytes), context, &d.error);
  return d;
}

std::string describe(const pb::PngHeader& h) {
  return std::to_string(h.width) + "x" + std::to_string(h.height) + " colour " + std::to_string(int(h.colour)) +
         " depth " + std::to_string(h.depth) + (h.interlaced ? " interlaced" : "");
}

/// Every layout a PNG can have: each colour type at each of its depths, plain
/// and interlaced, at sizes where some of Adam7's passes are empty.
std::vector<pb::PngHeader> everyLayout() {
  const std::vector<std::pair<pb::Colour, std::vector<int>>> depths = {
      {pb::Colour::Grey, {1, 2, 4, 8, 16}}, {pb::Colour::Rgb, {8, 16}},     {pb::Colour::Palette, {1, 2, 4, 8}},
      {pb::Colour::GreyAlpha, {8, 16}},     {pb::Colour::Rgba, {8, 16}},
  };
  std::vector<pb::PngHeader> out;
  for (const auto& [colour, ds] : depths)
    for (int depth : ds)
      for (bool interlaced : {false, true})
        for (auto [w, h] : {std::pair{13u, 7u}, std::pair{1u, 1u}, std::pair{3u, 2u}, std::pair{9u, 17u}})
          out.push_back({w, h, depth, colour, interlaced});
  return out;
}

/// `png` with `chunks` (whole chunks) right after its header (8 bytes of
/// signature, 25 of IHDR).
std::string afterHeader(const std::string& png, const std::string& chunks) {
  return png.substr(0, 33) + chunks + png.substr(33);
}

/// The pattern's first `entries` palette entries.
std::string paletteOf(size_t entries) {
  std::string palette;
  for (uint32_t i = 0; i < entries; ++i)
    for (uint8_t v : pb::paletteEntry(i)) palette += static_cast<char>(v);
  return palette;
}

/// A palette chunk of `palette`.
std::string paletteChunk(const std::string& palette) {
  std::string chunk;
  pb::pngChunk(chunk, "PLTE", palette);
  return chunk;
}

TEST(PictureBounds, EveryPngLayoutDecodesExactly) {
  // An RGB or RGBA picture may carry a suggested palette, short of its
  // samples' reach at 8 and 16 bits: it decodes as without one.
  for (const pb::PngHeader& h : everyLayout()) {
    const bool truecolour = h.colour == pb::Colour::Rgb || h.colour == pb::Colour::Rgba;
    for (bool suggested : {false, true}) {
      if (suggested && !truecolour) continue;
      const std::string what = describe(h) + (suggested ? ", a suggested palette of 5 entries" : "");
      const std::string png = pb::honestPng(h);
      const Decoded d = decode(suggested ? afterHeader(png, paletteChunk(paletteOf(5))) : png);
      ASSERT_NE(d.bitmap, nullptr) << what << ": " << d.error;
      ASSERT_EQ(d.bitmap->width(), int(h.width)) << what;
      ASSERT_EQ(d.bitmap->height(), int(h.height)) << what;
      for (uint32_t y = 0; y < h.height; ++y)
        for (uint32_t x = 0; x < h.width; ++x)
          ASSERT_EQ(d.bitmap->getPixel32(int(x), int(y)) | 0xFF000000u, pb::expectedArgb(h, x, y))
              << what << " at " << x << "," << y;
    }
  }
}

TEST(PictureBounds, ImageDataSplitAnyWayDecodesTheSame) {
  // The image data is the IDAT chunks' contents joined, however they are
  // cut (inside the zlib header too), with empty ones and other chunks
  // between them, and in Apple's variant (a CgBI chunk first, deflate data
  // without zlib's header and check value).
  enum class Form { Plain, ChunksBetween, Apple };
  for (const pb::PngHeader& h : {pb::PngHeader{13, 7, 8, pb::Colour::Palette, false},
                                 pb::PngHeader{9, 17, 16, pb::Colour::Rgba, true}}) {
    const std::string whole = pb::honestPng(h);
    for (size_t idatSize : {size_t(1), size_t(2), size_t(3), size_t(100)}) {
      for (Form form : {Form::Plain, Form::ChunksBetween, Form::Apple}) {
        const std::string what = describe(h) + " in pieces of " + std::to_string(idatSize) + ", form " +
                                 std::to_string(int(form));
        // The honest PNG's chunks again, its image data cut in pieces.
        std::string zdata, png = whole.substr(0, 8);
        if (form == Form::Apple) pb::pngChunk(png, "CgBI", std::string("\x50\x00\x20\x06", 4));
        size_t at = 8;
        while (at + 12 <= whole.size()) {
          const size_t length = size_t(uint8_t(whole[at])) << 24 | size_t(uint8_t(whole[at + 1])) << 16 |
                                size_t(uint8_t(whole[at + 2])) << 8 | uint8_t(whole[at + 3]);
          const std::string type = whole.substr(at + 4, 4);
          if (type == "IDAT") zdata += whole.substr(at + 8, length);
          else if (type != "IEND" && zdata.empty()) png += whole.substr(at, 12 + length);
          at += 12 + length;
        }
        if (form == Form::Apple) zdata = zdata.substr(2, zdata.size() - 6);
        for (size_t from = 0; from < zdata.size(); from += idatSize) {
          if (form == Form::ChunksBetween && from == idatSize) {
            pb::pngChunk(png, "IDAT", "");
            pb::pngChunk(png, "tEXt", std::string("Comment\0", 8) + std::string(300, 'x'));
            pb::pngChunk(png, "prVt", std::string(70000, 'y'));
          }
          pb::pngChunk(png, "IDAT", std::string_view(zdata).substr(from, idatSize));
        }
        pb::pngChunk(png, "IEND", "");
        const Decoded d = decode(png);
        ASSERT_NE(d.bitmap, nullptr) << what << ": " << d.error;
        for (uint32_t y = 0; y < h.height; ++y)
          for (uint32_t x = 0; x < h.width; ++x)
            ASSERT_EQ(d.bitmap->getPixel32(int(x), int(y)) | 0xFF000000u, pb::expectedArgb(h, x, y))
                << what << " at " << x << "," << y;
      }
    }
  }
}

TEST(PictureBounds, ImageDataPastWhatTheHeaderImpliesIsNoPicture) {
  // A few stray bytes past the image data are tolerated, as some encoders
  // leave them; more is no picture, on every layout.
  for (const pb::PngHeader& h : everyLayout()) {
    EXPECT_NE(decode(pb::honestPng(h, 4096)).bitmap, nullptr) << describe(h);
    const Decoded over = decode(pb::honestPng(h, 4097));
    EXPECT_EQ(over.bitmap, nullptr) << describe(h);
    EXPECT_NE(over.error.find("Error #2124: Loaded file is an unknown type. (image data past the"), std::string::npos)
        << describe(h) << ": " << over.error;
  }
}

TEST(PictureBounds, LargePicturesDecodeTheSameWhateverCameBeforeOnTheThread) {
  // A thread keeps the memory of its large pictures for the next one: every
  // picture, hostile or cut short or honest, plain or interlaced, 8 or 16
  // bits a channel, comes out as it would on its own, in one order and then
  // in the other.
  struct Case {
    pb::PngHeader header;
    enum { Whole, Bomb, CutShort } kind;
  };
  const std::vector<Case> cases = {
      {{700, 600, 8, pb::Colour::Rgba, false}, Case::Whole},
      {{1024, 1024, 8, pb::Colour::Rgba, false}, Case::Bomb},
      {{700, 600, 8, pb::Colour::Rgba, false}, Case::CutShort},
      {{640, 480, 16, pb::Colour::Rgb, true}, Case::Whole},
      {{1024, 1024, 8, pb::Colour::Grey, false}, Case::Whole},
      {{1024, 1024, 8, pb::Colour::Rgba, false}, Case::CutShort},
      {{900, 700, 8, pb::Colour::Palette, true}, Case::Whole},
      {{1024, 1024, 8, pb::Colour::Rgba, false}, Case::Whole},
  };
  std::vector<std::string> pictures;
  for (const Case& c : cases) {
    switch (c.kind) {
      case Case::Whole: pictures.push_back(pb::honestPng(c.header)); break;
      case Case::Bomb: pictures.push_back(pb::inflateBombPng(c.header.width, c.header.height, 64 << 20)); break;
      case Case::CutShort: {
        const std::string raw = pb::filteredData(c.header);
        pictures.push_back(pb::pngWith(c.header, pb::zlibOf(std::string_view(raw).substr(0, raw.size() - 1))));
        break;
      }
    }
  }
  std::vector<size_t> order(cases.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  for (int round = 0; round < 2; ++round) {
    for (size_t i : order) {
      const pb::PngHeader& h = cases[i].header;
      const Decoded d = decode(pictures[i]);
      if (cases[i].kind != Case::Whole) {
        EXPECT_EQ(d.bitmap, nullptr) << describe(h) << " case " << i;
        continue;
      }
      ASSERT_NE(d.bitmap, nullptr) << describe(h) << ": " << d.error;
      for (uint32_t y = 0; y < h.height; y += 7)
        for (uint32_t x = 0; x < h.width; x += 5)
          ASSERT_EQ(d.bitmap->getPixel32(int(x), int(y)) | 0xFF000000u, pb::expectedArgb(h, x, y))
              << describe(h) << " at " << x << "," << y << " in round " << round;
    }
    std::reverse(order.begin(), order.end());
  }
}

TEST(PictureBounds, HostilePicturesAreRefusedBeforeDecoding) {
  const std::string honest = pb::honestPng({13, 7, 8, pb::Colour::Rgba, false});
  std::string pngNoHeader = "\x89PNG\r\n\x1a\n";
  pb::pngChunk(pngNoHeader, "IDAT", pb::zlibOf(std::string(64, '\0')));
  pb::pngChunk(pngNoHeader, "IEND", "");
  std::string badDepth = honest;
  badDepth[8 + 8 + 8] = 3;  // IHDR's bit depth
  std::string hugeChunk = honest.substr(0, 33);
  pb::putU32(hugeChunk, 0x80000000u);
  hugeChunk += "IDAT" + std::string(64, 'x');
  std::string notZlib = "\x89PNG\r\n\x1a\n";
  std::string header;
  pb::putU32(header, 13);
  pb::putU32(header, 7);
  header += std::string("\x08\x06\x00\x00\x00", 5);
  pb::pngChunk(notZlib, "IHDR", header);
  std::string noImage = notZlib;
  pb::pngChunk(notZlib, "IDAT", std::string(200, '\x5a'));
  pb::pngChunk(notZlib, "IEND", "");
  pb::pngChunk(noImage, "IEND", "");
  // The honest picture's image data in two IDAT chunks with a chunk between
  // them; a chunk type is four ASCII letters, or the PNG is none.
  const std::string head = noImage.substr(0, noImage.size() - 12);  // the signature and the header
  const std::string honestData = pb::zlibOf(pb::filteredData({13, 7, 8, pb::Colour::Rgba, false}));
  auto between = [&](std::string_view type) {
    std::string png = head;
    pb::pngChunk(png, "IDAT", std::string_view(honestData).substr(0, 10));
    pb::pngChunk(png, type, "x");
    pb::pngChunk(png, "IDAT", std::string_view(honestData).substr(10));
    pb::pngChunk(png, "IEND", "");
    return png;
  };
  // A palette picture with a second palette, of a length no palette has,
  // after its image data.
  std::string latePalette = pb::manyPalettesPng(1);
  latePalette.insert(latePalette.size() - 12, paletteChunk(paletteOf(4) + '\x7F'));
  // Image data chunks that are all empty hold no image data, in Apple's variant too.
  std::string emptyData = head, emptyApple = head.substr(0, 8);
  pb::pngChunk(emptyApple, "CgBI", std::string("\x50\x00\x20\x06", 4));
  emptyApple += head.substr(8);
  for (std::string* png : {&emptyData, &emptyApple}) {
    pb::pngChunk(*png, "IDAT", "");
    pb::pngChunk(*png, "tEXt", std::string("Comment\0x", 9));
    pb::pngChunk(*png, "IDAT", "");
    pb::pngChunk(*png, "IEND", "");
  }
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;  // in the error text, after the unknown type
  } cases[] = {
      {"1024 x 1024 with 8 MiB of image data", pb::inflateBombPng(1024, 1024, 8 << 20), "image data past"},
      {"8 x 8 with 1 MiB of image data", pb::inflateBombPng(8, 8, 1 << 20), "image data past"},
      {"progressive JPEG of 65 scans", pb::progressiveJpeg(8, 8, 65), "more than 64 scans"},
      {"progressive JPEG of 1000 scans", pb::progressiveJpeg(64, 64, 1000), "more than 64 scans"},
      {"signature only", "\x89PNG\r\n\x1a\n", ""},
      {"image data before the header", pngNoHeader, ""},
      {"bit depth 3", badDepth, ""},
      {"a chunk past the end", hugeChunk, "(a chunk runs past the end)"},
      {"cut in its image data", honest.substr(0, honest.size() - 30), "(a chunk runs past the end)"},
      {"image data that is not zlib data", notZlib, "(image data that is not zlib data)"},
      {"two palettes", pb::manyPalettesPng(2), "(more than one palette)"},
      {"4000 palettes of one entry", pb::manyPalettesPng(4000), "(more than one palette)"},
      {"a second palette after the image data", latePalette, "(more than one palette)"},
      {"an RGBA picture with two suggested palettes",
       afterHeader(honest, paletteChunk(paletteOf(3)) + paletteChunk(paletteOf(3))), "(more than one palette)"},
      {"no image data", noImage, "(no image data)"},
      {"image data chunks all empty", emptyData, "(no image data)"},
      {"image data chunks all empty, Apple's variant", emptyApple, "(no image data)"},
      {"a chunk type starting with '@' between image data", between("@bcd"), "(a chunk type that is not four letters)"},
      {"a chunk type ending in a digit", between("bcd1"), "(a chunk type that is not four letters)"},
      {"a chunk type holding a space", between("b cd"), "(a chunk type that is not four letters)"},
      {"a chunk type holding a byte past ASCII", between("bc\xC3\xA4"), "(a chunk type that is not four letters)"},
      {"a chunk type holding a zero byte", between(std::string_view("IDA\0", 4)),
       "(a chunk type that is not four letters)"},
      {"a chunk type of letters next to them: '[' after 'Z'", between("[bcd"),
       "(a chunk type that is not four letters)"},
      {"a chunk type of letters next to them: '`' before 'a'", between("abc`"),
       "(a chunk type that is not four letters)"},
      {"JPEG start and junk", "\xFF\xD8" + std::string(100, '\x11'), ""},
      {"JPEG segment shorter than its length field", std::string("\xFF\xD8\xFF\xDB\x00\x01", 6), ""},
      {"JPEG cut after its frame", pb::progressiveJpeg(8, 8, 3).substr(0, 100), ""},
  };
  for (const Case& c : cases) {
    const Decoded d = decode(c.bytes);
    EXPECT_EQ(d.bitmap, nullptr) << c.what;
    EXPECT_EQ(d.error.rfind("Error #2124: Loaded file is an unknown type.", 0), 0u) << c.what << ": " << d.error;
    EXPECT_NE(d.error.find(c.reason), std::string::npos) << c.what << ": " << d.error;
    EXPECT_EQ(d.error.find('\n'), std::string::npos) << c.what;
  }
  // The same picture with a chunk of four letters between its image data decodes.
  for (std::string_view type : {"abYz", "zZaA"}) {
    const Decoded d = decode(between(type));
    EXPECT_NE(d.bitmap, nullptr) << type << ": " << d.error;
  }
}

TEST(PictureBounds, ProgressiveAndBaselineJpegsStillDecode) {
  for (auto [w, h, scans] : {std::tuple{8, 8, 1}, std::tuple{24, 16, 64}, std::tuple{300, 5, 10}}) {
    const Decoded d = decode(pb::progressiveJpeg(w, h, scans));
    ASSERT_NE(d.bitmap, nullptr) << w << "x" << h << " " << scans << ": " << d.error;
    EXPECT_EQ(d.bitmap->width(), w);
    EXPECT_EQ(d.bitmap->height(), h);
    EXPECT_EQ(d.bitmap->getPixel32(w / 2, h / 2), 0xFF808080u);
  }
  std::string jpeg;
  std::vector<uint8_t> rgb(40 * 30 * 3, 0);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i % 3 == 0 ? 200 : 40);
  stbi_write_jpg_to_func(
      [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); },
      &jpeg, 40, 30, 3, rgb.data(), 90);
  const Decoded d = decode(jpeg);
  ASSERT_NE(d.bitmap, nullptr) << d.error;
  EXPECT_NEAR(int(d.bitmap->getPixel32(20, 15) >> 16 & 0xFF), 200, 8);
}

/// The ARGB pixels of a bitmap, row by row.
std::vector<uint32_t> pixelsOf(const rt::BitmapData& b) {
  std::vector<uint32_t> out;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) out.push_back(b.getPixel32(x, y));
  return out;
}

/// `argb` (w x h) reduced to tw x th as a loader with a fit reduces a
/// picture: each target pixel the alpha-weighted average of the pixels that
/// fall in it.
std::vector<uint32_t> reducedOf(const std::vector<uint32_t>& argb, int w, int h, int tw, int th) {
  struct Sum {
    uint64_t r = 0, g = 0, b = 0, a = 0, n = 0;
  };
  std::vector<Sum> sums(size_t(tw) * th);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t p = argb[size_t(y) * w + x];
      Sum& s = sums[size_t(int64_t(y) * th / h) * tw + size_t(int64_t(x) * tw / w)];
      const uint64_t a = p >> 24;
      s.r += (p >> 16 & 0xFF) * a, s.g += (p >> 8 & 0xFF) * a, s.b += (p & 0xFF) * a, s.a += a, ++s.n;
    }
  std::vector<uint32_t> out;
  for (const Sum& s : sums) {
    if (!s.n || !s.a) {
      out.push_back(0);
      continue;
    }
    auto channel = [&](uint64_t v) { return uint32_t((v + s.a / 2) / s.a); };
    out.push_back(uint32_t((s.a + s.n / 2) / s.n) << 24 | channel(s.r) << 16 | channel(s.g) << 8 | channel(s.b));
  }
  return out;
}

TEST(PictureBounds, PicturesOfEveryChannelCountDecodeAndReduceExactly) {
  // Grey, grey and alpha, RGB and RGBA PNGs of random pixels come out as
  // they were written; they and JPEGs (grey, colour) reduced to a fit are the
  // average of their whole pictures' pixels.
  std::mt19937 random(5);
  const int w = 37, h = 23;
  for (int channels = 1; channels <= 4; ++channels) {
    for (bool jpeg : {false, true}) {
      if (jpeg && (channels == 2 || channels == 4)) continue;  // JPEG has no alpha
      std::vector<uint8_t> samples(size_t(w) * h * channels);
      for (uint8_t& v : samples) v = uint8_t(random());
      std::string bytes;
      auto append = [](void* ctx, void* data, int size) {
        static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size);
      };
      if (jpeg) stbi_write_jpg_to_func(append, &bytes, w, h, channels, samples.data(), 95);
      else stbi_write_png_to_func(append, &bytes, w, h, channels, samples.data(), w * channels);
      const std::string what = std::to_string(channels) + (jpeg ? " channels, JPEG" : " channels, PNG");
      const Decoded whole = decode(bytes);
      ASSERT_NE(whole.bitmap, nullptr) << what << ": " << whole.error;
      const std::vector<uint32_t> pixels = pixelsOf(*whole.bitmap);
      if (!jpeg) {
        std::vector<uint32_t> written;
        for (size_t i = 0; i < size_t(w) * h; ++i) {
          const uint8_t* p = &samples[i * channels];
          const uint32_t alpha = channels == 2 ? p[1] : channels == 4 ? p[3] : 0xFF;
          const uint32_t r = p[0], g = channels >= 3 ? p[1] : p[0], b = channels >= 3 ? p[2] : p[0];
          // (A clear pixel is kept as 0.)
          written.push_back(alpha == 0 ? 0 : alpha << 24 | r << 16 | g << 8 | b);
        }
        EXPECT_EQ(pixels, written) << what;
      }
      for (auto [tw, th] : {std::pair{10, 7}, std::pair{1, 1}, std::pair{37, 5}}) {
        rt::LoaderContext fit;
        fit.fitWidth = tw;
        fit.fitHeight = th;
        const Decoded reduced = decode(bytes, fit);
        ASSERT_NE(reduced.bitmap, nullptr) << what << ": " << reduced.error;
        ASSERT_EQ(reduced.bitmap->width(), tw) << what;
        ASSERT_EQ(reduced.bitmap->height(), th) << what;
        EXPECT_EQ(pixelsOf(*reduced.bitmap), reducedOf(pixels, w, h, tw, th)) << what << " to " << tw << "x" << th;
      }
    }
  }
}

TEST(PictureBounds, AGreyOrRgbPictureWithATransparentColourShowsItClear) {
  // A tRNS chunk names one grey level or colour of a picture without alpha as
  // clear: its pixels come out clear, every other one opaque and as written.
  std::mt19937 random(7);
  const int w = 19, h = 11;
  for (int channels : {1, 3}) {
    std::vector<uint8_t> samples(size_t(w) * h * channels);
    for (uint8_t& v : samples) v = uint8_t(random() % 4 * 60);  // the key recurs
    const uint8_t key[3] = {60, 120, 0};
    std::string written;
    auto append = [](void* ctx, void* data, int size) {
      static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size);
    };
    stbi_write_png_to_func(append, &written, w, h, channels, samples.data(), w * channels);
    // The key goes right after IHDR (8 bytes of signature, 25 of IHDR).
    std::string trns;
    for (int c = 0; c < channels; ++c) pb::putU16(trns, key[c]);
    std::string bytes = written.substr(0, 33);
    pb::pngChunk(bytes, "tRNS", trns);
    bytes += written.substr(33);
    const std::string what = std::to_string(channels) + " channels";
    const Decoded whole = decode(bytes);
    ASSERT_NE(whole.bitmap, nullptr) << what << ": " << whole.error;
    std::vector<uint32_t> expected;
    size_t clear = 0;
    for (size_t i = 0; i < size_t(w) * h; ++i) {
      const uint8_t* p = &samples[i * channels];
      const uint32_t r = p[0], g = channels == 3 ? p[1] : p[0], b = channels == 3 ? p[2] : p[0];
      const bool isKey = std::equal(p, p + channels, key);
      clear += isKey;
      expected.push_back(isKey ? 0 : 0xFF000000u | r << 16 | g << 8 | b);
    }
    ASSERT_GT(clear, 0u) << what;
    EXPECT_TRUE(whole.bitmap->transparent()) << what;
    EXPECT_EQ(pixelsOf(*whole.bitmap), expected) << what;
    rt::LoaderContext fit;
    fit.fitWidth = 5;
    fit.fitHeight = 4;
    const Decoded reduced = decode(bytes, fit);
    ASSERT_NE(reduced.bitmap, nullptr) << what << ": " << reduced.error;
    EXPECT_EQ(pixelsOf(*reduced.bitmap), reducedOf(expected, w, h, 5, 4)) << what;
  }
}

/// Writes `byte` over the stack below its caller, deeper than a decoder's
/// frames reach: what a decoder then reads there that it never wrote is that
/// byte.
[[gnu::noinline]] void poisonStack(uint8_t byte) {
  volatile uint8_t area[64 << 10];
  for (size_t i = 0; i < sizeof area; ++i) area[i] = byte;
}

/// A palette picture of the pattern (its indices at the header's depth) with
/// the pattern's first `entries` palette entries and, when `alphas` > 0, a
/// transparency chunk of that many entries.
std::string palettePng(const pb::PngHeader& h, size_t entries, size_t alphas) {
  const std::string full = pb::honestPng(h);
  const size_t plteAt = 33, plteEnd = plteAt + 12 + 3 * (size_t(1) << h.depth);  // after the signature and IHDR
  std::string transparency;
  for (uint32_t i = 0; i < alphas; ++i) transparency += static_cast<char>(i * 53 + 11);
  std::string png = full.substr(0, plteAt) + paletteChunk(paletteOf(entries));
  if (alphas > 0) pb::pngChunk(png, "tRNS", transparency);
  return png + full.substr(plteEnd);
}

TEST(PictureBounds, PaletteIndicesPastThePaletteAreOpaqueBlackEveryTime) {
  // A palette may be shorter than its picture's indices reach: the entries
  // given come out exactly (with their alpha, where a transparency chunk
  // gives one), and every index past them is opaque black, whatever was on
  // the stack before (poisoned with two different bytes).
  size_t shortInRange = 0, pastThePalette = 0;
  for (int depth : {1, 2, 4, 8}) {
    const uint32_t reach = 1u << depth;
    for (const pb::PngHeader& h : {pb::PngHeader{13, 7, depth, pb::Colour::Palette, false},
                                   pb::PngHeader{9, 17, depth, pb::Colour::Palette, true},
                                   pb::PngHeader{3, 2, depth, pb::Colour::Palette, false},
                                   pb::PngHeader{1, 1, depth, pb::Colour::Palette, false}}) {
      uint32_t highest = 0;
      for (uint32_t y = 0; y < h.height; ++y)
        for (uint32_t x = 0; x < h.width; ++x) highest = std::max(highest, pb::sampleAt(h, x, y, 0));
      // Short palettes, whole ones, and one longer than the depth reaches.
      for (size_t entries : std::set<size_t>{1, reach / 2 + 1, reach - 1, reach, 168, 256}) {
        if (entries > reach && entries != 256) continue;
        for (size_t alphas : std::set<size_t>{0, std::min<size_t>(entries, 2), entries}) {
          const std::string what = describe(h) + ", " + std::to_string(entries) + " entries, " +
                                   std::to_string(alphas) + " alphas";
          if (highest < entries && entries < reach) ++shortInRange;
          if (highest >= entries) ++pastThePalette;
          std::vector<uint32_t> expected;
          for (uint32_t y = 0; y < h.height; ++y)
            for (uint32_t x = 0; x < h.width; ++x) {
              const uint32_t i = pb::sampleAt(h, x, y, 0);
              const auto e = pb::paletteEntry(i);
              const uint32_t alpha = i < alphas ? uint8_t(i * 53 + 11) : 0xFF;
              const uint32_t argb = alpha << 24 | uint32_t(e[0]) << 16 | uint32_t(e[1]) << 8 | e[2];
              expected.push_back(i >= entries ? 0xFF000000u : alpha == 0 ? 0 : argb);
            }
          const std::string bytes = palettePng(h, entries, alphas);
          for (uint8_t poison : {uint8_t(0x00), uint8_t(0xA5)}) {
            poisonStack(poison);
            const Decoded d = decode(bytes);
            ASSERT_NE(d.bitmap, nullptr) << what << ": " << d.error;
            ASSERT_EQ(pixelsOf(*d.bitmap), expected) << what << ", the stack poisoned with " << int(poison);
          }
        }
      }
    }
  }
  EXPECT_GT(shortInRange, 0u);
  EXPECT_GT(pastThePalette, 0u);
  // A palette of no entries, none at all, or a transparency chunk longer
  // than the palette: no picture; nor is one with a palette of a length no
  // palette has, a suggested one too.
  const pb::PngHeader h{13, 7, 8, pb::Colour::Palette, false};
  std::string noPalette = palettePng(h, 4, 0);
  noPalette.erase(33, 12 + 12);
  const std::string corrupt = paletteChunk(paletteOf(4) + '\x7F');
  const std::string rgb = pb::honestPng({13, 7, 8, pb::Colour::Rgb, false});
  for (const auto& [what, bytes] : {std::pair<std::string, std::string>{"no entries", palettePng(h, 0, 0)},
                                    {"no palette", noPalette},
                                    {"more alphas than entries", palettePng(h, 4, 5)},
                                    {"4 entries and a byte", afterHeader(noPalette, corrupt)},
                                    {"an RGB picture's suggested palette of 4 entries and a byte",
                                     afterHeader(rgb, corrupt)}}) {
    const Decoded d = decode(bytes);
    EXPECT_EQ(d.bitmap, nullptr) << what;
    EXPECT_EQ(d.error.rfind("Error #2124: Loaded file is an unknown type.", 0), 0u) << what << ": " << d.error;
  }
}

/// The refusal reaches a loader's listeners as its error event, off the main
/// thread too, and nothing is shown.
class PictureBoundsLoading : public demo::Fixture {};

TEST_F(PictureBoundsLoading, ABombIsTheLoadersErrorEvent) {
  for (bool offThread : {false, true}) {
    for (const std::string& bomb : {pb::inflateBombPng(512, 512, 4 << 20), pb::progressiveJpeg(16, 16, 200)}) {
      rt::Loader loader;
      std::vector<std::string> heard;
      std::string text;
      for (const char* type : {rt::Event::INIT, rt::Event::COMPLETE, rt::Event::IO_ERROR})
        loader.contentLoaderInfo().addEventListener(type, rt::Listener::custom(&heard, 0, [&](rt::Event& e) {
          heard.push_back(e.type);
          text = e.text;
        }));
      rt::LoaderContext context;
      context.decodeOffThread = offThread;
      loader.loadBytes(bytesOf(bomb), context);
      rt().pictureWorkers().waitIdle();
      rt().tick();
      EXPECT_EQ(heard, std::vector<std::string>{rt::Event::IO_ERROR}) << offThread;
      EXPECT_EQ(text.rfind("Error #2124", 0), 0u) << text;
      EXPECT_EQ(loader.numChildren(), 0u);
      EXPECT_FALSE(rt().hasPendingWork());
    }
  }
}

}  // namespace
