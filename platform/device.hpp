#pragma once
// Device facts (Capabilities), from a named profile with per-fact overrides.
#include <optional>
#include <string>
#include <vector>

namespace rt {

struct Capabilities {
  std::string language = "en";
  std::string os = "iPhone OS 9.3.5 iPhone7,2";
  int screenResolutionX = 750;
  int screenResolutionY = 1334;
  std::string cpuArchitecture = "ARM";
};

/// Profiles: "phone" or "tablet", then optionally a language ("-en",
/// "-zh-CN", "-zh-TW"), then optionally "-x86" for a non-ARM processor.
/// Examples: "phone-en", "tablet-zh-CN", "phone-zh-TW-x86". Unknown names give
/// nothing.
std::optional<Capabilities> deviceProfile(const std::string& name);
std::vector<std::string> deviceProfileNames();

}  // namespace rt
