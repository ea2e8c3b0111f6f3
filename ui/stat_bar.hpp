// The stat bar's number formatter, shared by every widget that shows large whole numbers
// (health texts of the target bar, the combat arcs). The bar widget itself comes with the
// player panel.
#pragma once

#include <cstdint>
#include <string>

namespace zerav::StatBar {

// The digits with "." between groups of three from the right, "-" in front of a negative:
// 1234567 -> "1.234.567".
std::string grouped(int64_t value);

}  // namespace zerav::StatBar
