// The cultivation screen ("Cultivo"): the meridians and their bonus, the four pillars of the
// valley and the technique chosen for each strike slot with the ultimate, in three columns. It
// asks to open the next node, raise a pillar or put another technique into a slot as
// `buy_requested`; the server's next progress record is what it then shows.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/widgets.hpp"
#include "ui/hud.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zerav {

class CultivationScreen : public GameScreen {
 public:
  struct Word {
    std::string_view id, text;
  };
  static constexpr std::array<Word, 4> SLOT_NAMES = {
      {{"attack", "Ranura 1"}, {"skill", "Ranura 2"}, {"whirl", "Ranura 3"}, {"bolt", "Ranura 4"}}};
  static constexpr std::array<Word, 5> SHAPE_NAMES = {{{"cone", "cono"},
                                                       {"circle", "círculo"},
                                                       {"line", "línea"},
                                                       {"ground_zone", "zona"},
                                                       {"single", "un objetivo"}}};
  static constexpr std::string_view TOP = "Al máximo";
  static constexpr std::string_view FOOTER = "Técnicas y definitiva se suben con la Dama Lin Yue.";

  // What an offer at the end of a column shows: a text at the top, else a button.
  struct Offer {
    std::string caption;
    bool button = false;
    bool enabled = true;
  };

  CultivationScreen();

  Signal<const std::string&, const std::string&> buy_requested;  // kind, id

  void set_progress(const Dict& value);
  void refresh() override;
  void refresh_status() override;

  // --- The texts (pure) -----------------------------------------------------------------------
  static std::string stage_text(const Dict& progress, int64_t crystals);
  static std::string bonus_text(const Dict& progress);
  static Offer offer(const Dict& progress, std::string_view kind, std::string_view id,
                     std::string_view caption);
  static std::string pace_text(const Dict& progress, std::string_view slot);
  static std::string slot_line(const Dict& progress, std::string_view slot);
  static std::string ultimate_line(const Dict& progress, std::string_view hero);
  static std::string pillar_line(const Dict& progress, std::string_view id);
  // "%s (%s)" for each of the hero's twelve techniques.
  static std::vector<std::string> technique_choices(std::string_view hero);

  // --- What the screen shows (tests) ----------------------------------------------------------
  const Dict& progress() const { return progress_; }
  // Every text of a column (labels, button captions, the chosen technique), in order.
  std::vector<std::string> column_texts(size_t column) const;
  std::vector<ui::Button*> column_buttons(size_t column) const;
  ui::OptionButton* choice(size_t slot) const;
  // How many times the columns were built (tests).
  int builds() const { return builds_; }

 private:
  void build_columns();
  void add_offer(ui::VBoxContainer& col, std::string_view kind, std::string_view id,
                 std::string_view caption);

  Dict progress_, built_;
  std::array<ui::VBoxContainer*, 3> columns_{};
  ui::Label* stage_ = nullptr;
  int builds_ = 0;
};

}  // namespace zerav
