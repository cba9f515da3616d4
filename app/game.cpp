/*
 * Builds the runtime from a GameConfig, runs the optional hook on it, registers the library
 * classes, resets the process-wide ad and publisher state, then boots the main timeline with the
 * levels; teardown releases them in reverse order and resets that state again.
 */
#include "app/game.hpp"

#include "app/levels.hpp"
#include "assets/movie.hpp"
#include "platform/admob.hpp"
#include "publisher/gameconfig.hpp"
#include "publisher/settings.hpp"

namespace app {

Game::Game(GameConfig config) {
  rt::RuntimeConfig rc;
  rc.movie = config.movie ? config.movie : assets::loadMovie();
  rc.device = config.device;
  rc.dataDir = config.dataDir;
  rc.manualClock = config.manualClock;
  rc.ads = config.ads;
  rc.traceEcho = std::move(config.traceEcho);
  rc.openUrlsOnDesktop = config.openUrlsOnDesktop;
  if (!rc.dataDir.empty()) std::filesystem::create_directories(rc.dataDir);
  runtime_ = std::make_unique<rt::Runtime>(std::move(rc));
  if (config.beforeBoot) config.beforeBoot(*runtime_);

  registerLibrary(*runtime_);
  rt::AdMob::resetForRuntime();
  publisher::settings().publisherServer = config.publisherServer;
  publisher::resetStatics();

  auto levels = config.levels ? std::move(*config.levels) : makeLevels();
  main_ = runtime_->boot<shell::MainTimeline>(std::move(levels));
}

Game::~Game() {
  // The timeline is released first, while the runtime it was booted on still exists.
  main_.reset();
  runtime_.reset();
  rt::AdMob::resetForRuntime();
  publisher::resetStatics();
}

}  // namespace app
