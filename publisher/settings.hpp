#pragma once
// Values of the publisher services that belong to this game's deployment:
// its store identifier, its ad units, and the store and web addresses that the
// system buttons open. The player maps its command-line options onto
// `settings()` before the game starts; they take effect at `resetStatics()`
// (gameconfig.hpp), which gives every publisher static its start value.
#include <cstddef>
#include <cstdint>
#include <string>

namespace publisher {

struct Settings {
  /// The game's numeric App Store identifier.
  std::string appcodestr = "1000000000";
  /// The banner ad unit; the first-choice full-screen unit starts equal to it.
  std::string Ad_ID = "ca-app-pub-0000000000000000/1000000001";
  /// The alternate full-screen ad unit.
  std::string IMov_ID = "ca-app-pub-0000000000000000/1000000002";
  /// Host of the Android store's pages.
  std::string androidStoreHost = "play.google.com";
  /// The publisher's developer name on the Android store.
  std::string developerName = "Quenmark";
  /// The publisher's web site.
  std::string urlMore = "http://www.quenmark.com/";
  /// Address of the publisher's more-games server (none by default).
  std::string publisherServer;

  /// The Android store's developer page of the publisher.
  std::string developerPage() const {
    return "https://" + androidStoreHost + "/store/apps/developer?id=" + developerName;
  }
  /// The Android store's details page of one of the publisher's games, less its application code.
  std::string detailsPagePrefix() const {
    return "https://" + androidStoreHost + "/store/apps/details?id=air.com.quenmark.tarlow.";
  }

  // Bounds on what the more-games server can make the strip do.
  /// Entries of a list that get a cell; the rest are dropped.
  size_t maxStripEntries = 64;
  /// Icon downloads at once; the other tiles wait their turn.
  int maxIconDownloads = 4;
  /// Icons on their way at once (downloading, downloaded and waiting for a
  /// picture worker, or being decoded); the other tiles wait their turn, so
  /// that the bodies held at once stay bounded.
  size_t maxIconsArriving = 32;
  /// An icon larger than this on the wire counts as no picture (its download
  /// is abandoned as soon as it passes this).
  size_t maxIconBytes = 512 * 1024;
  /// An icon wider or taller than this counts as no picture.
  int maxIconSide = 1024;
  /// The icon cache files together hold at most this; past it the icons not
  /// used for the longest time go. Room for the largest list's icons (64 of
  /// 512 KiB) and as much again for those of earlier lists.
  uintmax_t iconCacheBytes = 64 * 1024 * 1024;
  /// The icon cache holds at most this many files; past it the icons not used
  /// for the longest time go.
  size_t iconCacheFiles = 256;
  /// An ad unit identifier sent by the server longer than this is not taken.
  size_t maxAdUnitBytes = 256;
};

/// The settings in effect (defaults until the player changes them).
Settings& settings();

}  // namespace publisher
