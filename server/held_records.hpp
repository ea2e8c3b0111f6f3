// A record that a family keeps for each joined character beside the player (the spirit
// collection, the companions, ...): read from the store on joining through the rule module's
// sanitizer, and stored, alone and in its own transaction, before it replaces the one held.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>

#include "engine/core/value.hpp"

namespace zerav::server {

class GameServer;
struct Player;

class HeldRecords {
 public:
  using Clean = std::function<Dict(const Value& raw, const Player& p)>;
  HeldRecords(GameServer& s, std::string kind, Clean clean)
      : s_(s), kind_(std::move(kind)), clean_(std::move(clean)) {}

  void load(const Player& p);
  void forget(const Player& p);
  // Null for a player whose record was never loaded.
  const Dict* of(const Player& p) const;
  // False (the player told) when the store refuses it; the held record then stays.
  bool store(Player& p, const Dict& record);

 private:
  GameServer& s_;
  std::string kind_;
  Clean clean_;
  std::unordered_map<int, Dict> held_;  // peer -> record
};

}  // namespace zerav::server
