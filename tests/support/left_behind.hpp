#pragma once
// A store's new file as a writer killed before putting it in place leaves it
// beside the store: ".<store file>.tmp-<sequence>-<random>-<size>-<crc32>".
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace test_support {

/// CRC-32 (the zlib one), bit by bit.
inline uint32_t crcOf(const std::string& s) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : s) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

/// A file as the writer's flush number `sequence` leaves it beside `entry`:
/// named for `bytes`, holding `held` (cut short or torn when they differ).
inline std::filesystem::path leftBehind(const std::filesystem::path& entry, const std::string& bytes,
                                        const std::string& held, long sequence) {
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08x", crcOf(bytes));
  const std::filesystem::path p = entry.parent_path() / ("." + entry.filename().string() + ".tmp-" +
                                                         std::to_string(sequence) + "-0badf00d-" +
                                                         std::to_string(bytes.size()) + "-" + crc);
  std::ofstream(p, std::ios::binary) << held;
  return p;
}

}  // namespace test_support
