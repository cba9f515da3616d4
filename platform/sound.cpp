/*
 * Sound::play makes a channel, logs a Play event to the current runtime's audio back end and sets
 * a timer for the whole play length. The timer's closure holds the channel, so it lives until
 * finish logs Complete and dispatches SOUND_COMPLETE. stop and the destructor clear that timer.
 * With no current runtime, the channel is returned idle and logs nothing. RecordingAudio keeps a
 * bounded log with a read cursor for take.
 */
#include "platform/sound.hpp"

#include <algorithm>
#include <cmath>

#include "platform/runtime.hpp"

namespace rt {

void RecordingAudio::event(const SoundEvent& e) {
  events_.push_back(e);
  // Keeps the newest 20000 events and moves the cursor back by the number dropped, so take still
  // returns only unread ones: 20001 events with taken_ 19990 drops 1, leaving taken_ 19989.
  constexpr size_t keep = 20000;
  if (events_.size() > keep) {
    size_t drop = events_.size() - keep;
    events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(drop));
    taken_ = taken_ > drop ? taken_ - drop : 0;
  }
}

std::vector<SoundEvent> RecordingAudio::take() {
  std::vector<SoundEvent> out(events_.begin() + static_cast<std::ptrdiff_t>(taken_), events_.end());
  taken_ = events_.size();
  return out;
}

SoundChannel::~SoundChannel() {
  if (timer_ && Runtime::hasCurrent()) Runtime::current().clearTimeout(timer_);
}

double SoundChannel::position() const {
  if (!playing_ || !Runtime::hasCurrent()) return 0;
  // The start offset counts as already played, and fmod wraps into the current loop: start 300,
  // 1200 ms played, length 1000 gives 500.
  double elapsed = Runtime::current().now() - startedAt_ + start_;
  if (length_ <= 0) return 0;
  return std::fmod(elapsed, length_);
}

void SoundChannel::setSoundTransform(const SoundTransform& t) {
  transform_ = t;
  // Only a channel started under a runtime has an id, so an idle one just keeps the transform.
  if (id_ && Runtime::hasCurrent()) {
    auto& rtm = Runtime::current();
    rtm.audio().event(SoundEvent{SoundEvent::Volume, className_, id_, t.volume, loops_, 0, rtm.now()});
  }
}

void SoundChannel::stop() {
  if (!playing_) return;
  playing_ = false;
  if (Runtime::hasCurrent()) {
    auto& rtm = Runtime::current();
    if (timer_) rtm.clearTimeout(timer_);
    timer_ = 0;
    rtm.audio().event(SoundEvent{SoundEvent::Stop, className_, id_, transform_.volume, loops_, 0, rtm.now()});
  }
}

void SoundChannel::finish() {
  // The timer has fired, so its id is forgotten first; a channel already stopped logs and
  // dispatches nothing.
  timer_ = 0;
  if (!playing_) return;
  playing_ = false;
  auto& rtm = Runtime::current();
  rtm.audio().event(SoundEvent{SoundEvent::Complete, className_, id_, transform_.volume, loops_, 0, rtm.now()});
  Event e(Event::SOUND_COMPLETE);
  dispatchEvent(e);
}

Sound::Sound(std::string className) : className_(std::move(className)) {
  length_ = Runtime::hasCurrent() ? Runtime::current().soundLength(className_) : 1000.0;
}

std::shared_ptr<SoundChannel> Sound::play(double start, int loops, const SoundTransform* transform) {
  auto ch = std::make_shared<SoundChannel>();
  ch->className_ = className_;
  ch->transform_ = transform ? *transform : SoundTransform();
  ch->loops_ = std::max(1, loops);
  ch->start_ = std::max(0.0, start);
  ch->length_ = length_;
  if (!Runtime::hasCurrent()) return ch;
  auto& rtm = Runtime::current();
  ch->id_ = rtm.nextChannelId();
  ch->startedAt_ = rtm.now();
  ch->playing_ = true;
  rtm.audio().event(SoundEvent{SoundEvent::Play, className_, ch->id_, ch->transform_.volume, ch->loops_, ch->start_,
                               rtm.now()});
  // Length 1000, loops 3, start 500 gives 2500 ms; the clamp covers a start past the end.
  double total = std::max(0.0, length_ * ch->loops_ - ch->start_);
  std::weak_ptr<SoundChannel> weak = ch;
  // The runtime keeps a playing channel alive until it completes.
  ch->timer_ = rtm.setTimeout(
      [weak, keep = ch]() mutable {
        keep->finish();
        // Drops the closure's hold once the channel has completed.
        keep.reset();
      },
      total);
  return ch;
}

}  // namespace rt
