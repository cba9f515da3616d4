/*
 * Makes level 10's library clips known to the runtime by name. The five slot classes are built by
 * their own constructors. Thirteen further names, the eye stone, pillars and tablets, all become
 * StillClip objects held on frame 1.
 */
#include "levels/level10/clips.hpp"

#include "platform/runtime.hpp"

namespace levels::level10 {

namespace {
template <class C>
void add(rt::Runtime& runtime, const char* name) {
  runtime.registerClass(name, [] { return std::make_shared<C>(); });
}
/// A clip of the tomb that stands still on frame 1.
void still(rt::Runtime& runtime, const char* name) {
  // The lambda captures its own std::string copy of the name, so each factory keeps the name for
  // every later creation.
  runtime.registerClass(name, [n = std::string(name)] { return std::make_shared<StillClip>(n, std::initializer_list<int>{1}); });
}
}  // namespace

void registerClasses(rt::Runtime& runtime) {
  add<asi1_10_189>(runtime, "asi1_10_189");
  add<asi2_10_188>(runtime, "asi2_10_188");
  add<asi3_10_190>(runtime, "asi3_10_190");
  add<asi4_10_191>(runtime, "asi4_10_191");
  add<asi5_10_192>(runtime, "asi5_10_192");
  for (const char* name : {"Symbol29_193", "kkdkdk_194", "kkdkdkcopy3_195", "kkdkdkcopy4_196", "las2_199", "las7_201",
                           "las3_202", "las4_203", "las9_204", "las10_205", "las11_206", "las6_207", "las12_208"})
    still(runtime, name);
}

}  // namespace levels::level10
