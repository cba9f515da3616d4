/*
 * Builds a Movie from JSON description files. Builder.readSymbol reads each file's symbols in the
 * order the files are given and merges a symbol named in several files, while its instance entries
 * are only queued raw. Builder.resolve reads those entries once every file is in, turning inline
 * clip content into anonymous symbols. It then checks symbol references, frame spans and labels
 * against the final frame counts and lists which instances stand on each frame. Any error is
 * thrown as MovieError naming the file and the place in it, and the finished Movie finds symbols
 * by name or by class, with 'main' required.
 */
#include "platform/movie.hpp"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace rt {

using json = nlohmann::json;

// Returns the text of the first entry whose span holds frame f, or empty when none does. Spans
// from different frameText keys may overlap, and then the entry added first wins.
std::string SymbolDef::text(int f) const {
  for (const auto& [span, t] : frameText)
    if (span.contains(f)) return t;
  return {};
}

// Returns a label set on frame f, the first met in the labels' iteration order when several are;
// empty when none is.
std::string SymbolDef::labelAt(int f) const {
  for (const auto& [l, fr] : labels)
    if (fr == f) return l;
  return {};
}

namespace {

// An instance entry cannot be read until every file is in, because it may name a symbol defined
// later. So it is kept as JSON, with its file and its symbol's place for error messages.
struct RawInstance {
  json j;
  std::string file;
  std::string where;
};

// Gathers symbols across all files. The maps keyed by symbol name let each file add to a symbol,
// and errors found in resolve can still name the file a value came from.
struct Builder {
  std::map<std::string, std::unique_ptr<SymbolDef>, std::less<>> symbols;
  // Raw instance entries by symbol, resolved after every file is read.
  std::map<std::string, std::vector<RawInstance>> rawInstances;
  // A frame count given again in another file must match the one recorded here.
  std::map<std::string, std::string> frameCountFile;  // where each symbol's frame count was given
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> symbolRefs;  // symbol -> (file, where)
  // Numbers anonymous symbols so that two inline clips with the same instance name stay distinct.
  int anon = 0;
  // Keys are the symbol name, a newline, then either a label or '#' and a frameText index.
  std::map<std::string, std::string> placeOf;  // file of each label and frame text, by symbol

  [[noreturn]] static void fail(const std::string& file, const std::string& where, const std::string& what) {
    throw MovieError(file + ": " + where + ": " + what);
  }

  // Accepts a number or a comma list of frames and ranges, spaces ignored. For example "4-18, 20"
  // gives {4,18} and {20,20}, and 7 gives {7,7}. "3-", "-3" and "4x" are bad spans, "5-3" is an
  // empty one, and "4-8,6" overlaps itself.
  static std::vector<Span> parseSpans(const json& at, const std::string& file, const std::string& where) {
    std::vector<Span> out;
    std::string s;
    if (at.is_number_integer()) s = std::to_string(at.get<int>());
    else if (at.is_string()) s = at.get<std::string>();
    else fail(file, where, "\"at\" must be a frame number or a text such as \"4-18,20\"");
    std::stringstream ss(s);
    std::string part;
    while (std::getline(ss, part, ',')) {
      part.erase(std::remove(part.begin(), part.end(), ' '), part.end());
      if (part.empty()) continue;
      Span sp;
      try {
        size_t dash = part.find('-');
        size_t used = 0;
        if (dash == std::string::npos) {
          sp.first = sp.last = std::stoi(part, &used);
          // std::stoi stops at the first non-digit, so a part it reads only in part ("4x": 1 of 2
          // chars) is refused.
          if (used != part.size()) throw std::invalid_argument(part);
        } else {
          sp.first = std::stoi(part.substr(0, dash), &used);
          if (used != dash) throw std::invalid_argument(part);
          std::string rest = part.substr(dash + 1);
          sp.last = std::stoi(rest, &used);
          if (used != rest.size()) throw std::invalid_argument(part);
        }
      } catch (const std::exception&) {
        fail(file, where, "bad frame span \"" + part + "\"");
      }
      if (sp.last < sp.first) fail(file, where, "empty frame span \"" + part + "\"");
      out.push_back(sp);
    }
    if (out.empty()) fail(file, where, "no frames in \"at\"");
    // Every pair is compared, which is quadratic in the number of spans.
    for (size_t i = 0; i < out.size(); ++i)
      for (size_t k = i + 1; k < out.size(); ++k)
        if (out[i].first <= out[k].last && out[k].first <= out[i].last)
          fail(file, where, "overlapping spans in \"" + s + "\"");
    return out;
  }

  // The symbol is created on its first mention, so definitions of one name in several files, or
  // references made before the definition, all share one SymbolDef.
  SymbolDef& symbolNamed(const std::string& name) {
    auto& p = symbols[name];
    if (!p) {
      p = std::make_unique<SymbolDef>();
      p->name = name;
    }
    return *p;
  }

  // Class and plays given later replace earlier values, while labels and frame text accumulate; a
  // label defined twice, even in different files, fails.
  void readSymbol(const std::string& name, const json& j, const std::string& file) {
    const std::string where = "symbol '" + name + "'";
    if (!j.is_object()) fail(file, where, "must be an object");
    SymbolDef& s = symbolNamed(name);
    if (j.contains("frames")) {
      int n = j.at("frames").get<int>();
      if (n < 1) fail(file, where, "frame count must be at least 1");
      auto it = frameCountFile.find(name);
      if (it != frameCountFile.end() && s.frames != n)
        fail(file, where, "frame count " + std::to_string(n) + " differs from " + std::to_string(s.frames) +
                              " given in " + it->second);
      s.frames = n;
      frameCountFile[name] = file;
    }
    if (j.contains("class")) s.className = j.at("class").get<std::string>();
    if (j.contains("plays")) s.plays = j.at("plays").get<bool>();
    if (j.contains("labels")) {
      for (auto& [label, fr] : j.at("labels").items()) {
        if (s.labels.count(label)) fail(file, where, "duplicate label \"" + label + "\"");
        s.labels[label] = fr.get<int>();
        // The file is recorded so that resolve can name it when the label's frame proves out of
        // range.
        placeOf[name + '\n' + label] = file;
      }
    }
    if (j.contains("frameText")) {
      for (auto& [key, t] : j.at("frameText").items())
        for (const Span& sp : parseSpans(json(key), file, where + " frameText")) {
          // The index is taken before emplace_back, so it matches the index this entry receives
          // and that resolve looks up.
          placeOf[name + "\n#" + std::to_string(s.frameText.size())] = file;
          s.frameText.emplace_back(sp, t.get<std::string>());
        }
    }
    if (j.contains("instances")) {
      for (size_t i = 0; i < j.at("instances").size(); ++i)
        rawInstances[name].push_back({j.at("instances")[i], file, where});
    }
  }

  static Kind parseKind(const std::string& k, const std::string& file, const std::string& where) {
    static const std::map<std::string, Kind> kinds{{"button", Kind::Button}, {"clip", Kind::Clip},
                                                   {"text", Kind::Text},     {"bitmap", Kind::Bitmap},
                                                   {"shape", Kind::Shape},   {"sprite", Kind::Sprite}};
    auto it = kinds.find(k);
    if (it == kinds.end()) fail(file, where, "unknown kind \"" + k + "\"");
    return it->second;
  }

  // Reads one instance entry into symbol `owner`; inline clip content becomes
  // an anonymous symbol whose own instances are read the same way.
  void readInstance(const std::string& owner, const RawInstance& r) {
    const json& j = r.j;
    if (!j.is_object() || !j.contains("name")) fail(r.file, r.where, "an instance needs a \"name\"");
    InstanceDef d;
    d.name = j.at("name").get<std::string>();
    std::string where = r.where + " instance '" + d.name + "'";
    // A dot is refused as well as an empty name.
    if (d.name.empty() || d.name.find('.') != std::string::npos) fail(r.file, where, "bad instance name");
    d.kind = parseKind(j.value("kind", std::string("clip")), r.file, where);
    d.className = j.value("class", std::string());
    d.x = j.value("x", 0.0);
    d.y = j.value("y", 0.0);
    d.width = j.value("w", 0.0);
    d.height = j.value("h", 0.0);
    d.text = j.value("text", std::string());
    d.value = j.value("value", std::string());
    d.visible = j.value("visible", true);
    d.mouseEnabled = j.value("mouseEnabled", true);
    if (j.contains("at")) d.spans = parseSpans(j.at("at"), r.file, where);
    std::string symName;
    // Only recorded here; resolve checks the name once every file is read.
    if (j.contains("symbol")) {
      symName = j.at("symbol").get<std::string>();
      symbolRefs[symName].push_back({r.file, where});
    } else if (j.contains("frames") || j.contains("children") || j.contains("frameText") || j.contains("labels") ||
               j.contains("plays")) {
      symName = owner + "/" + d.name + "#" + std::to_string(++anon);
      json sj = json::object();
      for (const char* k : {"frames", "frameText", "labels", "plays"})
        if (j.contains(k)) sj[k] = j.at(k);
      if (!d.className.empty()) sj["class"] = d.className;
      // The children land in rawInstances through readSymbol and are read in resolve's next round.
      if (j.contains("children")) sj["instances"] = j.at("children");
      readSymbol(symName, sj, r.file);
      frameCountFile.emplace(symName, r.file);
    }
    // With a parent, the entry goes into the timeline of an earlier instance of the same owner
    // bearing that name. Only instances with a symbol are recorded, and the last recorded of that
    // name wins.
    std::string parent = j.value("parent", std::string());
    std::string target = owner;
    if (!parent.empty()) {
      target.clear();
      for (auto& other : pendingOwnerInstances(owner))
        if (other.first == parent) target = other.second;
      if (target.empty()) fail(r.file, where, "child of an unknown instance '" + parent + "'");
    }
    // d has been moved here, so the next line reads the name back from the stored entry.
    pending_[target].push_back({std::move(d), symName, r.file, where});
    // Recorded under the owner, not the target, so later parent names are sought among all of the
    // owner's entries.
    if (!symName.empty()) ownerInstances_[owner].push_back({pending_[target].back().def.name, symName});
  }

  std::vector<std::pair<std::string, std::string>>& pendingOwnerInstances(const std::string& owner) {
    return ownerInstances_[owner];
  }

  // An instance awaiting the checks of the timeline it joins. Its symbol is kept by name until all
  // symbols exist.
  struct Pending {
    InstanceDef def;
    std::string symbol;
    std::string file, where;
  };
  std::map<std::string, std::vector<Pending>> pending_;
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> ownerInstances_;

  // Works in rounds: each batch is moved out, and reading it may queue the children of new
  // anonymous symbols, which the next round takes.
  void resolve() {
    // Entries with a parent refer to instances of the same timeline, so read
    // the entries without one first.
    while (!rawInstances.empty()) {
      auto batch = std::move(rawInstances);
      // The moved-from map has an unspecified state; clearing it gives the loop a defined empty
      // start.
      rawInstances.clear();
      for (auto& [owner, list] : batch) {
        // stable_partition keeps file order within each group, so a parent given with its own
        // parent must still come before its children.
        std::stable_partition(list.begin(), list.end(), [](const RawInstance& r) { return !r.j.contains("parent"); });
        for (auto& r : list) readInstance(owner, r);
      }
    }
    // An unknown symbol is reported at its first reference.
    for (auto& [name, refs] : symbolRefs)
      if (!symbols.count(name)) fail(refs.front().first, refs.front().second, "unknown symbol '" + name + "'");
    for (auto& [owner, list] : pending_) {
      SymbolDef& s = *symbols.at(owner);
      for (auto& p : list) {
        if (!p.symbol.empty()) p.def.symbol = symbols.at(p.symbol).get();
        // A symbol given to a button, text, bitmap or shape fails.
        if (p.def.kind != Kind::Clip && p.def.kind != Kind::Sprite && p.def.symbol)
          fail(p.file, p.where, "only clips and sprites have a timeline");
        // Without "at", the instance spans the whole timeline, frames 1 to frames.
        if (p.def.spans.empty()) p.def.spans.push_back({1, s.frames});
        // For example, "at": "8-12" on a 10-frame timeline fails with "unknown frame 12 (the
        // timeline has 10)".
        for (const Span& sp : p.def.spans)
          if (sp.first < 1 || sp.last > s.frames)
            fail(p.file, p.where,
                 "unknown frame " + std::to_string(sp.first < 1 ? sp.first : sp.last) + " (the timeline has " +
                     std::to_string(s.frames) + ")");
        // One name may be reused on disjoint frames. "ball" at 1-5 and again at 4-9 fails for
        // frames 4-5.
        for (const InstanceDef& o : s.instances) {
          if (o.name != p.def.name) continue;
          for (const Span& a : o.spans)
            for (const Span& b : p.def.spans)
              if (a.first <= b.last && b.first <= a.last)
                fail(p.file, p.where,
                     "overlapping spans of one name (frames " + std::to_string(std::max(a.first, b.first)) + "-" +
                         std::to_string(std::min(a.last, b.last)) + ")");
        }
        s.instances.push_back(std::move(p.def));
      }
    }
    // onFrame[f-1] lists the indices of the instances present on frame f, in instance order.
    // Instance 0 at 1-2 and instance 1 at 2 give {[0],[0,1]}.
    for (auto& [name, s] : symbols) {
      s->onFrame.assign(static_cast<size_t>(s->frames), {});
      for (size_t i = 0; i < s->instances.size(); ++i)
        for (const Span& sp : s->instances[i].spans)
          for (int f = sp.first; f <= sp.last; ++f) s->onFrame[static_cast<size_t>(f - 1)].push_back(static_cast<int>(i));
      // Labels and frame text are checked only here, because the frame count may come from a file
      // read after them.
      for (auto& [label, fr] : s->labels)
        if (fr < 1 || fr > s->frames)
          fail(placeOf[name + '\n' + label], "symbol '" + name + "'",
               "label \"" + label + "\" on unknown frame " + std::to_string(fr));
      for (size_t i = 0; i < s->frameText.size(); ++i) {
        const Span& sp = s->frameText[i].first;
        if (sp.first < 1 || sp.last > s->frames)
          fail(placeOf[name + "\n#" + std::to_string(i)], "symbol '" + name + "'",
               "frame text for unknown frame " + std::to_string(sp.last));
      }
    }
  }
};

}  // namespace

// Files are read in the order given, so a later file's stage values override earlier ones.
std::shared_ptr<Movie> Movie::load(const std::vector<std::pair<std::string, std::string>>& files) {
  Builder b;
  auto movie = std::shared_ptr<Movie>(new Movie());
  for (const auto& [file, text] : files) {
    json j;
    try {
      // A key given twice in one object (a label, say) is an error, not a
      // silent overwrite.
      std::vector<std::set<std::string>> keys;
      // keys holds one set per open object; arrays raise no object events, so the stack stays
      // aligned with the nesting.
      j = json::parse(text, [&](int, json::parse_event_t ev, json& parsed) {
        if (ev == json::parse_event_t::object_start) keys.emplace_back();
        else if (ev == json::parse_event_t::object_end && !keys.empty()) keys.pop_back();
        else if (ev == json::parse_event_t::key && !keys.empty() && !keys.back().insert(parsed.get<std::string>()).second)
          throw MovieError(file + ": duplicate key \"" + parsed.get<std::string>() + "\"");
        // Returning true keeps every parsed value.
        return true;
      });
    } catch (const json::parse_error& e) {
      throw MovieError(file + ": not valid JSON: " + e.what());
    }
    try {
      if (j.contains("stage")) {
        const json& st = j.at("stage");
        movie->stageWidth = st.value("width", movie->stageWidth);
        movie->stageHeight = st.value("height", movie->stageHeight);
        movie->frameRate = st.value("frameRate", movie->frameRate);
      }
      if (j.contains("symbols"))
        for (auto& [name, sj] : j.at("symbols").items()) b.readSymbol(name, sj, file);
    } catch (const json::exception& e) {
      throw MovieError(file + ": " + e.what());
    }
  }
  try {
    // An error here cannot be tied to one file, hence the general prefix.
    b.resolve();
  } catch (const json::exception& e) {
    throw MovieError(std::string("movie description: ") + e.what());
  }
  if (!b.symbols.count("main")) throw MovieError("movie description: no main timeline (symbol 'main')");
  movie->symbols_ = std::move(b.symbols);
  for (auto& [name, s] : movie->symbols_)
    if (!s->className.empty()) movie->byClass_.emplace(s->className, s.get());
  return movie;
}

// Reads only the top level of dir and only .json files. They are sorted by path, so the result
// does not depend on the order the directory lists them in.
std::shared_ptr<Movie> Movie::loadDirectory(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> paths;
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.path().extension() == ".json") paths.push_back(e.path());
  // A directory that cannot be listed leaves the loop empty, and the error is reported here.
  if (ec) throw MovieError(dir.string() + ": " + ec.message());
  std::sort(paths.begin(), paths.end());
  std::vector<std::pair<std::string, std::string>> files;
  for (auto& p : paths) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    files.emplace_back(p.string(), ss.str());
  }
  return load(files);
}

// The transparent comparator lets a string_view be looked up without building a std::string.
const SymbolDef* Movie::symbol(std::string_view name) const {
  auto it = symbols_.find(name);
  return it == symbols_.end() ? nullptr : it->second.get();
}

const SymbolDef* Movie::symbolForClass(std::string_view className) const {
  auto it = byClass_.find(className);
  return it == byClass_.end() ? nullptr : it->second;
}

// at() cannot throw for a Movie from load, which refuses a description without 'main'.
const SymbolDef& Movie::main() const { return *symbols_.at("main"); }

}  // namespace rt
