#pragma once
// A runtime on the manual clock for the publisher services: a fresh data
// folder, a device, an ad network, and publisher statics at their start values.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/admob.hpp"
#include "platform/runtime.hpp"
#include "publisher/gameconfig.hpp"
#include "publisher/settings.hpp"

namespace pubtest {

inline rt::AdSettings network(rt::AdSettings::Mode mode, double latencyMs = 500) {
  rt::AdSettings s;
  s.mode = mode;
  s.latencyMs = latencyMs;
  return s;
}

class PublisherTest : public ::testing::Test {
 protected:
  PublisherTest() {
    static std::mt19937_64 rng(std::random_device{}());
    dir_ = std::filesystem::temp_directory_path() / ("escape-publisher-" + std::to_string(rng()));
    std::filesystem::create_directories(dir_);
  }
  ~PublisherTest() override {
    runtime_.reset();
    publisher::settings() = publisher::Settings{};
    publisher::resetStatics();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  /// A new run (a new runtime over the same data folder), as at app start.
  rt::Runtime& start(const rt::AdSettings& ads = network(rt::AdSettings::Fill),
                     const rt::Capabilities& device = *rt::deviceProfile("phone-en")) {
    runtime_.reset();
    rt::RuntimeConfig c;
    c.movie = rt::Movie::load({{"t.json", R"({"symbols":{"main":{"frames":1}}})"}});
    c.dataDir = dir_;
    c.device = device;
    c.manualClock = true;
    c.ads = ads;
    runtime_ = std::make_unique<rt::Runtime>(c);
    publisher::resetStatics();
    return *runtime_;
  }

  rt::Runtime& rt() { return *runtime_; }
  /// Lets time pass in steps of at most 100 ms, so that timers started by
  /// timers run at their own due times.
  void pass(double ms) {
    for (double done = 0; done < ms; done += 100) runtime_->advanceTime(std::min(100.0, ms - done));
  }
  std::vector<std::string> trace() { return runtime_->takeTrace(); }
  rt::StoreData& store() { return publisher::gameconfig::shareobjstatic->data; }

  std::filesystem::path dir_;
  std::unique_ptr<rt::Runtime> runtime_;
};

}  // namespace pubtest
