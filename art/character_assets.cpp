/*
 * Turns a hero's model file and loose clip files into a model with a running animation tree.
 * load_model() tries the model files in order; for each it lets gather() collect clips, which
 * retarget() adapts to the model's skeleton, and animate() build the tree. That tree is a state
 * machine for the whole body with torso layers over it, so a strike can play above moving legs.
 * torso() later fires those layers, and bone_sockets() adds attachment points.
 */
#include "art/character_assets.hpp"

#include <glm/geometric.hpp>

#include <algorithm>

#include "engine/anim/model.hpp"
#include "engine/anim/player.hpp"
#include "engine/core/files.hpp"
#include "engine/import/model_import.hpp"
#include "shared/classes.hpp"

namespace zerav::Assets {

namespace {

struct Pace {
  std::string_view hero;
  double pace;
};
// Times faster than the authored run clip, so each hero's stride matches its ground speed.
constexpr std::array<Pace, 8> RUN_PACE = {{{"kaelen", 1.5},
                                           {"lyra", 1.4},
                                           {"thorne", 1.6},
                                           {"sora", 1.6},
                                           {"vael", 1.6},
                                           {"bram", 1.4},
                                           {"mei", 1.45},
                                           {"suyin", 1.5}}};

bool ends_with(std::string_view s, std::string_view suffix) {
  // The size test comes first because the unsigned subtraction would wrap for a shorter string.
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The clip of a player by its short name in any library ("" first).
std::shared_ptr<anim::Clip> player_clip(const anim::AnimationPlayer* player,
                                        std::string_view name) {
  if (!player) return nullptr;
  // The name is tried as given first, then inside each library in the player's order; the first
  // match wins.
  if (auto c = player->find_clip(name)) return c;
  for (const std::string& lib : player->library_names()) {
    if (auto l = player->library(lib); l && l->has(name)) return l->get(name);
  }
  return nullptr;
}

// The first clip other than "RESET" of the first player in a clip file that has one.
std::shared_ptr<anim::Clip> clip_of_file(Node3D& scene) {
  std::shared_ptr<anim::Clip> found;
  std::vector<Node*> stack{&scene};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    if (auto* p = dynamic_cast<anim::AnimationPlayer*>(n)) {
      // A later player of the same file replaces an earlier one.
      for (const std::string& full : p->clip_list()) {
        if (auto c = p->find_clip(full)) {
          found = c;
          break;
        }
      }
    }
    std::vector<Node*> kids;
    for (Node& c : n->children()) kids.push_back(&c);
    // Children go on the stack in reverse, so they come off in tree order and "later" means later
    // in the tree.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
  return found;
}

// The bones a torso layer may move: those the clip animates, less the legs, which stay with the
// state machine.
std::vector<std::string> non_leg_bones(const anim::Clip& clip) {
  std::vector<std::string> out;
  for (const std::string& b : clip.bones())
    if (!is_leg_bone(b)) out.push_back(b);
  return out;
}

}  // namespace

// Drops everything up to the last underscore, so "rig_LeftArm" and "LeftArm" share one key and
// skeletons with different prefixes can be matched.
std::string_view bone_key(std::string_view bone) {
  const size_t at = bone.rfind('_');
  return at == std::string_view::npos ? bone : bone.substr(at + 1);
}

bool is_leg_bone(std::string_view bone) {
  // A track without a bone name counts as leg, which keeps it out of the torso layers.
  if (bone.empty()) return true;
  return std::any_of(LEG_WORDS.begin(), LEG_WORDS.end(),
                     [&](std::string_view w) { return bone.find(w) != std::string_view::npos; });
}

bool is_strike(std::string_view state) {
  return std::find(STRIKES.begin(), STRIKES.end(), state) != STRIKES.end() ||
         state == REPEAT_OF_ATTACK;
}

double run_pace(std::string_view hero) {
  for (const Pace& p : RUN_PACE)
    if (p.hero == hero) return std::clamp(p.pace, 1.0, MAX_RUN_PACE);
  return 1.0;
}

float fade(std::string_view from, std::string_view to) {
  // The target is tested first, so going from one strike to another uses STRIKE_IN.
  if (is_strike(to)) return STRIKE_IN;
  if (is_strike(from)) return STRIKE_OUT;
  return FADE;
}

// animate() names the layers with this, and has_torso() and torso() look them up with it, so a
// change here reaches all three.
std::string layer_name(std::string_view key) {
  if (key == "draw") return "desenfunde";
  if (key == "sheathe") return "guardado";
  return "torso_" + std::string(key);
}

std::shared_ptr<anim::Clip> retarget(const anim::Clip& clip, const anim::Skeleton* source,
                                     const anim::Skeleton* target) {
  // Works on a copy, leaving the source clip as it was.
  auto out = clip.duplicate();
  for (anim::Track& t : out->tracks) {
    if (t.kind != anim::TrackKind::POSITION || !ends_with(t.bone, "Hips") || t.vec.empty())
      continue;
    const glm::vec3 first = t.vec.front();
    // Pins the hips' ground position to the first key and keeps the height, so the clip bobs but
    // does not carry the body away. Keys (0, 1, 0) and (0.2, 1.1, 2) become (0, 1, 0) and (0, 1.1,
    // 0). This also happens when a skeleton is absent.
    for (glm::vec3& v : t.vec) v = {first.x, v.y, first.z};
  }
  if (!source || !target) return out;
  std::map<std::string, std::string, std::less<>> by_key;
  for (size_t i = 0; i < target->bone_count(); ++i) {
    const std::string& name = target->bone(static_cast<int>(i)).name;
    // If two bones share a key, the later one in the skeleton wins.
    by_key[std::string(bone_key(name))] = name;
  }
  // Runs backwards because removing a track shifts those after it. The test before the decrement
  // also copes with an empty list.
  for (size_t i = out->tracks.size(); i-- > 0;) {
    anim::Track& t = out->tracks[i];
    const std::string_view key = bone_key(t.bone);
    const auto it = by_key.find(key);
    // Tracks for bones the target lacks are dropped, and so are positions other than the hips', so
    // the target keeps its own limb lengths.
    if (it == by_key.end() || (t.kind == anim::TrackKind::POSITION && key != "Hips")) {
      out->remove_track(i);
      continue;
    }
    t.bone = it->second;
  }
  const int src_hips = source->find_bone_suffix("Hips");
  const int dst_hips = target->find_bone_suffix("Hips");
  if (src_hips >= 0 && dst_hips >= 0) {
    // Brings hip movement to the target's size and units: with rest lengths of 90 in the source
    // and 0.9 in the target, keys shrink by 0.01. The floor avoids dividing by zero.
    const float scale = glm::length(target->bone(dst_hips).rest.position) /
                        std::max(0.001f, glm::length(source->bone(src_hips).rest.position));
    for (anim::Track& t : out->tracks) {
      if (t.kind != anim::TrackKind::POSITION || bone_key(t.bone) != "Hips") continue;
      for (glm::vec3& v : t.vec) v *= scale;
    }
  }
  return out;
}

ClipMap gather(Node3D& model, std::string_view hero) {
  ClipMap out;
  const Classes::HeroEntry& e = Classes::stats(hero);
  // The order is the priority: the hero's own folder, then the melee set unless the weapon is a
  // bow, then the base set.
  std::vector<std::string> folders{std::string(DIR) + std::string(hero) + "/anims/"};
  if (e.weapon != "bow") folders.emplace_back(MELEE_DIR);
  folders.emplace_back(BASE_DIR);
  const anim::AnimationPlayer* own = anim::first_player(model);
  anim::Skeleton* target = anim::first_skeleton(model);
  for (const StateClip& s : CLIPS) {
    if (player_clip(own, s.clip)) continue;  // the model's own clip wins
    for (const std::string& folder : folders) {
      if (out.count(s.state)) break;
      for (const char* ext : {".fbx", ".glb"}) {
        // Once a state has its clip the other extension is skipped, so .fbx beats .glb in the same
        // folder. A file that fails to load or holds no clip leaves the search going.
        if (out.count(s.state)) break;
        const std::string path = folder + std::string(s.clip) + ext;
        if (!files::resource_exists(path)) continue;
        std::unique_ptr<Node3D> scene = anim::instance_model(path);
        if (!scene) continue;
        if (auto clip = clip_of_file(*scene)) {
          // The loaded scene dies at the end of this pass; the clip stored here is a separate copy
          // and outlives it.
          out[std::string(s.state)] = retarget(*clip, anim::first_skeleton(*scene), target);
        }
      }
    }
  }
  return out;
}

anim::AnimationTree* animate(Node3D& model, const ClipMap& clips, std::string_view hero,
                             const ActionTimes& times) {
  anim::AnimationPlayer* player = anim::first_player(model);
  std::map<std::string, std::shared_ptr<anim::Clip>, std::less<>> found;
  for (const StateClip& s : CLIPS) {
    std::shared_ptr<anim::Clip> c;
    // Gathered clips come first, then the player's clip under the table's clip name, then one
    // named after the state.
    if (auto it = clips.find(s.state); it != clips.end()) c = it->second;
    if (!c) c = player_clip(player, s.clip);
    if (!c) c = player_clip(player, s.state);
    if (c) found[std::string(s.state)] = c;
  }
  if (found.empty()) return nullptr;
  if (!player) player = &model.make_child<anim::AnimationPlayer>("AnimationPlayer");
  // The last resort for states without clip or fallback: idle, or else the first state in table
  // order that has one. As `found` is not empty, there is always a spare, and the loop below can
  // rely on a clip.
  std::shared_ptr<anim::Clip> spare = found.count("idle") ? found["idle"] : nullptr;
  if (!spare) {
    for (const StateClip& s : CLIPS)
      if (found.count(s.state)) {
        spare = found[std::string(s.state)];
        break;
      }
  }
  auto library = std::make_shared<anim::Library>();
  auto machine = std::make_unique<anim::StateMachine>();
  for (const StateClip& s : CLIPS) {
    std::shared_ptr<anim::Clip> c = found.count(s.state) ? found[std::string(s.state)] : nullptr;
    for (std::string_view fb : s.fallbacks) {
      if (c || fb.empty()) break;
      if (auto it = found.find(fb); it != found.end()) c = it->second;
    }
    if (!c) c = spare;
    // One clip may serve several states through fallbacks, and each state sets its own loop mode,
    // so each needs its own copy.
    auto copy = c->duplicate();
    copy->loop = s.looped ? anim::LoopMode::LINEAR : anim::LoopMode::NONE;
    library->add(std::string(s.state), copy);
    const std::string full = std::string(LIBRARY) + "/" + std::string(s.state);
    std::unique_ptr<anim::AnimNode> node;
    if (s.action_time > 0.0) {
      const auto t = times.find(s.state);
      // A length passed by the caller replaces the table's default for that action.
      const double length = t != times.end() ? t->second : s.action_time;
      node = std::make_unique<anim::ClipNode>(full, static_cast<float>(length), false);
    } else if (s.state == "run" && run_pace(hero) != 1.0) {
      // A faster pace means a shorter cycle: a 0.9 s clip at pace 1.5 lasts 0.6 s.
      node = std::make_unique<anim::ClipNode>(
          full, static_cast<float>(copy->length / run_pace(hero)), true);
    } else {
      node = std::make_unique<anim::ClipNode>(full);
    }
    // A twin of the attack state. Transitions are made between different states, so an attack that
    // follows an attack needs a second one to fade into.
    if (s.state == "attack") machine->add_state(std::string(REPEAT_OF_ATTACK), node->clone());
    machine->add_state(std::string(s.state), std::move(node));
  }
  const std::vector<std::string> names = machine->state_names();
  for (const std::string& from : names)
    for (const std::string& to : names)
      if (from != to) machine->add_transition(from, to, fade(from, to));

  struct Layer {
    std::string key;
    std::unique_ptr<anim::AnimNode> node;
    float in, out;
    std::vector<std::string> filter;
  };
  std::vector<Layer> layers;
  for (std::string_view key : {"draw", "sheathe"}) {
    auto c = player_clip(player, key);
    // These two exist as torso layers when the model's own player has the clip, unless the table
    // already made a state of that name.
    if (!c || library->has(key)) continue;
    auto copy = c->duplicate();
    copy->loop = anim::LoopMode::NONE;
    library->add(std::string(key), copy);
    layers.push_back(
        {std::string(key),
         std::make_unique<anim::ClipNode>(std::string(LIBRARY) + "/" + std::string(key)),
         TORSO_FADE_IN, TORSO_FADE_OUT, non_leg_bones(*copy)});
  }
  for (std::string_view key : STRIKES) {
    anim::AnimNode* n = machine->state_node(key);
    if (!n) continue;
    // The layer clones the state's node and so keeps its timing. This must happen before the
    // machine is moved into the chain below.
    layers.push_back(
        {std::string(key), n->clone(), STRIKE_IN, STRIKE_OUT, non_leg_bones(*library->get(key))});
  }
  player->add_library(std::string(LIBRARY), library);
  auto chain = std::make_unique<anim::BlendChain>("estados", std::move(machine));
  for (Layer& l : layers)
    chain->add_layer(layer_name(l.key), std::move(l.node), l.in, l.out, std::move(l.filter));
  auto& tree = model.make_child<anim::AnimationTree>("Estados");
  tree.set_player(player);
  tree.set_root(std::move(chain));
  // Switched on last, once player, library and root are in place.
  tree.active = true;
  return &tree;
}

std::unique_ptr<Node3D> load_model(std::string_view hero) {
  for (std::string_view file : MODELS) {
    const std::string path = std::string(DIR) + std::string(hero) + "/" + std::string(file);
    if (!files::resource_exists(path)) continue;
    std::unique_ptr<Node3D> model = anim::instance_model(path);
    // A model without a skeleton, or for which animate() finds no clip, is discarded and the next
    // file is tried.
    if (!model || !anim::first_skeleton(*model)) continue;
    const ClipMap clips = gather(*model, hero);
    if (animate(*model, clips, hero)) return model;
  }
  return nullptr;
}

anim::StateMachine* playback(anim::AnimationTree* tree) {
  return tree ? tree->playback() : nullptr;
}

bool has_torso(const anim::AnimationTree* tree, std::string_view key) {
  if (!tree || !tree->chain()) return false;
  return tree->chain()->has_layer(layer_name(key));
}

void torso(anim::AnimationTree* tree, std::string_view key, bool on) {
  // A missing tree or layer makes this a no-op, so callers may ask for a torso action the model
  // does not have.
  if (!has_torso(tree, key)) return;
  if (on) {
    tree->chain()->fire(layer_name(key));
  } else {
    tree->chain()->fade_out(layer_name(key));
  }
}

std::vector<std::pair<std::string, anim::BoneAttachment*>> bone_sockets(
    Node3D& model, const std::vector<std::pair<std::string, std::string>>& sockets) {
  std::vector<std::pair<std::string, anim::BoneAttachment*>> out;
  anim::Skeleton* skeleton = anim::first_skeleton(model);
  if (!skeleton) return out;
  for (const auto& [name, suffix] : sockets) {
    const int bone = skeleton->find_bone_suffix(suffix);
    // Sockets whose bone is missing are left out, so the result can be shorter than the request:
    // match entries by name, not by position. The skeleton owns the attachments; the pointers do
    // not outlive it.
    if (bone < 0) continue;
    auto& point = skeleton->make_child<anim::BoneAttachment>(name, skeleton->bone(bone).name);
    out.emplace_back(name, &point);
  }
  return out;
}

}  // namespace zerav::Assets
