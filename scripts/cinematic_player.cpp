/*
 * Plays a scripted scene as a function of one clock. play copies the scene record, takes the view
 * with its own camera, builds overlay and cast and hides the plates. After that process advances
 * the clock and show sets camera, actors, subtitles and fades for that time. The natural end and a
 * skip both go through finish, which undoes the plate and camera changes, emits the signal and
 * queues the node's removal. playing_ stays true after the end, so it is read together with done_.
 */
#include "scripts/cinematic_player.hpp"

#include "art/beast.hpp"
#include "art/humanoid.hpp"
#include "audio/sfx.hpp"
#include "engine/render/ribbon.hpp"
#include "engine/render/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/label_3d.hpp"
#include "scripts/plate_bar.hpp"
#include "shared/cinematics.hpp"
#include "shared/terrain.hpp"
#include "ui/hud.hpp"
#include "ui/ui_style.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <memory>

namespace zerav {

namespace {

constexpr float OUTLINE = 8.0f;

// A label of the overlay: centred both ways, serif, outlined in black, deaf to the mouse.
ui::Label& overlay_label(ui::Control& root, std::string name, float size, const ui::Color& colour,
                         glm::vec4 anchors) {
  auto& l = root.make_child<ui::Label>(std::move(name));
  l.set_anchors(anchors.x, anchors.y, anchors.z, anchors.w);
  l.set_offsets(0.0f, 0.0f, 0.0f, 0.0f);
  l.set_h_align(ui::HAlign::CENTER);
  l.set_v_align(ui::VAlign::CENTER);
  l.add_theme_font_override("font", UI::serif());
  l.add_theme_font_size_override("font_size", size);
  l.add_theme_color_override("font_color", colour);
  l.add_theme_color_override("font_outline_color", ui::Color(0.0f, 0.0f, 0.0f, 1.0f));
  l.set_outline_size(OUTLINE);
  l.set_mouse_filter(ui::MouseFilter::IGNORE);
  return l;
}

// The anchors are left, top, right and bottom as shares of the parent. With zero offsets the rect
// fills just that region, so {0, 0, 1, 0.11} is the top 11 percent.
ui::ColorRect& black_rect(ui::Control& root, std::string name, glm::vec4 anchors) {
  auto& r = root.make_child<ui::ColorRect>(std::move(name), ui::Color(0.0f, 0.0f, 0.0f, 1.0f));
  r.set_anchors(anchors.x, anchors.y, anchors.z, anchors.w);
  r.set_offsets(0.0f, 0.0f, 0.0f, 0.0f);
  // The full-screen black lies above the skip button, so it has to let the mouse through or the
  // button could not be clicked.
  r.set_mouse_filter(ui::MouseFilter::IGNORE);
  return r;
}

// Name plates and their bars, and every other 3D text label.
bool is_plate(const render::VisualInstance3D& v) {
  return dynamic_cast<const ui::Label3D*>(&v) || dynamic_cast<const PlateBar*>(&v);
}

}  // namespace

// --- Timing rules -------------------------------------------------------------------------------

double CinematicPlayer::fade_at(double t, double length) {
  // With a length of 10, t = 0.3 gives in = 1 - 0.3 / 0.6 = 0.5 and out = 0 after clamping, while
  // t = 9.85 gives out = 0.75. Taking the larger keeps a scene shorter than two fades within 0 to
  // 1.
  const double in = std::clamp(1.0 - t / FADE, 0.0, 1.0);
  const double out = std::clamp(1.0 - (length - t) / FADE, 0.0, 1.0);
  return std::max(in, out);
}

double CinematicPlayer::title_at(double t) {
  // At 0.3 s before TITLE_TIME this is 0.3 / 0.6 = 0.5.
  return std::clamp((Cinematics::TITLE_TIME - t) / FADE, 0.0, 1.0);
}

glm::vec3 CinematicPlayer::lifted(const glm::vec3& p) {
  return {p.x, float(Terrain::height(p.x, p.z)) + p.y, p.z};
}

// --- The player ---------------------------------------------------------------------------------

CinematicPlayer::CinematicPlayer() : Node3D("Cinematica") {}

CinematicPlayer::~CinematicPlayer() = default;

bool CinematicPlayer::play(int new_chapter) {
  const Dict& scene = Cinematics::scene(new_chapter);
  // Refused before any member is written. done_ is never cleared, so a node that has finished
  // cannot play again.
  if (scene.empty() || playing_ || done_) return false;
  data_ = scene;
  chapter = new_chapter;
  clock = 0.0;
  // Taken before make_current below, or it would remember this node's own camera. The reference is
  // weak because that camera may be freed during the scene.
  before_ = WeakRef<render::Camera3D>(render::current_camera(*this));
  auto& cam = make_child<render::Camera3D>("CamaraCinematica");
  cam.fov = FOV;
  // Draws every layer but the plates' one, so moving a plate there hides it from this camera
  // without touching its visibility.
  cam.cull_mask = render::ALL_LAYERS & ~PLATE_LAYER;
  cam.make_current();
  camera_ = &cam;
  build_overlay();
  build_cast();
  hide_plates();
  playing_ = true;
  // Needs the camera, overlay and cast built above. It sets up the first frame, fully black,
  // without waiting for process.
  show(0.0);
  Sfx::ui(this, WHOOSH, -4.0, "SFX", 0.0);
  return true;
}

void CinematicPlayer::build_overlay() {
  overlay_ = &make_child<ui::CanvasLayer>("Pantalla", OVERLAY_LAYER);
  overlay_->set_theme(hud_theme());
  auto& root = overlay_->make_child<ui::Control>("Marco");
  root.set_anchors(0.0f, 0.0f, 1.0f, 1.0f);
  root.set_offsets(0.0f, 0.0f, 0.0f, 0.0f);
  root.set_mouse_filter(ui::MouseFilter::IGNORE);
  const float bar = float(BAR);
  black_rect(root, "BandaArriba", {0.0f, 0.0f, 1.0f, bar});
  black_rect(root, "BandaAbajo", {0.0f, 1.0f - bar, 1.0f, 1.0f});
  title_ = &overlay_label(root, "Titulo", 34.0f, UI::GOLD_LIGHT, {0.0f, 0.16f, 1.0f, 0.26f});
  title_->set_text(Cinematics::title(chapter));
  speaker_ = &overlay_label(root, "Orador", 20.0f, UI::GOLD_LIGHT, {0.0f, 0.76f, 1.0f, 0.80f});
  line_ = &overlay_label(root, "Linea", 22.0f, UI::BONE, {0.12f, 0.80f, 0.88f, 0.89f});
  line_->set_autowrap(true);
  auto& button = root.make_child<ui::Button>("Saltar", std::string(SKIP_TEXT));
  button.add_theme_font_size_override("font_size", 16.0f);
  button.set_focus_mode(ui::FocusMode::NONE);
  // All four anchors meet at the top right corner, so the offsets alone give the size: 150 to 20
  // left of the edge and 18 to 54 below the top, which is 130 by 36.
  button.set_anchors(1.0f, 0.0f, 1.0f, 0.0f);
  button.set_offsets(-150.0f, 18.0f, -20.0f, 54.0f);
  button.pressed.connect(*this, [this] { skip(); });
  skip_ = &button;
  // Last, so the black covers everything else while it fades.
  black_ = &black_rect(root, "Fundido", {0.0f, 0.0f, 1.0f, 1.0f});
}

void CinematicPlayer::build_cast() {
  for (const Value& v : data_.get_list("cast")) {
    // Entries that are not records are passed over, so cast_ can be shorter than the list in the
    // scene.
    if (!v.is_dict()) continue;
    const Dict& actor = v.dict();
    std::unique_ptr<Node3D> body;
    if (actor.get_text("who") == "hero") {
      auto h = std::make_unique<Humanoid>("Heroe");
      h->hero = hero;
      if (!look.empty()) h->look = look;
      body = std::move(h);
    } else {
      auto b = std::make_unique<Beast>();
      const std::string kind = actor.get_text("look");
      // Any look but golem gets the wolf build and still keeps its own look name; an empty look
      // falls back to the name of the build.
      b->kind = kind == "golem" ? "golem" : "wolf";
      b->look = kind.empty() ? b->kind : kind;
      body = std::move(b);
    }
    body->set_visible(false);
    // The tree owns the body from here on. cast_ holds a plain pointer to it and a copy of its
    // record.
    cast_.push_back({&add_child(std::move(body)), actor});
  }
}

void CinematicPlayer::skip() {
  // finish tests done_ alone, so without the playing_ test a skip before play would emit finished
  // for a scene that never began.
  if (playing_ && !done_) finish(true);
}

bool CinematicPlayer::unhandled_input(input::InputEvent& e) {
  if (!playing_ || done_ || !e.is_cancel()) return false;
  e.handled = true;
  skip();
  return true;
}

void CinematicPlayer::process(double delta) {
  if (!playing_ || done_) return;
  clock += delta * speed;
  // Counts unscaled frame time, so the scans keep their interval when speed stretches or squeezes
  // the scene.
  scan_left_ -= delta;
  if (scan_left_ <= 0.0) {
    scan_left_ = PLATE_SCAN;
    // Catches plates that joined the tree since the last scan.
    hide_plates();
  }
  // Tested before drawing, so show is not called from here with a time at or past the end, and a
  // length of 0 ends on the first frame.
  if (clock >= data_.get_float("length")) {
    finish(false);
    return;
  }
  show(clock);
}

// Works from t alone, so a step of any size lands in the right place. What carries over between
// calls is lines_shown and the heading an actor keeps once its walk is over.
void CinematicPlayer::show(double t) {
  // The camera.
  const Dict cam = Cinematics::camera_at(data_, t);
  const glm::vec3 from = lifted(glm::vec3(cam.get_vec3("from")));
  const glm::vec3 aim = lifted(glm::vec3(cam.get_vec3("look")));
  camera_->set_global_position(from);
  // When both points coincide there is no direction to look in, so the camera keeps its last
  // orientation.
  if (glm::distance(from, aim) > 1e-4f) camera_->look_at(aim);
  // The actors.
  for (Actor& a : cast_) {
    const auto at = Cinematics::actor_at(a.record, t);
    if (!at) {
      a.body->set_visible(false);
      continue;
    }
    a.body->set_visible(true);
    a.body->set_global_position(Terrain::on_ground(at->x, at->z));
    const bool walking = t < a.record.get_float("end");
    if (walking) {
      const glm::dvec3 d = a.record.get_vec3("to") - a.record.get_vec3("from");
      // atan2(x, z) gives yaw 0 for a path along +z and pi / 2 for one along +x. A path with no
      // horizontal length leaves the heading alone.
      if (d.x != 0.0 || d.z != 0.0) a.body->set_rotation({0.0f, float(std::atan2(d.x, d.z)), 0.0f});
    }
    if (auto* h = dynamic_cast<Humanoid*>(a.body)) {
      h->state = walking ? BodyState::RUN : BodyState::IDLE;
      h->speed = walking ? HERO_WALK_SPEED : 0.0;
    } else if (auto* b = dynamic_cast<Beast*>(a.body)) {
      b->moving = walking;
    }
  }
  // Subtitles.
  const Dict line = Cinematics::line_at(data_, t);
  speaker_->set_text(line.get_text("who"));
  const std::string text = line.get_text("text");
  line_->set_text(text);
  // The same line comes back frame after frame, so its text is recorded at the first showing only;
  // a line repeated later in the scene is not added again.
  if (!text.empty() && std::find(lines_shown.begin(), lines_shown.end(), text) == lines_shown.end())
    lines_shown.push_back(text);
  // Title and fade.
  title_->set_modulate(ui::Color(1.0f, 1.0f, 1.0f, float(title_at(t))));
  black_->set_modulate(ui::Color(1.0f, 1.0f, 1.0f, float(fade_at(t, data_.get_float("length")))));
}

void CinematicPlayer::finish(bool skipped) {
  if (done_) return;
  // Set before anything is emitted, so a listener that calls skip cannot enter here a second time.
  done_ = true;
  restore_plates();
  Sfx::ui(parent() ? parent() : this, WHOOSH, -6.0, "SFX", 0.0);
  // If the earlier camera was freed during the scene, this one just gives up being current.
  if (render::Camera3D* cam = before_.get()) {
    cam->make_current();
  } else if (camera_) {
    camera_->clear_current();
  }
  // Listeners run with plates and camera already restored, while this node still exists and can be
  // read.
  finished.emit(chapter, skipped);
  queue_free();
}

// --- Readers ------------------------------------------------------------------------------------

double CinematicPlayer::fade_opacity() const {
  // This and the readers below give 0 or an empty text until play has built the overlay.
  return black_ ? double(black_->modulate().a) : 0.0;
}

double CinematicPlayer::title_opacity() const {
  return title_ ? double(title_->modulate().a) : 0.0;
}

std::string CinematicPlayer::speaker_text() const {
  return speaker_ ? speaker_->text() : std::string();
}

std::string CinematicPlayer::line_text() const {
  return line_ ? line_->text() : std::string();
}

std::vector<Node3D*> CinematicPlayer::actors() const {
  std::vector<Node3D*> out;
  for (const Actor& a : cast_) out.push_back(a.body);
  return out;
}

// --- Plates -------------------------------------------------------------------------------------

void CinematicPlayer::hide_plates() {
  // The search starts at the top of the tree, since plates can hang anywhere in the world and not
  // just near this node.
  Node* top = this;
  while (top->parent()) top = top->parent();
  top->for_each_descendant([this](Node& n) -> bool {
    if (&n == this) return false;  // our own actors keep their labels
    auto* v = dynamic_cast<render::VisualInstance3D*>(&n);
    // A plate already on the layer must not be recorded again: PLATE_LAYER would be stored as its
    // old value, and restoring would leave it hidden.
    if (!v || v->layers == PLATE_LAYER || !is_plate(*v)) return true;
    plates_.emplace_back(WeakRef<render::VisualInstance3D>(v), v->layers);
    v->layers = PLATE_LAYER;
    return true;
  });
}

void CinematicPlayer::restore_plates() {
  for (auto& [plate, layers] : plates_) {
    // Plates freed during the scene read as null and are passed over.
    if (render::VisualInstance3D* v = plate.get()) v->layers = layers;
  }
  plates_.clear();
}

}  // namespace zerav
