/*
 * Runs the hint button. The constructor loads the hint credits and the paid-level list from the
 * publisher store, writing start values when they are absent, and wires the button to onhelp.
 * onhelp either charges for a level's walk-through and shows it, or, on an unpaid level with no
 * credits, shows the rate offer; both appear in one helpbox held in showmc. onrate grants credits
 * once, then closes the dialog through oncloseshow and reopens it through onhelp. Each change to
 * tipscount or levelpassstr is written to the store and flushed at once.
 */
#include "publisher/tips.hpp"

#include <climits>
#include <optional>

#include "platform/runtime.hpp"
#include "publisher/gameconfig.hpp"
#include "publisher/helpbox.hpp"
#include "publisher/rate_box.hpp"

namespace publisher {

namespace {

// Runs gameconfig::setUp() before every use of shareobjstatic; every read and write of credits and
// paid levels in this file goes through here.
rt::SharedObject& store() {
  gameconfig::setUp();
  return *gameconfig::shareobjstatic;
}

// For example, 2 credits give "×2".
std::string counterText(int credits) { return "×" + std::to_string(credits); }

}  // namespace

// Built once on first call; the constructor copies it into cntxtarr, where index 0 holds level 1.
const std::array<const char*, 12>& tips::walkThroughs() {
  static const std::array<const char*, 12> texts = {
    // level 1
    "1、打开冰箱拿苹果，将苹果放在天平秤上，获得密码纸条密码为3265；" "\n"
    "2、点击壁画出现保险箱，输入密码拿钥匙，使用钥匙开门过关；",
    // level 2
    "1、打开壁柜拿厕所拔子吸干洗手盆的水获得螺丝刀" "\n"
    "2、使用螺丝刀拧开厕所蓄水池的螺丝获得小刀；" "\n"
    "3、使用小刀撬开浴室侧边的砖获得把手，将把手放在浴室水池开水获得钥匙开门；",
    // level 3
    "1、收集道具锤子、锤子头、抹布，组合锤子打开消防栓获得清洁剂；" "\n"
    "2、将清洁剂涂在抹布上擦镜子获得密码ABXS,将密码输入电脑获得密码8563，使用密码打开密码箱获得钥匙开门",
    // level 4
    "1、收集道具火柴、蜡烛、杯子，使用杯子接水浇灭壁炉的火获得钥匙；" "\n"
    "2、使用钥匙打开地毯下方小柜的锁，使用火柴点燃蜡烛照亮小柜子获得钥匙，钥匙开门；",
    // level 5
    "1、收集道具火把、宝剑上的钻石，将钻石放在盾牌下方的石头上获得瓶子，将瓶子的水倒入花瓶获得一把钥匙；" "\n"
    "2、使用钥匙打开箱子，点燃火把烧掉蜡烛傍边的纸条获得密码图案，输入密码图案获得钥匙开门；",
    // level 6
    "1、收集道具锯子、小刀、锄头头、使用锯子锯凳子腿，组合锄头；" "\n"
    "2、根据闹钟显示的3点、6点调整左侧木床的指针，打开木床并使用小刀隔开标记处获得手把；" "\n"
    "3、使用锄头凿开凳子傍边的地，使用门把打开地下室；" "\n"
    "4、收集铁锹及地图，按地图指示使用铁锹挖开地面获得钥匙开门；",
    // level 7
    "1、收集道具左边灯笼下方的黄线、龙爪傍边的钩子、柜子下方的门把，组合线和钩子，从花瓶中勾出过关秘籍；" "\n"
    "2、将门把放在门左边的小柜子上，打开抽屉找到密码箱，根据过关秘籍提示找到四处组合密码：壁画上的5、壁画下方墙8、右边灯笼3、盘子附近9，组合密码5938开锁获得钥匙，开门；",
    // level 8
    "1、点击右边的灯泡，花盆边的电池，将灯泡装在左边的电灯，获得的密码192，将密码输入电视下方获得密码8892；" "\n"
    "2、将右侧壁画拼完整出现保险箱，将密码输入保险箱获得电视遥控器；" "\n"
    "3、将电池装入遥控器，根据左侧书本的提示将电视声音调至100，震破鱼缸获得钥匙开门；",
    // level 9
    "1、第一个抽屉获得CD，将CD放入黑胶唱机，获得第一张密码，书柜右侧最上方获得第二张密码，将两张密码对应起来1234567对应的英文密码VICTORY，使用密码打开柜子的密码锁获得螺丝刀；" "\n"
    "2、根据左侧三张图提示获得密码951、使用密码打开密码箱，然后使用螺丝刀撬开螺丝获得钥匙开门过关；",
    // level 10
    "1、获得花瓶中的铲子，使用铲子凿开花瓶上方标记的墙，获得密码提示红、黄、绿、蓝、及动物后面的一根类似眉毛的木棍；" "\n"
    "2、将右侧四根柱子上的颜色调为红、黄、绿、蓝，获得黄色眼睛标示牌，将标示牌放在右侧人像的头顶上；" "\n"
    "3、将木乃伊棺材左侧人像图案全部点亮获得法老棍，将法老棍放在左侧人像手中，获得门正下方的蓝色眼珠；" "\n"
    "4、点击右侧人像的眼睛，将获得的眼框、眉毛、眼珠放在右侧石头上，获得钥匙开门；",
    // level 11
    "亲，自己琢磨吧。。。",
    // level 12
    "亲，自己琢磨吧。。。",
  };
  return texts;
}

tips::tips() : rt::MovieClip("tips") {
  // Starting with the leading "|" lets each paid level append "n|", so paying for level 3 gives
  // "|3|".
  levelpassstr = "|";
  rt::SharedObject& so = store();
  // A stored entry of another type counts as absent and gets the start
  // value, as a missing one does.
  if (const std::optional<std::string> paid = storedText("levelpassed")) {
    levelpassstr = *paid;
  } else {
    so.data.set("levelpassed", rt::Value("|"));
    so.flush();
  }
  rt::trace("new:" + so.data.get("levelpassed").toString());

  helpbtn = &child<rt::SimpleButton>("helpbtn");
  helptxt = &child<rt::TextField>("helptxt");
  // Only the button is hidden; the store is still read and the click listener is still added.
  if (gameconfig::languagestr != "zh-CN" && gameconfig::languagestr != "zh-TW") visible = false;

  cntxtarr.assign(walkThroughs().begin(), walkThroughs().end());

  if (const std::optional<int> credits = storedWhole("tipscount")) {
    tipscount = *credits;
  } else {
    // A new player starts with two free hints.
    tipscount = 2;
    so.data.set("tipscount", rt::Value(tipscount));
    so.flush();
  }
  helptxt->text = counterText(tipscount);
  helpbtn->addEventListener(rt::MouseEvent::CLICK, rt::Listener(this, &tips::onhelp));
}

tips::~tips() = default;

void tips::onhelp(rt::MouseEvent*) {
  // One dialog at a time: a press while one is open does nothing.
  if (showmc) return;
  const int level = gameconfig::levelnum;
  // The bars on both sides keep levels apart: in "|11|", the mark "|1|" for level 1 is not found.
  const std::string mark = "|" + std::to_string(level) + "|";
  rt::trace("tmplevel:" + mark);
  // Outside a level there is no walk-through to show or to pay for.
  if (level < 1 || level > static_cast<int>(cntxtarr.size())) return;

  rt::SharedObject& so = store();
  const bool unpaid = levelpassstr.find(mark) == std::string::npos;
  // No credits on an unpaid level: the count is brought to 0, so a stored negative count is
  // cleared, and the rate offer is built.
  if (tipscount <= 0 && unpaid) {
    showmctype = 1;
    so.data.set("tipscount", rt::Value(0));
    tipscount = 0;
    so.flush();
    // With the offer switched off, nothing opens and the counter text is left as it was.
    if (gameconfig::rateconfig == 0) return;
    tittlestr = "提示";
    contentstr = "亲!\n\n五星好评可获得免费提示哦！";
    if (storedTrue("hasrate")) contentstr += "\n\n但是你已获得提示！";
  } else {
    // A level already in levelpassstr is shown again without charge.
    if (unpaid) {
      --tipscount;
      levelpassstr += std::to_string(level) + "|";
      so.data.set("levelpassed", rt::Value(levelpassstr));
      so.flush();
    }
    showmctype = 0;
    so.data.set("tipscount", rt::Value(tipscount));
    so.flush();
    tittlestr = "提示";
    contentstr = cntxtarr[level - 1];
  }

  // The dialog takes the title, text and kind set by the branch above.
  showmc = std::make_shared<helpbox>(tittlestr, contentstr, showmctype);
  showmc->name = "showmc";
  showmc->ratebtn->addEventListener(rt::MouseEvent::CLICK, rt::Listener(this, &tips::onrate));
  showmc->closebtn->addEventListener(rt::MouseEvent::CLICK, rt::Listener(this, &tips::oncloseshow));
  addChild(showmc);
  // The dialog's origin goes to the origin of the button's parent.
  showmc->x -= x;
  showmc->y -= y;
  // Updates the counter, since the pay branch may have used up a credit.
  helptxt->text = counterText(tipscount);
}

void tips::onrate(rt::MouseEvent&) {
  rt::SharedObject& so = store();
  if (!storedTrue("hasrate")) {
    // Adds three credits, capped at INT_MAX rather than wrapping: INT_MAX − 1 becomes INT_MAX.
    tipscount = tipscount > INT_MAX - 3 ? INT_MAX : tipscount + 3;
    helptxt->text = counterText(tipscount);
    so.data.set("tipscount", rt::Value(tipscount));
    so.data.set("hasrate", rt::Value(true));
    so.flush();
  }
  // Closing must come first, because onhelp does nothing while showmc is set. The reopened dialog
  // then shows the walk-through, charged if the level is unpaid, or the offer again if there are
  // still no credits.
  oncloseshow(nullptr);
  onhelp(nullptr);
  Rate_Box::showRating();
}

void tips::oncloseshow(rt::MouseEvent*) {
  // A second close, or a close with no dialog open, does nothing.
  if (!showmc) return;
  showmc->closebtn->removeEventListener(rt::MouseEvent::CLICK, rt::Listener(this, &tips::oncloseshow));
  removeChild(*showmc);
  showmc.reset();
}

}  // namespace publisher
