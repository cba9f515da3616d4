// escape: the terminal player. Plays the game, or runs a script of player
// commands (--script) and reports the first line that fails.
#include <iostream>

#include "app/run.hpp"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  return app::run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
