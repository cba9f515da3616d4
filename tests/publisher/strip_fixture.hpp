#pragma once
// The more-games strip against a loopback stand-in of the publisher's server
// (loopback_server.hpp): the game's movie on a bare runtime whose main
// timeline the test moves (frame 2, the main menu, holds the strip).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "assets/movie.hpp"
#include "platform/bitmap.hpp"
#include "platform/runtime.hpp"
#include "publisher/ads.hpp"
#include "publisher/classes.hpp"
#include "publisher/gameconfig.hpp"
#include "publisher/image_loader.hpp"
#include "publisher/moregame.hpp"
#include "publisher/settings.hpp"
#include "tests/publisher/loopback_server.hpp"

namespace strip_test {

/// Runs of the game over one data folder (`dir_`, inside the test's own
/// folder `base_`): each start is a new run that shows the main menu, whose
/// strip asks the server for its list.
class StripRuntime : public ::testing::Test {
 protected:
  StripRuntime() {
    static std::mt19937_64 rng(std::random_device{}());
    base_ = std::filesystem::temp_directory_path() / ("escape-strip-" + std::to_string(rng()));
    dir_ = base_ / "data";
    std::filesystem::create_directories(dir_);
  }
  ~StripRuntime() override {
    runtime_.reset();
    publisher::settings() = publisher::Settings{};
    publisher::resetStatics();
    std::error_code ec;
    std::filesystem::remove_all(base_, ec);
  }

  /// Starts the game on a device, asking `server` (none when empty), and shows the main menu.
  void start(const std::string& profile, const std::string& server) {
    runtime_.reset();
    publisher::settings().publisherServer = server;
    rt::RuntimeConfig c;
    c.movie = assets::loadMovie();
    c.device = *rt::deviceProfile(profile);
    c.dataDir = dir_;
    runtime_ = std::make_unique<rt::Runtime>(c);
    publisher::resetStatics();
    publisher::registerClasses(*runtime_);
    root_ = runtime_->boot<rt::MovieClip>();
    root_->gotoAndStop(2);
  }
  /// Runs the loop until the downloads and decodes have all been delivered.
  /// (The time allowed is far beyond what the work needs on a loaded machine:
  /// it only ends a test whose work never ends.)
  void settle() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    do {
      runtime_->tick();
      if (!runtime_->hasPendingWork()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < deadline);
    FAIL() << "the downloads did not finish";
  }
  /// Waits until the work running on other threads has all been handed to
  /// the main thread, so that the next tick delivers all of it: frames then
  /// count steps of the work, whatever the machine's speed.
  void waitForWorkers() {
    if (!waitUntil([&] { return !runtime_->hasOutstandingWork(); }))
      FAIL() << "the work on other threads did not finish";
  }
  /// Waits, without a frame, until `done` holds; whether it did (false after
  /// far more time than it needs).
  template <class Done>
  bool waitUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  /// Ticks until `done` holds (or fails the test after far more time than it needs).
  template <class Done>
  void tickUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) {
        FAIL() << "what the test waits for did not happen";
        return;
      }
      runtime_->tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  publisher::moregame& strip() { return *root_->child<publisher::ads>("ads").GameAd; }
  /// The icon tile of entry i, or null.
  publisher::ImageLoader* tile(size_t i) {
    return dynamic_cast<publisher::ImageLoader*>(strip().getChildByName("gameico" + std::to_string(i)));
  }
  /// The picture a tile shows, or null.
  static rt::Bitmap* picture(publisher::ImageLoader& t) {
    for (const auto& c : t.children())
      if (auto* b = dynamic_cast<rt::Bitmap*>(c.get())) return b;
    return nullptr;
  }
  bool traced(const std::string& line) {
    const auto& all = runtime_->traceLines();
    return std::find(all.begin(), all.end(), line) != all.end();
  }

  std::filesystem::path base_;
  std::filesystem::path dir_;
  std::unique_ptr<rt::Runtime> runtime_;
  std::shared_ptr<rt::MovieClip> root_;
};

/// Holds every thread of the runtime's picture workers until released (or
/// until far more time than any test needs has passed), so that work handed
/// to them waits, in order, behind their blocks.
class BlockedPictureWorkers {
 public:
  explicit BlockedPictureWorkers(rt::Runtime& runtime) : gate_(std::make_shared<Gate>()) {
    // More blocks than the pool has threads: every thread takes one.
    for (int i = 0; i < 16; ++i)
      runtime.pictureWorkers().submit([gate = gate_] {
        std::unique_lock<std::mutex> lock(gate->m);
        gate->cv.wait_for(lock, std::chrono::seconds(120), [&] { return gate->open; });
      });
  }
  ~BlockedPictureWorkers() { release(); }
  void release() {
    {
      std::lock_guard<std::mutex> lock(gate_->m);
      gate_->open = true;
    }
    gate_->cv.notify_all();
  }

 private:
  struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
  };
  std::shared_ptr<Gate> gate_;
};

/// A flag set when a tile's download is delivered, after the tile has heard it.
inline std::shared_ptr<bool> whenDelivered(rt::URLLoader& loader) {
  auto delivered = std::make_shared<bool>(false);
  auto set = [delivered](rt::Event&) { *delivered = true; };
  loader.addEventListener(rt::Event::COMPLETE, rt::Listener::custom(delivered.get(), 1, set));
  loader.addEventListener(rt::Event::IO_ERROR, rt::Listener::custom(delivered.get(), 2, set));
  return delivered;
}

/// Runs on a phone in Chinese against a server of the test's own.
class StripServed : public StripRuntime {
 protected:
  // The game goes before the server it talks to.
  ~StripServed() override { runtime_.reset(); }

  /// Starts a run whose strip gets `reply` for its list.
  void start(const std::string& reply) {
    server_.reply(reply);
    StripRuntime::start("phone-zh-CN", server_.address());
  }
  static std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  LoopbackServer server_;
};

}  // namespace strip_test
