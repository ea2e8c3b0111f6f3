// The wardrobe screen ("Vestidor"): weapon looks and outfits tried on a 3D preview of the hero,
// worn or bought with gold, as `world_requested`.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "ui/hud.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zerav {

class HeroViewer;

class WardrobeScreen : public GameScreen {
 public:
  static inline const ui::Color TAB_ON{1.0f, 0.9f, 0.55f, 1.0f};

  // One row as shown: the title, the origin line and the buttons (caption, enabled).
  struct Row {
    std::string id, title, origin;
    std::vector<std::pair<std::string, bool>> buttons;
  };

  WardrobeScreen();

  Signal<const std::string&, const std::string&> world_requested;  // op, value

  void set_state(const Dict& data);
  void open() override;
  void refresh() override;
  void open_tab(std::string_view kind);
  void try_on(std::string_view kind, std::string_view id);

  // The origin line of a look.
  static std::string origin_text(std::string_view kind, std::string_view id, bool owned);

  // --- What the screen shows (tests) ----------------------------------------------------------
  const Dict& view() const { return state; }
  const std::string& kind() const { return kind_; }
  const std::string& trying(std::string_view kind) const;
  const std::string& summary() const { return summary_->text(); }
  std::vector<Row> rows() const;
  ui::Button* row_button(std::string_view id, std::string_view caption) const;
  ui::Button* tab(size_t i) const { return tabs_[i]; }
  HeroViewer* viewer() const { return viewer_; }
  // The look code the preview shows.
  std::string preview_look() const;

 private:
  void show_preview();

  std::string kind_ = "weapon";
  std::string trying_weapon_ = "basica", trying_outfit_ = "original";
  std::array<ui::Button*, 2> tabs_{};
  ui::Label* summary_ = nullptr;
  ui::VBoxContainer* rows_ = nullptr;
  HeroViewer* viewer_ = nullptr;
};

}  // namespace zerav
