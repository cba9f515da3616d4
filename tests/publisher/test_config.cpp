// The configuration statics and the publisher store.
#include "publisher_fixture.hpp"

#include "publisher/admobad.hpp"
#include "platform/text.hpp"
#include "publisher/cg.hpp"

namespace {

using publisher::gameconfig;
using Lines = std::vector<std::string>;

// Uses the shared publisher fixture unchanged; each test calls start() before touching gameconfig.
class ConfigTest : public pubtest::PublisherTest {};

TEST_F(ConfigTest, FirstRunChangesNothingAndTracesTheBuiltInIdentifiers) {
  start();
  // With nothing stored, ConfigUpdate keeps the built-in units. It traces the offset, the banner
  // unit and the full-screen unit, joined by "====".
  gameconfig::ConfigUpdate();
  const std::string id = publisher::settings().Ad_ID;
  // For example, a built-in unit "X" gives "0====X====X", because IAd_ID starts equal to Ad_ID.
  EXPECT_EQ(trace(), Lines{"0====" + id + "====" + id});
  EXPECT_EQ(gameconfig::Ad_y, 0);
  EXPECT_EQ(gameconfig::Ad_ID, id);
  EXPECT_EQ(gameconfig::IAd_ID, id);
  // ConfigUpdate leaves IMov_ID at its own built-in value, which differs from the banner unit.
  EXPECT_EQ(gameconfig::IMov_ID, publisher::settings().IMov_ID);
  EXPECT_NE(gameconfig::IMov_ID, id);
}

TEST_F(ConfigTest, StoredServerValuesApplyByTheirRules) {
  const std::string builtIn = publisher::settings().Ad_ID;
  const rt::Value absent;
  // One stored state per case. An undefined value means the key is never written, which is not the
  // same as storing null.
  struct Case {
    const char* name;
    rt::Value y, adId, iadId;
    int wantY;
    std::optional<std::string> wantAd, wantIAd;
    std::string wantTrace;
  };
  // How to read the cases: an offset applies as a number or as numeric text. "noad" or an absent
  // key keeps that unit at its built-in value. When the offset is absent or null, nothing applies,
  // not even stored identifiers.
  const Case cases[] = {
      {"zero offset still applies the identifiers", 0, "A", "B", 0, "A", "B", "0====A====B"},
      {"zero offset as text", "0", "A", "B", 0, "A", "B", "0====A====B"},
      {"offset as text", "40", "A", "B", 40, "A", "B", "40====A====B"},
      {"negative offset", -12, "A", "B", -12, "A", "B", "-12====A====B"},
      {"noad keeps the built-in banner unit", 25, "noad", "B", 25, builtIn, "B",
       "25====" + builtIn + "====B"},
      {"noad for both", 25, "noad", "noad", 25, builtIn, builtIn, "25====" + builtIn + "====" + builtIn},
      {"absent identifiers keep the built-in units", 10, absent, absent, 10, builtIn, builtIn,
       "10====" + builtIn + "====" + builtIn},
      {"no stored offset applies nothing", absent, "A", "B", 0, builtIn, builtIn,
       "0====" + builtIn + "====" + builtIn},
      {"a null offset applies nothing", rt::Value::null(), "A", "B", 0, builtIn, builtIn,
       "0====" + builtIn + "====" + builtIn},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case begins a new run. Erasing and flushing the keys afterwards keeps them out of the
    // next case's store.
    start();
    if (!c.y.isUndefined()) store().set("Ad_y", c.y);
    if (!c.adId.isUndefined()) store().set("Ad_ID", c.adId);
    if (!c.iadId.isUndefined()) store().set("IAd_ID", c.iadId);
    gameconfig::ConfigUpdate();
    EXPECT_EQ(gameconfig::Ad_y, c.wantY);
    EXPECT_EQ(gameconfig::Ad_ID, c.wantAd);
    EXPECT_EQ(gameconfig::IAd_ID, c.wantIAd);
    EXPECT_EQ(trace(), Lines{c.wantTrace});
    store().erase("Ad_y");
    store().erase("Ad_ID");
    store().erase("IAd_ID");
    gameconfig::shareobjstatic->flush();
  }
}

// A unit stored by an older build past today's bound is not applied: the
// built-in one stays, with one trace line.
TEST_F(ConfigTest, AStoredUnitLongerThanTheBoundIsNotApplied) {
  const std::string builtIn = publisher::settings().Ad_ID;
  // One byte over maxAdUnitBytes; for example, a bound of 100 makes this 101 'u' characters.
  const std::string tooLong(publisher::settings().maxAdUnitBytes + 1, 'u');
  start();
  store().set("Ad_y", 0);
  store().set("Ad_ID", tooLong);
  store().set("IAd_ID", "B");
  // Only the oversized banner unit is rejected; the offset and the full-screen unit still apply.
  gameconfig::ConfigUpdate();
  EXPECT_EQ(gameconfig::Ad_ID, builtIn);
  EXPECT_EQ(gameconfig::IAd_ID, "B");
  // The rejection line comes before the usual summary line. It names the store, the key, the
  // quoted value and the bound.
  EXPECT_EQ(trace(), (Lines{"store \"" + std::string(gameconfig::storeName) + "\": Ad_ID " +
                                rt::quotedForTrace(tooLong) + " not used: not text of at most " +
                                std::to_string(publisher::settings().maxAdUnitBytes) + " bytes",
                            "0====" + builtIn + "====B"}));
}

TEST_F(ConfigTest, ValuesStoredInOneRunApplyAtTheNextStart) {
  start();
  // The offset is stored as text; ConfigUpdate turns it into the number 30.
  store().set("Ad_y", "30");
  store().set("Ad_ID", "banner-from-server");
  store().set("IAd_ID", "full-from-server");
  // The flush must succeed, or the next run would start without these values.
  ASSERT_TRUE(gameconfig::shareobjstatic->flush());

  start();  // a new run over the same data folder
  // Stored values take effect only through ConfigUpdate.
  EXPECT_EQ(gameconfig::Ad_ID, publisher::settings().Ad_ID) << "nothing applies before ConfigUpdate";
  gameconfig::ConfigUpdate();
  EXPECT_EQ(gameconfig::Ad_y, 30);
  EXPECT_EQ(gameconfig::Ad_ID, "banner-from-server");
  EXPECT_EQ(gameconfig::IAd_ID, "full-from-server");
  EXPECT_EQ(trace(), Lines{"30====banner-from-server====full-from-server"});
}

TEST_F(ConfigTest, SetUpReadsTheDeviceAndOpensThePublisherStore) {
  // Starts with a tablet profile whose language is zh-CN. The checks below show what set-up takes
  // from the device and which store it opens.
  start(pubtest::network(rt::AdSettings::Fill), *rt::deviceProfile("tablet-zh-CN"));
  EXPECT_EQ(gameconfig::languagestr, "zh-CN");
  ASSERT_TRUE(gameconfig::shareobjstatic);
  EXPECT_EQ(gameconfig::shareobjstatic->name(), "zelkomir");
  // getLocal with the progress store's name returns a different object, so the publisher's keys
  // are kept apart from game progress.
  EXPECT_NE(rt::SharedObject::getLocal("zozarede"), gameconfig::shareobjstatic)
      << "the publisher store is not the progress store";
  EXPECT_EQ(gameconfig::OsType, "IOS");
  EXPECT_EQ(gameconfig::playcodestr, "air.zelkomir");
}

TEST_F(ConfigTest, ResetStaticsGivesStartValuesFromTheSettings) {
  start();
  // The settings are changed before resetStatics, so values read from them can be told apart from
  // values fixed in code.
  publisher::settings().appcodestr = "424242";
  publisher::settings().Ad_ID = "unit-a";
  publisher::settings().IMov_ID = "unit-b";
  publisher::settings().androidStoreHost = "store.example";
  publisher::settings().developerName = "Someone";
  publisher::settings().urlMore = "http://web.example/";

  // Every static first gets a value that differs from its start value, so each check after
  // resetStatics proves that field was reset.
  gameconfig::levelnum = 7;
  gameconfig::rateconfig = 1;
  gameconfig::Ad_y = 44;
  // IAd_ID is cleared so that its reset to the banner unit can be seen.
  gameconfig::IAd_ID = std::nullopt;
  publisher::CG::init(&rt().stage(), "zozarede");
  publisher::Admobad::Adberr = 1;
  publisher::Admobad::Iaderr = 1;
  publisher::Admobad::AdFailedCount = 9;
  publisher::Admobad::adstr = "x";
  publisher::Admobad::wx = 5;
  publisher::Admobad::hy = 6;

  publisher::resetStatics();
  EXPECT_EQ(gameconfig::levelnum, 0);
  EXPECT_EQ(gameconfig::rateconfig, 0);
  EXPECT_EQ(gameconfig::Ad_y, 0);
  EXPECT_EQ(gameconfig::appcodestr, "424242");
  EXPECT_EQ(gameconfig::Ad_ID, "unit-a");
  // IAd_ID starts as a copy of Ad_ID, not of IMov_ID.
  EXPECT_EQ(gameconfig::IAd_ID, "unit-a");
  EXPECT_EQ(gameconfig::IMov_ID, "unit-b");
  EXPECT_EQ(publisher::CG::s_stage, nullptr);
  EXPECT_FALSE(publisher::CG::cgInited);
  EXPECT_EQ(publisher::CG::urlStar, "");
  // urlStore is built from androidStoreHost and developerName: host "store.example" and name
  // "Someone" give the address shown.
  EXPECT_EQ(publisher::CG::urlStore, "https://store.example/store/apps/developer?id=Someone");
  // urlMore is copied unchanged from the settings.
  EXPECT_EQ(publisher::CG::urlMore, "http://web.example/");
  EXPECT_EQ(publisher::Admobad::Adberr, 0);
  EXPECT_EQ(publisher::Admobad::Iaderr, 0);
  EXPECT_EQ(publisher::Admobad::AdFailedCount, 0);
  EXPECT_EQ(publisher::Admobad::adstr, std::nullopt);
  EXPECT_EQ(publisher::Admobad::wx, 0);
  EXPECT_EQ(publisher::Admobad::hy, 0);
}

}  // namespace
