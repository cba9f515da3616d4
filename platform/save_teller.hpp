#pragma once
// What the player is told about saving progress, decided in one place.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace rt {

/// The one judge of what the player reads about saving progress. The stores
/// and the data folder only report what happened: a store's write number N
/// was lost (with the player's words for why) or saved, the end of the run
/// begins its last tries and they are done, a cause of the data folder's
/// came to light. This alone decides which lines the screen gets, and when:
///
/// - A lost save is told each time it is lost; only a repeat of the last
///   loss told, with nothing saved since, is folded.
/// - "progress is saved again" is said once no store has a lost save
///   outstanding, and only after a loss was told.
/// - At the end of a run, once its last tries are done, every store still
///   lost is told, whatever was folded or said before.
/// - A cause that holds for the whole run (the data folder's file system does
///   not sync or lock, another game holds the folder, a store that cannot be
///   read) is told once a run.
///
/// A store's outcomes are ordered by their writes' numbers: one of a write
/// older than one already known says nothing of the store any more (a write
/// still with the writer may end after a newer one failed at once). Main
/// thread only.
class SaveTeller {
 public:
  /// Where a line the player is to read goes (the runtime's screen queue).
  using Screen = std::function<void(const std::string&)>;
  explicit SaveTeller(Screen screen) : screen_(std::move(screen)) {}

  static constexpr const char* kSavedAgain = "progress is saved again";
  static constexpr const char* kNoSync =
      "the data folder's file system does not sync files: progress is saved, but may not outlive a power cut";

  /// Store `store`'s write number `write` was lost; `line` is what the
  /// player reads of it ("progress could not be saved: CAUSE").
  void lost(uint64_t store, uint64_t write, const std::string& line);
  /// Store `store`'s write number `write` reached the disk.
  void saved(uint64_t store, uint64_t write);
  /// The end of the run begins its last tries at the stores still lost.
  void lastTriesBegin();
  /// The last tries are done and what they found reported: every store
  /// still lost is told (unless that very line was told since they began).
  void lastTriesDone();
  /// A cause told once a run; whether it was told now.
  bool onceARun(const std::string& line);
  /// The data folder's file system does not sync: told once a run; whether
  /// it was told now.
  bool noSync() { return onceARun(kNoSync); }

 private:
  void tellLoss(const std::string& line);
  bool anyLost() const;

  Screen screen_;
  /// Each store's newest write whose outcome is known, and its loss (empty
  /// when that write was saved).
  struct Store {
    uint64_t newest = 0;
    std::string loss;
  };
  std::map<uint64_t, Store> stores_;
  /// The last loss told, and whether a save came since.
  std::string lastLoss_;
  bool savedSince_ = false;
  /// A loss was told since the last "saved again": the screen's last word
  /// on saving is a loss.
  bool lossShown_ = false;
  /// Between lastTriesBegin and lastTriesDone: the losses told meanwhile.
  bool lastTries_ = false;
  std::set<std::string> toldInLastTries_;
  /// The causes told once a run so far (bounded: there are only so many).
  std::set<std::string, std::less<>> toldOnce_;
  static constexpr size_t kMostCauses = 100;
};

}  // namespace rt
