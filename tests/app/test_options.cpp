// The command-line options: each one's effect, and a one-line refusal of
// anything wrong.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/options.hpp"

namespace {

// Returns the Options that parseOptions gives for args. When it gives an OptionError instead, the
// parser's message becomes a test failure and a default Options is returned, so the calling test's
// own checks fail on the defaults instead of std::get throwing.
app::Options accepted(std::vector<std::string> args) {
  auto r = app::parseOptions(args);
  if (auto* e = std::get_if<app::OptionError>(&r)) ADD_FAILURE() << e->message;
  if (!std::holds_alternative<app::Options>(r)) return {};
  return std::get<app::Options>(r);
}

// An empty argument list must give every default: the phone-en profile with English, ads in Fill
// mode, no publisher server, and each optional path and flag unset.
TEST(Options, DefaultsArePhoneEnglishWithAdsAndNoServer) {
  auto o = accepted({});
  EXPECT_EQ(o.deviceProfile, "phone-en");
  EXPECT_EQ(o.device.language, "en");
  EXPECT_EQ(o.ads.mode, rt::AdSettings::Fill);
  EXPECT_TRUE(o.publisherServer.empty());
  EXPECT_FALSE(o.dataDir || o.script || o.movieDir || o.trace || o.verbose || o.openUrls);
}

// Flags after --device override single fields of the chosen profile, written either as "--flag
// value" or as "--flag=value". The resolution 1536x2048 splits at the x into width 1536 and height
// 2048.
TEST(Options, DeviceProfileWithOverrides) {
  auto o = accepted({"--device", "tablet-zh-CN", "--os=iPhone OS 7.1", "--resolution", "1536x2048", "--arch", "x86",
                     "--language", "zh-TW"});
  EXPECT_EQ(o.device.language, "zh-TW");
  EXPECT_EQ(o.device.os, "iPhone OS 7.1");
  EXPECT_EQ(o.device.screenResolutionX, 1536);
  EXPECT_EQ(o.device.screenResolutionY, 2048);
  EXPECT_EQ(o.device.cpuArchitecture, "x86");
}

// --ads takes the word never, or a fill rate optionally followed by a colon and an unsigned seed.
// So "0.25:42" gives Rate mode with rate 0.25 and seed 42, and a bare "1" is read as the rate 1.0.
TEST(Options, AdNetwork) {
  EXPECT_EQ(accepted({"--ads", "never"}).ads.mode, rt::AdSettings::Never);
  auto rate = accepted({"--ads=0.25:42"}).ads;
  EXPECT_EQ(rate.mode, rt::AdSettings::Rate);
  EXPECT_DOUBLE_EQ(rate.rate, 0.25);
  EXPECT_EQ(rate.seed, 42u);
  EXPECT_DOUBLE_EQ(accepted({"--ads", "1"}).ads.rate, 1.0);
}

// Path options are optional paths compared through string(), and the --publisher-server address is
// kept exactly as written.
TEST(Options, FlagsAndPaths) {
  auto o = accepted({"--script", "a.play", "--data-dir", "/tmp/x", "--movie", "m", "--trace", "--verbose",
                     "--open-urls", "--publisher-server", "http://127.0.0.1:8080"});
  EXPECT_EQ(o.script->string(), "a.play");
  EXPECT_EQ(o.dataDir->string(), "/tmp/x");
  EXPECT_EQ(o.movieDir->string(), "m");
  EXPECT_TRUE(o.trace && o.verbose && o.openUrls);
  EXPECT_EQ(o.publisherServer, "http://127.0.0.1:8080");
  EXPECT_TRUE(accepted({"--help"}).help);
  EXPECT_TRUE(accepted({"--version"}).version);
}

// Each case pairs bad arguments with a fragment the refusal must contain. The last case feeds a
// newline and escape bytes inside the value, and its refusal must still be a single line.
TEST(Options, RefusesWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"play"}, "unexpected argument \"play\""},
      {{"--script"}, "--script needs a value"},
      {{"--data-dir="}, "--data-dir needs a value"},
      {{"--trace=yes"}, "--trace takes no value"},
      {{"--device", "watch"}, "unknown profile \"watch\""},
      {{"--resolution", "750"}, "WIDTHxHEIGHT"},
      {{"--resolution", "0x10"}, "WIDTHxHEIGHT"},
      {{"--ads", "sometimes"}, "fill, never or a fill rate"},
      {{"--ads", "1.5"}, "fill, never or a fill rate"},
      {{"--ads", "0.5:x"}, "seed"},
      {{"--publisher-server", "http://a b"}, "not an http address"},
      {{"--publisher-server", "ftp://x"}, "not an http address"},
      {{"--publisher-server", ""}, "--publisher-server needs a value"},
      {{"--publisher-server", "http://h:99999\n\x1b[2J"}, "not an http address"},
  };
  for (const auto& c : cases) {
    auto r = app::parseOptions(c.args);
    // front() names the failing case in the output; every case has at least one argument.
    ASSERT_TRUE(std::holds_alternative<app::OptionError>(r)) << c.args.front();
    const auto& m = std::get<app::OptionError>(r).message;
    EXPECT_NE(m.find(c.says), std::string::npos) << m;
    EXPECT_EQ(m.find('\n'), std::string::npos) << m;
  }
}

// Accepted addresses are stored unchanged, the uppercase scheme and the trailing dot included.
// Each refused one must carry the full standard refusal text, not just any error.
TEST(Options, ThePublisherServerIsAnHttpAddressWithAHostAndAPort) {
  for (const char* good : {"http://127.0.0.1:8080", "HTTP://example.com:80", "http://h:80/path", "http://h:1/",
                           "http://h:65535", "http://[::1]:8080", "http://my-host.example.com.:8080",
                           "http://build_box:80"}) {
    auto r = app::parseOptions({"--publisher-server", good});
    if (auto* e = std::get_if<app::OptionError>(&r)) {
      ADD_FAILURE() << good << ": " << e->message;
      continue;
    }
    EXPECT_EQ(std::get<app::Options>(r).publisherServer, good);
  }
  // Covered here: broken IPv6 brackets, ports out of 1 to 65535 or with a sign or trailing text,
  // other schemes, user info, queries, fragments, malformed host labels, percent escapes, control
  // bytes and spaces. The later group each lack a scheme, a host or a port.
  for (const char* bad : {"http://[::1", "http://[::1]x", "http://[zz]:80", "http://h:99999", "h:notaport",
                          "http://h:0", "http://h:-1", "http://h:+80", "http://h:08080x", "http://",
                          "http://:8080", "ftp://h", "https://h", "file:///tmp", "http://user@h", "http://h?x=1",
                          "http://h/#top", "http://a..b", "http://-h", "http://h-.x", "http://h%41",
                          "http://h\x1b[2J", "http://a b",
                          // The scheme, the host and the port are all written out.
                          "x", "notaurl", "localhost", "example.com:8080", "http://127.0.0.1", "http://h:",
                          "http://[::1]", "http:127.0.0.1:80", "http//h:80"}) {
    auto r = app::parseOptions({"--publisher-server", bad});
    if (!std::holds_alternative<app::OptionError>(r)) {
      ADD_FAILURE() << bad << " is taken";
      continue;
    }
    const auto& m = std::get<app::OptionError>(r).message;
    EXPECT_NE(m.find("is not an http address with a host and a port from 1 to 65535"), std::string::npos) << m;
  }
}

// defaultDataDir reads XDG_DATA_HOME and HOME, so the fixture saves whichever of them are set
// before each test and puts them back afterward. This keeps one test's changes from reaching the
// others.
class DataDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : {"XDG_DATA_HOME", "HOME"})
      if (const char* s = std::getenv(v)) saved_.emplace_back(v, s);
  }
  // Both variables are unset first, so one that was absent before the test is absent again; then
  // only the saved ones are set back.
  void TearDown() override {
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
    for (auto& [k, v] : saved_) ::setenv(k.c_str(), v.c_str(), 1);
  }
  std::vector<std::pair<std::string, std::string>> saved_;
};

// An absolute XDG_DATA_HOME gets "escape" appended. A relative, empty or unset one falls back to
// HOME plus .local/share/escape. With HOME unset as well, no directory is returned.
TEST_F(DataDirTest, XdgDataHomeThenHome) {
  ::setenv("HOME", "/home/p", 1);
  ::setenv("XDG_DATA_HOME", "/data", 1);
  EXPECT_EQ(app::defaultDataDir()->string(), "/data/escape");
  ::setenv("XDG_DATA_HOME", "relative", 1);  // ignored, as the convention asks
  EXPECT_EQ(app::defaultDataDir()->string(), "/home/p/.local/share/escape");
  ::setenv("XDG_DATA_HOME", "", 1);  // so is an empty one
  EXPECT_EQ(app::defaultDataDir()->string(), "/home/p/.local/share/escape");
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(app::defaultDataDir()->string(), "/home/p/.local/share/escape");
  ::unsetenv("HOME");
  EXPECT_FALSE(app::defaultDataDir());
}

}  // namespace
