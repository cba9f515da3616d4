#include "assets/movie.hpp"

namespace assets {

std::shared_ptr<const rt::Movie> loadMovie() {
  // A failed load throws out of the initialiser, so the next call tries again.
  static const std::shared_ptr<const rt::Movie> movie = rt::Movie::load(embeddedMovieFiles());
  return movie;
}

std::shared_ptr<const rt::Movie> loadMovie(const std::filesystem::path& dir) {
  return rt::Movie::loadDirectory(dir);
}

}  // namespace assets
