#pragma once
// The game harness: boots the whole game (movie, library classes, publisher
// services, shell and the linked levels) on the manual clock with a fresh
// data folder, and speaks the player's language: touches, ticks, what is on
// screen, heard, traced, opened and stored.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/game.hpp"
#include "platform/runtime.hpp"
#include "shell/level.hpp"
#include "shell/main_timeline.hpp"

namespace escape_test {

struct HarnessOptions {
  /// A device profile name (rt::deviceProfile).
  std::string profile = "phone-en";
  /// The simulated ad network.
  rt::AdSettings ads{};
  /// The levels to link; app::makeLevels() when not given.
  std::optional<std::vector<std::unique_ptr<shell::Level>>> levels;
  /// Store contents left by an earlier run: store name -> key -> value,
  /// written to the data folder before the game starts.
  std::map<std::string, std::map<std::string, rt::Value>> stores;
  /// Store files as an earlier run or another program left them: store name
  /// -> the file's bytes, written as they are before the game starts.
  std::map<std::string, std::string> storeFiles;
};

class GameHarness {
 public:
  explicit GameHarness(HarnessOptions options = {});
  ~GameHarness();
  GameHarness(const GameHarness&) = delete;
  GameHarness& operator=(const GameHarness&) = delete;

  /// Touches an instance by dotted path from the main timeline, then lets one
  /// frame pass, as the player does.
  rt::TouchResult touch(const std::string& path);
  void tick(int frames = 1);

  /// The main timeline's current label (the nearest labelled frame at or
  /// before the current one) and frame.
  std::string label();
  int frame();

  /// Sound class names played since the last call, in order.
  std::vector<std::string> heard();
  /// Every sound event (play, stop, volume, complete) since the last call.
  std::vector<rt::SoundEvent> soundEvents();
  /// Trace lines since the last call.
  std::vector<std::string> trace();
  /// URLs opened since the last call.
  std::vector<std::string> opened();

  /// A store as the game sees it (in memory).
  std::shared_ptr<rt::SharedObject> store(const std::string& name);
  /// A store as it stands on disk once the flushes asked so far are written
  /// (read afresh; empty when there is no file).
  rt::StoreData storedOnDisk(const std::string& name);
  /// Waits until the store writes queued so far have reached the disk.
  void waitForStoreWrites();

  /// An instance by dotted path from the main timeline, or null.
  rt::DisplayObject* find(const std::string& path);
  template <class T>
  T* find(const std::string& path) {
    return dynamic_cast<T*>(find(path));
  }

  rt::Runtime& runtime() { return game_->runtime(); }
  rt::Stage& stage() { return runtime().stage(); }
  rt::MovieClip& root() { return game_->main(); }
  shell::MainTimeline& mt() { return game_->main(); }
  const std::filesystem::path& dataDir() const { return dir_.path; }

  /// Listener count of every object on the display list that has listeners,
  /// keyed by its dotted path ("stage" for the stage, "root" for the main
  /// timeline); objects sharing a path add up.
  std::map<std::string, size_t> listenerCensus();

 private:
  struct TempDir {
    TempDir();
    ~TempDir();
    std::filesystem::path path;
  };
  void pullSound();

  TempDir dir_;  // removed last
  std::unique_ptr<app::Game> game_;
  std::vector<rt::SoundEvent> sound_;
  size_t heardAt_ = 0;
  size_t eventsAt_ = 0;
};

}  // namespace escape_test
