// The shared level fixture on level 1: the census holds on the way in and
// out, and catches a listener left behind.
#include <gtest/gtest-spi.h>

#include "tests/levels/level1_fixture.hpp"
#include "tests/levels/level_fixture.hpp"

namespace {

// Binds the shared LevelTest base to the level 1 description, so every test here runs on that
// level's views and census.
class LevelFixture : public levelfix::LevelTest {
 protected:
  LevelFixture() : LevelTest(level_test::level1()) {}
};

TEST_F(LevelFixture, TheCensusFollowsTheViewsInAndOut) {
  enter();
  EXPECT_EQ(view(), 1);
  EXPECT_EQ(slot(1), 1);
  EXPECT_EQ(selected(), 0);
  // After these two touches the census is back on view 1; the next pair of touches is what leaves
  // view 0.
  touchAll({"GOlv1fr8", "GOlv1fr1"});
  EXPECT_EQ(view(), 1);
  touchAll({"optionsBut", "valikud.goTo"});
  EXPECT_EQ(view(), 0);
}

TEST_F(LevelFixture, AStrayListenerFails) {
  enter();
  struct Nothing {
    void on(rt::MouseEvent&) {}
  } n;
  // This listener is added by the test, not by the level, so the census must count it as one extra
  // on view 1.
  h.find("GOlv1fr8")->addEventListener(rt::MouseEvent::MOUSE_UP, rt::Listener(&n, &Nothing::on));
  testing::TestPartResultArray failures;
  {
    // The fake reporter catches the census failure into `failures` instead of failing this test;
    // its scope ends before the assertions below, so those report normally.
    testing::ScopedFakeTestPartResultReporter intercept(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    checkCensus("a stray listener");
  }
  ASSERT_EQ(failures.size(), 1);
  // The message must name the view that holds the stray listener, the same view 1 checked at
  // entry.
  EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("listeners on view 1"), std::string::npos);
}

}  // namespace
