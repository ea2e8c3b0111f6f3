// A joined player as the server holds it: the account it plays, its body and movement, its
// vitals, cooldowns and records, and what was last sent to it. The request families read and
// change it on the game thread only.
#pragma once

#include "engine/core/value.hpp"
#include "engine/physics/character_body.hpp"
#include "shared/combat.hpp"
#include "shared/effect_rules.hpp"
#include "shared/monster_net.hpp"
#include "shared/movement.hpp"
#include "shared/player_net.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zerav::server {

struct Player {
  int peer = 0;
  bool offline = false;
  std::string account;
  std::string name;
  std::string hero;
  std::string skin;
  std::string look;
  std::unique_ptr<physics::CharacterBody> body;
  Movement::State move;
  glm::dvec2 input{0.0};
  bool held = false;
  bool mounted = false;  // rides: moves at least at the riding speed
  int level = 1;
  int64_t xp = 0;
  double hp = 100.0;
  double chi = 100.0;
  Dict stats;  // combat stats at the level with the gear worn
  bool dead = false;
  double down_left = 0.0;
  std::unordered_map<std::string, double> cooldowns;
  Dict gear;
  Dict wallet;
  Dict story;
  Dict daily;
  Dict supplies;
  Dict world;  // the stored world record: visited travel nodes, room times, PvP standing
  EffectRules::EffectList effects;  // running status effects; the lasting ones are stored
  List effects_sent;                // the signature of the last s_effects list
  bool effects_due = true;          // the list goes out at the next look whatever it holds
  double chat_ready = 0.0;
  double combat_left = 0.0;  // the combat lock after a blow given or taken, counted down
  double pvp_left = 0.0;     // the lock after a blow between players, counted down
  int posture = 0;           // PvpRules::Posture, kept in the world record's "pvp"
  int notoriety = 0;
  double clean_time = 0.0;  // seconds since the last unprovoked kill or notoriety drop
  double ultimate = 0.0;    // the ultimate's charge, 0 to SkillDb::ULTIMATE_FULL
  PlayerNet::IdSet known_players;
  MonsterNet::IdSet known_monsters;
  FloatArray last_monsters;
  bool monsters_sent = false;
  Dict last_self;         // the last self record sent, without its running clocks
  bool self_due = false;  // a cooldown was set: the record goes out whatever else changed
  double self_age = 0.0;  // seconds since the last self record

  glm::vec3 pos() const { return glm::vec3(body->position); }
  double max_hp() const { return std::max(1.0, stats.get_float("hp", Combat::max_hp(level))); }
  double max_chi() const { return std::max(1.0, stats.get_float("chi", Combat::max_chi(level))); }
  double cooldown(std::string_view kind) const {
    auto it = cooldowns.find(std::string(kind));
    return it == cooldowns.end() ? 0.0 : it->second;
  }
  int64_t wallet_int(std::string_view key) const { return wallet.get_int(key, 0); }
};

}  // namespace zerav::server
