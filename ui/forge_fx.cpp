/*
 * Plays a forge attempt as a timed animation over the window. play() takes a record, resets the
 * state and picks the band; process() then turns frame time into fixed steps, and step() moves the
 * clock t_ through strikes, reveal, hold and fade until close() clears busy_. The glow layer keeps
 * no state of its own: it reads the overlay's clock, sparks and cracks each time it draws. A press
 * moves the clock or closes the overlay, so a skipped wind-up still passes through step() and
 * reveal().
 */
#include "ui/forge_fx.hpp"

#include "audio/sfx.hpp"
#include "engine/core/clock.hpp"
#include "engine/input/input.hpp"
#include "shared/items.hpp"
#include "ui/item_slot.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zerav {

namespace {

constexpr float PI = std::numbers::pi_v<float>;
// Strike sparks start this far below the centre, still within the 150-pixel piece, whose lower
// edge lies 75 below it.
constexpr double STRIKE_DROP = 62.0;
constexpr double GRAVITY = 520.0;
// Shake lost per second: the strongest reveal, 18 in band 4, settles in 18 / 45 = 0.4 seconds.
constexpr double SHAKE_EASE = 45.0;

bool bright(std::string_view r) {
  return r == "exito" || r == "trascendencia" || r == "reparada";
}

// A fracture belongs to neither group because it has its own sparks, sound and cracks.
bool failed(std::string_view r) {
  return r == "igual" || r == "baja";
}

std::string fill(std::string_view pattern, int64_t n) {
  std::string out(pattern);
  // Only the first mark is replaced; a title without one, such as the repair title, comes back
  // unchanged.
  if (const size_t at = out.find("%d"); at != std::string::npos) {
    out.replace(at, 2, std::to_string(n));
  }
  return out;
}

}  // namespace

// The glow layer: halo, progress arc, rings, rays, cracks and sparks, added to what lies below.
class ForgeFx::Glow : public ui::Control {
 public:
  explicit Glow(const ForgeFx& fx) : ui::Control("Brillo"), fx_(fx) {
    set_anchors_preset(ui::Preset::FULL_RECT);
    set_mouse_filter(ui::MouseFilter::IGNORE);
  }

 protected:
  void draw(ui::Canvas& c) override;

 private:
  const ForgeFx& fx_;
};

void ForgeFx::Glow::draw(ui::Canvas& c) {
  const ForgeFx& f = fx_;
  const Band& b = f.band_row();
  const std::string kind = f.kind();
  const bool after_reveal = f.revealed_;
  const ui::Color colour = after_reveal ? ui::rgb(result_of(kind).colour) : ui::rgb(FORGE_COLOR);
  const double progress = std::clamp(f.t_ / b.windup, 0.0, 1.0);
  const double since = f.t_ - b.windup;
  const double after = std::clamp(since / b.hold, 0.0, 1.0);
  // Strength climbs from 0.25 to 1 during the wind-up, then falls with the square of the hold's
  // progress: halfway through the hold it is still 0.75.
  const double power = after_reveal ? 1.0 - after * after : 0.25 + 0.75 * progress;
  const glm::vec2 o = f.centre();
  const auto tone = [&](double a) {
    return ui::with_alpha(colour, float(std::clamp(a, 0.0, 1.0)));
  };
  c.set_blend(ui::CanvasBlend::ADD);

  // Halo.
  if (!after_reveal || bright(kind) || kind == "fractura") {
    const double pulse = 1.0 + 0.06 * std::sin(f.t_ * (10.0 + 14.0 * progress));
    // The discs overlap and their light adds up, so the middle gets seven layers and the outermost
    // band one, which gives a soft edge.
    for (int i = 0; i < 7; ++i) {
      c.draw_circle(o, float((80.0 + 22.0 * i) * pulse), tone(0.05 * power));
    }
  }
  if (!after_reveal) {
    // The progress arc from the top, clockwise.
    const float end = -0.5f * PI + float(progress) * 2.0f * PI;
    if (progress > 0.0) c.draw_arc(o, 100.0f, -0.5f * PI, end, 64, tone(0.9), 6.0f, true);
  } else if (bright(kind)) {
    for (int i = 0; i < b.rings; ++i) {
      // Ring i starts 0.16 seconds after the one before and lives 0.9 seconds. With the five rings
      // of band 4 the last one runs from 0.64 to 1.54 seconds after the reveal.
      const double u = (since - 0.16 * i) / 0.9;
      if (u < 0.0 || u > 1.0) continue;
      const double r = 80.0 + 420.0 * (1.0 - std::pow(1.0 - u, 3.0));
      c.draw_circle(o, float(r), tone(0.8 * (1.0 - u)), false, float(10.0 * (1.0 - u) + 1.0));
    }
    for (int i = 0; i < b.rays; ++i) {
      const double a = 2.0 * M_PI * i / b.rays + 0.5 * f.t_;
      // Tips swing between 170 and 350 pixels from the centre, and adding i puts neighbouring rays
      // out of step. Bands 1 and 2 have no rays, so the loop does not run for them.
      const double tip = 260.0 + 90.0 * std::sin(3.0 * f.t_ + i);
      const auto at = [&](double ang, double r) {
        return o + glm::vec2(float(std::cos(ang) * r), float(std::sin(ang) * r));
      };
      const std::array<glm::vec2, 3> tri = {at(a - 0.05, 90.0), at(a + 0.05, 90.0), at(a, tip)};
      c.draw_polygon(tri, tone(0.22 * power), true);
    }
  } else if (failed(kind)) {
    for (int i = 0; i < 2; ++i) {
      // A failure reverses the motion: two rings close in from 250 to 82 pixels, getting thicker
      // and fainter as they go.
      const double u = (since - 0.22 * i) / 0.8;
      if (u < 0.0 || u > 1.0) continue;
      c.draw_circle(o, float(250.0 - 168.0 * u), tone(0.85 * (1.0 - 0.6 * u)), false,
                    float(4.0 + 5.0 * u));
    }
  }
  if (after_reveal && kind == "fractura") {
    // Cracks shoot out from 5% to full length in 0.18 seconds. They are stored relative to the
    // centre, so they scale here and follow a resized window.
    const float grow = float(std::clamp(0.05 + 0.95 * since / 0.18, 0.05, 1.0));
    for (const auto& line : f.cracks_) {
      std::vector<glm::vec2> pts;
      for (glm::vec2 p : line) pts.push_back(o + p * grow);
      c.draw_polyline(pts, tone(0.9 * power + 0.1), 3.5f, true);
    }
  }
  for (const Spark& s : f.sparks_) {
    // The life left over the life at birth drives both alpha and width; the streak trails back
    // over 25 milliseconds of travel.
    const double ratio = std::clamp(s.life / s.born, 0.0, 1.0);
    c.draw_line(s.pos, s.pos - s.vel * 0.025f, ui::with_alpha(s.colour, float(ratio)),
                float(2.0 + 2.0 * ratio), true);
  }
  // Blending is put back so that later drawing on this canvas is not added as light.
  c.set_blend(ui::CanvasBlend::MIX);
}

// --- Tables -------------------------------------------------------------------------------------

int ForgeFx::band_of(std::string_view result, int64_t level) {
  // The value stays within 1 to 4 for any level, which band_row() needs because it indexes BANDS
  // with band_ - 1.
  if (result == "trascendencia") return 4;
  if (level <= 4) return 1;
  if (level <= 7) return 2;
  if (level <= 10) return 3;
  return 4;
}

double ForgeFx::strike_time(const Band& b, int k) {
  // Strikes count from 1, and the last one falls before the wind-up ends. In band 1, with 0.6
  // seconds and two strikes, they land at 0.18 and 0.48.
  return b.windup * (k - 0.4) / b.strikes;
}

const ForgeFx::Result& ForgeFx::result_of(std::string_view id) {
  for (const Result& r : RESULTS)
    if (r.id == id) return r;
  return UNKNOWN;
}

// --- The overlay --------------------------------------------------------------------------------

ForgeFx::ForgeFx() : ui::Control("FraguaResultado"), random_(uint64_t(clock::ticks_ms())) {
  set_anchors_preset(ui::Preset::FULL_RECT);
  set_mouse_filter(ui::MouseFilter::STOP);
  glow_ = &make_child<Glow>(*this);
  piece_ = &make_child<ItemSlot>();
  piece_->round_shape = true;
  piece_->set_side(PIECE_SIDE);
  piece_->set_mouse_filter(ui::MouseFilter::IGNORE);
  title_ = &make_child<ui::Label>("Titulo");
  title_->add_theme_font_override("font", UI::serif());
  title_->add_theme_font_size_override("font_size", 40);
  title_->add_theme_color_override("font_outline_color", ui::Color(0.0f, 0.0f, 0.0f, 0.85f));
  title_->set_outline_size(10);
  title_->set_h_align(ui::HAlign::CENTER);
  title_->set_mouse_filter(ui::MouseFilter::IGNORE);
  hide();
}

ForgeFx::~ForgeFx() = default;

void ForgeFx::play(const Dict& record) {
  // The record is stored first because kind() reads the result from it. A call during a running
  // animation restarts it from the beginning.
  record_ = record;
  const std::string result = kind();
  band_ = band_of(result, record.get_int("level", 1));
  t_ = 0.0;
  acc_ = 0.0;
  strikes_ = 0;
  revealed_ = false;
  sparks_.clear();
  cracks_.clear();
  shake_ = 0.0;
  busy_ = true;
  show();
  // A finished run leaves the overlay nearly transparent from its fade, so full opacity is
  // restored here.
  set_modulate(ui::Color(1.0f));

  const Dict& item = record.sub("item");
  // The piece before the attempt: a try shows the plus it was tried from.
  Dict before = item.empty() ? Items::new_item(0, "weapon", 1, 0, 0) : item;
  // An attempt at level 5 shows the piece at +4, and without its broken mark, so a fracture stays
  // hidden until reveal(). Repairs and transcendences show the recorded item as it is.
  if (!item.empty() && result != "reparada" && result != "trascendencia") {
    before.set("plus", std::max<int64_t>(0, record.get_int("level", 1) - 1));
    before.erase("broken");
  }
  piece_->hero = record.get_text("hero", "kaelen");
  piece_->slot = before.get_text("slot", "weapon");
  piece_->item = before;
  piece_->set_modulate(ui::Color(1.0f));
  piece_->queue_redraw();
  title_->set_text(FORGING);
  title_->add_theme_color_override("font_color", ui::lightened(ui::rgb(FORGE_COLOR), 0.4f));

  play_sound(fmt::format("forge_windup_{}", band_), -4.0, "SFX", 0.02);
  (void)Sfx::stream("forge_strike");
  place();
  queue_redraw();
  glow_->queue_redraw();
}

void ForgeFx::play_sound(std::string_view id, double db, std::string_view bus, double spread) {
  // Requests are logged even outside the tree, where nothing is played.
  sounds_.push_back({std::string(id), db, std::string(bus)});
  if (is_inside_tree()) Sfx::ui(this, id, db, bus, spread);
}

void ForgeFx::process(double delta) {
  if (!busy_) return;
  // A long stall is cut to 0.25 seconds, about 15 steps, so the animation slows down instead of
  // jumping ahead.
  acc_ += std::clamp(delta, 0.0, 0.25);
  // A step can close the overlay, so busy_ is tested again before the next one.
  while (acc_ >= STEP && busy_) {
    acc_ -= STEP;
    step(STEP);
  }
  if (!busy_) return;
  place();
  queue_redraw();
  glow_->queue_redraw();
}

void ForgeFx::step(double dt) {
  t_ += dt;
  const Band& b = band_row();
  if (!revealed_) {
    // At most one strike lands per step. When a press has moved the clock to the end of the
    // wind-up, the next strike and the reveal share a step and the remaining strikes are dropped.
    if (strikes_ < b.strikes && t_ >= strike_time(b, strikes_ + 1)) strike(strikes_ + 1);
    if (t_ >= b.windup) reveal();
  } else {
    const double end = b.windup + b.hold;
    if (t_ >= end) {
      close();
      return;
    }
    // The fade covers the last 0.35 seconds: band 1 ends at 2.0, so at 1.825 the opacity is 0.5.
    set_modulate(ui::Color(1.0f, 1.0f, 1.0f, float(std::min(1.0, (end - t_) / FADE))));
    const std::string result = kind();
    // A success or transcendence keeps throwing sparks for the first 55% of the hold, on about
    // half of the steps: 3 at a time in band 1, 6 in band 4.
    if ((result == "exito" || result == "trascendencia") && t_ < b.windup + 0.55 * b.hold &&
        random_.unit() < 0.5) {
      burst(2 + band_, 320.0, centre(), ui::rgb(result_of(result).colour));
    }
  }
  shake_ = std::max(0.0, shake_ - SHAKE_EASE * dt);
  for (Spark& s : sparks_) {
    s.vel.y += float(GRAVITY * dt);
    s.pos += s.vel * float(dt);
    s.life -= dt;
  }
  std::erase_if(sparks_, [](const Spark& s) { return s.life <= 0.0; });
}

void ForgeFx::strike(int k) {
  strikes_ = k;
  shake_ = 0.45 * band_row().shake;
  burst(10 + 5 * k, 260.0, centre() + glm::vec2(0.0f, float(STRIKE_DROP)), ui::rgb(FORGE_COLOR));
  play_sound("forge_strike", -6.0 + k, "SFX", 0.05);
}

void ForgeFx::reveal() {
  const Band& b = band_row();
  // Set before the bursts below, since burst() takes the longer spark life from this flag.
  revealed_ = true;
  // The step may have overshot the wind-up; going back to its end gives the hold its full length.
  t_ = b.windup;
  const std::string result = kind();
  const Result& r = result_of(result);
  const Dict& item = record_.sub("item");
  if (!item.empty()) {
    piece_->item = item;
    piece_->slot = item.get_text("slot", piece_->slot);
  }
  // A transcendence title counts transcendences; the others that show a number use the plus after
  // the attempt.
  const int64_t n = result == "trascendencia" ? record_.get_int("trans") : record_.get_int("plus");
  title_->set_text(fill(r.title, n));
  title_->add_theme_color_override("font_color", ui::lightened(ui::rgb(r.colour), 0.35f));
  shake_ = b.shake;
  const ui::Color colour = ui::rgb(r.colour);
  // Also the sound of a repair and of a result outside the table; the latter gets no sparks or
  // tint.
  std::string sound = "forge_ok_1";
  if (bright(result)) {
    burst(b.sparks, 620.0, centre(), colour);
    if (result == "exito") sound = fmt::format("forge_ok_{}", band_);
    if (result == "trascendencia") sound = "forge_trans";
  } else if (failed(result)) {
    burst(30, 180.0, centre(), colour);
    piece_->set_modulate(ui::Color(0.55f, 0.55f, 0.62f, 1.0f));
    sound = "forge_fail";
  } else if (result == "fractura") {
    burst(90, 480.0, centre(), colour);
    piece_->set_modulate(ui::Color(0.45f, 0.35f, 0.35f, 1.0f));
    sound = "forge_fracture";
    for (int i = 0; i < 7; ++i) {
      const double heading = 2.0 * M_PI * i / 7.0 + random_.range(-0.3, 0.3);
      std::vector<glm::vec2> line{glm::vec2(0.0f)};
      for (int s = 0; s < 6; ++s) {
        // Segments turn away from the crack's own heading, not from the previous segment, so the
        // line zigzags but keeps moving outward.
        const double a = heading + random_.range(-0.7, 0.7);
        const double len = random_.range(22.0, 48.0);
        line.push_back(line.back() + glm::vec2(float(std::cos(a) * len), float(std::sin(a) * len)));
      }
      cracks_.push_back(std::move(line));
    }
  }
  const bool heavy = result == "fractura" || (bright(result) && band_ >= 3);
  play_sound(sound, 0.0, heavy ? "Combat_Heavy" : "SFX", 0.02);
  piece_->queue_redraw();
}

void ForgeFx::close() {
  busy_ = false;
  hide();
}

void ForgeFx::burst(int n, double speed, glm::vec2 from, const ui::Color& colour) {
  // Sparks beyond the cap are dropped rather than replacing live ones: with 250 alive, a burst of
  // 30 adds 10.
  const int room = std::max(0, MAX_PARTICLES - int(sparks_.size()));
  const double life = revealed_ ? 0.7 * band_row().hold : 0.8;
  for (int i = 0; i < std::min(n, room); ++i) {
    const double a = random_.range(0.0, 2.0 * M_PI);
    const double v = random_.range(0.25, 1.0) * speed;
    // The extra upward speed makes the burst rise before gravity bends it down, as y grows
    // downwards.
    const glm::vec2 vel(float(std::cos(a) * v), float(std::sin(a) * v - 0.3 * speed));
    const double l = random_.range(0.5, 1.0) * life;
    sparks_.push_back({from, vel, l, l, ui::lightened(colour, float(random_.range(0.0, 0.5)))});
  }
}

void ForgeFx::place() {
  const glm::vec2 o = centre();
  // One offset serves both piece and title, so they shake together; at zero shake they rest in
  // place.
  const glm::vec2 jitter(float(random_.range(-shake_, shake_)),
                         float(random_.range(-shake_, shake_)));
  piece_->set_rect(ui::Rect2(o - glm::vec2(PIECE_SIDE * 0.5f) + jitter, glm::vec2(PIECE_SIDE)));
  title_->set_rect(ui::Rect2({jitter.x, o.y + 130.0f + jitter.y}, {size().x, 60.0f}));
}

void ForgeFx::draw(ui::Canvas& c) {
  c.draw_rect(ui::Rect2({0, 0}, size()), ui::Color(0.02f, 0.015f, 0.03f, 0.88f));
}

void ForgeFx::gui_input(input::InputEvent& e) {
  const bool press =
      (e.type == input::EventType::MOUSE_BUTTON || e.type == input::EventType::TOUCH) && e.pressed;
  // Every event that arrives is accepted, not just presses, and also while the overlay is not
  // busy.
  accept(e);
  if (!press || !busy_) return;
  const Band& b = band_row();
  if (!revealed_) {
    // The reveal itself is left to the next step().
    t_ = std::max(t_, b.windup);
  } else if (t_ - b.windup > FADE) {
    close();
  }
}

}  // namespace zerav
