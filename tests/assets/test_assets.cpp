/*
 * Checks the embedded movie and the sound catalogue against fixed expectations. The movie tests
 * load it once and reuse the shared result. They check stage size, frame rate and frame count,
 * then the main timeline's labels: named ones directly, and every level label against the frame
 * that frameByNumbering derives from kLevelFrames. They also cover frame texts, loading main.json
 * alone, loading a folder copy, and a missing folder. The sound tests check that catalogue names
 * are unique, that effects are created in a fixed order, and that registerSounds passes each
 * length to a runtime.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "assets/movie.hpp"
#include "assets/sounds.hpp"
#include "platform/runtime.hpp"

namespace {

// First and last main-timeline frame of each level.
const std::map<int, std::pair<int, int>> kLevelFrames{
    {1, {4, 18}},     {2, {19, 38}},    {3, {39, 55}},    {4, {56, 73}},    {5, {74, 93}},    {6, {94, 121}},
    {7, {122, 141}},  {8, {142, 163}},  {9, {164, 184}},  {10, {185, 213}}, {11, {216, 244}}, {12, {245, 267}},
};

// The frame a level view label must sit on: view K is level-local frame k,
// with K = k in levels 1-3, K = k - 1 in levels 4-11 and in level 12 up to
// K = 17, and K = k again from level 12's view 19 on.
int frameByNumbering(const std::string& label) {
  // entry matches "lefkalvN", a level's entry label; view matches "lv1frK" (level 1, so group 1 is
  // unmatched) or "LVnfrK".
  static const std::regex entry(R"(lefkalv(\d+))"), view(R"((?:lv1|LV(\d+))fr(\d+))");
  std::smatch m;
  // at() throws std::out_of_range for a level outside 1 to 12, so an unknown level fails the test
  // by exception instead of returning -1.
  if (std::regex_match(label, m, entry)) return kLevelFrames.at(std::stoi(m[1])).first;
  if (std::regex_match(label, m, view)) {
    int level = m[1].matched ? std::stoi(m[1]) : 1;
    int K = std::stoi(m[2]);
    // Worked examples: "LV4fr1" gives k = 2 and frame 56 + 2 - 1 = 57. "LV12fr17" gives k = 18,
    // frame 262. "LV12fr19" gives k = 19, frame 263. "LV2fr20" gives k = 20, frame 38.
    int k = level <= 3 ? K : (level < 12 || K <= 17) ? K + 1 : K;
    return kLevelFrames.at(level).first + k - 1;
  }
  // Frames start at 1, so -1 never equals a real frame and any unrecognised label fails the check.
  return -1;
}

const rt::SymbolDef& mainTimeline() { return assets::loadMovie()->main(); }

TEST(Movie, EmbeddedMovieDescribesTheMainTimelineAndStage) {
  auto movie = assets::loadMovie();
  ASSERT_NE(movie, nullptr);
  // Compares pointers: a second load must hand back the same movie object.
  EXPECT_EQ(movie, assets::loadMovie());  // read once, shared
  EXPECT_EQ(movie->stageWidth, 800);
  EXPECT_EQ(movie->stageHeight, 480);
  EXPECT_EQ(movie->frameRate, 30);
  EXPECT_EQ(movie->main().frames, 267);
  EXPECT_TRUE(movie->main().plays);
}

TEST(Movie, LabelsSitOnTheirFrames) {
  const std::map<std::string, int> expected{
      {"menuScreen", 2},  {"selectScreen", 3}, {"l6pp", 214},      {"lefkalv1", 4},    {"lefkalv2", 19},
      {"lefkalv3", 39},   {"lefkalv4", 56},    {"lefkalv5", 74},    {"lefkalv6", 94},   {"lefkalv7", 122},
      {"lefkalv8", 142},  {"lefkalv9", 164},   {"lefkalv10", 185},  {"lefkalv11", 216}, {"lefkalv12", 245},
      {"lv1fr2", 5},      {"lv1fr15", 18},     {"LV2fr20", 38},     {"LV3fr17", 55},    {"LV4fr1", 57},
      {"LV4fr17", 73},    {"LV6fr26", 120},    {"LV8fr21", 163},    {"LV10fr4", 189},   {"LV10fr27", 212},
      {"LV11fr1", 217},   {"LV11fr28", 244},   {"LV12fr1", 246},    {"LV12fr17", 262},  {"LV12fr19", 263},
      {"LV12fr23", 267},
  };
  const auto& labels = mainTimeline().labels;
  for (const auto& [label, frame] : expected) {
    auto it = labels.find(label);
    ASSERT_NE(it, labels.end()) << label;
    EXPECT_EQ(it->second, frame) << label;
  }
}

TEST(Movie, EveryLevelLabelFollowsTheViewNumbering) {
  const auto& labels = mainTimeline().labels;
  // 240 counts every label, including the three non-level labels skipped below.
  EXPECT_EQ(labels.size(), 240u);
  for (const auto& [label, frame] : labels) {
    if (label == "menuScreen" || label == "selectScreen" || label == "l6pp") continue;
    EXPECT_EQ(frame, frameByNumbering(label)) << label;
  }
  // K jumps from 17 to 19 in level 12, because view 17 sits on k = 18 and view 19 on k = 19.
  EXPECT_EQ(labels.count("LV12fr18"), 0u);  // level 12 has no view 18
}

TEST(Movie, ViewsReachedOnlyByStepsCarryNoLabel) {
  const auto& main = mainTimeline();
  // These frames lie inside level ranges but are reached without a label; labelAt gives an empty
  // string for them.
  for (int frame : {9, 15, 26, 44, 45, 54, 67, 93, 121, 126, 130, 131, 134, 162, 173, 176, 179, 200, 213, 215, 224,
                    231, 237, 239, 252, 259})
    EXPECT_EQ(main.labelAt(frame), "") << "frame " << frame;
}

TEST(Movie, EveryFrameSaysWhatItShows) {
  const auto& main = mainTimeline();
  for (int f = 1; f <= main.frames; ++f) EXPECT_FALSE(main.text(f).empty()) << "frame " << f;
  EXPECT_EQ(main.text(2), "the main menu");
  EXPECT_NE(main.text(45).find("(no script)"), std::string::npos);
  // Frame 215 lies between level 10's last frame (213), the "l6pp" frame (214) and level 11's
  // entry (216).
  EXPECT_NE(main.text(215).find("(no script)"), std::string::npos);
  EXPECT_NE(main.text(262).find("view 17 (k=18)"), std::string::npos);
  EXPECT_NE(main.text(263).find("view 19 (k=19)"), std::string::npos);
}

TEST(Movie, MainFileStandsAloneWithoutInstances) {
  auto files = assets::embeddedMovieFiles();
  auto it = std::find_if(files.begin(), files.end(), [](const auto& f) { return f.first == "main.json"; });
  ASSERT_NE(it, files.end());
  // Loading only main.json must still yield the full 267-frame timeline, with no instances.
  auto movie = rt::Movie::load({*it});
  EXPECT_EQ(movie->main().frames, 267);
  EXPECT_TRUE(movie->main().instances.empty());
}

TEST(Movie, FolderCopyLoadsLikeTheEmbeddedOne) {
  // ESCAPE_SOURCE_DIR comes from the build; the on-disk copy must carry the same labels as the
  // embedded one.
  auto fromFolder = assets::loadMovie(std::filesystem::path(ESCAPE_SOURCE_DIR) / "assets" / "movie");
  EXPECT_EQ(fromFolder->main().labels, mainTimeline().labels);
  EXPECT_EQ(fromFolder->main().frames, 267);
}

TEST(Movie, MissingFolderIsAnError) {
  EXPECT_THROW(assets::loadMovie(std::filesystem::path(ESCAPE_BINARY_DIR) / "no-such-movie-folder"), rt::MovieError);
}

TEST(Sounds, CatalogueHoldsEveryClassOnceWithALength) {
  const auto& classes = assets::soundClasses();
  ASSERT_EQ(classes.size(), 118u);
  std::set<std::string> names;
  for (const auto& c : classes) {
    EXPECT_TRUE(names.insert(c.name).second) << "duplicate " << c.name;
    EXPECT_GT(c.lengthMs, 0) << c.name;
  }
  EXPECT_TRUE(names.count("TitleMusic"));
  EXPECT_TRUE(names.count("winning"));
}

TEST(Sounds, EffectObjectsAreCreatedInOrder) {
  const auto& order = assets::effectCreationOrder();
  // 103 names: the 102 distinct catalogue classes plus "purunemine", which sits between "negative"
  // and "slideBack" and is skipped below.
  ASSERT_EQ(order.size(), 103u);
  EXPECT_EQ(order.front(), "snipper");
  EXPECT_EQ(order.back(), "kruviK");
  auto second = std::find(order.begin(), order.end(), "purunemine");
  ASSERT_NE(second, order.end());
  EXPECT_EQ(*(second - 1), "negative");
  EXPECT_EQ(*(second + 1), "slideBack");

  // The other 102 entries are distinct catalogue classes; the catalogue's
  // remaining classes are the title music and the fifteen never used.
  std::set<std::string> catalogue;
  for (const auto& c : assets::soundClasses()) catalogue.insert(c.name);
  std::set<std::string> effects;
  for (const auto& name : order) {
    if (name == "purunemine") continue;
    EXPECT_TRUE(catalogue.count(name)) << name;
    EXPECT_TRUE(effects.insert(name).second) << "duplicate " << name;
  }
  EXPECT_EQ(effects.size(), 102u);
  std::set<std::string> rest;
  // set_difference needs sorted ranges, which std::set iteration provides.
  std::set_difference(catalogue.begin(), catalogue.end(), effects.begin(), effects.end(),
                      std::inserter(rest, rest.end()));
  const std::set<std::string> unused{"TitleMusic", "TitleMusic_", "collectItem_", "dropp", "expo", "hit1",
                                     "hit3",       "kaotus",      "piiks",        "selectah_", "v6it", "vise1",
                                     "vise2",      "vise3",       "vise5",        "vise6"};
  // The 16 leftovers are the two title-music classes and fourteen others; a class added to the
  // catalogue without being used here must be listed.
  EXPECT_EQ(rest, unused);
}

TEST(Sounds, RegisteringTellsTheRuntimeEveryLength) {
  rt::RuntimeConfig config;
  config.movie = assets::loadMovie();
  config.dataDir = std::filesystem::path(ESCAPE_BINARY_DIR) / "test-data" / "assets";
  rt::Runtime runtime(config);
  assets::registerSounds(runtime);
  for (const auto& c : assets::soundClasses()) EXPECT_EQ(runtime.soundLength(c.name), c.lengthMs) << c.name;
  // TitleMusic is also checked by a fixed value, 60000 ms, not only through the catalogue.
  EXPECT_EQ(runtime.soundLength("TitleMusic"), 60000);
}

}  // namespace
