#include "publisher/rate_box.hpp"

#include "platform/http.hpp"
#include "platform/runtime.hpp"
#include "publisher/gameconfig.hpp"

namespace publisher {

std::string percentEncode(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0xF];
    }
  }
  return out;
}

void Rate_Box::showRating() {
  std::string address;
  if (gameconfig::OsType == "IOS") {
    const std::string code = percentEncode(gameconfig::appcodestr);
    address = std::string("itms-apps://") + appStoreHost +
              "/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=" + code;
    if (rt::capabilities().os.find("OS 7") != std::string::npos)
      address = std::string("itms-apps://") + appStoreHost + "/app/id" + code;
  } else {
    address = "market://details?id=" + percentEncode(gameconfig::playcodestr);
  }
  rt::navigateToURL(rt::URLRequest(address), "_blank");
}

}  // namespace publisher
