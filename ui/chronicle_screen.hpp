// The chronicle screen ("Crónica"): the story's six chapters with how far the player has come in
// each, and "Ver escena" to watch again the cut-scene of a chapter already reached or seen. It
// keeps the seen chapters and the quest state of every story record; a replay leaves as
// `cinematic_requested` and marks nothing as seen. It sends nothing to the server.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "ui/hud.hpp"

#include <string>
#include <vector>

namespace zerav {

class ChronicleScreen : public GameScreen {
 public:
  static constexpr std::string_view FOOTER =
      "Cada escena se muestra sola una vez, al empezar su capítulo.";
  struct Row {
    int chapter = 0;
    std::string title, state;
    bool reached = false, current = false, replay = false;
  };
  static std::vector<Row> rows(const List& seen, const Dict& quest);

  ChronicleScreen();
  Signal<int64_t> cinematic_requested;
  void set_story(const Dict& data) override;
  void refresh() override;

  const List& seen() const { return seen_; }
  const Dict& quest() const { return quest_; }
  const std::vector<Row>& shown_rows() const { return rows_; }
  const std::vector<ui::Button*>& replay_buttons() const { return buttons_; }

 private:
  List seen_;
  Dict quest_;
  std::vector<Row> rows_;
  std::vector<ui::Button*> buttons_;
  ui::VBoxContainer* list_ = nullptr;
};

}  // namespace zerav
