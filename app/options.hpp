#pragma once
// The player's command-line options.
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/device.hpp"
#include "platform/runtime.hpp"

namespace app {

inline constexpr const char* kVersion = "0.1.0";

struct Options {
  std::optional<std::filesystem::path> dataDir;   // --data-dir; the default data folder otherwise
  std::string deviceProfile = "phone-en";         // --device
  rt::Capabilities device;                        // the profile with the overrides applied
  rt::AdSettings ads;                             // --ads
  std::string publisherServer;                    // --publisher-server (none by default)
  std::optional<std::filesystem::path> movieDir;  // --movie
  std::optional<std::filesystem::path> script;    // --script
  bool openUrls = false;                          // --open-urls
  bool trace = false;                             // --trace
  bool verbose = false;                           // --verbose
  bool help = false;                              // --help
  bool version = false;                           // --version
};

struct OptionError {
  std::string message;
};

/// Reads the arguments after the program name. Options take their value as
/// the next argument or after '='.
std::variant<Options, OptionError> parseOptions(const std::vector<std::string>& args);

/// The data folder when none is given: $XDG_DATA_HOME/escape, else
/// ~/.local/share/escape; nothing when neither variable helps.
std::optional<std::filesystem::path> defaultDataDir();

/// The --help text.
std::string usage();

}  // namespace app
