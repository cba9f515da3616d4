#pragma once
// The player as a program: reads the arguments, boots the game on its data
// folder and plays, or runs a script. main() hands it the arguments and the
// standard streams.
#include <iosfwd>
#include <string>
#include <vector>

namespace app {

/// Runs the player with the arguments after the program name. A script's
/// output and every error go to `out` and `err`; play in the terminal reads
/// and draws on the standard streams. Returns the exit status.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace app
