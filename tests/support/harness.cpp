/*
 * Boots a game for tests in a fresh temporary data folder and reads back what it did. The
 * constructor writes raw store files first, then installs a beforeBoot hook that sets store values
 * through the runtime before the game starts. After that, touch and tick drive the manual clock.
 * Sound events are gathered into sound_, and heard() and soundEvents() each read it with their own
 * cursor, so each call sees every event once.
 */
#include "tests/support/harness.hpp"

#include <fstream>
#include <random>
#include <stdexcept>

namespace escape_test {

GameHarness::TempDir::TempDir() {
  // Seeded once per process, so each TempDir draws a new name.
  static std::mt19937_64 rng(std::random_device{}());
  std::error_code ec;
  // create_directory fails on a name that already exists, so a clash just draws again; after 100
  // failures the constructor throws.
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = std::filesystem::temp_directory_path() / ("escape-game-" + std::to_string(rng()));
    if (std::filesystem::create_directory(candidate, ec)) {
      path = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary data folder");
}

GameHarness::TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing if removal fails.
  std::filesystem::remove_all(path, ec);
}

GameHarness::GameHarness(HarnessOptions options) {
  auto device = rt::deviceProfile(options.profile);
  if (!device) throw std::invalid_argument("unknown device profile " + options.profile);

  app::GameConfig config;
  config.device = *device;
  config.dataDir = dir_.path;
  config.manualClock = true;
  config.ads = options.ads;
  config.levels = std::move(options.levels);
  // What an earlier run left in the data folder.
  for (const auto& [name, bytes] : options.storeFiles)
    std::ofstream(dir_.path / rt::storeFileName(name), std::ios::binary) << bytes;
  // Runs inside the runtime before boot; each named store gets its values and is then flushed.
  config.beforeBoot = [stores = std::move(options.stores)](rt::Runtime& runtime) {
    for (const auto& [name, values] : stores) {
      auto so = runtime.store(name);
      for (const auto& [key, value] : values) so->data.set(key, value);
      so->flush();
    }
  };
  game_ = std::make_unique<app::Game>(std::move(config));
}

GameHarness::~GameHarness() { game_.reset(); }

rt::TouchResult GameHarness::touch(const std::string& path) {
  rt::TouchResult r = runtime().touch(path);
  // One frame passes after the touch, so whatever the touch caused is visible to the caller.
  runtime().tick();
  return r;
}

void GameHarness::tick(int frames) { runtime().tick(frames); }

std::string GameHarness::label() { return mt().currentLabel(); }
int GameHarness::frame() { return mt().currentFrame(); }

void GameHarness::pullSound() {
  if (auto* audio = runtime().recordingAudio())
    for (auto& e : audio->take()) sound_.push_back(std::move(e));
}

std::vector<std::string> GameHarness::heard() {
  pullSound();
  std::vector<std::string> out;
  // Every event moves this cursor forward, but only Play events give a name; soundEvents() keeps a
  // separate cursor.
  for (; heardAt_ < sound_.size(); ++heardAt_)
    if (sound_[heardAt_].kind == rt::SoundEvent::Play) out.push_back(sound_[heardAt_].className);
  return out;
}

std::vector<rt::SoundEvent> GameHarness::soundEvents() {
  pullSound();
  std::vector<rt::SoundEvent> out(sound_.begin() + static_cast<std::ptrdiff_t>(eventsAt_), sound_.end());
  eventsAt_ = sound_.size();
  return out;
}

std::vector<std::string> GameHarness::trace() { return runtime().takeTrace(); }

std::vector<std::string> GameHarness::opened() {
  std::vector<std::string> out;
  for (auto& u : runtime().takeOpenedUrls()) out.push_back(u.url);
  return out;
}

std::shared_ptr<rt::SharedObject> GameHarness::store(const std::string& name) { return runtime().store(name); }

void GameHarness::waitForStoreWrites() { runtime().storeWriter().waitIdle(); }

rt::StoreData GameHarness::storedOnDisk(const std::string& name) {
  waitForStoreWrites();
  // A second SharedObject opened on the same file reads from disk, not from the game's in-memory
  // copy.
  rt::SharedObject copy(name, runtime().store(name)->file());
  copy.open();
  return copy.data;
}

rt::DisplayObject* GameHarness::find(const std::string& path) { return mt().find(path); }

std::map<std::string, size_t> GameHarness::listenerCensus() {
  std::map<std::string, size_t> census;
  rt::forEachObject(runtime().stage(), [&](rt::DisplayObject& o) {
    size_t n = o.listenerCount();
    if (n == 0) return;
    std::string key;
    // The stage and the main timeline get fixed keys; every other object is keyed by its path, so
    // objects sharing a path add up.
    if (o.kind() == rt::Kind::Stage) key = "stage";
    else if (&o == &root()) key = "root";
    else key = o.path();
    census[key] += n;
  });
  return census;
}

}  // namespace escape_test
