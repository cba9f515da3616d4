#include "publisher/gameconfig.hpp"

#include "platform/runtime.hpp"
#include "publisher/admobad.hpp"
#include "publisher/cg.hpp"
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
  if (setUp_) return;
  languagestr = rt::capabilities().language;
  shareobjstatic = rt::SharedObject::getLocal(storeName);
  setUp_ = true;
}

void gameconfig::ConfigUpdate() {
  setUp();
  const rt::StoreData& data = shareobjstatic->data;
  const rt::Value storedY = data.get("Ad_y");
  if (!storedY.looseEquals(rt::Value())) {
    if (!storedY.looseEquals(rt::Value(0))) Ad_y = storedY.toInt();
    // A stored identifier replaces the built-in one unless it is "noad"; an
    // absent or null one leaves the identifier absent.
    auto apply = [&](const char* key, std::optional<std::string>& id) {
      const rt::Value v = data.get(key);
      if (v.looseEquals(rt::Value("noad"))) return;
      id = v.isNullish() ? std::nullopt : std::optional<std::string>(v.toString());
    };
    apply("Ad_ID", Ad_ID);
    apply("IAd_ID", IAd_ID);
  }
  rt::trace(std::to_string(Ad_y) + "====" + idText(Ad_ID) + "====" + idText(IAd_ID));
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

  if (rt::Runtime::hasCurrent()) gameconfig::setUp();
}

}  // namespace publisher
