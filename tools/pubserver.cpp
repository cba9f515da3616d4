// pubserver: a stand-in of the publisher's more-games server on 127.0.0.1,
// for tests and demos. It serves, from one folder:
//   GET /gamead/adnew0120.asp?OsType=<os>&code=<code>  the text of <dir>/reply.txt
//   GET /ico/<name>.png                                <dir>/ico/<name>.png
// Files are read on every request, so edits show at once. Every request is
// logged on standard output as "<method> <target> -> <status>".
//
//   pubserver --dir DIR [--port N]     (N = 0 picks a free port; default 8080)
//
// A port another server listens on is an error (exit 1): the socket is not
// shared with it (no SO_REUSEPORT).
#include <httplib.h>
#include <signal.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

bool readFile(const fs::path& p, std::string& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

const char* kUsage =
    "usage: pubserver --dir DIR [--port N]\n"
    "  serves DIR/reply.txt at /gamead/adnew0120.asp?OsType=..&code=.. and DIR/ico/<name>.png at\n"
    "  /ico/<name>.png on 127.0.0.1, port N (default 8080; 0 picks a free one)\n";

int usage(const char* why) {
  std::cerr << "pubserver: " << why << "\n" << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path dir;
  int port = 8080;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--dir" && i + 1 < argc) {
      dir = argv[++i];
    } else if (arg == "--port" && i + 1 < argc) {
      char* end = nullptr;
      const long p = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || p < 0 || p > 65535) return usage("--port takes a number from 0 to 65535");
      port = static_cast<int>(p);
    } else if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else {
      return usage(("unknown argument " + arg).c_str());
    }
  }
  if (dir.empty()) return usage("--dir is required");
  if (!fs::is_directory(dir)) return usage(("no such folder: " + dir.string()).c_str());

  httplib::Server svr;
  // cpp-httplib's default turns SO_REUSEPORT on, with which a second server
  // binds a port already taken and the kernel splits the requests between
  // the two. Only SO_REUSEADDR (a port left in TIME_WAIT may be taken again).
  svr.set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  svr.Get("/gamead/adnew0120.asp", [&](const httplib::Request& req, httplib::Response& res) {
    if (!req.has_param("OsType") || !req.has_param("code")) {
      res.status = 400;
      res.set_content("missing OsType or code\n", "text/plain");
      return;
    }
    std::string reply;
    if (!readFile(dir / "reply.txt", reply)) {
      res.status = 404;
      return;
    }
    res.set_content(reply, "text/plain; charset=utf-8");
  });
  // One path component of letters, digits, "_", "-" and "."; never "." or ".." alone.
  svr.Get(R"(/ico/([A-Za-z0-9_.-]+)\.png)", [&](const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1].str();
    std::string png;
    if (name.front() == '.' || !readFile(dir / "ico" / (name + ".png"), png)) {
      res.status = 404;
      return;
    }
    res.set_content(png, "image/png");
  });
  svr.set_logger([](const httplib::Request& req, const httplib::Response& res) {
    std::cout << req.method << ' ' << req.target << " -> " << res.status << std::endl;
  });

  // Ctrl-C or a terminate signal stops the server cleanly.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::thread([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    // stop() acts only on a server that listens: one that comes before (just
    // after the first line, say) ends the process, which has nothing to close.
    if (!svr.is_running()) {
      std::cout.flush();
      std::_Exit(0);
    }
    svr.stop();
  }).detach();

  errno = 0;
  const int bound = port == 0 ? svr.bind_to_any_port("127.0.0.1") : (svr.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound < 0) {
    const int error = errno;
    std::cerr << "pubserver: cannot listen on 127.0.0.1:" << port;
    if (error == EADDRINUSE)
      std::cerr << ": the port is taken (another server listens there); give another --port, or 0 for a free one";
    else if (error != 0)
      std::cerr << ": " << std::strerror(error);
    std::cerr << "\n";
    return 1;
  }
  std::cout << "pubserver: serving " << fs::absolute(dir).string() << " on http://127.0.0.1:" << bound << std::endl;
  svr.listen_after_bind();
  return 0;
}
