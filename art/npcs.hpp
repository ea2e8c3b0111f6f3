// The people of the refuge standing in the world: one hero body per entry of the NPC table,
// facing the refuge's centre, with its name, its title and a hidden "!" that marks who gives
// the next story step. Their shadows and draw distance follow the graphics profile, applied
// through the profile group and picked up by polling the saved profile.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/core/node3d.hpp"
#include "shared/graphics.hpp"

namespace zerav {

class Humanoid;
namespace ui {
class Label3D;
}

class TownFolk : public Node3D, public Graphics::ProfileListener {
 public:
  static constexpr double LOW_RANGE = 40.0;  // metres, outside high world detail
  static constexpr double PROFILE_POLL = 0.5;
  static constexpr std::string_view MARK = "ffd27a";
  static constexpr std::string_view MARK_LOCKED = "8d8794";

  TownFolk();
  // Shows the "!" of `giver` alone, grey when `locked`; an unknown or empty giver hides all.
  void mark(std::string_view giver, bool locked);
  void set_profile(std::string_view profile) override;
  const std::string& profile() const { return profile_; }
  // The "!" of an NPC id, null for none; the body of one, null before the build.
  ui::Label3D* mark_of(std::string_view id) const;
  Humanoid* body_of(std::string_view id) const;

 protected:
  void enter_tree() override;

 private:
  void process(double delta) override;
  void build();

  bool built_ = false;
  std::map<std::string, ui::Label3D*, std::less<>> marks_;
  std::map<std::string, Humanoid*, std::less<>> bodies_;
  std::string profile_;
  std::string polled_;
  double poll_left_ = 0.0;
};

}  // namespace zerav
