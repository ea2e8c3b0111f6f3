// The lines written on a player's name plate: the clan and name with a title, and the short
// server name before the player's name.
#pragma once

#include <string>
#include <string_view>

namespace zerav::PlateText {

// "clan • name [title]", the clan and title parts only when given; the server takes no part.
std::string plate_line(std::string_view server, std::string_view name, std::string_view clan,
                       std::string_view title);
// "short server • name", or the name alone when the short server name is blank. The short name
// is what follows the first "] " of the server name, up to the next "] ".
std::string name_line(std::string_view server, std::string_view name);

}  // namespace zerav::PlateText
