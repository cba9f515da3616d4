#include "publisher/moregame.hpp"

#include <exception>
#include <memory>
#include <optional>

#include "platform/http.hpp"
#include "platform/runtime.hpp"
#include "platform/text.hpp"
#include "publisher/gameconfig.hpp"
#include "publisher/image_loader.hpp"
#include "publisher/server_reply.hpp"
#include "publisher/settings.hpp"

namespace publisher {

namespace {

/// Splits on one character, keeping empty pieces ("a##" gives "a", "", "").
std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> out;
  size_t from = 0;
  for (size_t at; (at = text.find(sep, from)) != std::string::npos; from = at + 1) out.push_back(text.substr(from, at - from));
  out.push_back(text.substr(from));
  return out;
}

bool tabletScreen(const rt::Capabilities& c) {
  return c.screenResolutionY == 2048 || c.screenResolutionY == 1024 || c.screenResolutionX == 2048 ||
         c.screenResolutionX == 1024;
}

}  // namespace

std::string moregame::serverAddress() {
  std::string s = settings().publisherServer;
  while (!s.empty() && s.back() == '/') s.pop_back();
  if (!s.empty() && s.find("://") == std::string::npos) s = "http://" + s;
  return s;
}

moregame::moregame(double _w, double _h) : rt::MovieClip("moregame") {
  try {
    stage_Width = _w;
    stage_Height = _h;
    const std::string code = gameconfig::OsType == "IOS" ? gameconfig::appcodestr : gameconfig::playcodestr;
    AdUrl = serverAddress() + "/gamead/adnew0120.asp?OsType=" + rt::percentEncode(gameconfig::OsType) +
            "&code=" + rt::percentEncode(code);
    rt::trace(AdUrl);
    loader_ = std::make_unique<rt::URLLoader>();
    loader_->addEventListener(rt::Event::COMPLETE, rt::Listener(this, &moregame::completeHandler));
    loader_->addEventListener(rt::Event::IO_ERROR, rt::Listener(this, &moregame::errorHandler));
    loader_->load(rt::URLRequest(AdUrl));
  } catch (const std::exception& e) {
    rt::trace(std::string("Unable to load URL:") + e.what());
  }
}

moregame::~moregame() = default;

void moregame::errorHandler(rt::Event& e) { rt::trace("more-games request failed: " + e.text); }

void moregame::completeHandler(rt::Event& e) {
  const std::string text = static_cast<rt::URLLoader*>(e.target)->data;
  rt::trace(text);
  if (text.find('#') == std::string::npos) return;
  const std::vector<std::string> fields = split(text, '#');
  // A setting that does not fit is neither applied nor stored: the value in
  // effect stays, and a trace line says so.
  auto refuse = [&](const char* what, size_t i, const std::string& why, int inEffect) {
    rt::trace(std::string("more-games reply: ") + what + " " + rt::quotedForTrace(fields[i]) + " not applied: " + why +
              "; " + std::to_string(inEffect) + " stays");
  };

  Ad_List = fields[0];
  if (const std::optional<int> rate = replyInt(fields, 1)) gameconfig::rateconfig = *rate;
  else refuse("rate switch", 1, "not a 32-bit integer", gameconfig::rateconfig);
  const std::optional<int> offset = replyInt(fields, 2);
  const bool fits = offset.has_value() && menuOffsetFits(offset.value_or(0));
  if (!offset) refuse("menu offset", 2, "not a 32-bit integer", gameconfig::Ad_y);
  else if (!fits) refuse("menu offset", 2, "Play or Levels would leave the stage", gameconfig::Ad_y);
  const int adY = fits ? offset.value_or(0) : gameconfig::Ad_y;

  // A unit too long is not stored: the stored one, and so the unit in
  // effect, stays.
  auto unit = [&](const char* what, size_t i, const std::optional<std::string>& inEffect) {
    if (i >= fields.size()) return std::optional<std::string>();
    const size_t most = settings().maxAdUnitBytes;
    std::optional<std::string> stored = replyUnit(fields[i], most);
    if (!stored)
      rt::trace(std::string("more-games reply: ") + what + " " + rt::quotedForTrace(fields[i]) +
                " not applied: longer than " + std::to_string(most) + " bytes; " + idText(inEffect) + " stays");
    return stored;
  };
  const std::optional<std::string> banner = unit("banner unit", 3, gameconfig::Ad_ID);
  const std::optional<std::string> fullScreen = unit("full-screen unit", 4, gameconfig::IAd_ID);

  gameconfig::setUp();
  rt::SharedObject& so = *gameconfig::shareobjstatic;
  // The store holds the offset in effect; the units only when the reply sent them.
  so.data.set("Ad_y", rt::Value(adY));
  if (banner) so.data.set("Ad_ID", rt::Value(*banner));
  if (fullScreen) so.data.set("IAd_ID", rt::Value(*fullScreen));
  so.flush();
  gameconfig::Ad_y = adY;
  rt::trace(std::to_string(gameconfig::Ad_y) + "====" + idText(gameconfig::Ad_ID) + "====" +
            idText(gameconfig::IAd_ID));
  LoadList();
}

void moregame::LoadList() {
  if (Ad_List.find('|') == std::string::npos) return;
  txtArray = split(Ad_List, '|');
  // Three runs of equal length: names, codes, icon names. A list that cannot
  // be cut so has no entry that can be read with confidence; show none.
  if (txtArray.size() % 3 != 0) {
    rt::trace("more-games list of " + std::to_string(txtArray.size()) + " items is not three runs of equal length");
    return;
  }
  size_t n = txtArray.size() / 3;
  // A cell for each of the first entries only: the strip, its downloads and
  // its cache stay bounded whatever the length of the list.
  const size_t most = settings().maxStripEntries;
  if (n > most) {
    rt::trace("more-games list of " + std::to_string(n) + " entries: only the first " + std::to_string(most) +
              " are shown");
    const size_t all = n;
    n = most;
    // The three runs, each cut to its first n items.
    std::vector<std::string> kept;
    kept.reserve(3 * n);
    for (size_t run = 0; run < 3; ++run)
      for (size_t i = 0; i < n; ++i) kept.push_back(std::move(txtArray[run * all + i]));
    txtArray = std::move(kept);
  }
  FillSquare(static_cast<double>(n) * cellWidth, stripHeight);
  const std::string server = serverAddress();
  // One icon cache for the strip's tiles, looked at when the first is made.
  std::shared_ptr<IconCache> cache;
  for (size_t i = 0; i < n; ++i) {
    const double cellX = static_cast<double>(i) * cellWidth;
    LoadTxt("gametxt" + std::to_string(i), txtArray[i], cellX + 2);
    const std::string& gameCode = txtArray[n + i];
    if (!ImageLoader::safeFileName(ImageLoader::codeOf(gameCode))) {
      rt::trace("no icon for the game code \"" + gameCode + "\": not a safe file name");
      continue;
    }
    const std::string address = server + "/ico/" + rt::percentEncode(txtArray[2 * n + i]) + ".png";
    if (!cache) cache = IconCache::open();
    auto tile = std::make_shared<ImageLoader>(72, 72, cellX + 4, 4, address, gameCode, cache);
    tile->name = "gameico" + std::to_string(i);
    tile->description = "the icon of " + txtArray[i];
    addChild(tile);
  }
  y = 0;
  // The strip's size is its background's.
  width = static_cast<double>(n) * cellWidth;
  height = stripHeight;
  const rt::Capabilities& device = rt::capabilities();
  if (tabletScreen(device)) {
    width = static_cast<double>(n) * cellWidth * stage_Width / device.screenResolutionY;
    height = stage_Height / device.screenResolutionX * stripHeight;
  }
  x = (stage_Width - width) * 0.5;
}

void moregame::FillSquare(double w, double h) {
  auto square = std::make_shared<rt::Sprite>();
  // Black at full opacity with 15 × 15 elliptic corners; the whole shape at 0.3.
  square->graphics.beginFill(0x000000, 1.0);
  square->graphics.drawRoundRect(0, 0, w, h, 15, 15);
  square->graphics.endFill();
  square->description = "a black rounded rectangle";
  square->width = w;
  square->height = h;
  square->alpha = 0.3;
  background_ = square.get();
  addChild(square);
}

void moregame::LoadTxt(const std::string& name, const std::string& text, double left) {
  auto field = std::make_shared<rt::TextField>();
  field->name = name;
  field->width = 76;
  field->height = 16;
  field->x = left;
  field->y = 80;
  field->textColor = 0xFFFFFF;
  field->text = text;
  addChild(field);
}

}  // namespace publisher
