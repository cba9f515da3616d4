/*
 * Tests the runtime's manual clock and event loop, its sound recording, and its per-name stores,
 * all through the shared fixture. Timers fire by due time as tick and advanceTime move the clock,
 * ENTER_FRAME listeners run once per tick, and work posted from another thread waits for the next
 * tick. Store flushes go through a background writer, so each test waits for it to be idle before
 * it reads the file back. The last test builds a runtime by hand and checks that it ends while
 * sounds still play.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "fixture.hpp"

namespace {

class Loop : public demo::Fixture {};

TEST_F(Loop, TimersFireInOrderOnTheManualClock) {
  boot();
  std::vector<int> fired;
  rt().setTimeout([&] { fired.push_back(3); }, 3000);
  rt().setTimeout([&] { fired.push_back(1); }, 100);
  int cancelled = rt().setTimeout([&] { fired.push_back(99); }, 200);
  // This timer has the same 100 ms delay as the timer set just before it, and the test expects the
  // two to run in the order they were set.
  rt().setTimeout([&] { fired.push_back(2); }, 100);
  rt().clearTimeout(cancelled);
  rt().tick(3);  // 100 ms at 30 fps
  EXPECT_EQ(fired, (std::vector<int>{1, 2}));
  // Three ticks put the clock at 100 ms, so 2899 more reaches 2999. That is one short of the 3000
  // ms timer, so nothing new fires until the next millisecond.
  rt().advanceTime(2899);
  EXPECT_EQ(fired, (std::vector<int>{1, 2}));
  rt().advanceTime(1);
  EXPECT_EQ(fired, (std::vector<int>{1, 2, 3}));
}

TEST_F(Loop, EnterFrameReachesRegisteredObjectsAndPostedWorkRunsOnTick) {
  auto doc = boot();
  int frames = 0;
  struct Counter {
    int* n;
    void on(rt::Event&) { ++*n; }
  } c{&frames};
  rt().stage().addEventListener(rt::Event::ENTER_FRAME, rt::Listener(&c, &Counter::on));
  bool ran = false;
  // The post comes from another thread and is joined before the check, so the work is queued but
  // does not run until a tick drains the queue.
  std::thread([&] { rt().post([&] { ran = true; }); }).join();
  EXPECT_FALSE(ran);
  rt().tick(2);
  EXPECT_TRUE(ran);
  EXPECT_EQ(frames, 2);
  // Removal names the same object and member pair that was added, so the next tick leaves the
  // count at 2.
  rt().stage().removeEventListener(rt::Event::ENTER_FRAME, rt::Listener(&c, &Counter::on));
  rt().tick();
  EXPECT_EQ(frames, 2);
}

TEST_F(Loop, SoundsAreRecordedWithTheirVolume) {
  boot();
  rt().setSoundLength("beep", 100);
  rt::Sound s("beep");
  rt::SoundTransform quiet(0);
  auto a = s.play(0, 1);
  auto b = s.play(0, 2, &quiet);
  b->setSoundTransform(rt::SoundTransform(0.5));
  auto* rec = rt().recordingAudio();
  auto ev = rec->take();
  // Two plays and one volume change are expected, in call order.
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[0].kind, rt::SoundEvent::Play);
  EXPECT_EQ(ev[0].volume, 1);
  EXPECT_EQ(ev[1].volume, 0);
  EXPECT_EQ(ev[1].loops, 2);
  EXPECT_EQ(ev[2].kind, rt::SoundEvent::Volume);
  EXPECT_EQ(a->soundTransform().volume, 1);
  bool done = false;
  struct Done {
    bool* d;
    void on(rt::Event&) { *d = true; }
  } dn{&done};
  a->addEventListener(rt::Event::SOUND_COMPLETE, rt::Listener(&dn, &Done::on));
  // The sound is 100 ms long and a plays once, so 100 ms completes it. b was played with 2 loops
  // and is still playing.
  rt().advanceTime(100);
  EXPECT_TRUE(done);
  EXPECT_TRUE(b->playing());
  b->stop();
  EXPECT_FALSE(b->playing());
  EXPECT_EQ(rt::SoundChannel().position(), 0);
}

class Stores : public demo::Fixture {};

TEST_F(Stores, RoundTripOfEveryValueType) {
  {
    auto so = rt().store("zozarede");
    so->data.set("u", rt::Value());
    so->data.set("n", rt::Value::null());
    so->data.set("b", true);
    so->data.set("i", 12);
    so->data.set("d", 2.5);
    // 3.0 is stored as a whole number but must read back as Number, not Int.
    so->data.set("whole", 3.0);
    so->data.set("nan", std::nan(""));
    so->data.set("s", "tere \"maailm\" ×");
    ASSERT_TRUE(so->flush());
  }
  // flush only hands the data to the writer, so the test waits until the file is written before a
  // second object opens it.
  rt().storeWriter().waitIdle();
  rt::SharedObject again("zozarede", dir_ / rt::storeFileName("zozarede"));
  again.open();
  auto& d = again.data;
  EXPECT_TRUE(d.has("u"));
  EXPECT_TRUE(d.get("u").isUndefined());
  EXPECT_TRUE(d.get("n").isNull());
  EXPECT_EQ(d.get("b"), rt::Value(true));
  EXPECT_EQ(d.get("i").type(), rt::Value::Type::Int);
  EXPECT_EQ(d.get("i").toInt(), 12);
  EXPECT_EQ(d.get("d").toNumber(), 2.5);
  EXPECT_EQ(d.get("whole").type(), rt::Value::Type::Number);
  EXPECT_TRUE(std::isnan(d.get("nan").toNumber()));
  EXPECT_EQ(d.get("s").toString(), "tere \"maailm\" ×");
  // An unset key also reads as undefined, but unlike "u" it was never stored.
  EXPECT_TRUE(d.get("missing").isUndefined());
}

TEST_F(Stores, AnInterruptedFlushLeavesThePreviousFile) {
  auto so = rt().store("zozarede");
  so->data.set("levelsUnlocked", 4);
  ASSERT_TRUE(so->flush());
  rt().storeWriter().waitIdle();
  so->data.set("levelsUnlocked", 9);
  // The writer's next rename fails, so the new data never replaces the file written before.
  rt::SharedObject::failNextRenameForTest();
  EXPECT_TRUE(so->flush());  // handed to the writer, which fails
  rt().storeWriter().waitIdle();
  rt::SharedObject again("zozarede", so->file());
  again.open();
  EXPECT_EQ(again.data.get("levelsUnlocked").toInt(), 4);
  // The temporary file the failed write left must also be gone.
  EXPECT_FALSE(std::filesystem::exists(so->file().string() + ".tmp"));
}

TEST_F(Stores, ACorruptFileIsMovedAsideAndReported) {
  auto file = dir_ / rt::storeFileName("zelkomir");
  std::ofstream(file) << "{ not json";
  auto so = rt().store("zelkomir");
  EXPECT_TRUE(so->data.values().empty());
  // The unreadable file is renamed with the prefix counted below, and the store starts empty.
  EXPECT_FALSE(std::filesystem::exists(file));
  int aside = 0;
  for (auto& e : std::filesystem::directory_iterator(dir_))
    if (e.path().filename().string().rfind("zelkomir.json.unreadable-", 0) == 0) ++aside;
  EXPECT_EQ(aside, 1);
  auto lines = rt().takeTrace();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("zelkomir"), std::string::npos);
  EXPECT_EQ(rt().store("zelkomir"), so);  // one object per name
}

TEST_F(Stores, NamesCannotLeaveTheDataFolder) {
  EXPECT_EQ(rt::storeFileName("zozarede"), "zozarede.json");
  // The name is percent-encoded, so its dots and slash cannot form a path out of the folder.
  EXPECT_EQ(rt::storeFileName("../x"), "%2E%2E%2Fx.json");
}

}  // namespace

namespace {
TEST(RuntimeLife, ARuntimeEndsWhileSoundsStillPlay) {
  rt::RuntimeConfig c;
  c.movie = demo::demoMovie();
  c.dataDir = demo::freshDir();
  {
    rt::Runtime r(c);
    rt::Sound music("TitleMusic");
    auto ch = music.play(0, 1000);
    auto other = rt::Sound("beep").play();
    other.reset();  // only the runtime's timer holds it now
    // Each of the two playing sounds holds one pending timer in the runtime.
    EXPECT_EQ(r.pendingTimers(), 2u);
  }
  EXPECT_FALSE(rt::Runtime::hasCurrent());
  std::filesystem::remove_all(c.dataDir);
}
}  // namespace
