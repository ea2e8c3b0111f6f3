#include "art/skill_fx.hpp"

#include "art/kit.hpp"
#include "engine/core/data_table.hpp"

#include <cctype>
#include <map>
#include <memory>
#include <set>

namespace zerav::SkillFx {

namespace {

using Releases = std::map<std::string_view, double>;

const Releases TECHNIQUE = {{"kaelen", 0.15}, {"suyin", 0.267}, {"bram", 0.167},  {"lyra", 0.233},
                            {"sora", 0.167},  {"vael", 0.2},    {"thorne", 0.15}, {"mei", 0.183}};
const Releases WHIRL = {{"kaelen", 0.2}, {"suyin", 0.283}, {"bram", 0.25},    {"lyra", 0.317},
                        {"sora", 0.25},  {"vael", 0.267},  {"thorne", 0.233}, {"mei", 0.25}};
const Releases BOLT = {{"kaelen", 0.15}, {"suyin", 0.25}, {"bram", 0.2},   {"lyra", 0.233},
                       {"sora", 0.3},    {"vael", 0.2},   {"thorne", 0.2}, {"mei", 0.2}};
const Releases ULTIMATE = {{"suyin", 0.3}, {"kaelen", 0.183}, {"bram", 0.567},   {"lyra", 0.567},
                           {"sora", 0.4},  {"vael", 0.567},   {"thorne", 0.367}, {"mei", 0.5}};

double from(const Releases& table, std::string_view hero, double fallback) {
  const auto it = table.find(hero);
  return it == table.end() ? fallback : it->second;
}

// The ids of the effect manifest, read on first need.
const std::set<std::string, std::less<>>& manifest_ids() {
  static const JsonTable table("data/vfx_manifest.json");
  static std::shared_ptr<const std::set<std::string, std::less<>>> ids;
  static std::shared_ptr<const Value> seen;
  auto raw = table.get();
  if (!ids || raw != seen) {
    auto out = std::make_shared<std::set<std::string, std::less<>>>();
    if (raw && raw->is_list()) {
      for (const Value& e : raw->list()) {
        if (e.is_dict()) {
          if (const Value* id = e.dict().find("id"); id && id->is_text())
            out->insert(id->as_text());
        }
      }
    }
    ids = out;
    seen = raw;
  }
  return *ids;
}

std::string own(std::string_view prefix, std::string_view hero) {
  std::string id(prefix);
  if (!hero.empty()) {
    id += static_cast<char>(std::toupper(static_cast<unsigned char>(hero[0])));
    id += hero.substr(1);
  }
  return manifest_ids().count(id) ? id : std::string();
}

}  // namespace

const Profile& profile(std::string_view hero) {
  for (const Profile& p : PROFILES)
    if (p.hero == hero) return p;
  return PROFILES[0];
}

glm::vec3 main_color(std::string_view hero) {
  return glm::vec3(Kit::color(profile(hero).main));
}

double technique_release(std::string_view hero) {
  return from(TECHNIQUE, hero, 0.15);
}

double slot_release(std::string_view hero, std::string_view kind) {
  return from(kind == "bolt" ? BOLT : WHIRL, hero, 0.15);
}

double ultimate_release(std::string_view hero) {
  return from(ULTIMATE, hero, 0.3);
}

double slot_lift(std::string_view kind) {
  return kind == "whirl" ? 0.9 : 1.0;
}

double ultimate_lift(std::string_view hero) {
  return hero == "suyin" ? 0.1 : 1.0;
}

std::string technique_effect(std::string_view hero) {
  return own(TECHNIQUE_PREFIX, hero);
}

std::string slot_effect(std::string_view hero, std::string_view kind) {
  if (kind == "whirl") return own(WHIRL_PREFIX, hero);
  if (kind == "bolt") return own(BOLT_PREFIX, hero);
  return {};
}

std::string ultimate_effect(std::string_view hero) {
  return own(ULTIMATE_PREFIX, hero);
}

double release(std::string_view hero, std::string_view kind) {
  if (kind == "skill") return technique_effect(hero).empty() ? 0.0 : technique_release(hero);
  if (kind == "whirl" || kind == "bolt")
    return slot_effect(hero, kind).empty() ? 0.0 : slot_release(hero, kind);
  if (kind == "ultimate") return ultimate_effect(hero).empty() ? 0.0 : ultimate_release(hero);
  return 0.0;
}

}  // namespace zerav::SkillFx
