// The forge result overlay: plays the outcome of a refine, a repair or a transcendence over the
// whole window. A wind-up of hammer strikes and sparks, the reveal of the piece with a title and
// colour by result, a hold and a fade; its strength grows with the refine level in four bands.
// The animation runs in fixed steps, so its strikes and sparks do not depend on the frame rate.
//
// Sections: tables, the overlay (play, state, tests), simulation and drawing.
#pragma once

#include "engine/core/random.hpp"
#include "engine/core/value.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/label.hpp"

#include <glm/vec2.hpp>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zerav {

class ItemSlot;

class ForgeFx : public ui::Control {
 public:
  struct Band {
    double windup, hold;
    int strikes, sparks, rings;
    double shake;
    int rays;
  };
  static constexpr std::array<Band, 4> BANDS = {{{0.6, 1.4, 2, 50, 1, 3.0, 0},
                                                 {0.9, 2.0, 3, 90, 2, 7.0, 0},
                                                 {1.3, 2.8, 4, 150, 3, 12.0, 10},
                                                 {1.8, 4.0, 5, 230, 5, 18.0, 18}}};
  struct Result {
    std::string_view id;
    uint32_t colour;
    std::string_view title;  // "%d" filled with plus or trans
  };
  static constexpr std::array<Result, 6> RESULTS = {
      {{"exito", 0xffcf6a, "Refinado +%d"},
       {"trascendencia", 0x9ff5e0, "Trascendencia %d"},
       {"reparada", 0x8fe0b0, "Pieza reparada"},
       {"igual", 0x9a93a8, "Falló, sin cambios"},
       {"baja", 0x8a5cc0, "Falló: bajó a +%d"},
       {"fractura", 0xff4a3a, "Fractura"}}};
  // What a result outside the table shows: a neutral title in a muted tone.
  static constexpr Result UNKNOWN = {"", 0xcbbfa6, "Forja terminada"};
  static constexpr int MAX_PARTICLES = 260;
  static constexpr uint32_t FORGE_COLOR = 0xffa24a;
  static constexpr std::string_view FORGING = "Forjando...";
  static constexpr double STEP = 1.0 / 60.0;
  static constexpr double FADE = 0.35;
  static constexpr float PIECE_SIDE = 150.0f;

  static int band_of(std::string_view result, int64_t level);
  static double strike_time(const Band& b, int k);
  static const Result& result_of(std::string_view id);

  ForgeFx();
  ~ForgeFx() override;

  void play(const Dict& record);
  bool busy() const { return busy_; }

  // --- State (tests) --------------------------------------------------------------------------
  struct Spark {
    glm::vec2 pos, vel;
    double life, born;
    ui::Color colour;
  };
  struct Sound {
    std::string id;
    double db;
    std::string bus;
  };
  double clock() const { return t_; }
  int band() const { return band_; }
  int strikes() const { return strikes_; }
  bool revealed() const { return revealed_; }
  const std::vector<Spark>& sparks() const { return sparks_; }
  const std::vector<Sound>& sounds() const { return sounds_; }
  double shake() const { return shake_; }
  const std::string& title_text() const { return title_->text(); }
  const ItemSlot& piece() const { return *piece_; }
  // A burst of n sparks at speed v from a point (capped at MAX_PARTICLES alive).
  void burst(int n, double speed, glm::vec2 from, const ui::Color& colour);
  // The whole overlay's opacity.
  float opacity() const { return modulate().a; }
  const std::vector<std::vector<glm::vec2>>& cracks() const { return cracks_; }

 protected:
  void draw(ui::Canvas& c) override;
  void gui_input(input::InputEvent& e) override;

 private:
  class Glow;
  void process(double delta) override;
  void step(double dt);
  void strike(int k);
  void reveal();
  void close();
  void place();
  void play_sound(std::string_view id, double db, std::string_view bus, double spread);
  glm::vec2 centre() const { return size() * 0.5f; }
  const Band& band_row() const { return BANDS[size_t(band_ - 1)]; }
  std::string kind() const { return record_.get_text("result"); }

  Dict record_;
  int band_ = 1;
  double t_ = 0.0, acc_ = 0.0, shake_ = 0.0;
  int strikes_ = 0;
  bool busy_ = false, revealed_ = false;
  std::vector<Spark> sparks_;
  std::vector<std::vector<glm::vec2>> cracks_;
  std::vector<Sound> sounds_;
  Pcg32 random_;
  Glow* glow_ = nullptr;
  ItemSlot* piece_ = nullptr;
  ui::Label* title_ = nullptr;
};

}  // namespace zerav
