/*
 * Drives a small 3D stage whose angle, zoom and pose are kept in the viewer and applied to the
 * current body. build creates the stage and controls once, from enter_tree or the first show_hero,
 * whichever comes first. Input and buttons change yaw_, distance_ and the current move; advance
 * then runs each frame, blends or spins the angle, writes it to the body and repeats one-shot
 * actions. Because that state lives outside the body, show_hero can replace the Humanoid and keep
 * the angle and zoom.
 */
#include "ui/hero_viewer.hpp"

#include "art/humanoid.hpp"
#include "engine/core/tween.hpp"
#include "engine/ui/gui.hpp"
#include "ui/ui_style.hpp"

#include <cmath>
#include <numbers>

namespace zerav {

namespace {

constexpr float MARGIN = 6.0f;
constexpr glm::vec2 SMALL{80.0f, 30.0f};
constexpr float GAP = 6.0f;
const ui::Color MOVE_TINT = ui::rgb(0xffe68c);

// Focus is switched off so that clicking one of these buttons does not take keyboard focus.
ui::Button& small_button(ui::Control& parent, std::string_view name, std::string_view text) {
  auto& b = parent.make_child<ui::Button>(std::string(name), std::string(text));
  b.add_theme_font_size_override("font_size", 13);
  b.set_focus_mode(ui::FocusMode::NONE);
  b.set_size(SMALL);
  return b;
}

glm::vec3 from_hex(uint32_t hex) {
  const ui::Color c = ui::rgb(hex);
  return {c.r, c.g, c.b};
}

}  // namespace

HeroViewer::HeroViewer() : ui::Control("VisorHeroe") {}

HeroViewer::~HeroViewer() = default;

void HeroViewer::enter_tree() {
  ui::Control::enter_tree();
  build();
}

void HeroViewer::build() {
  // Both callers may run in either order, so a second call must do nothing. steps is read below,
  // which is why changing it after the first call has no effect.
  if (built_) return;
  built_ = true;
  stage_ = &make_child<ui::SubViewportContainer>("Escenario");
  stage_->set_anchors_preset(ui::Preset::FULL_RECT);
  stage_->set_offsets(MARGIN, MARGIN, -MARGIN, -MARGIN);
  view_ = &stage_->make_child<render::SubViewport>("Vista", glm::ivec2(256, 256));
  view_->clear_color = {0.0f, 0.0f, 0.0f, 0.0f};
  view_->msaa = 4;
  render::Environment& env = view_->environment();
  env.ambient_color = from_hex(0xa9b2cc);
  env.ambient_energy = 0.8f;
  stage_->set_viewport(view_);
  stage_->forwarded.connect(*this, [this](input::InputEvent& e) { view_input(e); });

  auto& key = view_->make_child<render::DirectionalLight3D>("Clave");
  key.set_rotation({-0.6f, 0.5f, 0.0f});
  key.energy = 1.35f;
  auto& rim = view_->make_child<render::DirectionalLight3D>("Contraluz");
  // A yaw of pi - 0.6, about 2.54 radians, makes this light come from behind the body and outline
  // its edges.
  rim.set_rotation({-0.3f, std::numbers::pi_v<float> - 0.6f, 0.0f});
  rim.energy = 0.55f;
  rim.color = from_hex(0x9fb4ff);
  camera_ = &view_->make_child<render::Camera3D>("Camara");
  camera_->fov = 30.0f;
  camera_->make_current();
  stand_ = &view_->make_child<Node3D>("Peana");
  aim();

  if (steps) {
    prev_ = &stage_->make_child<ui::Button>("Anterior", "<");
    next_ = &stage_->make_child<ui::Button>("Siguiente", ">");
    for (auto [b, by, tip] :
         {std::tuple{prev_, -1, "Héroe anterior"}, std::tuple{next_, 1, "Héroe siguiente"}}) {
      b->set_tooltip_text(tip);
      b->set_focus_mode(ui::FocusMode::NONE);
      b->add_theme_font_size_override("font_size", 24);
      // The init-capture copies the step, -1 or 1, into the handler, which outlives the loop
      // variable.
      b->pressed.connect(*this, [this, by = by] { step_requested.emit(by); });
    }
  }
  hint_ = &stage_->make_child<ui::Label>("Pista", std::string(HINT));
  hint_->add_theme_font_size_override("font_size", 12);
  hint_->add_theme_color_override("font_color", UI::MUTED);
  hint_->set_outline_size(5);
  hint_->set_h_align(ui::HAlign::CENTER);
  hint_->set_v_align(ui::VAlign::CENTER);
  // The label lies over the stage, so it must ignore the mouse or drags begun on it would not
  // reach the 3D view.
  hint_->set_mouse_filter(ui::MouseFilter::IGNORE);
  for (size_t i = 0; i < FACINGS.size(); ++i) {
    facings_[i] = &small_button(*stage_, "Cara", FACINGS[i].caption);
    facings_[i]->pressed.connect(*this, [this, i] { face(FACINGS[i].angle); });
  }
  for (size_t i = 0; i < MOVES.size(); ++i) {
    moves_[i] = &small_button(*stage_, "Movimiento", MOVES[i].caption);
    moves_[i]->pressed.connect(*this, [this, i] { play_move(MOVES[i].state, MOVES[i].action); });
  }
  // Resizes that came before the stage existed were ignored, so the controls are placed once here.
  on_resized();
}

void HeroViewer::on_resized() {
  if (!stage_) return;
  // The controls are children of the stage, which is inset by MARGIN on both sides, so they are
  // laid out in the smaller area.
  const glm::vec2 s = size() - glm::vec2(2.0f * MARGIN);
  if (prev_) {
    prev_->set_rect(ui::Rect2(8, 8, 44, 64));
    next_->set_rect(ui::Rect2(s.x - 8 - 44, 8, 44, 64));
  }
  hint_->set_rect(ui::Rect2(0, s.y - 20, s.x, 20));
  const float line = s.y * 0.62f;
  // Centres a column on a line at 62% of the height. Three buttons take 3 * 30 + 2 * 6 = 102 and
  // six take 210, so on a stage 400 high the line is at 248 and the columns start at 197 and 143.
  const auto column = [&](auto& buttons, float x) {
    const float tall = float(buttons.size()) * SMALL.y + float(buttons.size() - 1) * GAP;
    float y = line - tall * 0.5f;
    for (ui::Button* b : buttons) {
      b->set_rect(ui::Rect2({x, y}, SMALL));
      y += SMALL.y + GAP;
    }
  };
  column(facings_, 8.0f);
  column(moves_, s.x - 8.0f - SMALL.x);
}

void HeroViewer::draw(ui::Canvas& c) {
  UI::box(ui::with_alpha(ui::rgb(0x0a090f), 0.78f), 6, UI::GOLD_DIM)
      ->draw(c, ui::Rect2({0, 0}, size()));
}

void HeroViewer::aim() {
  if (!camera_) return;
  // The camera sits slightly above its target, so it looks down a little, and zooming changes just
  // the z distance.
  camera_->set_position({0.0f, 1.05f, float(distance_)});
  camera_->look_at({0.0f, 0.95f, 0.0f});
}

void HeroViewer::show_hero(std::string_view hero, std::string_view skin, std::string_view look) {
  build();
  // A new look on the same hero and skin is applied to the existing body, which keeps its current
  // move; any other change builds a new body.
  if (body_ && hero == hero_ && skin == skin_) {
    body_->set_look(look);
    return;
  }
  hero_ = std::string(hero);
  skin_ = std::string(skin);
  if (body_) {
    Humanoid* old = body_;
    // Cleared before the old body is released, so advance cannot reach it. A body in the tree is
    // freed through the queue, one outside it immediately.
    body_ = nullptr;
    if (old->is_inside_tree()) {
      old->queue_free();
    } else {
      old->free();
    }
  }
  auto made = std::make_unique<Humanoid>();
  made->hero = hero_;
  made->skin = skin_;
  made->look = std::string(look);
  made->look_size = LOOK_SIZE;
  body_ = &stand_->add_child(std::move(made));
  body_->set_rotation({0.0f, float(yaw_), 0.0f});
  // Resets the stored move and the button tint too, so a new body never inherits the move of the
  // last one.
  play_move("idle", "");
}

// Stores the move, restarts the repeat timer and applies both to the body if there is one. An
// empty action means a held state, which advance does not replay.
void HeroViewer::play_move(std::string_view state, std::string_view action) {
  move_state_ = std::string(state);
  move_action_ = std::string(action);
  repeat_ = 0.0;
  if (body_) {
    body_->state = body_state_of(move_state_);
    body_->speed = state == "run" ? 1.0 : 0.0;
    if (!action.empty()) body_->play_action(action);
  }
  for (size_t i = 0; i < MOVES.size(); ++i) {
    if (!moves_[i]) continue;
    // Both parts are compared because five of the six moves share the state "idle". A pair not in
    // MOVES leaves all buttons untinted.
    const bool on = MOVES[i].state == state && MOVES[i].action == action;
    moves_[i]->set_modulate(on ? MOVE_TINT : ui::Color(1.0f));
  }
}

void HeroViewer::face(double angle) {
  face_.reset();
  idle_ = 0.0;
  constexpr double TURN = 2.0 * std::numbers::pi;
  // yaw_ is never wrapped and may be several turns along, so the target is moved to the nearest
  // equivalent angle. From yaw 7.0 to angle 0, k is round(1.11) = 1 and the target is 6.28, a turn
  // of 0.72 instead of 7.
  const double k = std::round((yaw_ - angle) / TURN);
  face_ = FaceTween{yaw_, angle + k * TURN, 0.0};
}

void HeroViewer::view_input(input::InputEvent& e) {
  using input::EventType;
  if (e.type == EventType::MOUSE_BUTTON && e.button == input::MOUSE_LEFT) {
    dragging_ = e.pressed;
    idle_ = 0.0;
    // Press and release both cancel a facing turn; otherwise advance would overwrite the dragged
    // angle on the next frame.
    face_.reset();
    e.handled = true;
  } else if (e.type == EventType::MOUSE_WHEEL && e.wheel.y != 0.0f) {
    // Wheel up shortens the distance: from 3.8 one step gives 3.5, and the clamp holds it between
    // 2.8 and 6.5.
    const double by = e.wheel.y > 0.0f ? -ZOOM_STEP : ZOOM_STEP;
    distance_ = std::clamp(distance_ + by, ZOOM_MIN, ZOOM_MAX);
    aim();
    e.handled = true;
  } else if (e.type == EventType::MOUSE_MOTION && dragging_) {
    yaw_ += double(e.relative.x) * DRAG_GAIN;
    idle_ = 0.0;
    e.handled = true;
  }
}

void HeroViewer::advance(double delta) {
  // A hidden viewer draws nothing, nor one a full-window page covers (the account form).
  if (view_) {
    const ui::Gui* gui = ui::Gui::of(tree());
    const bool seen = is_visible_in_tree() && !(gui && gui->under_cover(*this));
    view_->update = render::SubViewport::Update::DISABLED;
    // Updates are off by default and a single render is requested when the pace allows. The order
    // of the test means the pace is not consulted while the viewer is unseen.
    if (seen && pace_.due(delta)) view_->request_render();
  }
  if (!body_) return;
  idle_ += delta;
  if (face_) {
    face_->time += delta;
    const double t = std::min(1.0, face_->time / FACE_SECONDS);
    yaw_ = face_->from + (face_->to - face_->from) * ease_value(Ease::QUART_OUT, t);
    if (t >= 1.0) face_.reset();
  } else if (idle_ > SPIN_PAUSE && !dragging_ && (!move_action_.empty() || move_state_ == "idle")) {
    yaw_ += IDLE_SPIN * delta;
  }
  body_->set_rotation({0.0f, float(yaw_), 0.0f});
  if (!move_action_.empty()) {
    repeat_ += delta;
    if (repeat_ > REPEAT) {
      repeat_ = 0.0;
      body_->play_action(move_action_);
    }
  }
}

}  // namespace zerav
