/*
 * Handles party requests by passing the shared registry through the Party rules and storing the
 * registry they return. Each handler looks up the player, asks the rules for an outcome, answers
 * an error with a notice, and otherwise tells the people concerned. Views are built from the
 * registry as it stands, so they are sent after the new one is stored. The tick drops lapsed
 * invitations, and a player who leaves the server is taken out of the party as well. Peers are
 * int64_t in the registry and int in the server, hence the casts.
 */
#include "server/game.hpp"

// The party family: the live registry of parties (never stored), invitations by the chat command
// "/grupo invitar Nombre", their answers, leaving and kicking by name, the party's chat channel
// ("/g " lines) and the members' chi in each member's self record. The registry lives on the
// server, where kills share their experience by it.

#include <cmath>

#include <fmt/format.h>

#include "server/names.hpp"
#include "shared/party.hpp"

namespace zerav::server {

namespace PartyText {
constexpr std::string_view INVITED = "Invitaste a {} a tu grupo.";
constexpr std::string_view DECLINED = "{} rechazó tu invitación.";
constexpr std::string_view LAPSED = "La invitación a {} venció.";
constexpr std::string_view JOINED = "{} se sumó al grupo.";
constexpr std::string_view LEFT = "{} dejó el grupo.";
constexpr std::string_view KICKED = "Te echaron del grupo.";
constexpr std::string_view ENDED = "El grupo se disolvió.";
constexpr std::string_view NO_PARTY = "No estás en ningún grupo";
constexpr std::string_view USAGE = "Para invitar escribí /grupo invitar Nombre.";
}  // namespace PartyText

namespace {

// Invitations are checked for lapsing this often.
constexpr double EXPIRE_EVERY = 0.5;

class PartyFamily : public Family {
 public:
  // The member is a reference, so the assignment in the body overwrites the server's own registry
  // instead of rebinding: building this family discards whatever parties were held there.
  explicit PartyFamily(GameServer& s) : s_(s), registry_(s.parties()) {
    registry_ = Party::new_registry();
  }

  void tick(double dt) override {
    since_expire_ += dt;
    if (since_expire_ < EXPIRE_EVERY) return;
    // Set to zero rather than reduced by EXPIRE_EVERY: with ticks of 0.2 s the check runs at 0.6 s
    // and the extra 0.1 s is dropped.
    since_expire_ = 0.0;
    Party::Expired e = Party::expire(registry_, s_.now());
    registry_ = std::move(e.registry);
    for (const Party::Lapsed& l : e.expired) {
      const Player* invitee = s_.joined(static_cast<int>(l.invitee));
      // The notice goes to the inviter but names the invitee, so both must still be joined;
      // otherwise the invitation lapses silently.
      if (invitee && s_.joined(static_cast<int>(l.inviter)))
        s_.notice(static_cast<int>(l.inviter),
                  fmt::format(fmt::runtime(PartyText::LAPSED), invitee->name));
    }
  }

  void leaving(Player& p) override {
    const int64_t party = Party::party_of(registry_, p.peer);
    // Read before forget, since these are the people to tell and the registry changes next. The
    // list still holds the leaver, whom the loop skips.
    const std::vector<int64_t> before = Party::members(registry_, party);
    registry_ = Party::forget(registry_, p.peer);
    for (int64_t m : before)
      if (m != p.peer) {
        s_.notice(static_cast<int>(m), fmt::format(fmt::runtime(PartyText::LEFT), p.name));
        send_view(static_cast<int>(m));
      }
  }

  void add_to_self(const Player& p, Dict& self) const override {
    const int64_t party = Party::party_of(registry_, p.peer);
    if (party == 0) return;
    Dict chi;
    for (int64_t m : Party::members(registry_, party)) {
      const auto& players = s_.players();
      auto it = players.find(static_cast<int>(m));
      if (it == players.end() || m == p.peer) continue;
      const Player& o = *it->second;
      // A whole percentage, so 45 chi out of 60 is sent as 75.
      chi.set(std::to_string(m), std::round(100.0 * o.chi / o.max_chi()));
    }
    self.set("party_chi", chi);
  }

  // "/grupo invitar Nombre" from the chat.
  void command(const Request& q) {
    Player& p = q.player;
    std::string_view rest = q.value;
    constexpr std::string_view INVITE = "invitar ";
    // The trailing space is part of the prefix: "invitar Ana" leaves "Ana", while a bare "invitar"
    // gets the usage line.
    if (!rest.starts_with(INVITE)) return s_.notice(p.peer, PartyText::USAGE);
    rest.remove_prefix(INVITE.size());
    std::string why;
    Player* other = named(s_, rest, &why);
    if (!other) return s_.notice(p.peer, why);
    Party::Outcome r = Party::invite(registry_, p.peer, other->peer, s_.now());
    if (!r.error.empty()) return s_.notice(p.peer, r.error);
    registry_ = std::move(r.registry);
    s_.event(
        other->peer, "party_invite",
        Dict{{"kind", "party"}, {"from", p.name}, {"clan", ""}, {"seconds", Party::INVITE_TIME}});
    s_.notice(p.peer, fmt::format(fmt::runtime(PartyText::INVITED), other->name));
  }

  void accept(const Request& q) {
    Player& p = q.player;
    Party::Outcome r = Party::accept(registry_, p.peer, s_.now());
    // Stored before the error test, unlike in the other handlers, so a refused accept also keeps
    // the registry it returned.
    registry_ = std::move(r.registry);
    if (!r.error.empty()) return s_.notice(p.peer, r.error);
    for (int64_t m : Party::members(registry_, r.party)) {
      if (m != p.peer)
        s_.notice(static_cast<int>(m), fmt::format(fmt::runtime(PartyText::JOINED), p.name));
      // The newcomer is among the members too, and gets the view without the notice.
      send_view(static_cast<int>(m));
    }
  }

  void decline(const Request& q) {
    Player& p = q.player;
    Party::Outcome r = Party::decline(registry_, p.peer);
    if (!r.error.empty()) return s_.notice(p.peer, r.error);
    registry_ = std::move(r.registry);
    if (s_.joined(static_cast<int>(r.inviter)))
      s_.notice(static_cast<int>(r.inviter),
                fmt::format(fmt::runtime(PartyText::DECLINED), p.name));
  }

  void leave(const Request& q) {
    Player& p = q.player;
    Party::Left r = Party::leave(registry_, p.peer);
    if (!r.error.empty()) return s_.notice(p.peer, r.error);
    registry_ = std::move(r.registry);
    // send_view looks the party up anew, so it must follow the registry's update or the leaver
    // would be shown the old party.
    send_view(p.peer);
    tell_rest(r, p, PartyText::LEFT);
  }

  void kick(const Request& q) {
    Player& p = q.player;
    const int64_t party = Party::party_of(registry_, p.peer);
    if (party == 0 || Party::leader_of(registry_, party) != p.peer)
      return s_.notice(p.peer, "Solo el líder puede echar a alguien");
    // The name is looked up among the leader's joined mates alone, so a namesake outside the party
    // cannot make it ambiguous and leaders cannot pick themselves.
    std::vector<Player*> mates;
    for (int64_t m : Party::members(registry_, party))
      if (Player* o = s_.joined(static_cast<int>(m)); o && m != p.peer) mates.push_back(o);
    std::string why;
    Player* target = named(mates, q.value, &why);
    // Two members of one name: refused with the reason, as the clan rules do.
    if (!target)
      return s_.notice(p.peer,
                       why == NameText::AMBIGUOUS ? why : "Esa persona no está en tu grupo");
    Party::Left r = Party::kick(registry_, p.peer, target->peer);
    if (!r.error.empty()) return s_.notice(p.peer, r.error);
    registry_ = std::move(r.registry);
    s_.notice(target->peer, PartyText::KICKED);
    send_view(target->peer);
    tell_rest(r, *target, PartyText::LEFT);
  }

  // "/g text": the line goes to the party's members alone.
  void chat(const Request& q) {
    Player& p = q.player;
    const int64_t party = Party::party_of(registry_, p.peer);
    if (party == 0) return s_.notice(p.peer, PartyText::NO_PARTY);
    const std::string text = Rules::sanitize_chat(q.value);
    // A line that sanitizes to nothing is dropped without a notice.
    if (text.empty()) return;
    const Dict line{{"channel", "party"}, {"name", p.name}, {"text", text}};
    // The sender is not skipped, so their own line comes back to them through the same event.
    for (int64_t m : Party::members(registry_, party)) s_.event(static_cast<int>(m), "chat", line);
  }

 private:
  // `text` is formatted at run time with one name, so it must be a valid format with at most one
  // placeholder. A disbanded party reads ENDED in its place.
  void tell_rest(const Party::Left& r, const Player& gone, std::string_view text) {
    for (int64_t m : r.rest) {
      s_.notice(static_cast<int>(m), r.disbanded ? std::string(PartyText::ENDED)
                                                 : fmt::format(fmt::runtime(text), gone.name));
      send_view(static_cast<int>(m));
    }
  }

  void send_view(int peer) {
    if (!s_.joined(peer)) return;
    const int64_t party = Party::party_of(registry_, peer);
    Dict names;
    // Members who are not joined get no entry in the names handed to the view.
    for (int64_t m : Party::members(registry_, party))
      if (const Player* o = s_.joined(static_cast<int>(m))) names.set(std::to_string(m), o->name);
    // Having no party is sent as an empty record, which replaces the view after leaving or being
    // kicked.
    s_.event(peer, "party", party == 0 ? Dict{} : Party::view(registry_, party, names));
  }

  GameServer& s_;
  Dict& registry_;  // the server's, which the raids read too
  double since_expire_ = 0.0;
};

}  // namespace

// The handlers capture a raw pointer to the family, so its owner must keep it alive while the
// router can call them.
std::unique_ptr<Family> make_party(GameServer& s, Router& r) {
  auto f = std::make_unique<PartyFamily>(s);
  PartyFamily* me = f.get();
  r.on("c_party", "accept", [me](const Request& q) { me->accept(q); });
  r.on("c_party", "decline", [me](const Request& q) { me->decline(q); });
  r.on("c_party", "leave", [me](const Request& q) { me->leave(q); });
  r.on("c_party", "kick", [me](const Request& q) { me->kick(q); });
  r.on("c_chat", "/grupo", [me](const Request& q) { me->command(q); });
  r.on("c_chat", "/g", [me](const Request& q) { me->chat(q); });
  return f;
}

}  // namespace zerav::server
