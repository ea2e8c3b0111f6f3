// The NPC dialogue box: the panel at the bottom centre in which a town NPC speaks. It shows the
// NPC's name and title, a speech line or the story text of the current quest, the quest
// requirements still lacking (each with a shortcut to where it is mended) and the NPC's service:
// a shortcut to a screen or purchase buttons with their prices. It never talks to the server:
// shortcuts and purchases leave as signals.
#pragma once

#include "engine/core/random.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/value.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zerav {

class DialogBox : public ui::PanelContainer {
 public:
  static constexpr float MIN_WIDTH = 640.0f;
  static constexpr float BOTTOM_GAP = 20.0f;
  static constexpr float WRAP = 612.0f;
  static constexpr float BUTTON_HEIGHT = 36.0f;
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> SHORTCUT_NAMES = {
      {{"hunt", "Ir a cazar"},
       {"forge", "Abrir Fragua"},
       {"meridian", "Ir con Lin Yue"},
       {"skills", "Ir con Lin Yue"},
       {"pillars", "Ir a los Pilares"}}};

  // A service button: its caption and, for a purchase, the kind and id it buys (a shortcut
  // has the action as its kind and no purchase).
  struct Offer {
    std::string caption;
    std::string kind, id;
    bool purchase = false;
    bool operator==(const Offer&) const = default;
  };

  DialogBox();

  Signal<const std::string&> shortcut;
  Signal<const std::string&, const std::string&> buy_requested;

  // The NPC shown ("" before the first opening) and the hero that names techniques.
  std::string npc;
  std::string hero = "kaelen";

  // Speech lines are picked with this source (a seeded one in tests).
  void set_random(std::unique_ptr<RandomSource> random) { random_ = std::move(random); }
  void open(std::string_view npc_id, const Dict& story, const List& missing);
  void complete(const Dict& quest);
  void close() { hide(); }

  const std::string& name_line() const { return name_->text(); }
  const std::string& text() const { return text_->text(); }
  // The missing rows' texts and the captions of their shortcut buttons.
  std::vector<std::string> missing_rows() const;
  std::vector<ui::Button*> buttons() const;
  const std::vector<Offer>& offers() const { return offers_; }
  ui::Button& close_button() { return *close_; }

  static std::string shortcut_name(std::string_view action);
  // What an NPC's service offers for a progress record and a hero, in order.
  static std::vector<Offer> services(std::string_view service, const Dict& progress,
                                     std::string_view hero);

 private:
  void clear();
  void fill_services(std::string_view service, const Dict& progress);
  void add_missing(const Dict& requirement);
  void fit();

  std::unique_ptr<RandomSource> random_;
  ui::Label* name_ = nullptr;
  ui::Label* text_ = nullptr;
  ui::Button* close_ = nullptr;
  ui::VBoxContainer* missing_ = nullptr;
  ui::GridContainer* grid_ = nullptr;
  std::vector<Offer> offers_;
};

}  // namespace zerav
