/*
 * Turns named remote calls into signals. A c_ or s_ method packs its arguments into a List for the
 * wire::Host; on the receiving end the host's call event reaches receive, which checks the
 * direction, and then receive_on_server or receive_on_client, which check the argument kinds and
 * emit the signal. A call with the wrong direction or shape is only counted in rejected_, with no
 * answer to its sender. set_peer has to supply a host first: without one, sends return false and
 * poll does nothing.
 */
#include "shared/net.hpp"

#include <initializer_list>
#include <utility>

#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/unicode.hpp"
#include "shared/status_effects.hpp"

namespace zerav::Net {

namespace {

using T = Value::Type;

// Positions in CALLS, for the dispatch below.
enum Call : int {
  C_REPORT,
  C_RUNE,
  C_WORLD,
  C_ACCOUNT,
  C_JOIN,
  C_PARTY,
  C_CLAN,
  C_STORY,
  C_CLAIM,
  C_ITEM,
  C_CHAT,
  C_INPUT,
  C_TARGET,
  C_ACTION,
  S_REPORT,
  S_RUNE,
  S_WORLD,
  S_ACCOUNT,
  S_CLAN,
  S_WAR,
  S_STORY,
  S_DAILY,
  S_GEAR,
  S_WELCOME,
  S_SNAPSHOT,
  S_PROFILES,
  S_SELF,
  S_MONSTERS,
  S_EFFECTS,
  S_EVENT,
  UNKNOWN,
};

// The enum and CALLS must stay in step: same count, and each position names its call.
constexpr bool names(Call c, std::string_view name) {
  return CALLS[static_cast<size_t>(c)].name == name;
}
// UNKNOWN is the last enumerator, so its value is the number of calls before it; a call added to
// only one of the two lists stops the build here.
static_assert(static_cast<size_t>(UNKNOWN) == CALLS.size());
static_assert(names(C_REPORT, "c_report") && names(C_RUNE, "c_rune") && names(C_WORLD, "c_world") &&
              names(C_ACCOUNT, "c_account") && names(C_JOIN, "c_join") &&
              names(C_PARTY, "c_party") && names(C_CLAN, "c_clan") && names(C_STORY, "c_story") &&
              names(C_CLAIM, "c_claim") && names(C_ITEM, "c_item") && names(C_CHAT, "c_chat") &&
              names(C_INPUT, "c_input") && names(C_TARGET, "c_target") &&
              names(C_ACTION, "c_action"));
static_assert(names(S_REPORT, "s_report") && names(S_RUNE, "s_rune") && names(S_WORLD, "s_world") &&
              names(S_ACCOUNT, "s_account") && names(S_CLAN, "s_clan") && names(S_WAR, "s_war") &&
              names(S_STORY, "s_story") && names(S_DAILY, "s_daily") && names(S_GEAR, "s_gear") &&
              names(S_WELCOME, "s_welcome") && names(S_SNAPSHOT, "s_snapshot") &&
              names(S_PROFILES, "s_profiles") && names(S_SELF, "s_self") &&
              names(S_MONSTERS, "s_monsters") && names(S_EFFECTS, "s_effects") &&
              names(S_EVENT, "s_event"));

// What the registry would refuse, checked while compiling: a name without its direction's
// prefix, too long, or repeated.
constexpr bool calls_register() {
  for (size_t i = 0; i < CALLS.size(); ++i) {
    const std::string_view n = CALLS[i].name;
    if (n.size() < 3 || n.size() > wire::MAX_CALL_NAME) return false;
    if (!n.starts_with("c_") && !n.starts_with("s_")) return false;
    for (size_t j = 0; j < i; ++j)
      if (CALLS[j].name == n) return false;
  }
  return true;
}
static_assert(calls_register());

// The index can be cast to Call only because the assertions above tie each position to its
// enumerator. A name outside CALLS gives UNKNOWN, which both dispatchers reject.
Call call_of(std::string_view name) {
  for (size_t i = 0; i < CALLS.size(); ++i)
    if (CALLS[i].name == name) return static_cast<Call>(i);
  return UNKNOWN;
}

// The arguments have exactly these kinds.
bool shaped(const List& args, std::initializer_list<T> kinds) {
  // The count is compared first, so the loop cannot index past the arguments. Kinds must match
  // exactly, since the handlers then read each argument as that kind.
  if (args.size() != kinds.size()) return false;
  size_t i = 0;
  for (T k : kinds)
    if (args[i++].type() != k) return false;
  return true;
}

std::string cut(const Value& v, size_t n) {
  return text::cut(v.text(), n);
}

// Copies the view into a std::string, so the argument does not depend on the caller's buffer.
Value text_arg(std::string_view s) {
  return Value(std::string(s));
}

}  // namespace

wire::CallRegistry registry() {
  wire::CallRegistry r;
  for (const CallSpec& c : CALLS) {
    // calls_register() has checked every name; only a registry change could refuse one.
    if (!r.add(c.name, c.transfer)) log::error("Net: el registro rechazó la llamada {}", c.name);
  }
  return r;
}

// find_hub looks for this fixed name under the tree's root.
Hub::Hub() : Node(std::string(NODE_NAME)) {
  set_behaviour(true);
}

Hub::~Hub() {
  // The callback captures this hub, and the shared host may outlive it; clearing it prevents a
  // call into a destroyed object.
  if (peer_) peer_->events.call = nullptr;
}

void Hub::set_peer(std::shared_ptr<wire::Host> peer) {
  // A replaced host may live on elsewhere, so it must stop calling into this hub. Setting the same
  // host again just installs the callback anew.
  if (peer_ && peer_ != peer) peer_->events.call = nullptr;
  peer_ = std::move(peer);
  if (!peer_) return;
  wire::Host* host = peer_.get();
  // The raw pointer is deliberate in effect: a shared_ptr held by the host's own event would keep
  // the host alive in a cycle. The role is asked for at each call, not fixed here.
  peer_->events.call = [this, host](int sender, const std::string& call, List& args) {
    receive(host->role(), sender, call, args);
  };
}

void Hub::poll(int timeout_ms) {
  // A handler may drop the peer while it is polled: keep it alive until the poll returns.
  if (std::shared_ptr<wire::Host> keep = peer_) keep->poll(timeout_ms);
}

void Hub::process(double) {
  poll(0);
}

bool Hub::send_to_server(std::string_view call, const List& args) {
  // False without a host, otherwise the host's own answer. The role is not checked on sending;
  // receive sorts out the direction at the other end.
  return peer_ && peer_->send(wire::SERVER_PEER, call, args);
}

bool Hub::send_to_client(int peer, std::string_view call, const List& args) {
  return peer_ && peer_->send(peer, call, args);
}

void Hub::receive(wire::Role role, int sender, std::string_view call, List& args) {
  // A name without the c_ prefix counts as bound for a client, and one outside CALLS is turned
  // away later by the dispatcher. A server takes c_ calls from any sender and passes the sender's
  // number on, so listeners can tell peers apart.
  const bool to_server = call.starts_with("c_");
  if (to_server && role == wire::Role::SERVER) {
    receive_on_server(sender, call, args);
  } else if (!to_server && role == wire::Role::CLIENT && sender == wire::SERVER_PEER) {
    receive_on_client(call, args);
  } else {
    ++rejected_;  // a c_ call on a client, or an s_ call from anyone but the server
  }
}

void Hub::receive_on_server(int sender, std::string_view call, List& a) {
  // In these cases break means rejected and return means handled; a case that emits and then
  // breaks would also be counted in rejected_. shaped stands before any read of `a`, because it
  // also proves that the elements exist.
  switch (call_of(call)) {
    case C_REPORT:
      // A wrong shape is counted in rejected_, but a context with more than REPORT_CONTEXT_MAX
      // entries leaves by return and is not.
      if (!shaped(a, {T::TEXT, T::TEXT, T::DICT})) break;
      // An oversized context drops the whole report, without a signal or an answer.
      if (a[2].dict().size() > REPORT_CONTEXT_MAX) return;
      report_requested.emit(sender, cut(a[0], REPORT_CATEGORY_CUT), cut(a[1], REPORT_TEXT_CUT),
                            a[2].dict());
      return;
    case C_RUNE:
      if (!shaped(a, {T::TEXT, T::TEXT})) break;
      // The cuts come before the signal, so a longer text reaches the listeners shortened, with no
      // sign that it was.
      rune_requested.emit(sender, cut(a[0], RUNE_OP_CUT), cut(a[1], RUNE_VALUE_CUT));
      return;
    case C_WORLD:
      if (!shaped(a, {T::TEXT, T::TEXT})) break;
      world_requested.emit(sender, cut(a[0], WORLD_OP_CUT), cut(a[1], WORLD_VALUE_CUT));
      return;
    case C_ACCOUNT:
      if (!shaped(a, {T::TEXT, T::TEXT, T::TEXT, T::TEXT})) break;
      account_requested.emit(sender, cut(a[0], ACCOUNT_OP_CUT), cut(a[1], ACCOUNT_USER_CUT),
                             cut(a[2], ACCOUNT_PASSWORD_CUT), cut(a[3], ACCOUNT_LEGACY_CUT));
      return;
    case C_JOIN:
      if (!shaped(a, {T::TEXT, T::TEXT, T::TEXT, T::TEXT, T::TEXT})) break;
      join_requested.emit(sender, a[0].text(), a[1].text(), a[2].text(), a[3].text(), a[4].text());
      return;
    case C_PARTY:
      if (!shaped(a, {T::TEXT, T::TEXT})) break;
      party_requested.emit(sender, cut(a[0], PARTY_OP_CUT), cut(a[1], PARTY_VALUE_CUT));
      return;
    case C_CLAN:
      if (!shaped(a, {T::TEXT, T::TEXT})) break;
      clan_requested.emit(sender, a[0].text(), a[1].text());
      return;
    case C_STORY:
      if (!shaped(a, {T::TEXT, T::TEXT})) break;
      story_requested.emit(sender, a[0].text(), cut(a[1], STORY_VALUE_CUT));
      return;
    case C_CLAIM:
      if (!shaped(a, {T::TEXT})) break;
      daily_requested.emit(sender, a[0].text());
      return;
    case C_ITEM:
      if (!shaped(a, {T::TEXT, T::INT})) break;
      item_requested.emit(sender, a[0].text(), a[1].as_int());
      return;
    case C_CHAT:
      if (!shaped(a, {T::TEXT})) break;
      chat_requested.emit(sender, a[0].text());
      return;
    case C_INPUT:
      if (!shaped(a, {T::VEC2, T::BOOL})) break;
      // shaped checks kinds, not values, so a vector holding NaN still goes out. Movement::step
      // treats a non-finite move as no move, and drops a target whose x or z is not finite.
      input_received.emit(sender, a[0].vec2(), a[1].as_bool());
      return;
    case C_TARGET:
      if (!shaped(a, {T::VEC3})) break;
      target_received.emit(sender, a[0].vec3());
      return;
    case C_ACTION:
      if (!shaped(a, {T::TEXT})) break;
      action_received.emit(sender, a[0].text());
      return;
    default:
      break;
  }
  ++rejected_;
}

void Hub::receive_on_client(std::string_view call, List& a) {
  // Calls that carry a lone Dict share one table of pointers to signal members, so adding another
  // takes one row; the rest have their own argument kinds and go through the switch.
  const Call c = call_of(call);
  // The ten calls that carry one record.
  static constexpr std::pair<Call, Signal<const Dict&> Hub::*> RECORDS[] = {
      {S_REPORT, &Hub::report_received}, {S_RUNE, &Hub::rune_received},
      {S_WORLD, &Hub::world_received},   {S_ACCOUNT, &Hub::account_received},
      {S_CLAN, &Hub::clan_received},     {S_WAR, &Hub::war_received},
      {S_STORY, &Hub::story_received},   {S_DAILY, &Hub::daily_received},
      {S_GEAR, &Hub::gear_received},     {S_SELF, &Hub::self_received},
  };
  for (const auto& [which, signal] : RECORDS) {
    if (which != c) continue;
    if (shaped(a, {T::DICT}))
      (this->*signal).emit(a[0].dict());
    else
      ++rejected_;
    // A matched name returns in either outcome; going on to the switch would count a misshapen
    // record twice.
    return;
  }
  switch (c) {
    case S_WELCOME:
      if (!shaped(a, {T::INT})) break;
      welcomed.emit(a[0].as_int());
      return;
    case S_SNAPSHOT:
      if (!shaped(a, {T::BYTES, T::LIST})) break;
      snapshot_received.emit(a[0].bytes(), a[1].list());
      return;
    case S_PROFILES:
      if (!shaped(a, {T::LIST})) break;
      profiles_received.emit(a[0].list());
      return;
    case S_MONSTERS:
      if (!shaped(a, {T::FLOATS})) break;
      monsters_received.emit(a[0].floats());
      return;
    case S_EFFECTS:
      if (!shaped(a, {T::LIST})) break;
      // The sanitized list and its arrival time are both stored before the signal, so a listener
      // that reads them from the hub does not find a new list with an old time.
      effects_ = StatusEffects::sanitize(a[0]);
      effects_at_ms_ = clock::ticks_ms();
      effects_received.emit(effects_);
      return;
    case S_EVENT:
      if (!shaped(a, {T::TEXT, T::DICT})) break;
      event_received.emit(a[0].text(), a[1].dict());
      return;
    default:
      break;
  }
  ++rejected_;
}

// --- Client to server ---------------------------------------------------------------------

bool Hub::c_report(std::string_view category, std::string_view text, const Dict& context) {
  // The order and kinds of the arguments must match the shaped test of this call in
  // receive_on_server. A mismatch can still be sent and is only counted there, so the returned
  // bool does not tell whether the server accepted the call. The same goes for the c_ methods
  // below.
  return send_to_server("c_report", {text_arg(category), text_arg(text), context});
}
bool Hub::c_rune(std::string_view op, std::string_view value) {
  return send_to_server("c_rune", {text_arg(op), text_arg(value)});
}
bool Hub::c_world(std::string_view op, std::string_view value) {
  return send_to_server("c_world", {text_arg(op), text_arg(value)});
}
bool Hub::c_account(std::string_view op, std::string_view username, std::string_view password,
                    std::string_view legacy) {
  return send_to_server("c_account",
                        {text_arg(op), text_arg(username), text_arg(password), text_arg(legacy)});
}
bool Hub::c_join(std::string_view player_name, std::string_view token, std::string_view hero,
                 std::string_view skin, std::string_view look) {
  return send_to_server("c_join", {text_arg(player_name), text_arg(token), text_arg(hero),
                                   text_arg(skin), text_arg(look)});
}
bool Hub::c_party(std::string_view op, std::string_view value) {
  return send_to_server("c_party", {text_arg(op), text_arg(value)});
}
bool Hub::c_clan(std::string_view op, std::string_view value) {
  return send_to_server("c_clan", {text_arg(op), text_arg(value)});
}
bool Hub::c_story(std::string_view op, std::string_view value) {
  return send_to_server("c_story", {text_arg(op), text_arg(value)});
}
bool Hub::c_claim(std::string_view id) {
  return send_to_server("c_claim", {text_arg(id)});
}
bool Hub::c_item(std::string_view op, int64_t uid) {
  // The uid travels as an INT, the kind the server's case asks for; sent as text it would be
  // rejected.
  return send_to_server("c_item", {text_arg(op), Value(uid)});
}
bool Hub::c_chat(std::string_view text) {
  return send_to_server("c_chat", {text_arg(text)});
}
bool Hub::c_input(const glm::vec2& move, bool jump_held) {
  return send_to_server("c_input", {Value(move), Value(jump_held)});
}
bool Hub::c_target(const glm::vec3& point) {
  return send_to_server("c_target", {Value(point)});
}
bool Hub::c_action(std::string_view action) {
  return send_to_server("c_action", {text_arg(action)});
}

// --- Server to client ---------------------------------------------------------------------

bool Hub::s_report(int peer, const Dict& data) {
  // The whole record travels as one DICT argument, which is what the RECORDS loop in
  // receive_on_client tests for; the other s_ methods that send a lone Dict work alike.
  return send_to_client(peer, "s_report", List{Value(data)});
}
bool Hub::s_rune(int peer, const Dict& data) {
  return send_to_client(peer, "s_rune", List{Value(data)});
}
bool Hub::s_world(int peer, const Dict& data) {
  return send_to_client(peer, "s_world", List{Value(data)});
}
bool Hub::s_account(int peer, const Dict& data) {
  return send_to_client(peer, "s_account", List{Value(data)});
}
bool Hub::s_clan(int peer, const Dict& data) {
  return send_to_client(peer, "s_clan", List{Value(data)});
}
bool Hub::s_war(int peer, const Dict& data) {
  return send_to_client(peer, "s_war", List{Value(data)});
}
bool Hub::s_story(int peer, const Dict& data) {
  return send_to_client(peer, "s_story", List{Value(data)});
}
bool Hub::s_daily(int peer, const Dict& data) {
  return send_to_client(peer, "s_daily", List{Value(data)});
}
bool Hub::s_gear(int peer, const Dict& data) {
  return send_to_client(peer, "s_gear", List{Value(data)});
}
bool Hub::s_welcome(int peer, int64_t peer_id) {
  // `peer` is where the call goes and `peer_id` is what it says; the client's signal carries only
  // the latter.
  return send_to_client(peer, "s_welcome", {Value(peer_id)});
}
bool Hub::s_snapshot(int peer, const Bytes& players, const List& veins) {
  // Bytes first, then the list: swapped, the call would fail the client's shape test.
  return send_to_client(peer, "s_snapshot", List{Value(players), Value(veins)});
}
bool Hub::s_profiles(int peer, const List& profiles) {
  // Wrapping makes the whole list one argument; entries passed one by one would fail the client's
  // test for a single LIST.
  return send_to_client(peer, "s_profiles", List{Value(profiles)});
}
bool Hub::s_self(int peer, const Dict& data) {
  return send_to_client(peer, "s_self", List{Value(data)});
}
bool Hub::s_monsters(int peer, const FloatArray& packed) {
  return send_to_client(peer, "s_monsters", List{Value(packed)});
}
bool Hub::s_effects(int peer, const List& effects) {
  return send_to_client(peer, "s_effects", List{Value(effects)});
}
bool Hub::s_event(int peer, std::string_view kind, const Dict& data) {
  // The kind goes first as text, so one call serves many events and the listener chooses by that
  // word.
  return send_to_client(peer, "s_event", {text_arg(kind), data});
}

Hub* find_hub(const Node& from) {
  // The result is null for a node in no tree, and also when what stands under NODE_NAME is not a
  // Hub, since dynamic_cast then gives null; callers have to check it.
  SceneTree* tree = from.tree();
  if (!tree) return nullptr;
  return dynamic_cast<Hub*>(tree->root().find_child(NODE_NAME));
}

}  // namespace zerav::Net
