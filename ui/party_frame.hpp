// The party's drawing rules shared by the HUD: a hero's emblem, portrait or vector badge in a
// circle (the player panel and the party list draw it), the class tone, the member's name line
// and the health tone.
#pragma once

#include "engine/render/texture.hpp"
#include "engine/ui/canvas.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace zerav::PartyFrame {

constexpr float PORTRAIT_SMALL = 128.0f;
constexpr float PORTRAIT_LARGE = 512.0f;

// The hero's trim colour, MUTED for an id outside the hero table.
ui::Color class_tone(std::string_view hero);
// portraits/<hero>_128 up to a radius of 32, else _512; none for unknown heroes or no art.
std::shared_ptr<render::Texture> portrait(std::string_view hero, float radius);
void emblem(ui::Canvas& c, glm::vec2 centre, float radius, std::string_view hero,
            bool down = false);
std::string name_line(std::string_view name, int64_t level);
ui::Color health_tone(double fraction);

}  // namespace zerav::PartyFrame
