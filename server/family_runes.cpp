/*
 * Turns a fusion request into a new progress record. The value is parsed, the rule works on a
 * sanitized copy of the record with a roll drawn here, and only a result marked ok is written
 * back, saved and sent out. A refusal leaves the record as it was, yet s_rune still answers it.
 */
#include "server/game.hpp"

// The runes family: the fusion of two equal rune stones of the progress record's inventory, with
// a preservation scroll of the same record when the player asks for one (":p" after the key).

#include "shared/progression.hpp"
#include "shared/rune_stone_upgrade_manager.hpp"

namespace zerav::server {

namespace {

namespace Runes = RuneStoneUpgradeManager;

constexpr std::string_view PROTECT = ":p";

class RunesFamily : public Family {
 public:
  explicit RunesFamily(GameServer& s) : s_(s) {}

  void fuse(const Request& q) {
    Player& p = q.player;
    std::string_view key = q.value;
    // With "abc:p" the key becomes "abc" and protect is true; a value without the suffix is the
    // key as it stands.
    const bool protect = key.ends_with(PROTECT);
    if (protect) key.remove_suffix(PROTECT.size());
    Dict progress = Progression::sanitize(p.story.get("progress"));
    const Dict r =
        Runes::fuse_from_inventory(progress.get_dict("runes"), key, progress.get_int("wards"),
                                   s_.rng().unit() * 100.0, protect);
    const Dict result{{"ok", r.get_bool("ok")},
                      {"error", r.get_text("error")},
                      {"outcome", r.get_text("outcome", Runes::NOTHING)},
                      {"protected", r.get_bool("protected")},
                      {"stones", r.get_list("stones")}};
    if (!r.get_bool("ok")) {
      s_.notice(p.peer, r.get_text("error"));
      s_.send(p.peer, "s_rune", List{Value(result)});
      return;
    }
    // Stones and scrolls left both come from the same result, so they have to be written back
    // together.
    progress.set("runes", r.get_dict("inventory"));
    progress.set("wards", r.get_int("wards"));
    p.story.set("progress", progress);
    s_.refresh_stats(p);
    p.self_due = true;
    if (!s_.save_records(p, {"story"})) return;
    // The story goes out before the result, and both only after the save returned true.
    s_.send(p.peer, "s_story", List{Value(p.story)});
    s_.send(p.peer, "s_rune", List{Value(result)});
    s_.send_profiles_of(p);
  }

 private:
  GameServer& s_;
};

}  // namespace

std::unique_ptr<Family> make_runes(GameServer& s, Router& r) {
  auto f = std::make_unique<RunesFamily>(s);
  RunesFamily* me = f.get();
  r.on("c_rune", "fuse", [me](const Request& q) { me->fuse(q); });
  return f;
}

}  // namespace zerav::server
