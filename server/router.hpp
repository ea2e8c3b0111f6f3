// The request router: every request of a joined player (`c_world`, `c_story`, `c_action`,
// `c_rune`, `c_party`, `c_clan`, `c_claim`, `c_item`, `c_chat`, `c_report`) goes by its call and
// op to the handler a request family registered for it. A family is one file: it registers its
// handlers and hooks when built, and families.cpp lists every family in one line each.
#pragma once

#include "engine/core/value.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace zerav::server {

class GameServer;
struct Monster;
struct Player;

struct Request {
  Player& player;
  std::string_view call;
  std::string_view op;            // the action word for c_action, the mission id for c_claim
  std::string_view value;         // the uid in decimal for c_item, the text for c_chat
  const Dict* context = nullptr;  // c_report's context
};

using Handler = std::function<void(const Request&)>;

// What a family may do beyond answering requests: run with the tick, see players come and go
// and monsters fall, and add its keys to the self record.
class Family {
 public:
  virtual ~Family() = default;
  virtual void tick(double /*dt*/) {}
  // When a joining player's stored records are read, before its stats and profile are made.
  virtual void entering(Player& /*p*/) {}
  // After the player's records went out on joining.
  virtual void joined(Player& /*p*/) {}
  // Before a leaving player is saved for the last time.
  virtual void leaving(Player& /*p*/) {}
  virtual void killed(Player& /*p*/, const Monster& /*m*/) {}
  // A strike of the player took `amount` of a monster's health.
  virtual void struck(Player& /*p*/, const Monster& /*m*/, double /*amount*/) {}
  // The player struck with `kind`, reaching `reach` metres, for `damage` before the target's
  // defence (duels between players are the families' own).
  virtual void swung(Player& /*p*/, std::string_view /*kind*/, double /*reach*/,
                     double /*damage*/) {}
  // A deed the chronicle may count (a quest type, its target and an amount).
  virtual void deed(Player& /*p*/, std::string_view /*type*/, std::string_view /*target*/,
                    int64_t /*amount*/) {}
  // Adds to the private record sent in s_self.
  virtual void add_to_self(const Player& /*p*/, Dict& /*self*/) const {}
  // Adds to the server player record that the player's profile is made from (clan, pet, mount).
  virtual void add_to_profile(const Player& /*p*/, Dict& /*record*/) const {}
  // Adds the family's bonuses to the combat stats of the level and the gear.
  virtual void add_to_stats(const Player& /*p*/, Dict& /*stats*/) const {}
  // How far along the player's channel is (0..1; 0 for none), shown in its snapshot row.
  virtual double channel(const Player& /*p*/) const { return 0.0; }
};

class Router {
 public:
  void on(std::string_view call, std::string_view op, Handler h);
  // Ops that begin with `prefix`, tried after the exact ones, longest prefix first.
  void on_prefix(std::string_view call, std::string_view prefix, Handler h);
  // False when no family answers the request.
  bool dispatch(const Request& r) const;
  void add(std::unique_ptr<Family> f) { families_.push_back(std::move(f)); }
  const std::vector<std::unique_ptr<Family>>& families() const { return families_; }

 private:
  std::map<std::pair<std::string, std::string>, Handler, std::less<>> exact_;
  std::vector<std::tuple<std::string, std::string, Handler>> prefixes_;
  std::vector<std::unique_ptr<Family>> families_;
};

// Builds every request family onto the router.
void add_families(GameServer& server, Router& router);

}  // namespace zerav::server
