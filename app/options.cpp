/*
 * Turns the program's arguments into Options, or into an OptionError holding one line of text.
 * Each helper checks one value and throws Fail when the value is bad. parseOptions catches Fail in
 * a single place. The device profile is looked up only after every argument has been read, and
 * then the single overrides are laid over it. Also gives the default data folder and the help
 * text.
 */
#include "app/options.hpp"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "app/command.hpp"
#include "app/terminal.hpp"
#include "platform/http.hpp"

namespace app {
namespace {

// Thrown by the helpers and lambdas below and caught only in parseOptions, so it never leaves this
// file.
struct Fail {
  std::string message;
};

// Joins the runtime's profile names with ", ": names a and b give "a, b", and no names give an
// empty string.
std::string joinedProfiles() {
  std::string s;
  for (const auto& n : rt::deviceProfileNames()) s += (s.empty() ? "" : ", ") + n;
  return s;
}

// Succeeds only when the whole text is one number of type T: from_chars must parse it and stop at
// the end. So "12x", "" and " 12" give nothing.
template <class T>
std::optional<T> number(std::string_view s) {
  T v{};
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

// Starts from the settings already parsed, so a seed from an earlier --ads stays when a later one
// gives only a rate. "fill" and "never" change only the mode. "0.5:7" gives Rate with rate 0.5 and
// seed 7. "1.5" is refused by the range check, and "nan" by isfinite.
rt::AdSettings parseAds(const std::string& v, rt::AdSettings ads) {
  if (v == "fill") {
    ads.mode = rt::AdSettings::Fill;
    return ads;
  }
  if (v == "never") {
    ads.mode = rt::AdSettings::Never;
    return ads;
  }
  auto colon = v.find(':');
  // With no colon, substr(0, npos) takes the whole value as the rate.
  auto rate = number<double>(std::string_view(v).substr(0, colon));
  if (!rate || !std::isfinite(*rate) || *rate < 0 || *rate > 1)
    throw Fail{"--ads: expected fill, never or a fill rate from 0 to 1 with an optional :SEED, not \"" + v + "\""};
  ads.mode = rt::AdSettings::Rate;
  ads.rate = *rate;
  if (colon != std::string::npos) {
    auto seed = number<uint64_t>(std::string_view(v).substr(colon + 1));
    if (!seed) throw Fail{"--ads: the seed after ':' must be a whole number, not \"" + v.substr(colon + 1) + "\""};
    ads.seed = *seed;
  }
  return ads;
}

// Splits at the first 'x' or 'X': "750x1334" gives {750, 1334}. A missing separator, a zero or
// negative side, or a side over 100000 is refused.
std::pair<int, int> parseResolution(const std::string& v) {
  auto x = v.find_first_of("xX");
  std::optional<int> w, h;
  if (x != std::string::npos) {
    w = number<int>(std::string_view(v).substr(0, x));
    h = number<int>(std::string_view(v).substr(x + 1));
  }
  if (!w || !h || *w <= 0 || *h <= 0 || *w > 100000 || *h > 100000)
    throw Fail{"--resolution: expected WIDTHxHEIGHT in pixels, such as 750x1334, not \"" + v + "\""};
  return {*w, *h};
}

/// A host name or IPv4 address (dot-separated labels of letters, digits,
/// '-' and '_'), or an IPv6 address (written in brackets, here taken off).
bool validHost(const std::string& host, bool bracketed) {
  // 253 is the longest host name allowed; an empty host is refused before back() is used below.
  if (host.empty() || host.size() > 253) return false;
  // A bracketed host must contain a ':' and hold only hex digits, ':' and '.'. No finer check of
  // the address form is made.
  if (bracketed)
    return host.find(':') != std::string::npos && std::all_of(host.begin(), host.end(), [](unsigned char c) { return std::isxdigit(c) || c == ':' || c == '.'; });
  std::string_view rest = host;
  if (rest.back() == '.') rest.remove_suffix(1);  // the root's dot
  while (true) {
    const auto dot = rest.find('.');
    const auto label = rest.substr(0, dot);
    // Each label is 1 to 63 characters and does not start or end with '-'. "a..b" fails on its
    // empty middle label.
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (unsigned char c : label)
      if (!std::isalnum(c) && c != '-' && c != '_') return false;
    if (dot == std::string_view::npos) return true;
    rest.remove_prefix(dot + 1);
  }
}

/// The more-games server: "http://", a host, ':' and a port from 1 to 65535,
/// and, if need be, the path its pages lie under. The game asks it over plain
/// http; nothing is taken for granted, so a word that is no address is refused
/// rather than looked up as a host.
std::string parseServer(const std::string& v) {
  // Every refusal below throws this same message, whatever the cause.
  const Fail refused{"--publisher-server: \"" + v +
                     "\" is not an http address with a host and a port from 1 to 65535, such as "
                     "http://127.0.0.1:8080"};
  constexpr std::string_view kScheme = "http://";
  // The lambda lowers only v's characters, so the prefix is matched without regard to case.
  // parseUrl and the scheme check below still decide.
  if (v.size() < kScheme.size() ||
      !std::equal(kScheme.begin(), kScheme.end(), v.begin(),
                  [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }))
    throw refused;
  rt::detail::ParsedUrl u;
  // Any exception from parseUrl becomes the same refusal.
  try {
    u = rt::detail::parseUrl(v);
  } catch (const std::exception&) {
    throw refused;
  }
  // The port is written out: the authority ends in ':' and digits.
  const std::string_view rest = std::string_view(v).substr(kScheme.size());
  const std::string_view authority = rest.substr(0, rest.find('/'));
  const auto colon = authority.rfind(':');
  const bool bracketed = authority.starts_with("[");
  const bool portGiven = colon != std::string_view::npos && colon + 1 < authority.size() &&
                         (!bracketed || authority[colon - 1] == ']');
  // What the game appends is a path and a query of its own.
  if (u.scheme != "http" || !validHost(u.host, bracketed) || !portGiven || u.port < 1 ||
      v.find_first_of("?#") != std::string::npos)
    throw refused;
  // Returns the text exactly as given, not a URL rebuilt from its parts.
  return v;
}

}  // namespace

std::variant<Options, OptionError> parseOptions(const std::vector<std::string>& args) {
  Options o;
  // Held apart from o.device until the profile is known. So "--language zh-CN --device X" still
  // puts zh-CN on profile X.
  std::optional<std::string> language, os, arch;
  std::optional<std::pair<int, int>> resolution;
  try {
    for (size_t i = 0; i < args.size(); ++i) {
      std::string arg = args[i];
      std::optional<std::string> inlineValue;
      // Only arguments that start with "--" may carry "=value". "-h=x" stays whole and is then
      // refused as an unknown option.
      if (arg.rfind("--", 0) == 0) {
        if (auto eq = arg.find('='); eq != std::string::npos) {
          inlineValue = arg.substr(eq + 1);
          arg.resize(eq);
        }
      }
      // Uses the inline value, or else takes the next argument and moves i past it. An empty value
      // is refused either way. The next argument is taken even when it starts with '-': "--script
      // --trace" reads a file named --trace.
      auto value = [&]() -> std::string {
        if (inlineValue) {
          if (inlineValue->empty()) throw Fail{arg + " needs a value"};
          return *inlineValue;
        }
        if (i + 1 >= args.size() || args[i + 1].empty()) throw Fail{arg + " needs a value"};
        return args[++i];
      };
      // A flag written with "=value" is refused. Giving a flag twice just sets it again.
      auto flag = [&](bool& b) {
        if (inlineValue) throw Fail{arg + " takes no value"};
        b = true;
      };
      // A value option given twice keeps its last value, except --ads, which builds on the earlier
      // settings.
      if (arg == "--help" || arg == "-h")
        flag(o.help);
      else if (arg == "--version")
        flag(o.version);
      else if (arg == "--trace")
        flag(o.trace);
      else if (arg == "--verbose")
        flag(o.verbose);
      else if (arg == "--open-urls")
        flag(o.openUrls);
      else if (arg == "--data-dir")
        o.dataDir = value();
      else if (arg == "--script")
        o.script = value();
      else if (arg == "--movie")
        o.movieDir = value();
      else if (arg == "--device")
        o.deviceProfile = value();
      else if (arg == "--language")
        language = value();
      else if (arg == "--os")
        os = value();
      else if (arg == "--arch")
        arch = value();
      else if (arg == "--resolution")
        resolution = parseResolution(value());
      else if (arg == "--ads")
        o.ads = parseAds(value(), o.ads);
      else if (arg == "--publisher-server")
        o.publisherServer = parseServer(value());
      else if (arg.rfind("-", 0) == 0)
        throw Fail{"unknown option " + arg + " (try --help)"};
      else
        throw Fail{"unexpected argument \"" + arg + "\" (try --help)"};
    }
    // Only the last --device is looked up. An unknown name fails with the list of known ones.
    auto profile = rt::deviceProfile(o.deviceProfile);
    if (!profile) throw Fail{"--device: unknown profile \"" + o.deviceProfile + "\"; known: " + joinedProfiles()};
    o.device = *profile;
    if (language) o.device.language = *language;
    if (os) o.device.os = *os;
    if (arch) o.device.cpuArchitecture = *arch;
    if (resolution) {
      o.device.screenResolutionX = resolution->first;
      o.device.screenResolutionY = resolution->second;
    }
  } catch (const Fail& f) {
    // One line, whatever the values quoted in it hold.
    return OptionError{oneLine(f.message)};
  }
  return o;
}

// An unset, empty or relative XDG_DATA_HOME is passed over for HOME. XDG_DATA_HOME=/d gives
// /d/escape, and with only HOME=/h set it gives /h/.local/share/escape.
std::optional<std::filesystem::path> defaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) return std::filesystem::path(xdg) / "escape";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "escape";
  return std::nullopt;
}

// The profile names and the command help are put in at each call, so the text lists the profiles
// the runtime knows.
std::string usage() {
  return std::string(R"(Usage: escape [OPTIONS]
Plays the room-escape game in the terminal, or runs a script of player commands.

  --data-dir DIR          where progress, hint credits and the icon cache are kept
                          (default $XDG_DATA_HOME/escape or ~/.local/share/escape);
                          a script without --data-dir runs on a fresh temporary data folder,
                          removed when the run ends, and leaves the save alone
  --device PROFILE        device profile (default phone-en): )") +
         joinedProfiles() + R"(
  --language LANG         override the device language (en, zh-CN, zh-TW, ...)
  --os TEXT               override the operating-system string
  --resolution WxH        override the screen resolution in pixels
  --arch ARCH             override the processor architecture (ARM, x86, ...)
  --ads fill|never|RATE[:SEED]
                          the simulated ad network: always fills, never fills, or fills
                          with chance RATE (0 to 1), drawn from SEED
  --publisher-server http://HOST:PORT[/PATH]
                          the publisher's more-games server (none by default)
  --open-urls             also open store and web pages in the desktop's browser
  --movie DIR             play another copy of the movie description (*.json files)
  --trace                 show the game's trace output
  --script FILE           run FILE's commands on a manual clock and exit:
                          0 all lines passed, 1 a line failed, 2 bad options or script;
                          the script's leading comments may give options
                          ("# options: --device phone-zh-CN", the command line's win)
                          and stored progress ("# store: zozarede levelsUnlocked 5":
                          levels 1 to 4 open; written only into a data folder that
                          holds no such store)
  --verbose               with --script, print each command as it runs
  --help, --version

)" + commandHelp();
}

}  // namespace app
