/*
 * Carries out the folding rules stated with the class. Each store's newest known write number
 * gates its outcomes. tellLoss is the single path that sends a loss to the screen and marks it as
 * the last loss told. Between lastTriesBegin and lastTriesDone, the lines told are collected so
 * that each remaining loss is repeated once at the end.
 */
#include "platform/save_teller.hpp"

namespace rt {

void SaveTeller::tellLoss(const std::string& line) {
  screen_(line);
  lastLoss_ = line;
  savedSince_ = false;
  lossShown_ = true;
  if (lastTries_) toldInLastTries_.insert(line);
}

bool SaveTeller::anyLost() const {
  for (const auto& [store, s] : stores_)
    if (!s.loss.empty()) return true;
  return false;
}

void SaveTeller::lost(uint64_t store, uint64_t write, const std::string& line) {
  Store& s = stores_[store];
  // A held store ignores every outcome, and so does a write older than the newest known: with
  // newest 5, a late report of write 4 changes nothing.
  if (s.held || write < s.newest) return;
  s.newest = write;
  s.loss = line;
  if (line == lastLoss_ && !savedSince_) return;
  tellLoss(line);
}

void SaveTeller::saved(uint64_t store, uint64_t write) {
  Store& s = stores_[store];
  if (s.held || write < s.newest) return;
  savedSince_ = true;
  s.newest = write;
  if (s.loss.empty()) return;
  s.loss.clear();
  // Held stores keep their loss, so "saved again" waits for them too.
  if (!lossShown_ || anyLost()) return;
  lossShown_ = false;
  screen_(kSavedAgain);
}

void SaveTeller::held(uint64_t store, const std::string& line) {
  Store& s = stores_[store];
  if (s.held && s.loss == line) return;
  s.held = true;
  s.loss = line;
  tellLoss(line);
}

void SaveTeller::lastTriesBegin() {
  lastTries_ = true;
  toldInLastTries_.clear();
}

void SaveTeller::lastTriesDone() {
  lastTries_ = false;
  for (const auto& [store, s] : stores_)
    if (!s.loss.empty() && toldInLastTries_.insert(s.loss).second) tellLoss(s.loss);
  toldInLastTries_.clear();
}

bool SaveTeller::onceARun(const std::string& line) {
  // Refuses a repeat, or any new line once kMostCauses lines have been told.
  if (toldOnce_.size() >= kMostCauses || !toldOnce_.insert(line).second) return false;
  screen_(line);
  return true;
}

}  // namespace rt
