/*
 * Plays the effects listed in a manifest as handle nodes in the scene. Entering the tree reads the
 * manifest, indexes it by id and queues the files for loading; play then finds the entry, gets its
 * resource, makes room and starts a handle, and beam and launch add their own motion to what play
 * returns. The tree owns the handles, while active_ keeps weak references, oldest first, through
 * which the cap, speed, pause and stop_all reach them.
 */
#include "scripts/vfx.hpp"

#include "engine/core/data_table.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "shared/graphics.hpp"

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace zerav {

namespace {

const DataTable<Vfx::Manifest>& manifest_table() {
  static const DataTable<Vfx::Manifest> table(
      std::string(Vfx::MANIFEST), [](const Value& raw, std::vector<std::string>& problems) {
        std::vector<std::string> skipped;
        Vfx::Manifest m = Vfx::parse_manifest(raw, skipped);
        // A broken entry costs only itself: it is logged here (once per reading), the rest plays.
        for (const std::string& line : skipped) log::warn("{}", line);
        // Only a root that is not a list counts as a problem of the table itself; skipped entries
        // are just logged.
        if (!raw.is_list()) problems.push_back("el manifiesto de efectos no es una lista");
        return m;
      });
  return table;
}

// Fills `e` from one manifest object, or returns false with the reason in `why`. The id is stored
// before the other checks, so the caller can name the entry in its message when a later field is
// refused.
bool read_entry(const Dict& d, Vfx::Entry& e, std::string& why) {
  const Value* id = d.find("id");
  const Value* file = d.find("file");
  const Value* loop = d.find("loop");
  const Value* duration = d.find("duration");
  if (!id || !id->is_text() || id->as_text().empty()) return why = "falta «id»", false;
  e.id = id->as_text();
  if (!file || !file->is_text()) return why = "falta «file»", false;
  if (!loop || !loop->is_bool()) return why = "falta «loop»", false;
  if (!duration || !duration->is_number() || !std::isfinite(duration->as_float()))
    return why = "falta «duration»", false;
  e.file = file->as_text();
  e.loop = loop->as_bool();
  e.duration = duration->as_float();
  // The handle restarts a looping effect each time this period runs out, so a period of zero would
  // never restart it.
  if (e.loop && e.duration <= 0.0) return why = "un efecto en bucle necesita «duration» > 0", false;
  if (const Value* in = d.find("inputs")) {
    if (!in->is_list() || in->list().size() > 4)
      return why = "«inputs» admite hasta 4 números", false;
    for (const Value& v : in->list()) {
      if (!v.is_number()) return why = "«inputs» admite hasta 4 números", false;
      e.inputs.push_back(static_cast<float>(v.as_float()));
    }
  }
  // The fields from here on are optional: a "screen" or "scale" of the wrong type is ignored and
  // does not cost the entry.
  if (const Value* s = d.find("screen"); s && s->is_dict()) e.screen = s->dict();
  e.peak = d.get_float("peak", 0.0);
  e.flight = d.get_float("flight", 0.5);
  e.arc = static_cast<float>(d.get_float("arc", 0.0));
  if (const Value* sc = d.find("scale"); sc && sc->is_dict()) {
    e.time_scale = sc->dict().get_float("time", 1.0);
  }
  return true;
}

}  // namespace

int Vfx::max_active(std::string_view profile) {
  if (profile == "equilibrado") return 28;
  if (profile == "rendimiento") return 16;
  return 48;
}

int Vfx::max_active() {
  return max_active(Graphics::current());
}

Vfx::Manifest Vfx::parse_manifest(const Value& raw, std::vector<std::string>& problems) {
  Manifest m;
  // Adds no line to `problems` for a root of the wrong type; a caller that cares has to check that
  // itself, as manifest_table does.
  if (!raw.is_list()) return m;
  for (size_t i = 0; i < raw.list().size(); ++i) {
    const Value& v = raw.list()[i];
    Entry e;
    std::string why = "no es un objeto";
    if (v.is_dict() && read_entry(v.dict(), e, why)) {
      m.entries.push_back(std::move(e));
    } else {
      // Entries are counted from 1 in the message, so index 0 reads as "entrada 1".
      problems.push_back(fmt::format("Manifiesto de efectos, entrada {}{}: {}", i + 1,
                                     e.id.empty() ? "" : fmt::format(" («{}»)", e.id), why));
    }
  }
  return m;
}

// Works outside a tree too, by climbing to the topmost parent. A node with the right name but
// another type gives null.
Vfx* Vfx::find(const Node& any) {
  const Node* root = &any;
  if (any.tree())
    root = &any.tree()->root();
  else
    while (root->parent()) root = root->parent();
  return dynamic_cast<Vfx*>(root->find_child(NODE_NAME));
}

Vfx& Vfx::ensure(Node& any) {
  if (Vfx* found = find(any)) return *found;
  Node* root = any.tree() ? &any.tree()->root() : &any;
  return root->make_child<Vfx>();
}

Vfx::Vfx() : Node(std::string(NODE_NAME)) {
  set_behaviour(true);
}

void Vfx::enter_tree() {
  const auto table = manifest_table().get();
  manifest_ = table ? *table : Manifest{};
  effects_.clear();
  // effects_ points into manifest_.entries, so it has to be rebuilt whenever manifest_ is
  // replaced, and the entries must not be added to or moved while it is in use.
  cache_.clear();
  // A later entry with the same id wins.
  for (const Entry& e : manifest_.entries) effects_[e.id] = &e;
  library_ = std::make_unique<render::EffectLibrary>();
  for (const Entry& e : manifest_.entries) library_->request(e.file);
}

void Vfx::exit_tree() {
  // No load thread outlives the player.
  if (library_) library_->wait();
  library_.reset();
  cache_.clear();
}

void Vfx::process(double) {
  // Finished loads come in (and their refusals are logged) on the main loop.
  if (library_ && library_->pending()) library_->collect();
}

const Vfx::Entry* Vfx::entry(std::string_view id) const {
  const auto it = effects_.find(id);
  return it == effects_.end() ? nullptr : it->second;
}

std::shared_ptr<const render::EffectFile> Vfx::resource(const Entry& e) {
  if (const auto it = cache_.find(e.id); it != cache_.end()) return it->second;
  auto r = library_ ? library_->load_now(e.file) : nullptr;
  // A failed load is remembered as null as well, so the file is not tried again until the player
  // next enters the tree.
  cache_[e.id] = r;
  return r;
}

std::vector<CombatVfxHandle*> Vfx::active() const {
  std::vector<CombatVfxHandle*> out;
  for (const auto& h : active_)
    if (h) out.push_back(h.get());
  return out;
}

void Vfx::make_room() {
  // Handles that are already gone are dropped first, so that they do not use up the cap.
  active_.erase(std::remove_if(active_.begin(), active_.end(), [](const auto& h) { return !h; }),
                active_.end());
  const size_t cap = static_cast<size_t>(max_active());
  // The loop stops one below the cap because the caller is about to add a handle: with a cap of 16
  // and 16 live, the oldest is stopped and the new one becomes the sixteenth.
  while (active_.size() >= cap) {
    CombatVfxHandle* oldest = active_.front().get();
    active_.erase(active_.begin());
    if (oldest && !oldest->is_queued_for_deletion()) oldest->stop();
  }
}

CombatVfxHandle* Vfx::play(std::string_view id, const glm::vec3& position,
                           const glm::vec3& rotation, const glm::vec3& effect_scale,
                           PlayOptions options) {
  const Entry* e = entry(id);
  if (!e) {
    log::error("Unknown VFX: {}", id);
    return nullptr;
  }
  // The resource is fetched before room is made, so an effect that cannot load does not push out a
  // running one.
  auto res = resource(*e);
  if (!res) {
    log::error("VFX resource failed to load: {}", id);
    return nullptr;
  }
  make_room();
  Node* parent = scene && scene->is_inside_tree() ? scene : (tree() ? &tree()->root() : this);
  auto& h = parent->make_child<CombatVfxHandle>();
  h.set_global_position(position);
  h.set_rotation(rotation);  // the scene holders sit unrotated at the origin
  h.set_scale(effect_scale);
  // Speed and pause go in before start, which hands them on to the emitter it creates.
  h.set_speed(speed_);
  h.set_paused(paused_);
  WeakRef<CombatVfxHandle> ref(h);
  active_.push_back(ref);
  // A handle that leaves the tree for any reason takes itself off the list.
  h.tree_exiting.connect(*this, [this, ref] {
    active_.erase(std::remove(active_.begin(), active_.end(), ref), active_.end());
  });
  h.start(std::move(res), options.loop.value_or(e->loop), e->duration);
  for (size_t i = 0; i < e->inputs.size() && i < 4; ++i) h.inputs[i] = e->inputs[i];
  // The emitter exists only once start has run, so the manifest's inputs are pushed after it.
  h.push_inputs();
  if (e->screen) {
    h.cue(*e->screen, e->peak);
    // The callback keeps its own copy of the id, so it does not depend on the entry staying in
    // memory.
    const std::string key = e->id;
    h.screen_cue.connect(*this, [this, key](const Dict& screen, const glm::vec3& at) {
      screen_cue.emit(key, screen, at);
    });
  }
  return &h;
}

CombatVfxHandle* Vfx::beam(std::string_view id, const glm::vec3& from, const glm::vec3& to,
                           BeamOptions options) {
  // Looping is switched off whatever the manifest says, so the handle can free itself when its
  // emitter finishes.
  CombatVfxHandle* h = play(id, from, glm::vec3(0.0f), glm::vec3(1.0f), PlayOptions{false});
  if (!h) return nullptr;
  // entry cannot be null here, since play has just found the same id. A time scale of 2 doubles
  // the default ignite and fade times, but leaves times given in the options as they are.
  const float s = static_cast<float>(entry(id)->time_scale);
  h->start_beam(options.ignite.value_or(CombatVfxHandle::IGNITE_TIME * s),
                options.fade.value_or(CombatVfxHandle::FADE_TIME * s));
  h->aim(from, to);
  // Sends the beam's length and starting power now; otherwise they would wait for the handle's
  // next frame.
  h->push_inputs();
  return h;
}

CombatVfxHandle* Vfx::launch(std::string_view id, const glm::vec3& from, const glm::vec3& to,
                             LaunchOptions options) {
  CombatVfxHandle* h = play(id, from, glm::vec3(0.0f), glm::vec3(1.0f), PlayOptions{false});
  if (!h) return nullptr;
  const Entry* e = entry(id);
  double seconds = options.flight.value_or(e->flight);
  // A speed wins over a flight time: 20 metres at speed 10 take 2 seconds. The floor of 0.01
  // avoids dividing by zero.
  if (options.speed) seconds = glm::distance(from, to) / std::max(*options.speed, 0.01);
  h->fly(from, to, seconds, options.arc.value_or(e->arc));
  return h;
}

void Vfx::stop_all() {
  // The list is moved out first, so a handle that removes itself from active_ while stopping
  // cannot disturb this loop.
  auto live = std::move(active_);
  active_.clear();
  for (auto& h : live)
    if (h) h->stop();
}

void Vfx::set_speed(float value) {
  // The clamped value is also kept for handles played later; set_paused keeps its flag in the same
  // way.
  speed_ = std::clamp(value, MIN_SPEED, MAX_SPEED);
  for (auto& h : active_)
    if (h) h->set_speed(speed_);
}

void Vfx::set_paused(bool value) {
  paused_ = value;
  for (auto& h : active_)
    if (h) h->set_paused(paused_);
}

}  // namespace zerav
