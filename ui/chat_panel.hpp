// The chat window of the game HUD: five channel tabs, a log of the last 40 lines of every
// channel together, and one field to type a line. It never talks to the network: a typed line
// leaves as `message_sent` with its channel's prefix ("/c " clan, "/g " party).
#pragma once

#include "engine/core/signal.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/style.hpp"

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

namespace zerav {

class ChatPanel : public ui::Control {
 public:
  static constexpr glm::vec2 SIZE{340.0f, 160.0f};
  static constexpr float TOUCH = 48.0f;
  static constexpr size_t KEEP = 40;
  static constexpr float TEXT = 14.0f;

  struct Tab {
    std::string_view key, caption, placeholder, prefix;
  };
  static constexpr std::array<Tab, 5> TABS = {{
      {"all", "Todo", "Enter para escribir", ""},
      {"chat", "Chat", "Enter para escribir", ""},
      {"clan", "Clan", "Enter para escribir al clan", "/c "},
      {"party", "Grupo", "Enter para escribir al grupo", "/g "},
      {"system", "Sistema", "Enter para escribir", ""},
  }};

  struct Message {
    std::string channel, author, text;
  };

  ChatPanel();

  Signal<const std::string&> message_sent;
  Signal<int> unread_changed;

  void add_message(const std::string& channel, const std::string& author, const std::string& text);
  // Shows the panel and puts the keyboard focus in its field.
  void open();
  // Shows or hides the panel; hiding takes the focus from the field too.
  void toggle();
  // Forgets every kept line (the tab and the unread count stay).
  void clear();
  bool is_typing() const;
  void _select(std::string_view tab);

  const std::string& tab() const { return tab_; }
  int unread() const { return unread_; }
  const std::deque<Message>& kept() const { return kept_; }
  // The lines the log shows now, oldest first.
  const std::deque<Message>& log_lines() const { return log_; }
  ui::LineEdit& field() { return *field_; }
  ui::Button& tab_button(std::string_view key);

  static std::shared_ptr<ui::StyleBoxFlat> tab_style(bool active);
  // Whether a tab shows a line of this channel.
  static bool shows(std::string_view tab, std::string_view channel);
  // The author's colour for a channel; system lines are drawn whole in SYSTEM_TONE.
  static ui::Color author_tone(std::string_view channel);
  static const ui::Color SYSTEM_TONE;

 protected:
  void draw(ui::Canvas& c) override;

 private:
  void submit(const std::string& text);
  void cancel();
  void became_visible();
  void rebuild_log();

  std::string tab_ = "all";
  int unread_ = 0;
  std::deque<Message> kept_, log_;
  std::array<ui::Button*, TABS.size()> tabs_{};
  ui::Control* log_view_ = nullptr;
  ui::LineEdit* field_ = nullptr;
};

}  // namespace zerav
