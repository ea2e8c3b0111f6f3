// The wide banner at the top centre of the game HUD while the weekly siege of the valley runs:
// a bar of the siege veins the local player's clan holds with a tick between veins, the count of
// held veins, how many are being taken now, the valley's lord clan and the time left, counted
// on locally between war states and corrected to the server's clock. It takes no pointer input.
#pragma once

#include "engine/core/value.hpp"
#include "engine/ui/control.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zerav {

class SiegeBanner : public ui::Control {
 public:
  static constexpr glm::vec2 SIZE{520.0f, 78.0f};
  static constexpr float BAR_X = 30.0f, BAR_Y = 26.0f, BAR_W = 460.0f, BAR_H = 18.0f;

  struct Summary {
    int held = 0, total = 0, contested = 0;
    double ratio = 0.0;
    std::string line;
  };

  SiegeBanner();

  // The local unix time in whole seconds (tests set their own).
  std::function<int64_t()> now_s;

  // Shows the banner while the war state's siege is active, else hides it.
  void set_war(const Dict& war, const std::string& my_clan);
  const std::optional<Summary>& summary() const { return summary_; }
  // Seconds left of the siege on the server's clock.
  int64_t seconds_left() const;
  void step();
  int redraws() const { return redraws_; }

  static Summary summary(const Dict& war, const std::string& my_clan);
  static std::string clock(int64_t seconds);

 protected:
  void draw(ui::Canvas& c) override;

 private:
  void process(double) override { step(); }

  std::optional<Summary> summary_;
  int64_t end_ = 0, offset_ = 0, shown_left_ = -1;
  int redraws_ = 0;
};

}  // namespace zerav
