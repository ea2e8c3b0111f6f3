// The network hub: one node per process, named "Net", on the client and on the game server
// alike. It declares every remote call of the protocol (14 "c_" calls to the server, 16 "s_"
// calls to a client) with one signal each, applies the length cuts to what clients send, and
// keeps the last status-effect list. It makes no connection itself: the owner creates and
// secures a wire::Host with registry(), installs it with set_peer(), and the hub polls it.
//
// Sections: call table and cuts, Hub (peer, sending, signals, status-effect cache).
#pragma once

#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/value.hpp"
#include "engine/net/host.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zerav::Net {

constexpr std::string_view NODE_NAME = "Net";

struct CallSpec {
  std::string_view name;
  wire::Transfer transfer;
};
// Both peers register these in this order, so they agree on the channels.
constexpr std::array<CallSpec, 30> CALLS = {{
    {"c_report", wire::Transfer::RELIABLE},
    {"c_rune", wire::Transfer::RELIABLE},
    {"c_world", wire::Transfer::RELIABLE},
    {"c_account", wire::Transfer::RELIABLE},
    {"c_join", wire::Transfer::RELIABLE},
    {"c_party", wire::Transfer::RELIABLE},
    {"c_clan", wire::Transfer::RELIABLE},
    {"c_story", wire::Transfer::RELIABLE},
    {"c_claim", wire::Transfer::RELIABLE},
    {"c_item", wire::Transfer::RELIABLE},
    {"c_chat", wire::Transfer::RELIABLE},
    {"c_input", wire::Transfer::UNRELIABLE_ORDERED},
    {"c_target", wire::Transfer::RELIABLE},
    {"c_action", wire::Transfer::RELIABLE},
    {"s_report", wire::Transfer::RELIABLE},
    {"s_rune", wire::Transfer::RELIABLE},
    {"s_world", wire::Transfer::RELIABLE},
    {"s_account", wire::Transfer::RELIABLE},
    {"s_clan", wire::Transfer::RELIABLE},
    {"s_war", wire::Transfer::RELIABLE},
    {"s_story", wire::Transfer::RELIABLE},
    {"s_daily", wire::Transfer::RELIABLE},
    {"s_gear", wire::Transfer::RELIABLE},
    {"s_welcome", wire::Transfer::RELIABLE},
    {"s_snapshot", wire::Transfer::UNRELIABLE_ORDERED},
    {"s_profiles", wire::Transfer::RELIABLE},
    {"s_self", wire::Transfer::UNRELIABLE_ORDERED},
    {"s_monsters", wire::Transfer::UNRELIABLE_ORDERED},
    {"s_effects", wire::Transfer::RELIABLE},
    {"s_event", wire::Transfer::RELIABLE},
}};

// The registry of CALLS for a wire::Host on either side.
wire::CallRegistry registry();

// Cuts applied on the server to what a client sends, in characters.
constexpr size_t REPORT_CONTEXT_MAX = 8;  // entries; a larger context drops the report
constexpr size_t REPORT_CATEGORY_CUT = 16;
constexpr size_t REPORT_TEXT_CUT = 1200;
constexpr size_t RUNE_OP_CUT = 12;
constexpr size_t RUNE_VALUE_CUT = 32;
constexpr size_t WORLD_OP_CUT = 24;
constexpr size_t WORLD_VALUE_CUT = 48;
constexpr size_t ACCOUNT_OP_CUT = 12;
constexpr size_t ACCOUNT_USER_CUT = 32;
constexpr size_t ACCOUNT_PASSWORD_CUT = 256;
constexpr size_t ACCOUNT_LEGACY_CUT = 64;
constexpr size_t PARTY_OP_CUT = 12;
constexpr size_t PARTY_VALUE_CUT = 32;
constexpr size_t STORY_VALUE_CUT = 32;

class Hub : public Node {
 public:
  Hub();
  ~Hub() override;

  // --- Peer -----------------------------------------------------------------------------------
  // Installs the process's peer (created with registry() and secured); arriving calls then turn
  // into signals. The owner keeps the host's connection events. Null removes the peer.
  void set_peer(std::shared_ptr<wire::Host> peer);
  wire::Host* peer() const { return peer_.get(); }
  // Moves the peer's traffic; also done every frame while the hub is in a tree.
  void poll(int timeout_ms = 0);

  // Entry point of every arriving call (the installed peer's call event), by the receiving
  // process's role. Calls of the wrong direction, unknown names and malformed arguments do
  // nothing.
  void receive(wire::Role role, int sender, std::string_view call, List& args);
  // Arriving calls dropped for their direction, name or arguments.
  uint64_t rejected() const { return rejected_; }

  // --- Client to server (addressed to the server, peer 1) -------------------------------------
  // Each returns false when there is no peer or the peer refuses the call.
  bool c_report(std::string_view category, std::string_view text, const Dict& context);
  bool c_rune(std::string_view op, std::string_view value);
  bool c_world(std::string_view op, std::string_view value);
  // The password travels only inside the secured link and is never logged.
  bool c_account(std::string_view op, std::string_view username, std::string_view password,
                 std::string_view legacy);
  bool c_join(std::string_view player_name, std::string_view token, std::string_view hero,
              std::string_view skin, std::string_view look);
  bool c_party(std::string_view op, std::string_view value);
  bool c_clan(std::string_view op, std::string_view value);
  bool c_story(std::string_view op, std::string_view value);
  bool c_claim(std::string_view id);
  bool c_item(std::string_view op, int64_t uid);
  bool c_chat(std::string_view text);
  bool c_input(const glm::vec2& move, bool jump_held);
  bool c_target(const glm::vec3& point);
  bool c_action(std::string_view action);

  // --- Server to one client -------------------------------------------------------------------
  bool s_report(int peer, const Dict& data);
  bool s_rune(int peer, const Dict& data);
  bool s_world(int peer, const Dict& data);
  bool s_account(int peer, const Dict& data);
  bool s_clan(int peer, const Dict& data);
  bool s_war(int peer, const Dict& data);
  bool s_story(int peer, const Dict& data);
  bool s_daily(int peer, const Dict& data);
  bool s_gear(int peer, const Dict& data);
  bool s_welcome(int peer, int64_t peer_id);
  bool s_snapshot(int peer, const Bytes& players, const List& veins);
  bool s_profiles(int peer, const List& profiles);
  bool s_self(int peer, const Dict& data);
  bool s_monsters(int peer, const FloatArray& packed);
  bool s_effects(int peer, const List& effects);
  bool s_event(int peer, std::string_view kind, const Dict& data);

  // --- Signals on the server (the sender's peer id first) -------------------------------------
  Signal<int, const std::string&, const std::string&, const Dict&> report_requested;
  Signal<int, const std::string&, const std::string&> rune_requested;
  Signal<int, const std::string&, const std::string&> world_requested;
  Signal<int, const std::string&, const std::string&, const std::string&, const std::string&>
      account_requested;
  Signal<int, const std::string&, const std::string&, const std::string&, const std::string&,
         const std::string&>
      join_requested;
  Signal<int, const std::string&, const std::string&> party_requested;
  Signal<int, const std::string&, const std::string&> clan_requested;
  Signal<int, const std::string&, const std::string&> story_requested;
  Signal<int, const std::string&> daily_requested;
  Signal<int, const std::string&, int64_t> item_requested;
  Signal<int, const std::string&> chat_requested;
  Signal<int, glm::vec2, bool> input_received;
  Signal<int, glm::vec3> target_received;
  Signal<int, const std::string&> action_received;

  // --- Signals on the client ------------------------------------------------------------------
  Signal<const Dict&> report_received;
  Signal<const Dict&> rune_received;
  Signal<const Dict&> world_received;
  Signal<const Dict&> account_received;
  Signal<const Dict&> clan_received;
  Signal<const Dict&> war_received;
  Signal<const Dict&> story_received;
  Signal<const Dict&> daily_received;
  Signal<const Dict&> gear_received;
  Signal<int64_t> welcomed;
  Signal<const Bytes&, const List&> snapshot_received;
  Signal<const List&> profiles_received;
  Signal<const Dict&> self_received;
  Signal<const FloatArray&> monsters_received;
  Signal<const List&> effects_received;  // after the cache below is updated
  Signal<const std::string&, const Dict&> event_received;

  // --- Status-effect cache --------------------------------------------------------------------
  // The last list of s_effects, cleaned, and the monotonic tick (ms) of its arrival; kept across
  // disconnects until the next list.
  const List& effects() const { return effects_; }
  int64_t effects_at_ms() const { return effects_at_ms_; }

 private:
  void process(double delta) override;
  bool send_to_server(std::string_view call, const List& args);
  bool send_to_client(int peer, std::string_view call, const List& args);
  void receive_on_server(int sender, std::string_view call, List& args);
  void receive_on_client(std::string_view call, List& args);

  std::shared_ptr<wire::Host> peer_;
  List effects_;
  int64_t effects_at_ms_ = 0;
  uint64_t rejected_ = 0;
};

// The hub of the tree `from` is in, or null when there is none.
Hub* find_hub(const Node& from);

}  // namespace zerav::Net
