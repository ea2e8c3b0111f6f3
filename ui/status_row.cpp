#include "ui/status_row.hpp"

#include "ui/ui_style.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace zerav::StatusRow {

namespace {

const Text* text_of(std::string_view id) {
  for (const Text& t : TEXTS)
    if (t.id == id) return &t;
  return nullptr;
}

}  // namespace

std::string time_text(double seconds) {
  if (seconds < 0.0 || std::isnan(seconds)) return {};
  const int64_t whole = int64_t(std::min(std::ceil(seconds), 1e12));
  if (whole >= 60) return fmt::format("{}:{:02}", whole / 60, whole % 60);
  return fmt::format("{}s", whole);
}

std::string fallback_name(std::string_view id) {
  if (const Text* t = text_of(id)) return std::string(t->name);
  if (id.empty()) return "Efecto";
  std::string out(id);
  bool start = true;
  for (char& c : out) {
    if (c == '_') {
      c = ' ';
      start = true;
    } else if (start) {
      c = char(std::toupper(static_cast<unsigned char>(c)));
      start = false;
    }
  }
  return out;
}

std::vector<std::string> tooltip_lines(const Dict& entry, double seconds) {
  const std::string id = entry.get_text("id");
  std::string name = entry.get_text("name");
  if (name.empty()) name = fallback_name(id);
  std::string desc = entry.get_text("desc");
  if (desc.empty())
    if (const Text* t = text_of(id)) desc = std::string(t->desc);
  std::vector<std::string> lines{name};
  if (!desc.empty()) lines.push_back(desc);
  const std::string time = time_text(seconds);
  lines.push_back(time.empty() ? "Mientras dure" : "Quedan " + time);
  return lines;
}

void draw_tooltip(ui::Canvas& canvas, const ui::Font& font, const std::vector<std::string>& lines,
                  glm::vec2 anchor) {
  float widest = 0.0f;
  for (const std::string& l : lines) widest = std::max(widest, font.measure(l, TOOLTIP_TEXT));
  const ui::Rect2 box(anchor + glm::vec2(-10.0f, 26.0f),
                      {widest + 20.0f, 20.0f * float(lines.size()) + 10.0f});
  canvas.draw_rect(box, ui::Color(UI::NIGHT_LOW.r, UI::NIGHT_LOW.g, UI::NIGHT_LOW.b, 0.96f));
  canvas.draw_rect(box, UI::GOLD_DIM, false, 1.0f);
  for (size_t i = 0; i < lines.size(); ++i) {
    canvas.draw_string(font, box.position + glm::vec2(10.0f, 22.0f + 20.0f * float(i)), lines[i],
                       TOOLTIP_TEXT, i == 0 ? UI::GOLD_LIGHT : UI::BONE);
  }
}

}  // namespace zerav::StatusRow
