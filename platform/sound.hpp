#pragma once
// Sounds by class name, channels and transforms, over an audio back end. The
// default back end plays nothing and records every play, stop and volume
// change, so that tests and the player can tell what was heard.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/events.hpp"

namespace rt {

struct SoundTransform {
  explicit SoundTransform(double volume = 1, double pan = 0) : volume(volume), pan(pan) {}
  double volume;
  double pan;
};

struct SoundEvent {
  enum Kind { Play, Stop, Volume, Complete } kind;
  std::string className;
  uint64_t channel = 0;
  double volume = 1;
  int loops = 0;
  double start = 0;
  double time = 0;  // runtime clock, ms
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void event(const SoundEvent& e) = 0;
};

/// Keeps the most recent events (bounded) for tests and the player.
class RecordingAudio : public AudioBackend {
 public:
  void event(const SoundEvent& e) override;
  const std::vector<SoundEvent>& events() const { return events_; }
  /// Events since the last call.
  std::vector<SoundEvent> take();

 private:
  std::vector<SoundEvent> events_;
  size_t taken_ = 0;
};

class SoundChannel : public EventDispatcher {
 public:
  /// An idle channel that plays nothing (position 0).
  SoundChannel() = default;
  ~SoundChannel() override;
  /// Playing position in ms (within the current loop).
  double position() const;
  SoundTransform soundTransform() const { return transform_; }
  void setSoundTransform(const SoundTransform& t);
  void stop();
  bool playing() const { return playing_; }
  const std::string& className() const { return className_; }
  uint64_t id() const { return id_; }

 private:
  friend class Sound;
  void finish();
  std::string className_;
  uint64_t id_ = 0;
  SoundTransform transform_;
  double startedAt_ = 0, start_ = 0, length_ = 0;
  int loops_ = 1;
  bool playing_ = false;
  int timer_ = 0;
};

class Sound {
 public:
  explicit Sound(std::string className);
  virtual ~Sound() = default;
  /// Starts the sound at `start` ms for `loops` loops (0 and 1 both play
  /// once), with the transform's volume (full volume when null). Always
  /// returns a channel.
  std::shared_ptr<SoundChannel> play(double start = 0, int loops = 0, const SoundTransform* transform = nullptr);
  const std::string& className() const { return className_; }
  double length() const { return length_; }

 private:
  std::string className_;
  double length_;
};

}  // namespace rt
