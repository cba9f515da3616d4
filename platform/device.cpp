/*
 * Builds device Capabilities from a profile name made of a phone or tablet base, an optional
 * language and an optional -x86 suffix, and lists every name that parses.
 */
#include "platform/device.hpp"

namespace rt {

std::optional<Capabilities> deviceProfile(const std::string& name) {
  Capabilities c;
  std::string rest;
  if (name.rfind("phone", 0) == 0) {
    rest = name.substr(5);
  } else if (name.rfind("tablet", 0) == 0) {
    c.os = "iPhone OS 9.3.5 iPad4,1";
    c.screenResolutionX = 768;
    c.screenResolutionY = 1024;
    rest = name.substr(6);
  } else {
    return std::nullopt;
  }
  const std::string x86 = "-x86";
  // The -x86 suffix is stripped from the end first, so it must follow the language; "phone-x86-en"
  // gives nothing.
  if (rest.size() >= x86.size() && rest.compare(rest.size() - x86.size(), x86.size(), x86) == 0) {
    c.cpuArchitecture = "x86";
    rest.resize(rest.size() - x86.size());
  }
  // Nothing left, as in plain "tablet", means English.
  if (rest.empty() || rest == "-en") c.language = "en";
  else if (rest == "-zh-CN") c.language = "zh-CN";
  else if (rest == "-zh-TW") c.language = "zh-TW";
  else return std::nullopt;
  return c;
}

std::vector<std::string> deviceProfileNames() {
  std::vector<std::string> out;
  for (const char* base : {"phone", "tablet"})
    for (const char* lang : {"-en", "-zh-CN", "-zh-TW"})
      for (const char* arch : {"", "-x86"}) out.push_back(std::string(base) + lang + arch);
  return out;
}

}  // namespace rt
