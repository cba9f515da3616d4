#pragma once
// The display list: objects, containers, buttons, text fields, sprites, clips
// with timelines, and the stage.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.hpp"
#include "platform/events.hpp"
#include "platform/graphics.hpp"
#include "platform/value.hpp"

namespace rt {

struct InstanceDef;
struct SymbolDef;
class DisplayObjectContainer;
class Stage;
class Runtime;

enum class Kind { Shape, Bitmap, Text, Button, Sprite, Clip, Loader, Stage };
const char* kindName(Kind k);

class DisplayObject : public EventDispatcher, public std::enable_shared_from_this<DisplayObject> {
 public:
  DisplayObject() = default;
  ~DisplayObject() override;

  virtual Kind kind() const = 0;
  virtual bool interactive() const { return false; }

  std::string name;
  double x = 0, y = 0, width = 0, height = 0, rotation = 0, alpha = 1;
  bool visible = true;
  bool cacheAsBitmap = false;
  std::shared_ptr<DisplayObject> mask;

  /// Library class name (empty for plain instances).
  std::string className;
  /// What the authored art shows, since there is no art.
  std::string description;
  /// The authored placement this object was created from (null if made by code).
  const InstanceDef* def = nullptr;

  DisplayObjectContainer* parent() const { return parent_; }
  Stage* stage() const;
  /// Position of the object's origin on the stage.
  double stageX() const;
  double stageY() const;
  /// Dotted path of names from the root timeline ("valikud.goTo").
  std::string path() const;
  /// Visible itself and through every ancestor.
  bool visibleOnStage() const;

  /// Dispatches along the path target, ancestors, stage (fixed at the start).
  bool dispatchEvent(Event& e) override;

 protected:
  friend class DisplayObjectContainer;
  friend class MovieClip;
  friend class Runtime;
  DisplayObjectContainer* parent_ = nullptr;
};

class InteractiveObject : public DisplayObject {
 public:
  bool interactive() const override { return true; }
  bool mouseEnabled = true;
};

class DisplayObjectContainer : public InteractiveObject {
 public:
  ~DisplayObjectContainer() override;
  bool mouseChildren = true;

  DisplayObject& addChild(std::shared_ptr<DisplayObject> child);
  DisplayObject& addChildAt(std::shared_ptr<DisplayObject> child, size_t index);
  /// Removes a child; a non-child raises the runtime's argument error.
  std::shared_ptr<DisplayObject> removeChild(DisplayObject& child);
  std::shared_ptr<DisplayObject> removeChildAt(size_t index);
  bool contains(const DisplayObject* o) const;
  size_t numChildren() const { return children_.size(); }
  DisplayObject& getChildAt(size_t index) const;
  int getChildIndex(const DisplayObject& child) const;
  /// The first child of that name, or null.
  DisplayObject* getChildByName(std::string_view name) const;
  const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }

  /// Named lookup: the child of that name, or the null-reference error.
  DisplayObject& child(std::string_view name) const;
  template <class T>
  T& child(std::string_view name) const {
    auto* p = dynamic_cast<T*>(&child(name));
    if (!p) throw TypeError(std::string(name));
    return *p;
  }
  /// A dotted path of names below this container, or null.
  DisplayObject* find(std::string_view dottedPath) const;

 protected:
  std::vector<std::shared_ptr<DisplayObject>> children_;
};

class Shape : public DisplayObject {
 public:
  Kind kind() const override { return Kind::Shape; }
  Graphics graphics;
};

class SimpleButton : public InteractiveObject {
 public:
  Kind kind() const override { return Kind::Button; }
  bool enabled = true;
  bool useHandCursor = true;
};

class TextField : public InteractiveObject {
 public:
  Kind kind() const override { return Kind::Text; }
  std::string text;
  std::string htmlText;
  bool selectable = true;
  bool multiline = false;
  bool wordWrap = false;
  uint32_t textColor = 0;
  void appendText(const std::string& t) { text += t; }
};

class Sprite : public DisplayObjectContainer {
 public:
  Kind kind() const override { return Kind::Sprite; }
  Graphics graphics;
  bool buttonMode = false;
};

/// A clip with a timeline. Frames count from 1; frame scripts are registered
/// by zero-based index and run once each time the playhead enters the frame.
class MovieClip : public Sprite {
 public:
  /// Binds to the symbol the runtime is placing, or else to the symbol of the
  /// library class `className`, or else to an empty one-frame timeline.
  explicit MovieClip(std::string_view className = {});
  ~MovieClip() override;
  Kind kind() const override { return Kind::Clip; }

  int currentFrame() const { return currentFrame_; }
  int totalFrames() const;
  /// Label of the current frame or the nearest labelled frame before it ("" if none).
  std::string currentLabel() const;
  /// Label of exactly the current frame ("" if none).
  std::string currentFrameLabel() const;
  bool isPlaying() const { return playing_; }
  /// The frame a label names; ArgumentError if there is none.
  int frameOfLabel(std::string_view label) const;

  void gotoAndStop(int frame);
  void gotoAndStop(std::string_view label);
  void gotoAndStop(const char* label) { gotoAndStop(std::string_view(label)); }
  void gotoAndStop(const Value& frameOrLabel);
  void gotoAndPlay(int frame);
  void gotoAndPlay(std::string_view label);
  void gotoAndPlay(const char* label) { gotoAndPlay(std::string_view(label)); }
  void nextFrame();
  void prevFrame();
  void stop() { setPlaying(false); }
  void play() { setPlaying(true); }

  void addFrameScript(int index, std::function<void()> script);
  void addFrameScripts(std::vector<std::pair<int, std::function<void()>>> scripts);
  bool hasFrameScript(int index) const { return scripts_.count(index) != 0; }

  const SymbolDef* symbol() const { return symbol_; }
  /// What the current frame shows ("" when the description says nothing).
  std::string frameText() const;

  /// One frame of play (called by the runtime's tick when playing).
  void advance();
  /// Runs the current frame's script if it has not run for this entry yet.
  void runPendingScript();

 private:
  void enterFrame(int frame);
  void setPlaying(bool on);
  void place(int from, int to);
  std::shared_ptr<DisplayObject> create(const InstanceDef& d);

  const SymbolDef* symbol_ = nullptr;
  int currentFrame_ = 1;
  bool playing_ = false;
  bool scriptPending_ = true;
  std::map<int, std::function<void()>> scripts_;
  struct Placed {
    std::weak_ptr<DisplayObject> obj;
    int span = -1;
  };
  std::vector<Placed> placed_;  // parallel to symbol_->instances
};

class Stage : public DisplayObjectContainer {
 public:
  Kind kind() const override { return Kind::Stage; }
  double frameRate = 30;
  std::string scaleMode = "showAll";
  std::string quality = "high";
  bool showDefaultContextMenu = true;
  double mouseX = 0, mouseY = 0;
  double stageWidth = 800, stageHeight = 480;
};

namespace StageScaleMode {
inline constexpr const char* EXACT_FIT = "exactFit";
inline constexpr const char* SHOW_ALL = "showAll";
inline constexpr const char* NO_SCALE = "noScale";
}  // namespace StageScaleMode
namespace StageQuality {
inline constexpr const char* BEST = "best";
inline constexpr const char* HIGH = "high";
}  // namespace StageQuality

/// Whether the player can touch the object: an interactive, mouse-enabled
/// object on the stage, visible with all its ancestors, whose ancestors let
/// the mouse through to their children.
bool touchable(const DisplayObject& o);

/// Gives an object its authored name, place, size, visibility and text.
void applyPlacement(DisplayObject& obj, const InstanceDef& d);

/// Calls f on every object below (and including) root, depth first.
void forEachObject(DisplayObject& root, const std::function<void(DisplayObject&)>& f);

}  // namespace rt
