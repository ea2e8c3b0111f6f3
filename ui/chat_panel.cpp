/*
 * Keeps recent chat messages and shows those of the chosen tab. `add_message` stores into `kept_`,
 * the history of every channel, while `log_` holds the part the current tab lets through and is
 * what the log control draws. Switching tabs rebuilds `log_` from `kept_`, so no message is lost
 * by looking elsewhere. Typed lines leave through `message_sent` with the tab's prefix, and
 * messages arriving while the panel is hidden are counted as unread.
 */
#include "ui/chat_panel.hpp"

#include "engine/ui/text_layout.hpp"
#include "shared/rules.hpp"
#include "ui/ui_style.hpp"

#include <algorithm>
#include <cctype>

namespace zerav {

namespace {

// The log ends at y 106, 4 above the field. Its height of 54 holds three lines of LINE_STEP.
constexpr glm::vec2 LOG_POS{10.0f, 52.0f}, LOG_SIZE{320.0f, 54.0f};
constexpr glm::vec2 FIELD_POS{6.0f, 110.0f}, FIELD_SIZE{328.0f, 48.0f};
constexpr float LINE_STEP = 18.0f;

// The log: the shown lines, newest at the bottom, wrapped to its width and clipped to its box.
// It lets pointer input through.
class ChatLog : public ui::Control {
 public:
  // Holds a reference to the panel's `log_`, so that deque must be changed in place and outlive
  // this control's drawing.
  explicit ChatLog(const std::deque<ChatPanel::Message>& lines)
      : ui::Control("Registro"), lines_(lines) {
    set_mouse_filter(ui::MouseFilter::PASS);
    set_clip_contents(true);
  }

 protected:
  void draw(ui::Canvas& c) override {
    const ui::Font& font = *UI::sans();
    const float width = size().x;
    float baseline = size().y - 4.0f;
    // Walks from the newest message upward and stops once the baseline leaves the top. With
    // one-line messages the baselines are 50, 32 and 14, then -4 ends the loop.
    for (auto it = lines_.rbegin(); it != lines_.rend() && baseline > 0.0f; ++it) {
      baseline = draw_line(c, font, *it, width, baseline);
    }
  }

 private:
  // Draws one message upward from the baseline; gives the baseline above it.
  static float draw_line(ui::Canvas& c, const ui::Font& font, const ChatPanel::Message& m,
                         float width, float baseline) {
    const bool system = m.channel == "system";
    const std::string head = system ? std::string() : m.author + ": ";
    // Measured apart from the text because author and message are drawn in two tones on the same
    // line.
    const float head_w = font.measure(head, ChatPanel::TEXT);
    // The author stands before the first line; the text wraps under it at the full width.
    const auto lines = ui::wrap_text(font, head + m.text, ChatPanel::TEXT, {.width = width});
    // The last wrapped line sits on the given baseline: two lines at 50 put the first at 32 and
    // return 14. The minimum of 1 keeps the unsigned subtraction from wrapping when there are no
    // lines.
    const float top = baseline - LINE_STEP * float(std::max<size_t>(lines.size(), 1) - 1);
    const ui::TextStyle style = UI::outlined(3.0f);
    for (size_t i = 0; i < lines.size(); ++i) {
      const glm::vec2 at{0.0f, top + LINE_STEP * float(i)};
      if (system) {
        // A first line shorter than the author part means the author itself was wrapped; it cannot
        // be split there, so it is drawn in the plain text tone.
        c.draw_string(font, at, lines[i].text, ChatPanel::TEXT, ChatPanel::SYSTEM_TONE, style);
      } else if (i == 0 && lines[0].text.size() >= head.size()) {
        c.draw_string(font, at, head, ChatPanel::TEXT, ChatPanel::author_tone(m.channel), style);
        c.draw_string(font, at + glm::vec2(head_w, 0.0f), lines[0].text.substr(head.size()),
                      ChatPanel::TEXT, UI::BONE, style);
      } else {
        c.draw_string(font, at, lines[i].text, ChatPanel::TEXT, UI::BONE, style);
      }
    }
    return top - LINE_STEP;
  }

  const std::deque<ChatPanel::Message>& lines_;
};

}  // namespace

const ui::Color ChatPanel::SYSTEM_TONE = ui::rgb(0x9fd8c4);

ChatPanel::ChatPanel() : ui::Control("Chat") {
  set_size(SIZE);
  set_mouse_filter(ui::MouseFilter::IGNORE);
  for (size_t i = 0; i < TABS.size(); ++i) {
    auto& b = make_child<ui::Button>("Pestana_" + std::string(TABS[i].key));
    b.set_text(TABS[i].caption);
    b.set_position({6.0f + 66.0f * float(i), 2.0f});
    b.set_size({62.0f, TOUCH});
    b.set_focus_mode(ui::FocusMode::NONE);
    b.add_theme_font_size_override("font_size", 14.0f);
    const std::string key(TABS[i].key);
    b.pressed.connect(*this, [this, key] { _select(key); });
    tabs_[i] = &b;
  }
  log_view_ = &add_child(std::make_unique<ChatLog>(log_));
  log_view_->set_position(LOG_POS);
  log_view_->set_size(LOG_SIZE);
  field_ = &make_child<ui::LineEdit>("Linea");
  field_->set_position(FIELD_POS);
  field_->set_size(FIELD_SIZE);
  field_->add_theme_font_size_override("font_size", TEXT);
  field_->set_max_length(size_t(Rules::CHAT_MAX));
  field_->text_submitted.connect(*this, [this](const std::string& t) { submit(t); });
  field_->cancelled.connect(*this, [this] { cancel(); });
  visibility_changed.connect(*this, [this] { became_visible(); });
  // Comes after the log and field exist, because selecting a tab writes the placeholder and
  // redraws the log.
  _select("all");
  hide();
}

// An unknown key gives the first tab's button, so the reference is valid for whatever is asked.
ui::Button& ChatPanel::tab_button(std::string_view key) {
  for (size_t i = 0; i < TABS.size(); ++i)
    if (TABS[i].key == key) return *tabs_[i];
  return *tabs_[0];
}

// The "all" tab takes every channel, system lines included; another tab takes just the channel
// equal to its key.
bool ChatPanel::shows(std::string_view tab, std::string_view channel) {
  return tab == "all" || tab == channel;
}

ui::Color ChatPanel::author_tone(std::string_view channel) {
  if (channel == "chat") return ui::lightened(UI::GOLD, 0.3f);
  if (channel == "party") return ui::rgb(0x7fc8f0);
  return ui::lightened(UI::JADE, 0.25f);
}

std::shared_ptr<ui::StyleBoxFlat> ChatPanel::tab_style(bool active) {
  auto s = std::make_shared<ui::StyleBoxFlat>();
  s->bg_color = active ? ui::with_alpha(UI::NIGHT_TOP, 0.92f) : ui::with_alpha(UI::NIGHT_LOW, 0.4f);
  s->border_color = active ? UI::GOLD : ui::with_alpha(UI::GOLD_DIM, 0.5f);
  s->border_width = {0.0f, 0.0f, 0.0f, active ? 2.0f : 1.0f};
  s->set_corner_radius_all(2.0f);
  return s;
}

// Stores the message whatever tab is open. While the panel is hidden it counts as unread, even if
// the current tab would not show it.
void ChatPanel::add_message(const std::string& channel, const std::string& author,
                            const std::string& text) {
  kept_.push_back({channel, author, text});
  if (!is_visible()) {
    ++unread_;
    unread_changed.emit(unread_);
  }
  // Past KEEP the oldest message goes, and it may also be in `log_`, so the log is rebuilt.
  // Otherwise appending the new line is enough.
  if (kept_.size() > KEEP) {
    kept_.pop_front();
    rebuild_log();
  } else if (shows(tab_, channel)) {
    log_.push_back(kept_.back());
    log_view_->queue_redraw();
  }
}

// An unknown key falls back to the first tab, so `tab_` holds a key from TABS, which `submit`
// relies on to find the prefix.
void ChatPanel::_select(std::string_view tab) {
  const Tab* chosen = &TABS[0];
  for (const Tab& t : TABS)
    if (t.key == tab) chosen = &t;
  tab_ = std::string(chosen->key);
  for (size_t i = 0; i < TABS.size(); ++i) {
    const bool active = TABS[i].key == tab_;
    auto style = tab_style(active);
    // The three states share one style and tone, so hovering or pressing does not change how the
    // active tab reads.
    for (const char* state : {"normal", "hover", "pressed"})
      tabs_[i]->add_theme_stylebox_override(state, style);
    const ui::Color caption = active ? UI::GOLD_LIGHT : UI::MUTED;
    for (const char* name : {"font_color", "font_hover_color", "font_pressed_color"})
      tabs_[i]->add_theme_color_override(name, caption);
  }
  field_->set_placeholder(std::string(chosen->placeholder));
  rebuild_log();
}

void ChatPanel::rebuild_log() {
  log_.clear();
  for (const Message& m : kept_)
    if (shows(tab_, m.channel)) log_.push_back(m);
  log_view_->queue_redraw();
}

void ChatPanel::open() {
  show();
  field_->grab_focus();
}

// Opens without taking the keyboard, unlike `open`. On closing, focus is released before hiding so
// that the hidden field does not go on counting as typing.
void ChatPanel::toggle() {
  if (is_visible()) {
    field_->release_focus();
    hide();
  } else {
    show();
  }
}

void ChatPanel::clear() {
  kept_.clear();
  rebuild_log();
}

bool ChatPanel::is_typing() const {
  return field_->has_focus();
}

// Empty or blank text is not sent, but the field is still cleared and gives up focus, so Enter on
// an empty line leaves chat. Other text goes out untrimmed behind the tab's prefix.
void ChatPanel::submit(const std::string& text) {
  // The unsigned parameter matters: bytes of accented letters can be negative as plain char, which
  // `isspace` does not accept.
  const auto blank = [](unsigned char ch) { return std::isspace(ch) != 0; };
  if (!std::all_of(text.begin(), text.end(), blank)) {
    std::string prefix;
    for (const Tab& t : TABS)
      if (t.key == tab_) prefix = std::string(t.prefix);
    message_sent.emit(prefix + text);
  }
  field_->set_text("");
  field_->release_focus();
}

// Drops the draft and gives back the keyboard; the panel stays visible.
void ChatPanel::cancel() {
  field_->set_text("");
  field_->release_focus();
}

// Runs on hiding as well as showing, hence the first check. Listeners hear a zero only when there
// was something unread.
void ChatPanel::became_visible() {
  if (!is_visible() || unread_ <= 0) return;
  unread_ = 0;
  unread_changed.emit(0);
}

void ChatPanel::draw(ui::Canvas& c) {
  UI::frame(c, ui::Rect2({0.0f, 0.0f}, SIZE), 7.0f, 0.55f);
}

}  // namespace zerav
