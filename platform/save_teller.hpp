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
/// was lost (with the player's words for why) or saved, a store is held for
/// the run, the end of the run begins its last tries and they are done, a
/// cause of the data folder's came to light. This alone decides which lines
/// the screen gets, and when; nothing below it folds or drops one (the
/// runtime queues each line it tells, outside the bound of other notices):
///
/// - A lost save is told each time it is lost; only a repeat of the last
///   loss told, with nothing saved since, is folded. A save of a write older
///   than one already known is no save since.
/// - A store held for the run (its file a link, unreadable, or what a killed
///   run left that cannot be finished now: never written) is told as it
///   opens and is lost until the run ends.
/// - "progress is saved again" is said once no store has a lost save
///   outstanding and none is held, and only after a loss was told.
/// - At the end of a run, once its last tries are done, every store still
///   lost, a held one included, is told, whatever was folded or said before.
/// - A cause that holds for the whole run (the data folder's file system does
///   not sync or lock, another game holds the folder, a store that could not
///   be read and was set aside) is told once a run.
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
  /// Store `store` is held for the run (its file is never written: a link,
  /// unreadable, or what a killed run left cannot be finished): lost until
  /// the run ends; `line` is what the player reads of it. Told now, and
  /// again at the end of the run; what its writes report says nothing more.
  void held(uint64_t store, const std::string& line);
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
  /// when that write was saved); a store held for the run keeps its loss.
  struct Store {
    uint64_t newest = 0;
    std::string loss;
    bool held = false;
  };
  std::map<uint64_t, Store> stores_;
  /// The last loss told, and whether a save came since (an outcome that
  /// says nothing, of an older write, is none).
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
