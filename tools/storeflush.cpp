// storeflush: flushes one store of a data folder again and again, as a
// player would, and says each flush that has returned. The store tests run
// it as a child process: killed at any moment, or two at once on one folder.
//   storeflush DATA_DIR STORE FROM TO [PAD_BYTES]
// Sets the store's "n" to FROM, FROM + 1, ... TO (and "pad" to PAD_BYTES
// bytes), flushing after each and writing the number on its own line to
// standard output once flush() has returned. Exits 0 when every flush was
// written, 1 when one failed (each failure's trace line on standard error),
// 2 on bad arguments, 3 when another game holds the data folder (nothing is
// flushed nor written then).
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/runtime.hpp"
#include "platform/store.hpp"

int main(int argc, char** argv) {
  if (argc < 5 || argc > 6) {
    std::cerr << "usage: storeflush DATA_DIR STORE FROM TO [PAD_BYTES]\n";
    return 2;
  }
  const long from = std::strtol(argv[3], nullptr, 10);
  const long to = std::strtol(argv[4], nullptr, 10);
  const long pad = argc == 6 ? std::strtol(argv[5], nullptr, 10) : 0;
  if (from > to || pad < 0 || pad > 900000) {
    std::cerr << "storeflush: bad numbers\n";
    return 2;
  }
  int failed = 0;
  {
    rt::RuntimeConfig config;
    config.movie = rt::Movie::load(
        {{"movie.json", R"({"stage": {"width": 10, "height": 10, "frameRate": 30}, "symbols": {"main": {"frames": 1}}})"}});
    config.dataDir = argv[1];
    rt::Runtime runtime(config);
    if (!runtime.holdsDataFolder()) {
      for (const auto& line : runtime.takeNotices()) std::cerr << "storeflush: " << line << "\n";
      return 3;
    }
    auto store = runtime.store(argv[2]);
    if (pad > 0) store->data.set("pad", std::string(size_t(pad), 'x'));
    for (long n = from; n <= to; ++n) {
      store->data.set("n", static_cast<int>(n));
      if (!store->flush()) ++failed;
      const std::string line = std::to_string(n) + "\n";
      if (::write(STDOUT_FILENO, line.data(), line.size()) != ssize_t(line.size())) return 2;
      runtime.tick();
    }
    runtime.storeWriter().waitIdle();
    runtime.drainQueue();
    for (const auto& line : runtime.traceLines())
      if (line.find("could not be written") != std::string::npos) {
        std::cerr << line << "\n";
        ++failed;
      }
  }
  return failed == 0 ? 0 : 1;
}
