#include <gtest/gtest.h>

#include "platform/bitmap.hpp"
#include "platform/masking.hpp"

namespace {

TEST(Masking, AMaskedClipShowsWhereTheMaskIsOpaque) {
  rt::Sprite clip;
  clip.x = 10;
  clip.y = 10;
  clip.width = 20;
  clip.height = 10;
  EXPECT_EQ(rt::shownFraction(clip), 1.0);  // no mask

  auto data = std::make_shared<rt::BitmapData>(20, 20, true, 0xFFFFFFFF);
  auto mask = std::make_shared<rt::Bitmap>(data);
  mask->x = 10;
  mask->y = 10;
  clip.mask = mask;
  EXPECT_DOUBLE_EQ(rt::shownFraction(clip), 1.0);

  data->fillRect(rt::Rectangle{0, 0, 10, 10}, 0x00000000);  // the left half of the clip wiped
  EXPECT_DOUBLE_EQ(rt::shownFraction(clip), 0.5);

  mask->x = 20;  // the mask covers only the right half: the rest never shows
  data->fillRect(data->rect(), 0xFFFFFFFF);
  EXPECT_DOUBLE_EQ(rt::shownFraction(clip), 0.5);

  clip.width = 0;
  EXPECT_EQ(rt::shownFraction(clip), 0.0);
}

}  // namespace
