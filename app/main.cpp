// escape: the terminal player. Plays the game, or runs a script of player
// commands (--script) and reports the first line that fails.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/command.hpp"
#include "app/game.hpp"
#include "app/interactive.hpp"
#include "app/options.hpp"
#include "app/player.hpp"
#include "app/terminal.hpp"
#include "assets/movie.hpp"

namespace {

int usageError(const std::string& message) {
  app::Terminal(std::cerr, false) << "escape: " + message + "\n";
  return 2;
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

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  auto parsed = app::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (auto* e = std::get_if<app::OptionError>(&parsed)) return usageError(e->message);
  auto& options = std::get<app::Options>(parsed);
  if (options.help) {
    app::Terminal(std::cout, false) << app::usage();
    return 0;
  }
  if (options.version) {
    app::Terminal(std::cout, false) << std::string("escape ") + app::kVersion + "\n";
    return 0;
  }

  // Everything that can be wrong with the arguments is found before the data
  // folder is touched.
  std::optional<app::Script> script;
  if (options.script) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*options.script, ec))
      return usageError("--script: " + options.script->string() + " is not a file");
    std::ifstream in(*options.script, std::ios::binary);
    if (!in) return usageError("--script: cannot read " + options.script->string());
    std::stringstream text;
    text << in.rdbuf();
    auto s = app::parseScript(options.script->string(), text.str());
    if (auto* e = std::get_if<app::ParseError>(&s)) return usageError(e->message);
    script = std::move(std::get<app::Script>(s));
  }
  app::GameConfig config;
  if (options.movieDir) {
    try {
      config.movie = assets::loadMovie(*options.movieDir);
    } catch (const std::exception& e) {
      return usageError("--movie: " + std::string(e.what()));
    }
  }
  auto dataDir = options.dataDir ? options.dataDir : app::defaultDataDir();
  if (!dataDir) return usageError("no data folder: set HOME or XDG_DATA_HOME, or give --data-dir");
  std::error_code ec;
  std::filesystem::create_directories(*dataDir, ec);
  if (ec || !std::filesystem::is_directory(*dataDir))
    return usageError("--data-dir: cannot use " + dataDir->string() + (ec ? ": " + ec.message() : ": not a folder"));

  config.device = options.device;
  config.dataDir = *dataDir;
  config.manualClock = script.has_value();
  config.ads = options.ads;
  config.publisherServer = options.publisherServer;
  config.openUrlsOnDesktop = options.openUrls;

  try {
    app::Game game(std::move(config));
    app::Player player(game.runtime());
    // Frame 1 plays on into the first screen.
    if (script)
      app::settleAndTick(game.runtime(), 1);
    else
      game.runtime().tick();
    bool colour = colourWanted();
    if (script)
      return app::runScript(player, *script, std::cout, std::cerr,
                            app::ScriptOptions{options.verbose, options.trace, colour});
    return app::runInteractive(player, app::InteractiveOptions{colour, ::isatty(STDOUT_FILENO) != 0 && !dumbTerminal(),
                                                               ::isatty(STDIN_FILENO) != 0, options.trace});
  } catch (const std::exception& e) {
    app::Terminal(std::cerr, false) << "escape: the game stopped: " + std::string(e.what()) + "\n";
    return 1;
  }
}
