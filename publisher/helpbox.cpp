/*
 * Finds the dialog's four authored parts by name, fills in the texts, and picks the body format
 * and the rate button's visibility by type.
 */
#include "publisher/helpbox.hpp"

namespace publisher {

helpbox::helpbox(const std::string& title, const std::string& content, int type) : rt::MovieClip("helpbox") {
  titletxt = &child<rt::TextField>("titletxt");
  contenttxt = &child<rt::TextField>("contenttxt");
  ratebtn = &child<rt::MovieClip>("ratebtn");
  closebtn = &child<rt::SimpleButton>("closebtn");

  TextFormat format;
  titletxt->text = title;
  contenttxt->text = content;
  // Any nonzero type, the rate offer, gets 40-point centred text; 0 gets 25-point left-aligned
  // text.
  if (type != 0) {
    format.size = 40;
    format.align = "center";
    contentFormat = format;
    ratebtn->visible = true;
  } else {
    format.size = 25;
    format.align = "left";
    contentFormat = format;
    ratebtn->visible = false;
  }
}

}  // namespace publisher
