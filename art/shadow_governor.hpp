// Switches monster shadows by the camera's distance under the graphics profile: every monster at
// "alto", bosses and those within 16 m at "equilibrado", bosses only at "rendimiento". It lives
// under the valley and reads the monster views of the valley's parent (the main scene).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/node3d.hpp"
#include "shared/graphics.hpp"

namespace zerav {

// What the governor needs of its host: each monster view with its id and whether it is a boss.
using MonsterVisit = std::function<void(int64_t id, Node3D& view, bool boss)>;
class MonsterViews {
 public:
  virtual ~MonsterViews() = default;
  virtual void each_monster_view(const MonsterVisit& visit) const = 0;
};

class ShadowGovernor : public Node, public Graphics::ProfileListener {
 public:
  static constexpr double CHECK_EVERY = 0.5;  // seconds
  // The reach of monster shadows: negative every monster, 0 none but bosses.
  static double near_of(std::string_view profile);

  ShadowGovernor();
  void set_profile(std::string_view profile) override;
  const std::string& profile() const { return profile_; }
  // One check now (process() runs it every CHECK_EVERY seconds).
  void check();
  // Casts the view's shadows as they were set before the governor first touched them, or none.
  static void shade(Node& view, bool near);

 protected:
  void enter_tree() override;

 private:
  void process(double delta) override;
  std::string profile_ = std::string(Graphics::HIGH);
  double countdown_ = 0.0;
  std::map<int64_t, bool> near_;
};

}  // namespace zerav
