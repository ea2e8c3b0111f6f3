// What the parts of the client read of the game, each as a narrow interface: the session (the
// connection and who we are), the local player and the world views. The main scene
// controller's pieces implement them; a HUD feeder, a screen or a helper takes only the one it
// reads, and a test can stand in for it.
#pragma once

#include "engine/core/value.hpp"
#include "scripts/player_rows.hpp"

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace zerav {

class AvatarView;
class MonsterView;

class SessionState {
 public:
  virtual ~SessionState() = default;
  // Between the welcome and the next disconnect.
  virtual bool joined() const = 0;
  // The own peer id from the welcome.
  virtual int64_t my_id() const = 0;
  // The sanitized player name of the last connection attempt.
  virtual const std::string& player_name() const = 0;
};

class PlayerState {
 public:
  virtual ~PlayerState() = default;
  // The local player's avatar view; none before the first own row and after a disconnect.
  virtual AvatarView* avatar() const = 0;
  virtual const std::string& hero() const = 0;
};

class WorldState {
 public:
  virtual ~WorldState() = default;
  virtual AvatarView* avatar(int64_t peer) const = 0;
  virtual MonsterView* monster(int64_t id) const = 0;
  // The own row with the self record merged over it ({} before the first).
  virtual const Dict& own_entry() const = 0;
  // The last self record ({} before the first).
  virtual const Dict& self_record() const = 0;
  // The last snapshot's players.
  virtual std::span<const PlayerRow> players() const = 0;
  // The last monster rows, each with its `kind`.
  virtual const List& beasts() const = 0;
  // The charges left of a crystal vein (0 past the list).
  virtual int veins_left(size_t index) const = 0;
};

}  // namespace zerav
