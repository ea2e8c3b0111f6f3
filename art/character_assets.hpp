// A hero's asset rig: finding its model file, gathering one clip per body state from the model
// and from clip folders, retargeting foreign clips by bone key, the state machine over twelve
// states with a cross-fade for every pair, the upper-body one-shot layers over it, and sockets
// on named bones. Functions without state; everything runs once when a body is created.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/anim/anim_tree.hpp"
#include "engine/anim/clip.hpp"
#include "engine/anim/skeleton.hpp"
#include "engine/core/node3d.hpp"

namespace zerav::Assets {

inline constexpr std::string_view DIR = "assets/characters/";
inline constexpr std::array<std::string_view, 4> MODELS = {"rigged.fbx", "rigged.glb", "rigged.scn",
                                                           "tpose.glb"};
inline constexpr std::string_view MELEE_DIR = "assets/characters/shared/melee/";
inline constexpr std::string_view BASE_DIR = "assets/characters/vael/anims/";
inline constexpr std::string_view LIBRARY = "zerav";

struct StateClip {
  std::string_view state;
  std::string_view clip;
  std::array<std::string_view, 2> fallbacks;  // empty entries unused
  bool looped;
  double action_time;  // 0: not an action
};
inline constexpr std::array<StateClip, 11> CLIPS = {{
    {"idle", "idle", {}, true, 0.0},
    {"run", "run", {}, true, 0.0},
    {"jump", "jump", {"run", ""}, true, 0.0},
    {"flip", "double_jump", {"jump", ""}, false, 0.6},
    {"fly", "fly_qinggong", {"jump", "run"}, true, 0.0},
    {"attack", "attack_basic", {}, false, 0.8},
    {"skill", "skill_1", {"attack", ""}, false, 0.8},
    {"whirl", "skill_2", {"skill", "attack"}, false, 0.8},
    {"mine", "mine_crystal", {}, true, 0.0},
    {"dash", "dash", {"run", ""}, true, 0.0},
    {"land", "land", {}, false, 0.2},
}};
inline constexpr std::array<std::string_view, 3> STRIKES = {"attack", "skill", "whirl"};
inline constexpr std::string_view REPEAT_OF_ATTACK = "attack_b";
inline constexpr float STRIKE_IN = 0.08f;
inline constexpr float STRIKE_OUT = 0.22f;
inline constexpr float FADE = 0.12f;
inline constexpr float TORSO_FADE_IN = 0.08f;
inline constexpr float TORSO_FADE_OUT = 0.15f;
inline constexpr std::array<std::string_view, 4> LEG_WORDS = {"Hips", "Leg", "Foot", "Toe"};
inline constexpr double MAX_RUN_PACE = 1.6;

using ClipMap = std::map<std::string, std::shared_ptr<anim::Clip>, std::less<>>;
// The action time of a hero's action from the strike timing table, when an owner has one.
using ActionTimes = std::map<std::string, double, std::less<>>;

// The part of a bone name after its last underscore, else the whole name.
std::string_view bone_key(std::string_view bone);
bool is_leg_bone(std::string_view bone);
bool is_strike(std::string_view state);
double run_pace(std::string_view hero);
float fade(std::string_view from, std::string_view to);
std::string layer_name(std::string_view key);

// A copy of `clip` that plays in place on `target`: hips kept over their first key, tracks
// pointed at the target's bones of the same key, the hips height scaled between the rigs.
std::shared_ptr<anim::Clip> retarget(const anim::Clip& clip, const anim::Skeleton* source,
                                     const anim::Skeleton* target);
// The clips found in the hero's folders for the states the model lacks.
ClipMap gather(Node3D& model, std::string_view hero);
// Builds the tree "Estados" on the model; null when no state found a clip.
anim::AnimationTree* animate(Node3D& model, const ClipMap& clips = {}, std::string_view hero = "",
                             const ActionTimes& times = {});
// The hero's model with its tree built, or null (the body then builds its procedural figure).
std::unique_ptr<Node3D> load_model(std::string_view hero);

anim::StateMachine* playback(anim::AnimationTree* tree);
bool has_torso(const anim::AnimationTree* tree, std::string_view key);
void torso(anim::AnimationTree* tree, std::string_view key, bool on);
// Attachment points named after the sockets, on the first bone ending with each suffix.
std::vector<std::pair<std::string, anim::BoneAttachment*>> bone_sockets(
    Node3D& model, const std::vector<std::pair<std::string, std::string>>& sockets);

}  // namespace zerav::Assets
