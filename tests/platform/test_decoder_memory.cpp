// The decoder's memory on a thread: its large blocks (a picture's inflated
// image data and its pixels) are kept from one picture to the next, so a
// picture thread faults its memory in once, and what it keeps between
// pictures stays within its bound whatever it decoded before.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/loader.hpp"
#include "tests/support/picture_bombs.hpp"
#include "tests/support/strip_icon.hpp"

namespace {

namespace pb = picture_bombs;
using strip_icon::iconContext;
using strip_icon::spanOf;

/// What a thread keeps between pictures, at most.
constexpr size_t kKeptBound = (size_t(8) << 20) + (size_t(512) << 10);

/// Runs `work` on a thread of its own (a fresh decoder memory), to its end.
void onFreshThread(const std::function<void()>& work) { std::thread(work).join(); }

/// The pages the calling thread has faulted in so far.
long threadFaults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

TEST(DecoderMemory, AThreadKeepsNoMoreThanItsBoundWhateverItDecoded) {
  // A 2048 x 2048 picture's inflated data and pixels are 16 MiB each: once
  // it is done the thread lets them go down to its bound, and a large icon
  // decoded after it finds its blocks there.
  struct Case {
    const char* what;
    std::string bytes;
    rt::LoaderContext context;
    bool picture;
  };
  const pb::PngHeader huge{2048, 2048, 8, pb::Colour::Rgba, false};
  const std::vector<Case> cases = {
      {"a 2048 x 2048 picture", pb::pngWith(huge, pb::zlibOf(std::string(pb::filteredSize(huge), '\0'))), {}, true},
      {"a noisy 1000 x 1000 icon", pb::noisyGreyPng(1000), iconContext(), true},
      {"an inflate bomb", pb::inflateBombPng(1024, 1024, uint64_t(64) << 20), iconContext(), false},
      {"the 2048 x 2048 picture again", pb::pngWith(huge, pb::zlibOf(std::string(pb::filteredSize(huge), '\0'))),
       {}, true},
  };
  onFreshThread([&] {
    for (const Case& c : cases) {
      std::string error;
      const auto bitmap = rt::decodeImage(spanOf(c.bytes), c.context, &error);
      EXPECT_EQ(bitmap != nullptr, c.picture) << c.what << ": " << error;
      const rt::detail::DecoderMemory kept = rt::detail::decoderMemory();
      EXPECT_LE(kept.keptBytes, kKeptBound) << "after " << c.what << " (" << kept.blocks << " blocks)";
    }
  });
}

TEST(DecoderMemory, ALargeIconDecodedAgainFaultsInNoFreshMemory) {
  // Its inflated data (1000 rows of a filter byte and 1000 pixels) and its
  // pixels, just under 1 MiB each, are blocks of the thread's own, some 490
  // pages that a decoding of it again finds there.
  const std::string icon = pb::noisyGreyPng(1000);
  onFreshThread([&] {
    ASSERT_NE(rt::decodeImage(spanOf(icon), iconContext()), nullptr);
    const rt::detail::DecoderMemory first = rt::detail::decoderMemory();
    EXPECT_GE(first.blocks, 2u);
    EXPECT_GE(first.keptBytes, size_t(1000) * 1001 + size_t(1000) * 1000);
    for (int round = 0; round < 3; ++round) {
      const long before = threadFaults();
      ASSERT_NE(rt::decodeImage(spanOf(icon), iconContext()), nullptr);
      // Small blocks are malloc's, which may fault in a few dozen pages
      // (more under a sanitizer, which does not reuse freed memory at once).
      EXPECT_LE(threadFaults() - before, 64) << "round " << round;
      const rt::detail::DecoderMemory again = rt::detail::decoderMemory();
      EXPECT_EQ(again.blocks, first.blocks) << "round " << round;
      EXPECT_EQ(again.keptBytes, first.keptBytes) << "round " << round;
    }
  });
}

TEST(DecoderMemory, APngsImageDataIsInflatedWhereItIsNotCopied) {
  // The thread holds the icon's inflated data and its pixels, and no block
  // for its compressed data (some 470 KB) joined from its chunks.
  const std::string icon = pb::noisyGreyPng(1000);
  ASSERT_GT(icon.size(), size_t(400) << 10);
  onFreshThread([&] {
    ASSERT_NE(rt::decodeImage(spanOf(icon), iconContext()), nullptr);
    const rt::detail::DecoderMemory kept = rt::detail::decoderMemory();
    EXPECT_EQ(kept.blocks, 2u);
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    auto pages = [page](size_t bytes) { return (bytes + page - 1) / page * page; };
    // The inflated data's room: the rows, the tolerated slack and a byte.
    EXPECT_EQ(kept.keptBytes, pages(size_t(1000) * 1001 + 4096 + 1) + pages(size_t(1000) * 1000));
  });
}

TEST(DecoderMemory, APngOfManyPalettesIsRefusedWithoutACopyPastItsSize) {
  // A PNG has one palette; the decoder is given a palette picture's palette
  // padded to 256 entries (768 bytes). 34,000 palettes of one entry fill the
  // icons' 512 KiB, and padded each would be some 26 MB: refused, decoding
  // it faults in no more memory than the file and one palette hold, and what
  // a sanitizer faults in of its own (about 1 MiB under ThreadSanitizer).
  const std::string many = pb::manyPalettesPng(34000);
  ASSERT_LE(many.size(), iconContext().maxBytes);
  onFreshThread([&] {
    const long before = threadFaults();
    std::string error;
    EXPECT_EQ(rt::decodeImage(spanOf(many), iconContext(), &error), nullptr);
    EXPECT_NE(error.find("more than one palette"), std::string::npos) << error;
    const size_t faulted = size_t(threadFaults() - before) * size_t(::sysconf(_SC_PAGESIZE));
    EXPECT_LE(faulted, many.size() + 768 + (size_t(4) << 20)) << error;
  });
}

}  // namespace
