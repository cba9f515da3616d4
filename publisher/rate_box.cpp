/*
 * Builds the store address of this game's review page for the running platform and opens it in a
 * new window.
 */
#include "publisher/rate_box.hpp"

#include "platform/http.hpp"
#include "platform/runtime.hpp"
#include "publisher/gameconfig.hpp"

namespace publisher {


void Rate_Box::showRating() {
  std::string address;
  if (gameconfig::OsType == "IOS") {
    const std::string code = rt::percentEncode(gameconfig::appcodestr);
    address = std::string("itms-apps://") + appStoreHost +
              "/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=" + code;
    // An OS string containing "OS 7" replaces the review address with the app's own page.
    if (rt::capabilities().os.find("OS 7") != std::string::npos)
      address = std::string("itms-apps://") + appStoreHost + "/app/id" + code;
  } else {
    // Any OS type other than "IOS" gets the Android store page.
    address = "market://details?id=" + rt::percentEncode(gameconfig::playcodestr);
  }
  rt::navigateToURL(rt::URLRequest(address), "_blank");
}

}  // namespace publisher
