#pragma once
// A runtime on the manual clock over the demo movie, with a fresh data folder.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runtime.hpp"

namespace demo {

/// A file's bytes; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

/// Whether one of the lines holds `part`.
inline bool contains(const std::vector<std::string>& lines, const std::string& part) {
  for (const auto& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

/// Entries of a folder whose names hold `part`.
inline std::vector<std::string> namesWith(const std::filesystem::path& dir, const std::string& part) {
  std::vector<std::string> out;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().find(part) != std::string::npos) out.push_back(it->path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

inline std::filesystem::path freshDir() {
  static std::mt19937_64 rng(std::random_device{}());
  auto dir = std::filesystem::temp_directory_path() / ("escape-test-" + std::to_string(rng()));
  std::filesystem::create_directories(dir);
  return dir;
}

/// A listening socket on 127.0.0.1 at a free port (written to `port`), with
/// that receive buffer (0: the system's) and backlog.
inline int listenOnLoopback(int& port, int receiveBuffer = 0, int backlog = 4) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (receiveBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  EXPECT_EQ(::listen(fd, backlog), 0);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

inline std::shared_ptr<const rt::Movie> demoMovie() {
  std::ifstream in(std::string(ESCAPE_SOURCE_DIR) + "/tests/platform/demo_movie.json");
  std::stringstream ss;
  ss << in.rdbuf();
  return rt::Movie::load({{"demo_movie.json", ss.str()}});
}

/// A runtime on `dir` over the demo movie, as a start of the game.
inline std::unique_ptr<rt::Runtime> runtimeOn(const std::filesystem::path& dir) {
  rt::RuntimeConfig config;
  config.movie = demoMovie();
  config.dataDir = dir;
  return std::make_unique<rt::Runtime>(config);
}

/// The demo's library class: stops on frame 4.
class Spinner : public rt::MovieClip {
 public:
  Spinner() : rt::MovieClip("Spinner") { addFrameScript(3, [this] { stop(); }); }
};

class Doc : public rt::MovieClip {
 public:
  Doc() {
    for (int i = 0; i < 6; ++i) addFrameScript(i, [this, i] { entries.push_back(i + 1); });
  }
  std::vector<int> entries;
};

class Fixture : public ::testing::Test {
 protected:
  Fixture() : dir_(freshDir()) {
    rt::RuntimeConfig c;
    c.movie = demoMovie();
    c.dataDir = dir_;
    c.manualClock = true;
    runtime_ = std::make_unique<rt::Runtime>(c);
    runtime_->registerClass("Spinner", [] { return std::make_shared<Spinner>(); });
  }
  ~Fixture() override {
    runtime_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::shared_ptr<Doc> boot() {
    doc_ = runtime_->boot<Doc>();
    doc_->stop();
    return doc_;
  }
  rt::Runtime& rt() { return *runtime_; }
  std::filesystem::path dir_;
  std::unique_ptr<rt::Runtime> runtime_;
  std::shared_ptr<Doc> doc_;
};

/// The fixture's runtime with its stores, and the writer let finish.
class StoreFixture : public Fixture {
 protected:
  std::filesystem::path fileOf(const std::string& name) { return dir_ / rt::storeFileName(name); }
  /// Lets the writer finish and one frame pass: what it found is told.
  void settle() {
    rt().storeWriter().waitIdle();
    rt().tick();
  }
};

}  // namespace demo
