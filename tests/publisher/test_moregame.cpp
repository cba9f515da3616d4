// The more-games strip against a loopback stand-in of the publisher's server:
// the request, the reply's five fields, the store writes, the strip's layout
// and its tablet scaling.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/publisher/strip_fixture.hpp"
#include "assets/movie.hpp"
#include "platform/runtime.hpp"
#include "publisher/ads.hpp"
#include "publisher/classes.hpp"
#include "publisher/gameconfig.hpp"
#include "publisher/image_loader.hpp"
#include "publisher/moregame.hpp"
#include "publisher/settings.hpp"

namespace {

using publisher::gameconfig;

using strip_test::LoopbackServer;

/// The game's movie on a bare runtime: the main timeline stands still and
/// the test moves it; the publisher's classes are registered.
class StripTest : public strip_test::StripRuntime {
 protected:
  /// Starts the game on a device and shows the main menu, whose strip sends its request.
  void start(const std::string& profile = "phone-zh-CN", const std::string& server = "") {
    StripRuntime::start(profile, server);
  }
  std::vector<std::string> trace() { return runtime_->takeTrace(); }
  rt::StoreData onDisk() {
    // The store file is opened again under a second object, so the checks see what was flushed to
    // disk rather than the running game's copy in memory.
    rt::SharedObject copy("zelkomir", runtime_->store("zelkomir")->file());
    copy.open();
    return copy.data;
  }
};

// The reply is the list, then the rate switch, the menu offset, the banner unit and the
// full-screen unit, separated by '#'. The list "a|b|c" splits into thirds: names, then codes, then
// icon names.
TEST_F(StripTest, OneEntryOnAPhone) {
  LoopbackServer server;
  server.reply("a|b|c#1#20#noad#noad");
  start("phone-zh-CN", server.address());
  const std::string url = server.address() + "/gamead/adnew0120.asp?OsType=IOS&code=1000000000";
  // The request address is set when the strip starts, before any reply has arrived.
  EXPECT_EQ(strip().AdUrl, url);
  EXPECT_TRUE(traced(url));
  // Lets the reply and the icon download complete before the strip is inspected.
  settle();

  EXPECT_TRUE(traced("a|b|c#1#20#noad#noad"));
  // The values traced after the reply are the offset and the identifiers now in effect. The offset
  // is the new 20, while both identifiers are still the built-in one.
  EXPECT_TRUE(traced("20====" + publisher::settings().Ad_ID + "====" + publisher::settings().Ad_ID));
  EXPECT_EQ(gameconfig::rateconfig, 1);
  EXPECT_EQ(gameconfig::Ad_y, 20);
  const rt::StoreData stored = onDisk();
  // strictEquals makes the check fail if the offset were stored as the text "20" instead of a
  // number.
  EXPECT_TRUE(stored.get("Ad_y").strictEquals(rt::Value(20)));
  EXPECT_EQ(stored.get("Ad_ID").toString(), "noad");
  EXPECT_EQ(stored.get("IAd_ID").toString(), "noad");
  // The identifiers stored take effect only at the next start.
  EXPECT_EQ(gameconfig::Ad_ID, publisher::settings().Ad_ID);

  publisher::moregame& s = strip();
  ASSERT_NE(s.background(), nullptr);
  // Index 0 puts the translucent background beneath the names and tiles that are added after it.
  EXPECT_EQ(s.getChildIndex(*s.background()), 0);
  EXPECT_EQ(s.background()->width, 80);
  EXPECT_EQ(s.background()->height, 100);
  EXPECT_DOUBLE_EQ(s.background()->alpha, 0.3);
  const auto& fill = s.background()->graphics.commands();
  ASSERT_EQ(fill.size(), 3u);
  EXPECT_EQ(fill[0].kind, rt::PathCommand::BeginFill);
  EXPECT_EQ(fill[0].fillColor, 0x000000u);
  EXPECT_EQ(fill[1].kind, rt::PathCommand::Rect);
  EXPECT_EQ(fill[1].width, 80);
  EXPECT_EQ(fill[1].height, 100);
  // The 15 is the corner rounding of the rectangle that fills the 80 × 100 cell.
  EXPECT_EQ(fill[1].ellipseWidth, 15);
  EXPECT_EQ(fill[2].kind, rt::PathCommand::EndFill);
  auto& name = s.child<rt::TextField>("gametxt0");
  EXPECT_EQ(name.text, "a");
  // Each cell is 80 wide, and its name is inset by 2 on both sides: 2 + 76 + 2 = 80.
  EXPECT_EQ(name.x, 2);
  EXPECT_EQ(name.y, 80);
  EXPECT_EQ(name.width, 76);
  EXPECT_EQ(name.height, 16);
  EXPECT_EQ(name.textColor, 0xFFFFFFu);
  auto& tile = s.child<publisher::ImageLoader>("gameico0");
  EXPECT_EQ(tile.CodeStr, "b");
  // The strip is centred on x = 400: 400 − 80 / 2 = 360.
  EXPECT_EQ(s.x, 360);
  EXPECT_EQ(s.y, 0);
  EXPECT_EQ(s.width, 80);
  EXPECT_EQ(s.height, 100);
  EXPECT_EQ(server.requests(), (std::vector<std::string>{"/gamead/adnew0120.asp?OsType=IOS&code=1000000000",
                                                          "/ico/c.png"}));
}

// On a tablet the 80-wide strip is drawn 62.5 wide, a factor of 0.78125. Centred on 400, that
// gives 400 − 31.25 = 368.75.
TEST_F(StripTest, ATabletKeepsOneScreenPixelPerDesignPixel) {
  LoopbackServer server;
  server.reply("a|b|c#1#20#noad#noad");
  start("tablet-en", server.address());
  settle();
  EXPECT_DOUBLE_EQ(strip().width, 62.5);
  EXPECT_DOUBLE_EQ(strip().height, 62.5);
  EXPECT_DOUBLE_EQ(strip().x, 368.75);
}

// Six items split into two names, two codes and two icon names. The "air." prefix is dropped from
// the code, so "air.c2" becomes "c2".
TEST_F(StripTest, SixItemsAreTwoEntries) {
  LoopbackServer server;
  server.reply("One|Two|c1|air.c2|i1|i2#0#0#noad#noad");
  start("phone-zh-CN", server.address());
  settle();
  publisher::moregame& s = strip();
  EXPECT_EQ(s.child<rt::TextField>("gametxt0").text, "One");
  EXPECT_EQ(s.child<rt::TextField>("gametxt1").text, "Two");
  // The second cell starts one cell width further: 80 + 2 = 82. Two cells make the background 160
  // wide and x = 400 − 80 = 320.
  EXPECT_EQ(s.child<rt::TextField>("gametxt1").x, 82);
  EXPECT_EQ(s.child<publisher::ImageLoader>("gameico0").CodeStr, "c1");
  EXPECT_EQ(s.child<publisher::ImageLoader>("gameico1").CodeStr, "c2");
  EXPECT_EQ(s.background()->width, 160);
  EXPECT_EQ(s.x, 320);
  auto requests = server.requests();
  // The icons download concurrently, so only the requests after the list request are sorted.
  std::sort(requests.begin() + 1, requests.end());
  EXPECT_EQ(requests, (std::vector<std::string>{"/gamead/adnew0120.asp?OsType=IOS&code=1000000000", "/ico/i1.png",
                                                 "/ico/i2.png"}));
}

TEST_F(StripTest, AndroidAsksWithThePackageIdentifier) {
  LoopbackServer server;
  server.reply("no list");
  start("phone-en", server.address());
  // The platform is a deployment constant; a strip made now asks as Android.
  gameconfig::OsType = "Android";
  auto host = std::make_shared<publisher::ads>();
  settle();
  EXPECT_EQ(host->GameAd->AdUrl, server.address() + "/gamead/adnew0120.asp?OsType=Android&code=air.zelkomir");
}

struct ReplyCase {
  const char* name;
  std::string reply;
  int rateconfig;
  int adY;
  const char* adId;  // null: stored as an absent value
  bool stored;
  size_t children;  // of the strip
};
// Makes gtest name each case by its label instead of dumping the struct's bytes.
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class StripReplies : public StripTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(StripReplies, SettingsApplyWhateverTheList) {
  const ReplyCase& c = GetParam();
  LoopbackServer server;
  server.reply(c.reply);
  start("phone-zh-CN", server.address());
  settle();
  EXPECT_TRUE(traced(c.reply));
  EXPECT_EQ(gameconfig::rateconfig, c.rateconfig);
  EXPECT_EQ(gameconfig::Ad_y, c.adY);
  const rt::StoreData stored = onDisk();
  EXPECT_EQ(stored.has("Ad_y"), c.stored);
  if (c.stored) {
    EXPECT_EQ(stored.get("Ad_y").toInt(), c.adY);
    EXPECT_EQ(stored.has("Ad_ID"), c.adId != nullptr);
    if (c.adId) {
      EXPECT_EQ(stored.get("Ad_ID").toString(), c.adId);
    }
  }
  EXPECT_EQ(strip().numChildren(), c.children);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, StripReplies,
    ::testing::Values(ReplyCase{"NoHashIsIgnored", "a|b|c", 0, 0, nullptr, false, 0},
                      ReplyCase{"TwoFieldsStoreNoIdentifiers", "a|b|c#2", 2, 0, nullptr, true, 3},
                      ReplyCase{"NumbersThatAreNoNumbersGiveZero", "#x#y#u1#u2", 0, 0, "u1", true, 0},
                      ReplyCase{"AListWithoutBarsLeavesTheStripEmpty", "abc#1#-15#noad#noad", 1, -15, "noad", true, 0},
                      ReplyCase{"SevenItemsShowNoEntries", "a|b|c|d|e|f|g#1#7#u1#u2", 1, 7, "u1", true, 0},
                      ReplyCase{"ExtraFieldsAreIgnored", "#3#4#u1#u2#more#fields", 3, 4, "u1", true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StripTest, WithoutAServerTheRequestFailsAndNothingElseHappens) {
  // With no server given, the address is empty and the request goes to a bare path that cannot
  // load.
  start("phone-zh-CN");
  EXPECT_TRUE(traced("/gamead/adnew0120.asp?OsType=IOS&code=1000000000"));
  const auto lines = trace();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("Unable to load URL:", 0) == 0; }));
  settle();
  EXPECT_EQ(strip().numChildren(), 0u);
  EXPECT_EQ(gameconfig::rateconfig, 0);
  EXPECT_FALSE(onDisk().has("Ad_y"));
}

TEST_F(StripTest, AFailedRequestLeavesTheStripEmpty) {
  // The server answers with status 500, so no icon is ever asked for and nothing is applied or
  // stored.
  LoopbackServer server(500);
  server.reply("a|b|c#1#20#noad#noad");
  start("phone-zh-CN", server.address());
  settle();
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(strip().numChildren(), 0u);
  EXPECT_EQ(gameconfig::rateconfig, 0);
  EXPECT_FALSE(onDisk().has("Ad_y"));
}

TEST_F(StripTest, TheServerSettingTakesAHostOrAnAddress) {
  for (const auto& [setting, base] : std::vector<std::pair<std::string, std::string>>{
           {"", ""},
           {"127.0.0.1:8000", "http://127.0.0.1:8000"},
           {"http://games.example/", "http://games.example"}}) {
    publisher::settings().publisherServer = setting;
    EXPECT_EQ(publisher::moregame::serverAddress(), base) << setting;
  }
}

}  // namespace
