#pragma once
// The movie description: timelines (the main one and clip symbols), their
// frames and labels, and the instances placed on them. See assets/README.md
// for the file format.
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/display.hpp"

namespace rt {

class MovieError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Span {
  int first = 1, last = 1;
  bool contains(int f) const { return f >= first && f <= last; }
};

struct InstanceDef {
  std::string name;
  Kind kind = Kind::Clip;
  std::string className;
  const SymbolDef* symbol = nullptr;  // clips and sprites: their timeline
  std::vector<Span> spans;
  double x = 0, y = 0, width = 0, height = 0;
  std::string text;   // what it shows
  std::string value;  // a text field's initial text
  bool visible = true;
  bool mouseEnabled = true;
  /// Index of the span holding frame f, or -1.
  int spanAt(int f) const {
    for (size_t i = 0; i < spans.size(); ++i)
      if (spans[i].contains(f)) return static_cast<int>(i);
    return -1;
  }
};

struct SymbolDef {
  std::string name;
  std::string className;
  int frames = 1;
  bool plays = false;
  std::map<std::string, int, std::less<>> labels;
  std::vector<std::pair<Span, std::string>> frameText;
  std::vector<InstanceDef> instances;
  /// For each frame f (index f - 1), the indexes of the instances placed on
  /// it, in stacking order; filled by the loader.
  std::vector<std::vector<int>> onFrame;

  /// What frame f shows ("" if the description says nothing).
  std::string text(int f) const;
  /// The label on exactly frame f ("" if none).
  std::string labelAt(int f) const;
};

class Movie {
 public:
  /// Loads and validates description files given as (file name, JSON text);
  /// a fault raises MovieError naming the file and the place.
  static std::shared_ptr<Movie> load(const std::vector<std::pair<std::string, std::string>>& files);
  /// Loads every *.json file of a folder, in name order.
  static std::shared_ptr<Movie> loadDirectory(const std::filesystem::path& dir);

  const SymbolDef* symbol(std::string_view name) const;
  const SymbolDef* symbolForClass(std::string_view className) const;
  /// The main timeline ("main").
  const SymbolDef& main() const;

  double stageWidth = 800, stageHeight = 480, frameRate = 30;

 private:
  std::map<std::string, std::unique_ptr<SymbolDef>, std::less<>> symbols_;
  std::map<std::string, const SymbolDef*, std::less<>> byClass_;
};

}  // namespace rt
