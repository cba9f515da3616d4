#pragma once
// The movie description that the game runs on: the copy built into the
// binary, or a copy read from a folder.
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/movie.hpp"

namespace assets {

/// Every movie/*.json file as (file name, text), in name order; generated at
/// build time.
std::vector<std::pair<std::string, std::string>> embeddedMovieFiles();

/// The built-in movie. It is read once; later calls share the same object.
/// A faulty description raises rt::MovieError.
std::shared_ptr<const rt::Movie> loadMovie();

/// The movie described by the *.json files of `dir` (read anew on every call).
std::shared_ptr<const rt::Movie> loadMovie(const std::filesystem::path& dir);

}  // namespace assets
