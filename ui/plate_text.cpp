/*
 * Joins the name plate strings from the pieces given, keeping no state between calls.
 */
#include "ui/plate_text.hpp"

#include <fmt/format.h>

namespace zerav::PlateText {

std::string plate_line(std::string_view, std::string_view name, std::string_view clan,
                       std::string_view title) {
  std::string line = clan.empty() ? std::string(name) : fmt::format("{} • {}", clan, name);
  if (!title.empty()) line += fmt::format(" [{}]", title);
  return line;
}

std::string name_line(std::string_view server, std::string_view name) {
  std::string_view shown = server;
  // Takes "[S1] Loto] 3" to "Loto": the first cut leaves "Loto] 3", the second ends it at the next
  // bracket.
  if (const size_t open = server.find("] "); open != std::string_view::npos) {
    shown = server.substr(open + 2);
    if (const size_t next = shown.find("] "); next != std::string_view::npos) {
      shown = shown.substr(0, next);
    }
  }
  // A short name of spaces alone counts as blank too.
  if (shown.find_first_not_of(' ') == std::string_view::npos) return std::string(name);
  return fmt::format("{} • {}", shown, name);
}

}  // namespace zerav::PlateText
