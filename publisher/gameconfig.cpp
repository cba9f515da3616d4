/*
 * Holds the shared configuration statics and reads the publisher store. setUp opens the store
 * once, and ConfigUpdate and every stored-value reader call it first, so they work in any order.
 * ConfigUpdate applies a stored menu offset and stored ad units. The three typed readers turn
 * entries of the wrong type into absent values with a trace line. resetStatics puts gameconfig, CG
 * and Admobad back to the values their definitions give.
 */
#include "publisher/gameconfig.hpp"

#include "platform/runtime.hpp"
#include "platform/store.hpp"
#include "platform/text.hpp"
#include "publisher/admobad.hpp"
#include "publisher/cg.hpp"
#include "publisher/server_reply.hpp"
#include "publisher/settings.hpp"

namespace publisher {

std::string gameconfig::languagestr;
int gameconfig::levelnum = 0;
int gameconfig::rateconfig = 0;
int gameconfig::Ad_y = 0;
std::shared_ptr<rt::SharedObject> gameconfig::shareobjstatic;
std::string gameconfig::appcodestr = settings().appcodestr;
std::string gameconfig::playcodestr = "air.zelkomir";
std::string gameconfig::OsType = "IOS";
std::optional<std::string> gameconfig::Ad_ID = settings().Ad_ID;
std::optional<std::string> gameconfig::IAd_ID = settings().Ad_ID;
std::string gameconfig::IMov_ID = settings().IMov_ID;
bool gameconfig::setUp_ = false;

void gameconfig::setUp() {
  // The flag makes repeat calls do nothing; only resetStatics clears it, so that the language and
  // the store are read again.
  if (setUp_) return;
  languagestr = rt::capabilities().language;
  shareobjstatic = rt::SharedObject::getLocal(storeName);
  setUp_ = true;
}

void gameconfig::ConfigUpdate() {
  setUp();
  // An offset that is absent, or of another type, applies nothing, not even the identifiers.
  if (const std::optional<int> storedY = storedWhole("Ad_y")) {
    // A stored 0 leaves the offset in effect; a stored 40, for example, is used only when
    // menuOffsetFits accepts it, and otherwise the trace names both values.
    if (*storedY != 0) {
      if (menuOffsetFits(*storedY)) Ad_y = *storedY;
      else
        rt::trace("stored Ad_y " + std::to_string(*storedY) + " not used: Play or Levels would leave the stage; " +
                  std::to_string(Ad_y) + " stays");
    }
    // A stored identifier replaces the built-in one unless it is "noad"; one
    // that is absent (a reply that did not send it) keeps the built-in one.
    auto apply = [](const char* key, std::optional<std::string>& id) {
      const std::optional<std::string> stored = storedText(key);
      if (!stored || *stored == "noad") return;
      // A unit longer than a reply may set (stored by an older build) is not used.
      const size_t most = settings().maxAdUnitBytes;
      // replyUnit checks the stored unit against the settings' limit; a refused unit keeps the
      // current identifier.
      if (!replyUnit(*stored, most)) {
        rt::trace("store \"" + std::string(storeName) + "\": " + key + " " + rt::quotedForTrace(*stored) +
                  " not used: not text of at most " + std::to_string(most) + " bytes");
        return;
      }
      id = stored;
    };
    apply("Ad_ID", Ad_ID);
    apply("IAd_ID", IAd_ID);
  }
  rt::trace(std::to_string(Ad_y) + "====" + idText(Ad_ID) + "====" + idText(IAd_ID));
}

namespace {

rt::Value storedEntry(const char* key) {
  gameconfig::setUp();
  return gameconfig::shareobjstatic->data.get(key);
}

void notUsed(const char* key, const rt::Value& v, const char* wanted) {
  rt::trace("store \"" + std::string(gameconfig::storeName) + "\": " + key + " " + rt::storedForTrace(v) +
            " not used: not " + wanted);
}

}  // namespace

std::optional<std::string> storedText(const char* key) {
  const rt::Value v = storedEntry(key);
  // A missing or null entry is absent with no trace; only entries of another type are traced.
  if (v.isNullish()) return std::nullopt;
  if (const std::string* text = v.asString()) return *text;
  notUsed(key, v, "text");
  return std::nullopt;
}

std::optional<int> storedWhole(const char* key) {
  const rt::Value v = storedEntry(key);
  if (v.isNullish()) return std::nullopt;
  // rt::storedInt decides what counts; as the header states, numbers in the int range are
  // truncated, so 3.7 reads as 3.
  if (const std::optional<int32_t> whole = rt::storedInt(v)) return *whole;
  notUsed(key, v, "a number in the int range");
  return std::nullopt;
}

bool storedTrue(const char* key) {
  const rt::Value v = storedEntry(key);
  if (v.isNullish()) return false;
  // Only the boolean true counts; 1 or the text "true" is traced and reads as false.
  if (v.strictEquals(rt::Value(true))) return true;
  notUsed(key, v, "true");
  return false;
}

void resetStatics() {
  const Settings& s = settings();
  gameconfig::languagestr.clear();
  gameconfig::levelnum = 0;
  gameconfig::rateconfig = 0;
  gameconfig::Ad_y = 0;
  gameconfig::shareobjstatic.reset();
  gameconfig::appcodestr = s.appcodestr;
  gameconfig::playcodestr = "air.zelkomir";
  gameconfig::OsType = "IOS";
  gameconfig::Ad_ID = s.Ad_ID;
  gameconfig::IAd_ID = s.Ad_ID;
  gameconfig::IMov_ID = s.IMov_ID;
  gameconfig::setUp_ = false;

  CG::s_stage = nullptr;
  CG::urlStore = s.developerPage();
  CG::urlStar.clear();
  CG::urlMore = s.urlMore;
  CG::cgInited = false;

  Admobad::Adberr = 0;
  Admobad::Iaderr = 0;
  Admobad::AdFailedCount = 0;
  Admobad::adstr.reset();
  Admobad::wx = 0;
  Admobad::hy = 0;

  // setUp reads the device capabilities and opens the store, so it runs only when a runtime is
  // current; otherwise the first later reader does it.
  if (rt::Runtime::hasCurrent()) gameconfig::setUp();
}

}  // namespace publisher
