/*
 * Tests rt::File paths and URLs, rt::FileStream reading and writing with its error IDs, and
 * rt::Loader decoding of PNG and JPEG bytes. encode generates pictures in memory with
 * stb_image_write, and writeFile stores them in the application storage folder when a test needs a
 * file address. The Loading fixture records which of INIT, COMPLETE and IO_ERROR the loader's info
 * object dispatches, with each event's text. deliver requires that nothing arrives during load and
 * that one runtime tick delivers everything.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "fixture.hpp"
#include "platform/file.hpp"
#include "platform/loader.hpp"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace {

// 1024 bytes, each value 0..255 four times over; the result is no picture format, so it serves as
// garbage.
rt::ByteArray allBytes() {
  rt::ByteArray b;
  for (int round = 0; round < 4; ++round)
    for (int i = 0; i < 256; ++i) b.push_back(static_cast<uint8_t>(i));
  return b;
}

/// A w × h picture of RGBA pixels (a gradient with a clear corner), encoded.
rt::ByteArray encode(bool png, int w, int h, std::vector<uint8_t>* rgbaOut = nullptr) {
  std::vector<uint8_t> rgba;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool clear = png && x == 0 && y == 0;
      // Red rises by 20 per column, green by 30 per row, and blue is fixed at 200; only a PNG gets
      // the fully clear top-left pixel.
      rgba.insert(rgba.end(), {uint8_t(x * 20), uint8_t(y * 30), 200, uint8_t(clear ? 0 : 255)});
    }
  rt::ByteArray out;
  auto sink = [](void* ctx, void* data, int size) {
    auto* o = static_cast<rt::ByteArray*>(ctx);
    o->insert(o->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  };
  // The PNG row stride is w·4 bytes; the JPEG is written at quality 95.
  if (png) stbi_write_png_to_func(sink, &out, w, h, 4, rgba.data(), w * 4);
  else stbi_write_jpg_to_func(sink, &out, w, h, 4, rgba.data(), 95);
  // The raw pixels let a test compare the decoded result exactly.
  if (rgbaOut) *rgbaOut = rgba;
  return out;
}

void writeFile(const rt::File& f, const rt::ByteArray& bytes) {
  rt::FileStream fs;
  fs.open(f, rt::FileMode::WRITE);
  fs.writeBytes(bytes);
  fs.close();
}

rt::ByteArray readFile(const rt::File& f) {
  rt::FileStream fs;
  fs.open(f, rt::FileMode::READ);
  rt::ByteArray out;
  fs.readBytes(out);
  fs.close();
  return out;
}

class Files : public demo::Fixture {};

TEST_F(Files, StorageFolderSitsInTheDataFolderAndIsCreatedWhenAskedFor) {
  // The storage folder does not exist until applicationStorageDirectory is first asked for.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "app-storage"));
  rt::File storage = rt::File::applicationStorageDirectory();
  EXPECT_TRUE(storage.exists());
  EXPECT_EQ(std::filesystem::path(storage.nativePath()), std::filesystem::absolute(dir_ / "app-storage"));
  rt::File icon = storage.resolvePath("123.png");
  EXPECT_EQ(icon.path(), storage.path() / "123.png");
  EXPECT_FALSE(icon.exists());
  EXPECT_EQ(icon.url(), "file://" + storage.path().generic_string() + "/123.png");
  // ".." is resolved, and the space and % are percent-encoded in the URL.
  EXPECT_EQ(storage.resolvePath("sub/../my icon%.png").url(),
            "file://" + storage.path().generic_string() + "/my%20icon%25.png");
}

TEST_F(Files, BytesRoundTripAndWritingReplaces) {
  rt::File f = rt::File::applicationStorageDirectory().resolvePath("data.bin");
  writeFile(f, allBytes());
  EXPECT_TRUE(f.exists());
  EXPECT_EQ(readFile(f), allBytes());
  writeFile(f, rt::ByteArray{1, 2, 3});
  // The second write replaces the file, since only 3 bytes read back.
  EXPECT_EQ(readFile(f), (rt::ByteArray{1, 2, 3}));

  // Offsets and lengths on both sides.
  rt::FileStream fs;
  fs.open(f, rt::FileMode::WRITE);
  // Writes allBytes()[10..13], the values 10 to 13.
  fs.writeBytes(allBytes(), 10, 4);
  fs.close();
  fs.open(f, rt::FileMode::READ);
  EXPECT_EQ(fs.bytesAvailable(), 4u);
  rt::ByteArray got{9};
  fs.readBytes(got, 1, 2);
  fs.readBytes(got, 3);
  // readBytes(got,1,2) puts 10 and 11 at indices 1 and 2; readBytes(got,3) reads the remaining 12
  // and 13 from index 3, growing got past its single byte of 9.
  EXPECT_EQ(got, (rt::ByteArray{9, 10, 11, 12, 13}));
}

TEST_F(Files, MisuseRaisesTheRuntimeError) {
  rt::File storage = rt::File::applicationStorageDirectory();
  // Returns 0 when nothing throws, so a missing error fails the comparison instead of passing.
  auto errorId = [](auto&& f) {
    try {
      f();
    } catch (const rt::Error& e) {
      return e.errorID();
    }
    return 0;
  };
  rt::FileStream fs;
  rt::ByteArray b;
  EXPECT_EQ(errorId([&] { fs.open(storage.resolvePath("missing.png"), rt::FileMode::READ); }), 3003);
  // A read after the failed open gives 2029, a read on a stream opened for WRITE gives 2037, and
  // asking for 3 of 2 bytes gives 2030.
  EXPECT_EQ(errorId([&] { fs.readBytes(b); }), 2029);
  fs.open(storage.resolvePath("x"), rt::FileMode::WRITE);
  EXPECT_EQ(errorId([&] { fs.readBytes(b); }), 2037);
  fs.writeBytes({1, 2});
  fs.close();
  fs.open(storage.resolvePath("x"), rt::FileMode::READ);
  EXPECT_EQ(errorId([&] { fs.readBytes(b, 0, 3); }), 2030);
}

/// What a loader's information object heard, in order.
struct Heard {
  std::vector<std::string> types;
  std::string text;
};

class Loading : public demo::Fixture {
 protected:
  // Records each event's type and text and checks that the info object, not the loader, is the
  // target.
  void listen(rt::Loader& loader) {
    for (const char* type : {rt::Event::INIT, rt::Event::COMPLETE, rt::Event::IO_ERROR})
      loader.contentLoaderInfo().addEventListener(type, rt::Listener::custom(&heard, 0, [this, &loader](rt::Event& e) {
        heard.types.push_back(e.type);
        heard.text = e.text;
        EXPECT_EQ(e.target, &loader.contentLoaderInfo());
      }));
  }
  /// Nothing happens inside load; one tick delivers.
  void deliver() {
    EXPECT_TRUE(heard.types.empty());
    rt().tick();
    // One tick must finish all loading work; none may stay queued.
    EXPECT_FALSE(rt().hasPendingWork());
  }
  Heard heard;
  const std::vector<std::string> loaded{rt::Event::INIT, rt::Event::COMPLETE};
  const std::vector<std::string> failed{rt::Event::IO_ERROR};
};

// The file name contains a space, so the load goes through the encoded URL. The content must be
// the loader's only child.
TEST_F(Loading, PngFromACachedFileBecomesTheBitmapContent) {
  std::vector<uint8_t> rgba;
  rt::File f = rt::File::applicationStorageDirectory().resolvePath("icon one.png");
  writeFile(f, encode(true, 6, 4, &rgba));
  rt::Loader loader;
  listen(loader);
  loader.load(rt::URLRequest(f.url()));
  deliver();
  ASSERT_EQ(heard.types, loaded);
  auto* bitmap = dynamic_cast<rt::Bitmap*>(loader.content());
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(loader.numChildren(), 1u);
  EXPECT_EQ(&loader.getChildAt(0), bitmap);
  EXPECT_EQ(loader.contentLoaderInfo().url, f.url());
  const rt::BitmapData& bd = *bitmap->bitmapData;
  ASSERT_EQ(bd.width(), 6);
  ASSERT_EQ(bd.height(), 4);
  EXPECT_TRUE(bd.transparent());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      const uint8_t* p = &rgba[(y * 6 + x) * 4];
      // An alpha-0 pixel must read as 0; the others pack as ARGB, e.g. (1,0) → 0xFF1400C8.
      const uint32_t want = p[3] == 0 ? 0 : uint32_t(p[3]) << 24 | p[0] << 16 | p[1] << 8 | p[2];
      EXPECT_EQ(bd.getPixel32(x, y), want) << x << "," << y;
    }
}

TEST_F(Loading, JpegBytesDecodeToAnOpaqueBitmap) {
  rt::Loader loader;
  listen(loader);
  loader.loadBytes(encode(false, 16, 8));
  deliver();
  ASSERT_EQ(heard.types, loaded);
  const rt::BitmapData& bd = *static_cast<rt::Bitmap*>(loader.content())->bitmapData;
  EXPECT_EQ(bd.width(), 16);
  EXPECT_EQ(bd.height(), 8);
  EXPECT_FALSE(bd.transparent());
  // JPEG is lossy, so blue is only required to be within 12 of 200.
  EXPECT_NEAR(int(bd.getPixel32(8, 4) & 0xFF), 200, 12);  // lossy, but close
}

TEST_F(Loading, WhatIsNoPictureRaisesTheErrorEvent) {
  rt::File garbage = rt::File::applicationStorageDirectory().resolvePath("garbage.png");
  writeFile(garbage, allBytes());
  rt::ByteArray truncated = encode(true, 8, 8);
  truncated.resize(truncated.size() / 2);
  struct Case {
    const char* what;
    std::function<void(rt::Loader&)> start;
    const char* error;
  } cases[] = {
      {"garbage file", [&](rt::Loader& l) { l.load(rt::URLRequest(garbage.url())); }, "Error #2124"},
      {"garbage bytes", [&](rt::Loader& l) { l.loadBytes(allBytes()); }, "Error #2124"},
      {"truncated png", [&](rt::Loader& l) { l.loadBytes(truncated); }, "Error #2124"},
      {"empty bytes", [&](rt::Loader& l) { l.loadBytes({}); }, "Error #2124"},
      {"missing file",
       [&](rt::Loader& l) { l.load(rt::URLRequest(garbage.resolvePath("../none.png").url())); }, "Error #2035"},
      {"not a file address", [&](rt::Loader& l) { l.load(rt::URLRequest("http://127.0.0.1:1/a.png")); }, "Error #2032"},
  };
  for (const Case& c : cases) {
    // The record is cleared for each case, because deliver expects it empty.
    heard = {};
    rt::Loader loader;
    listen(loader);
    c.start(loader);
    deliver();
    EXPECT_EQ(heard.types, failed) << c.what;
    // rfind at position 0 checks that the text starts with the error code.
    EXPECT_EQ(heard.text.rfind(c.error, 0), 0u) << c.what << ": " << heard.text;
    EXPECT_EQ(loader.content(), nullptr) << c.what;
    EXPECT_EQ(loader.numChildren(), 0u) << c.what;
  }
  rt::Loader loader;
  // An address with no scheme is refused at once with an exception and queues no work.
  EXPECT_THROW(loader.load(rt::URLRequest("no address")), rt::ArgumentError);
  EXPECT_FALSE(rt().hasPendingWork());
}

TEST_F(Loading, ANewerLoadReplacesTheOlderOne) {
  rt::Loader loader;
  listen(loader);
  loader.loadBytes(encode(true, 2, 2));
  loader.loadBytes(encode(true, 3, 5));
  deliver();
  // Only one INIT and COMPLETE arrive, and they are for the second load.
  EXPECT_EQ(heard.types, loaded);
  EXPECT_EQ(static_cast<rt::Bitmap*>(loader.content())->bitmapData->height(), 5);
  loader.loadBytes(encode(true, 7, 1));
  // Clearing after the call still passes deliver's check, because load delivers nothing before the
  // tick.
  heard = {};
  deliver();
  // The new content replaces the old one rather than adding a second child.
  EXPECT_EQ(loader.numChildren(), 1u);
  EXPECT_EQ(static_cast<rt::Bitmap*>(loader.content())->bitmapData->width(), 7);
}

}  // namespace
