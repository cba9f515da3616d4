// The more-games strip on the player's screen: a strip of many games is wider
// than the stage and starts left of it; the icons on the stage are numbered
// and open their store pages, those off it are said to be off the screen.
#include <gtest/gtest.h>

#include <map>

#include "app/player.hpp"
#include "app/screen.hpp"
#include "tests/publisher/strip_fixture.hpp"

namespace {

using StripScreen = strip_test::StripServed;

std::string reply(int games) {
  std::string names, codes, icons;
  for (int i = 0; i < games; ++i) {
    const std::string sep = i ? "|" : "";
    names += sep + "Game " + std::to_string(i);
    codes += sep + "air.com.pub.g" + std::to_string(i);
    icons += sep + "g" + std::to_string(i);
  }
  return names + "|" + codes + "|" + icons + "#1#20#noad#noad";
}

TEST_F(StripScreen, TheIconsOnTheStageAreListedAndTouchedWhateverTheLengthOfTheStrip) {
  // Cells are 80 wide, the icon 4 in from the cell's left; the strip is
  // centred on the 800-wide stage. The icons that show (even in part):
  struct {
    int games, firstShown, lastShown;
  } cases[] = {{11, 0, 10}, {20, 5, 14}, {64, 27, 36}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.games) + " games");
    start(reply(c.games));
    settle();
    app::Player player(*runtime_);
    const app::Screen screen = player.screen();
    std::map<std::string, const app::Entry*> numbered;
    for (const auto& e : screen.entries)
      if (e.section == app::Section::MoreGames) numbered[e.path] = &e;
    std::map<std::string, std::string> seen;
    for (const auto& s : screen.sights)
      if (s.section == app::Section::MoreGames) seen[s.path] = s.state;
    for (int i = 0; i < c.games; ++i) {
      const std::string path = "ads.GameAd.gameico" + std::to_string(i);
      if (i < c.firstShown || i > c.lastShown) {
        EXPECT_FALSE(numbered.count(path)) << path;
        EXPECT_EQ(seen[path], "off the screen") << path;
        continue;
      }
      ASSERT_TRUE(numbered.count(path)) << path;
      player.beginCommand();
      app::Command touch;
      touch.kind = app::Command::Kind::Touch;
      touch.number = numbered[path]->number;
      auto r = player.act(touch, &screen);
      ASSERT_TRUE(r.ok) << path << ": " << r.seen;
      player.collect();
      ASSERT_EQ(player.since().opened.size(), 1u) << path;
      const std::string& url = player.since().opened[0].url;
      const std::string code = "com.pub.g" + std::to_string(i);
      EXPECT_TRUE(url.size() > code.size() && url.compare(url.size() - code.size(), code.size(), code) == 0) << url;
    }
  }
}

}  // namespace
