#include "app/run.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/command.hpp"
#include "app/game.hpp"
#include "app/interactive.hpp"
#include "app/options.hpp"
#include "app/player.hpp"
#include "app/signals.hpp"
#include "app/terminal.hpp"
#include "assets/movie.hpp"
#include "platform/file.hpp"
#include "platform/store.hpp"

namespace app {
namespace {

/// The largest script the player reads.
constexpr size_t kMaxScriptBytes = 4 * 1024 * 1024;

/// A data folder of the run's own, made fresh in the temporary folder and
/// removed with everything in it when the run ends, however it ends: a run
/// that leaves at once (a stop signal while it waits for a slow disk)
/// removes it too.
class TemporaryFolder {
 public:
  /// Makes the folder; nothing (and `why`) when it cannot be made.
  static std::unique_ptr<TemporaryFolder> make(std::string& why) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string name = (base / "escape-script-XXXXXX").string();
    if (!::mkdtemp(name.data())) {
      why = "cannot make a temporary data folder in " + base.string() + ": " + std::strerror(errno);
      return nullptr;
    }
    return std::unique_ptr<TemporaryFolder>(new TemporaryFolder(name));
  }
  ~TemporaryFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  explicit TemporaryFolder(std::filesystem::path path) : path_(std::move(path)), removedOnLeaving_(path_) {}
  std::filesystem::path path_;
  RemovedOnLeavingAtOnce removedOnLeaving_;
};

/// Reads `in` to its end, but never more than one byte past `limit`: room
/// for what the file's size said (`expected`) and one byte more, then, while
/// the file turns out longer (it grew), room doubled up to that bound.
std::string readAtMost(std::istream& in, uintmax_t expected, size_t limit) {
  std::string text;
  size_t room = static_cast<size_t>(std::min<uintmax_t>(expected, limit)) + 1;
  while (true) {
    const size_t at = text.size();
    text.resize(at + room);
    in.read(text.data() + at, static_cast<std::streamsize>(room));
    text.resize(at + static_cast<size_t>(in.gcount()));
    if (text.size() < at + room || text.size() > limit) return text;
    room = std::min(text.size(), limit + 1 - text.size());
  }
}

/// What the player may do about a data folder whose lock this run could not
/// take (`error`: the lock's, rt::FolderLock::error()), when a script's
/// header would write there.
std::string adviceOnUnlockedFolder(int error, const std::filesystem::path& folder) {
  const std::string elsewhere = "run the script without --data-dir";
  const std::string lock = (folder / rt::FolderLock::kLockName).string();
  switch (error) {
    case EWOULDBLOCK:
      return elsewhere + ", or on a folder no other game uses";
    case ELOOP:
      return "remove the link " + lock + " (the game makes the file itself), or " + elsewhere;
    case EISDIR:
      return "remove the folder " + lock + " (the game makes a file there itself), or " + elsewhere;
    case EROFS:
      return elsewhere + ", or on a folder that is not on a read-only file system";
    case EACCES:
    case EPERM:
      return elsewhere + ", or on a folder you may write";
    default:
      return elsewhere + ", or on another folder";
  }
}

bool dumbTerminal() {
  const char* term = std::getenv("TERM");
  return term && std::string(term) == "dumb";
}

bool colourWanted() {
  const char* noColour = std::getenv("NO_COLOR");
  if (noColour && *noColour) return false;
  return !dumbTerminal() && ::isatty(STDOUT_FILENO) != 0;
}

}  // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // A write to a socket or pipe whose reader has gone fails with EPIPE, which
  // the writer handles, rather than ending the player.
  std::signal(SIGPIPE, SIG_IGN);
  // A standard descriptor closed by whoever started the player would be
  // taken by the first file the game opens (the data folder's lock, a pipe)
  // and read or written as the player's own: each stands on /dev/null
  // instead (no input, output dropped).
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
    if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  // One line, whatever the paths and values quoted in it hold.
  auto usageError = [&err](const std::string& message) {
    Terminal(err, false) << oneLine("escape: " + message) + "\n";
    return 2;
  };
  auto parsed = parseOptions(args);
  if (auto* e = std::get_if<OptionError>(&parsed)) return usageError(e->message);
  auto options = std::get<Options>(parsed);
  if (options.help) {
    Terminal(out, false) << usage();
    return 0;
  }
  if (options.version) {
    Terminal(out, false) << std::string("escape ") + kVersion + "\n";
    return 0;
  }

  // Everything that can be wrong with the arguments is found before the data
  // folder is touched.
  std::optional<Script> script;
  ScriptHeader header;
  if (options.script) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*options.script, ec))
      return usageError("--script: " + options.script->string() + " is not a file");
    std::ifstream in(*options.script, std::ios::binary);
    if (!in) return usageError("--script: cannot read " + options.script->string());
    // A script is a page of commands; far more is no script.
    const uintmax_t size = std::filesystem::file_size(*options.script, ec);
    std::string text = readAtMost(in, ec ? 0 : size, kMaxScriptBytes);
    if (text.size() > kMaxScriptBytes)
      return usageError("--script: " + options.script->string() + " is larger than " +
                        std::to_string(kMaxScriptBytes / (1024 * 1024)) + " MiB");
    auto h = parseScriptHeader(options.script->string(), text);
    if (auto* e = std::get_if<ParseError>(&h)) return usageError(e->message);
    header = std::move(std::get<ScriptHeader>(h));
    auto s = parseScript(options.script->string(), text);
    if (auto* e = std::get_if<ParseError>(&s)) return usageError(e->message);
    script = std::move(std::get<Script>(s));
    // The header's options come first: the command line's own win.
    if (!header.options.empty()) {
      std::vector<std::string> all = header.options;
      all.insert(all.end(), args.begin(), args.end());
      auto again = parseOptions(all);
      if (auto* e = std::get_if<OptionError>(&again))
        return usageError(options.script->string() + ": # options: " + e->message);
      options = std::get<Options>(again);
    }
  }
  GameConfig config;
  if (options.movieDir) {
    try {
      config.movie = assets::loadMovie(*options.movieDir);
    } catch (const std::exception& e) {
      return usageError("--movie: " + std::string(e.what()));
    }
  }
  // From here SIGINT, SIGTERM and SIGHUP end the run as quit does: the loops
  // stop, the game goes (its queued store writes finish) and the temporary
  // data folder is removed; the exit status is 128 and the signal's number.
  // The watch stands before that folder is made and until it is gone.
  StopSignals stopSignals;
  auto stopped = [](int code) { return stopRequested() ? 128 + stopRequested() : code; };
  // A script plays on a save of its own unless it is given one: it neither
  // moves the player's progress on nor depends on it.
  std::unique_ptr<TemporaryFolder> scratch;
  if (script && !options.dataDir) {
    std::string why;
    scratch = TemporaryFolder::make(why);
    if (!scratch) return usageError(why);
  }
  auto dataDir = scratch ? scratch->path() : options.dataDir ? options.dataDir : defaultDataDir();
  if (!dataDir) return usageError("no data folder: set HOME or XDG_DATA_HOME, or give --data-dir");
  std::error_code ec;
  std::filesystem::create_directories(*dataDir, ec);
  if (ec || !std::filesystem::is_directory(*dataDir)) {
    // The message names where the folder came from.
    const std::string why = dataDir->string() + (ec ? ": " + ec.message() : ": not a folder");
    if (options.dataDir) return usageError("--data-dir: cannot use " + why);
    if (scratch) return usageError("cannot use the temporary data folder " + why);
    return usageError("cannot use the default data folder " + why + " (give --data-dir to use another)");
  }
  config.device = options.device;
  config.dataDir = *dataDir;
  config.manualClock = script.has_value();
  config.ads = options.ads;
  config.publisherServer = options.publisherServer;
  config.openUrlsOnDesktop = options.openUrls;
  // The stores a script's header sets are written only where no such store
  // is yet: progress already kept in a folder, or put in place by the
  // runtime's start from what a killed run left, is never written over.
  struct HeaderRefused {
    std::string store;
    std::string why;  // empty: the folder already holds the store
    int lockError = 0;
  };
  if (!header.stores.empty())
    config.beforeBoot = [stores = header.stores](rt::Runtime& runtime) {
      for (const auto& v : stores) {
        // A folder another game holds takes nothing of this run.
        if (!runtime.holdsDataFolder())
          throw HeaderRefused{v.store, runtime.dataFolderRefusal(), runtime.dataFolderLock().error()};
        auto store = runtime.store(v.store);
        const bool there = std::filesystem::symlink_status(store->file()).type() != std::filesystem::file_type::not_found;
        // A store held by this run (what was left cannot be finished now) is progress too.
        if (there || (runtime.holdsDataFolder() && !store->held().empty())) throw HeaderRefused{v.store, ""};
      }
      for (const auto& v : stores) runtime.store(v.store)->data.set(v.key, rt::Value(v.value));
      for (const auto& v : stores) runtime.store(v.store)->flush();
    };

  try {
    Game game(std::move(config));
    Player player(game.runtime());
    // Frame 1 plays on into the first screen.
    if (script)
      settleAndTick(game.runtime(), 1);
    else
      game.runtime().tick();
    bool colour = colourWanted();
    if (script) return stopped(runScript(player, *script, out, err, ScriptOptions{options.verbose, options.trace, colour, ::isatty(STDOUT_FILENO) != 0}));
    const bool in = ::isatty(STDIN_FILENO) != 0, onScreen = ::isatty(STDOUT_FILENO) != 0;
    return stopped(runInteractive(player, InteractiveOptions{colour, onScreen && !dumbTerminal(), in, options.trace,
                                                             in && onScreen}));
  } catch (const HeaderRefused& refused) {
    if (!refused.why.empty())
      return usageError(options.script->string() + ": its header sets the store \"" + refused.store +
                        "\", which cannot be written: " + refused.why + "; " +
                        adviceOnUnlockedFolder(refused.lockError, *dataDir));
    return usageError(options.script->string() + ": its header sets the store \"" + refused.store + "\", which " +
                      dataDir->string() + " already holds; it is left as it is: run the script without " +
                      "--data-dir, or on an empty folder");
  } catch (const std::exception& e) {
    Terminal(err, false) << oneLine("escape: the game stopped: " + std::string(e.what())) + "\n";
    return 1;
  }
}

}  // namespace app
