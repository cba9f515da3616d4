// The loopback more-games server (tools/pubserver): a port another server
// listens on is an error, never shared; --help is an answer, not a fault.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fixture.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

/// pubserver as a child process, its standard output and error on pipes.
struct Server {
  pid_t pid = -1;
  int out = -1, err = -1;

  static Server start(const std::vector<std::string>& args) {
    int o[2], e[2];
    EXPECT_EQ(::pipe2(o, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(e, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, o[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, e[1], STDERR_FILENO);
    std::vector<std::string> all = {ESCAPE_BINARY_DIR "/tools/pubserver"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    Server s;
    EXPECT_EQ(posix_spawn(&s.pid, all[0].c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(o[1]);
    ::close(e[1]);
    s.out = o[0];
    s.err = e[0];
    return s;
  }
  /// Its output up to the first line's end, or all of it when it ends first.
  static std::string firstLine(int fd) {
    std::string got;
    char c;
    while (got.empty() || got.back() != '\n') {
      const ssize_t n = ::read(fd, &c, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += c;
    }
    return got;
  }
  int stop() {
    ::kill(pid, SIGTERM);
    return wait();
  }
  int wait() {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ::close(out);
    ::close(err);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
};

TEST(Pubserver, APortAnotherServerListensOnIsAnError) {
  const fs::path dir = app_test::freshDir();
  Server first = Server::start({"--dir", dir.string(), "--port", "0"});
  const std::string serving = Server::firstLine(first.out);
  const auto at = serving.rfind(':');
  ASSERT_NE(serving.find("pubserver: serving "), std::string::npos) << serving;
  const std::string port = serving.substr(at + 1, serving.size() - at - 2);

  Server second = Server::start({"--dir", dir.string(), "--port", port});
  const std::string said = Server::firstLine(second.out);
  if (said.find("serving") != std::string::npos) {
    ADD_FAILURE() << "a second server took the port: " << said;
    second.stop();
  } else {
    const std::string err = app_test::readAll(second.err);
    EXPECT_EQ(second.wait(), 1);
    EXPECT_NE(err.find("pubserver: cannot listen on 127.0.0.1:" + port + ": the port is taken"), std::string::npos)
        << err;
  }
  first.stop();
  fs::remove_all(dir);
}

TEST(Pubserver, AStopSignalRightAfterItsFirstLineStopsIt) {
  // The signal may come before the server has begun to listen: it stops it
  // all the same. Repeated, as a race; a server that goes on past a bound is
  // killed (so that a fault fails rather than hangs) and counted.
  const fs::path dir = app_test::freshDir();
  int goneOn = 0;
  for (int round = 0; round < 100; ++round) {
    Server s = Server::start({"--dir", dir.string(), "--port", "0"});
    ASSERT_NE(Server::firstLine(s.out).find("pubserver: serving "), std::string::npos);
    ::kill(s.pid, SIGTERM);
    std::mutex m;
    std::condition_variable cv;
    bool ended = false;
    std::thread watchdog([&] {
      std::unique_lock<std::mutex> lock(m);
      if (!cv.wait_for(lock, std::chrono::seconds(60), [&] { return ended; })) {
        ++goneOn;
        ::kill(s.pid, SIGKILL);
      }
    });
    s.wait();
    {
      std::lock_guard<std::mutex> lock(m);
      ended = true;
    }
    cv.notify_all();
    watchdog.join();
  }
  EXPECT_EQ(goneOn, 0) << "of 100 servers, these went on after SIGTERM";
  fs::remove_all(dir);
}

TEST(Pubserver, HelpPrintsTheUsageAndSucceeds) {
  Server s = Server::start({"--help"});
  const std::string out = app_test::readAll(s.out);
  EXPECT_EQ(s.wait(), 0);
  EXPECT_EQ(out.rfind("usage: pubserver --dir DIR [--port N]\n", 0), 0u) << out;
}

}  // namespace
