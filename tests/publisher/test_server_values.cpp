// The settings a more-games reply carries for this game, as the strip takes
// them: the rate switch and the menu offset only as 32-bit integers, the
// offset only where Play and Levels stay on the stage, the ad units only when
// sent and never as text that is not UTF-8.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/runtime.hpp"
#include "publisher/gameconfig.hpp"
#include "publisher/settings.hpp"
#include "tests/publisher/strip_fixture.hpp"

namespace {

using publisher::gameconfig;
using strip_test::LoopbackServer;

const std::string kFFFD = "\xef\xbf\xbd";

class ServerValues : public strip_test::StripRuntime {
 protected:
  /// The publisher store as an earlier run left it.
  void storeBefore(const std::map<std::string, rt::Value>& values) {
    rt::SharedObject so("zelkomir", dir_ / rt::storeFileName("zelkomir"));
    for (const auto& [k, v] : values) so.data.set(k, v);
    ASSERT_TRUE(so.flush());
  }
  /// Starts a run as the game does (the stored overrides applied first), with
  /// `rate` as the rate switch in effect when the reply arrives, and lets the
  /// reply arrive.
  void run(const std::string& reply, int rate = 7) {
    server_.reply(reply);
    start("phone-zh-CN", server_.address());
    gameconfig::ConfigUpdate();
    gameconfig::rateconfig = rate;
    runtime_->takeTrace();
    settle();
    lines_ = runtime_->takeTrace();
  }
  rt::StoreData onDisk() {
    rt::SharedObject copy("zelkomir", dir_ / rt::storeFileName("zelkomir"));
    copy.open();
    return copy.data;
  }
  /// Whether a line traced while the reply was taken holds `part`.
  bool tracedPart(const std::string& part) {
    for (const auto& l : lines_)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  LoopbackServer server_;
  std::vector<std::string> lines_;
};

struct ValueCase {
  const char* name;
  std::string reply;
  int rate;                   // the rate switch after the reply (7 before it)
  int adY;                    // the offset in effect and stored (25 before it)
  std::string adId, iadId;    // the stored units ("old-a", "old-b" before it)
  bool refused;               // a trace line says a value was not applied
};
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }


class ReplyValues : public ServerValues, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ReplyValues, OnlyValuesThatFitAreAppliedAndStored) {
  const ValueCase& c = GetParam();
  storeBefore({{"Ad_y", 25}, {"Ad_ID", "old-a"}, {"IAd_ID", "old-b"}});
  run(c.reply);
  EXPECT_EQ(gameconfig::rateconfig, c.rate);
  EXPECT_EQ(gameconfig::Ad_y, c.adY);
  const rt::StoreData disk = onDisk();
  EXPECT_TRUE(disk.get("Ad_y").strictEquals(rt::Value(c.adY)));
  EXPECT_TRUE(disk.get("Ad_ID").strictEquals(rt::Value(c.adId)));
  EXPECT_TRUE(disk.get("IAd_ID").strictEquals(rt::Value(c.iadId)));
  EXPECT_EQ(tracedPart("not applied"), c.refused);
  // The trace of the values in effect follows the reply either way.
  EXPECT_TRUE(tracedPart(std::to_string(c.adY) + "===="));
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyValues,
    ::testing::Values(
        ValueCase{"AllFit", "a|b|c#1#20#u1#u2", 1, 20, "u1", "u2", false},
        ValueCase{"OffsetPastTheBottom", "a|b|c#1#1000#u1#u2", 1, 25, "u1", "u2", true},
        ValueCase{"OffsetWrapsNot", "a|b|c#1#99999999999999999999#u1#u2", 1, 25, "u1", "u2", true},
        ValueCase{"NegativeOffsetWrapsNot", "#1#-99999999999999999999#u1#u2", 1, 25, "u1", "u2", true},
        ValueCase{"OffsetOneAboveIntMax", "#1#2147483648#u1#u2", 1, 25, "u1", "u2", true},
        ValueCase{"OffsetIntMax", "#1#2147483647#u1#u2", 1, 25, "u1", "u2", true},
        ValueCase{"OffsetIntMin", "#1#-2147483648#u1#u2", 1, 25, "u1", "u2", true},
        ValueCase{"OffsetInfinity", "#1#Infinity#u1#u2", 1, 25, "u1", "u2", true},
        ValueCase{"LevelsAtTheBottomEdge", "#1#260#u1#u2", 1, 260, "u1", "u2", false},
        ValueCase{"LevelsOneBelowTheEdge", "#1#261#u1#u2", 1, 25, "u1", "u2", true},
        ValueCase{"PlayAtTheTopEdge", "#1#-100#u1#u2", 1, -100, "u1", "u2", false},
        ValueCase{"PlayOneAboveTheEdge", "#1#-101#u1#u2", 1, 25, "u1", "u2", true},
        ValueCase{"OffsetFractionTruncates", "#1#20.9#u1#u2", 1, 20, "u1", "u2", false},
        ValueCase{"OffsetNoNumberIsZero", "#1#x#u1#u2", 1, 0, "u1", "u2", false},
        ValueCase{"RateWrapsNot", "#99999999999999999999#20#u1#u2", 7, 20, "u1", "u2", true},
        ValueCase{"RateBelowIntMin", "#-2147483649#20#u1#u2", 7, 20, "u1", "u2", true},
        ValueCase{"RateIntMax", "#2147483647#20#u1#u2", 2147483647, 20, "u1", "u2", false},
        ValueCase{"RateNoNumberIsZero", "#x#20#u1#u2", 0, 20, "u1", "u2", false},
        ValueCase{"NoUnitsLeaveTheStoredOnes", "a|b|c#1#5", 1, 5, "old-a", "old-b", false},
        ValueCase{"NoFullScreenUnitLeavesItsStoredOne", "#1#5#u1", 1, 5, "u1", "old-b", false},
        ValueCase{"EmptyUnitsAreSent", "#1#5##", 1, 5, "", "", false},
        ValueCase{"UnitsNotUtf8", "#1#5#ab\xff\xfe" "cd#\xc3(", 1, 5, "ab" + kFFFD + kFFFD + "cd", kFFFD + "(", false},
        ValueCase{"UnitCutShort", "#1#5#id\xe6\x88#ok", 1, 5, "id" + kFFFD, "ok", false},
        ValueCase{"UnitsInUtf8", "#1#5#单元#ok", 1, 5, "单元", "ok", false},
        // A unit identifier is at most 256 bytes, as stored.
        ValueCase{"UnitsOf256Bytes", "#1#5#" + std::string(256, 'a') + "#" + std::string(256, 'b'), 1, 5,
                  std::string(256, 'a'), std::string(256, 'b'), false},
        ValueCase{"BannerUnitOver256Bytes", "#1#5#" + std::string(257, 'a') + "#ok", 1, 5, "old-a", "ok", true},
        ValueCase{"FullScreenUnitOver256Bytes", "#1#5#ok#" + std::string(1100000, 'b'), 1, 5, "ok", "old-b", true},
        ValueCase{"UnitOver256BytesOnceMended", "#1#5#" + std::string(100, '\xff') + "#ok", 1, 5, "old-a", "ok",
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerValues, AFirstReplyOffTheStageKeepsTheStartValue) {
  run("a|b|c#1#1000#u1#u2");
  EXPECT_EQ(gameconfig::Ad_y, 0);
  EXPECT_TRUE(tracedPart("not applied"));
  // The units the reply sent still take effect at the next start.
  EXPECT_TRUE(onDisk().get("Ad_y").strictEquals(rt::Value(0)));
  start("phone-zh-CN", "");
  gameconfig::ConfigUpdate();
  EXPECT_EQ(gameconfig::Ad_y, 0);
  EXPECT_EQ(gameconfig::Ad_ID, "u1");
  EXPECT_EQ(gameconfig::IAd_ID, "u2");
}

TEST_F(ServerValues, AUnitTooLongIsRefusedInOneLineAndTheUnitInEffectStays) {
  storeBefore({{"Ad_y", 25}, {"Ad_ID", "old-a"}, {"IAd_ID", "noad"}});
  run("#1#5#" + std::string(300, 'x') + "#" + std::string(1100000, 'y'));
  std::vector<std::string> refused;
  for (const auto& l : lines_)
    if (l.find("not applied") != std::string::npos) refused.push_back(l);
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused[0], "more-games reply: banner unit \"" + std::string(40, 'x') +
                            "…\" not applied: longer than 256 bytes; old-a stays");
  EXPECT_EQ(refused[1], "more-games reply: full-screen unit \"" + std::string(40, 'y') +
                            "…\" not applied: longer than 256 bytes; " + publisher::settings().Ad_ID + " stays");
  // The next start takes the same units as this one.
  start("phone-zh-CN", "");
  gameconfig::ConfigUpdate();
  EXPECT_EQ(gameconfig::Ad_ID, "old-a");
  EXPECT_EQ(gameconfig::IAd_ID, publisher::settings().Ad_ID);
}

TEST_F(ServerValues, AShortFirstReplyLeavesTheBuiltInUnits) {
  run("a|b|c#1#5");
  const rt::StoreData disk = onDisk();
  EXPECT_FALSE(disk.has("Ad_ID"));
  EXPECT_FALSE(disk.has("IAd_ID"));
  start("phone-zh-CN", "");
  gameconfig::ConfigUpdate();
  EXPECT_EQ(gameconfig::Ad_y, 5);
  EXPECT_EQ(gameconfig::Ad_ID, publisher::settings().Ad_ID);
  EXPECT_EQ(gameconfig::IAd_ID, publisher::settings().Ad_ID);
}

TEST_F(ServerValues, AUnitNotInUtf8LeavesEveryLaterWriteOfTheStoreWorking) {
  run("#0#5#\xff\xff#ok");
  EXPECT_EQ(onDisk().get("Ad_ID").toString(), kFFFD + kFFFD);
  auto so = runtime_->store("zelkomir");
  so->data.set("tipscount", 9);
  EXPECT_TRUE(so->flush());
  EXPECT_EQ(onDisk().get("tipscount").toInt(), 9);
}

}  // namespace
