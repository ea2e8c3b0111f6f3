// The look of floating damage and heal numbers: text, size, colours, life and motion.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zerav::HitLook {

constexpr std::string_view INK = "100d14";  // outline colour of every look
constexpr std::string_view CRIT_TAG = "CRÍTICO";
constexpr int64_t K_FROM = 100000;  // amounts from here on are shown in thousands
// Opacity and size factor of numbers that concern neither the viewer nor the viewer's blows.
constexpr double OTHER_ALPHA = 0.6;
constexpr double OTHER_SCALE = 0.8;

struct Look {
  std::string text;
  int size = 0;        // font size in pixels
  double life = 0.0;   // seconds; fades out over the last 0.25 s
  double pop = 1.0;    // start scale; 1 means no pop
  int outline = 0;     // outline size in pixels
  std::string color;   // hex RGB of the number, its tag and the hit's sparks
  double alpha = 1.0;  // opacity of `color`, also used for the outline
  std::string ink{INK};
  std::string tag;    // smaller line above the number; "" for none
  bool fall = false;  // drifts left and sinks instead of rising
};

Look heal(int64_t amount);
// mine: the damage was done to the viewer; own: the viewer dealt it.
Look of(int64_t amount, bool crit, bool mine, bool own = true);
// The amount grouped by "." every three digits; from K_FROM up in thousands with "K".
std::string digits(int64_t amount);

}  // namespace zerav::HitLook
