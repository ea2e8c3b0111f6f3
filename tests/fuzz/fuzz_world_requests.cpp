// The server's request router: a joined player at the refuge sends requests of every call with
// op and value texts drawn from the input (known ops with random values, or random ops), with a
// few ticks between them. Nothing may crash, and what the store holds afterwards must be a state
// that valid requests from there could reach: clean records, no resource gained (nothing near
// the refuge pays any once the day's check-in is taken), no negative count, still in the valley,
// the chronicle only a few steps on, the travel list naming real nodes. The ops are every
// family's: the world's, the economy's, the social calls, mounts, raids and the arena.
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/log.hpp"
#include "server/game.hpp"
#include "shared/domains.hpp"
#include "shared/progression.hpp"
#include "shared/quest_db.hpp"
#include "shared/teleports.hpp"

namespace {

using namespace zerav;

// Turns the input into at most 64 routed requests against one offline server that is built once
// and kept between inputs. Each run adds a player, takes the check-in, copies the stored row,
// plays the requests with ticks between them, removes the player and hands both rows to the final
// check. The order matters: a row copied before the check-in would make its pay look like a gain.
// The tables here supply known calls, ops and values, and a small byte reader makes every choice.
constexpr std::array<std::string_view, 10> CALLS = {"c_world", "c_story", "c_action", "c_rune",
                                                    "c_party", "c_clan",  "c_claim",  "c_item",
                                                    "c_chat",  "c_report"};
// Ops are drawn without regard to the call, so an op often reaches a call of another family, which
// the router must bear too. One byte picks the entry by remainder, so entries beyond the 256th
// could not be drawn. Adding, removing or moving entries changes what saved inputs mean.
constexpr auto OPS = std::to_array<std::string_view>({"teleport",
                                                      "enter_room",
                                                      "leave_room",
                                                      "cine_seen",
                                                      "talk",
                                                      "buy",
                                                      "scroll_return",
                                                      "mine",
                                                      "attack",
                                                      "skill",
                                                      "whirl",
                                                      "bolt",
                                                      "ultimate",
                                                      "jump",
                                                      "fly",
                                                      "dash",
                                                      "potion_hp",
                                                      "potion_chi",
                                                      "revive_city",
                                                      "revive_here",
                                                      "mode",
                                                      "equip",
                                                      "craft",
                                                      "salvage",
                                                      "upgrade",
                                                      "fuse",
                                                      "salvage_common",
                                                      "checkin",
                                                      "mount",
                                                      "mount_choose",
                                                      "raid_open",
                                                      "raid_leave",
                                                      "arena_refresh",
                                                      "arena_queue",
                                                      "arena_cancel",
                                                      "market_list",
                                                      "market_sell",
                                                      "market_lot",
                                                      "market_buy",
                                                      "market_cancel",
                                                      "board_refresh",
                                                      "board_take",
                                                      "board_drop",
                                                      "board_turn_in",
                                                      "board_weekly",
                                                      "spirit_refresh",
                                                      "spirit_team",
                                                      "spirit_deploy",
                                                      "spirit_lead",
                                                      "spirit_level",
                                                      "spirit_summon",
                                                      "spirit_combine",
                                                      "pet_refresh",
                                                      "pet_active",
                                                      "pet_level",
                                                      "pet_release",
                                                      "pet_summon",
                                                      "wardrobe_refresh",
                                                      "wardrobe_equip",
                                                      "wardrobe_buy",
                                                      "create",
                                                      "join",
                                                      "accept",
                                                      "decline",
                                                      "leave",
                                                      "kick",
                                                      "invite",
                                                      "rank",
                                                      "donate",
                                                      "transfer",
                                                      "open",
                                                      "close",
                                                      "refresh",
                                                      "/grupo",
                                                      "/g",
                                                      "/c"});
// Plain ids, prefixed ids, small numbers and chat-like text. "Fuzz" is the name the joined player
// gets below, so social calls can also name the sender itself. The byte that picks works as it
// does for the ops.
constexpr auto VALUES = std::to_array<std::string_view>({"stone_0",
                                                         "stone_1",
                                                         "cistern",
                                                         "sanctum",
                                                         "shen_yun",
                                                         "skill:attack",
                                                         "meridian",
                                                         "shop",
                                                         "equip:attack-3",
                                                         "goods:returns",
                                                         "1",
                                                         "-1",
                                                         "mist_wolf_mount",
                                                         "jade_crane",
                                                         "mist_fox_matron",
                                                         "forest_sprout",
                                                         "Fuzz",
                                                         "Fuzz:elder",
                                                         "Loto",
                                                         "invitar Fuzz",
                                                         "weapon:default",
                                                         "0",
                                                         "50"});

// A cursor over the fuzzer's bytes. It does not own them, so it must not outlive the call that
// received them.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool done() const { return at >= size; }
  // Past the end this gives 0 instead of failing, so a request cut short is still completed. With
  // nothing left after the first byte and its high bit clear, the op is "teleport", the value
  // "stone_0" and no ticks follow.
  uint8_t byte() { return at < size ? data[at++] : 0; }
  std::string text(size_t most) {
    const size_t n = std::min<size_t>(byte() % (most + 1), size - std::min(at, size));
    std::string out(reinterpret_cast<const char*>(data + at), n);
    at += n;
    return out;
  }
};

// Owns the server and the directory it stores its data in. The directory must be empty and
// configured before the server starts.
struct Scene {
  std::filesystem::path dir;
  std::unique_ptr<server::GameServer> server;
  Scene() {
    log::set_quiet(true);
    // The process id keeps fuzzers running side by side out of each other's data.
    dir =
        std::filesystem::temp_directory_path() / ("zerav_fuzz_world_" + std::to_string(::getpid()));
    // A process that died may have left a directory under the same id; its records would otherwise
    // be there when this server starts.
    std::filesystem::remove_all(dir);
    server::ServerConfig config;
    config.data_dir = dir;
    // Password hashing is slow by design, and its strength is of no use to throwaway accounts.
    config.accounts.cost = server::HashCost::lightest();
    server = std::make_unique<server::GameServer>(config);
    // The callback drops whatever it is given. A non-empty return counts as a failed start, and
    // there is nothing to fuzz without a server.
    if (!server->start_offline([](int, std::string_view, const List&) {}).empty()) std::abort();
  }
  ~Scene() { std::filesystem::remove_all(dir); }
};

// Adds up the integer values and passes over the rest. Since only the total comes out, a rise in
// one entry can be offset by a fall in another.
int64_t sum(const Dict& d) {
  int64_t n = 0;
  for (const auto& [k, v] : d)
    if (v.is_int()) n += v.as_int();
  return n;
}

// Some rules here look at the later row alone, such as clean records and fixed ceilings; others
// compare it with the earlier row, so that spending passes and gaining aborts.
void check(const server::CharacterRow& before, const server::CharacterRow& after) {
  const Dict& w = after.records.get_dict("wallet");
  for (const auto& [k, v] : w)
    if (v.as_int() < 0) std::abort();
  // Each resource is compared by itself, so a loss of steel does not excuse a gain in gold.
  for (std::string_view k : {"gold", "crystals", "steel"})
    if (w.get_int(k) > before.records.get_dict("wallet").get_int(k)) std::abort();
  const Dict story = after.records.get_dict("story");
  const Dict progress = story.get_dict("progress");
  // The stored progress must already be in clean form: if the cleaner would alter anything, a
  // request got an unclean record into the store.
  if (Progression::sanitize(Value(progress)) != progress) std::abort();
  const Dict before_progress = before.records.get_dict("story").get_dict("progress");
  // Gold is passed over in these counts; the wallet's gold is compared above.
  for (std::string_view k : Progression::COUNT_KEYS)
    if (k != "gold" && progress.get_int(k) > before_progress.get_int(k)) std::abort();
  const Dict quest = story.get_dict("quest");
  if (QuestDb::sanitize(Value(quest)) != quest) std::abort();
  // Talking, jumping, dashing and flying are all that can be done from here.
  if (quest.get_int("step") > 4) std::abort();
  // A fixed ceiling, not a comparison: reaching level 3 passes whatever the earlier row held.
  if (after.level > 3) std::abort();
  // Alone there is no one to fell: a posture may change, notoriety not.
  const Dict pvp = after.records.get_dict("world").get_dict("pvp");
  if (pvp.get_int("posture") < 0 || pvp.get_int("posture") > 2 || pvp.get_int("notoriety") != 0)
    std::abort();
  const Value visited = after.records.get_dict("world").get("visited");
  // A row with no travel list passes. One that is present must equal its cleaned form, so an entry
  // the cleaner would drop or change aborts.
  if (!visited.is_nil() && Value(Teleports::sanitize_visited(visited)) != visited) std::abort();
  // The totals are compared with a margin of ten: from 20 supplies, 30 passes and 31 aborts.
  if (sum(after.records.get_dict("supplies")) > sum(before.records.get_dict("supplies")) + 10)
    std::abort();  // the shop's potions need gold: none here
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built on the first input and reused, since starting a server for each one would be slow. State
  // the server keeps can therefore carry over from one input to the next.
  static Scene scene;
  server::GameServer& s = *scene.server;
  const glm::vec3 refuge = s.world().refuge_point(0);
  const int peer = s.add_offline_player("Fuzz", refuge + glm::vec3(2.0f, 0.0f, 1.0f), true);
  // Looked up while the peer is joined, because the row is read again by account after the peer is
  // gone.
  const std::string account = s.account_of(peer);
  // The day's check-in pays once, as a valid request: taken before the state to compare with.
  s.route(peer, "c_claim", "checkin", "");
  // A copy, so later requests cannot alter it. The row must exist by now, as value() throws on an
  // empty optional.
  const server::CharacterRow before = s.store().character(account).value();
  Reader in{data, size};
  // The cap bounds the time one input can take. A request made of listed texts uses five bytes, so
  // 320 bytes fill all 64.
  for (int n = 0; n < 64 && !in.done(); ++n) {
    const uint8_t pick = in.byte();
    const std::string_view call = CALLS[pick % CALLS.size()];
    // One byte makes two choices: its high bit asks for op text from the input, and its remainder
    // by ten names the call. So 0x83, which is 131, gives "c_story" with free text, while 0x03
    // gives "c_rune" with a listed op.
    const std::string op = (pick & 0x80) ? in.text(24) : std::string(OPS[in.byte() % OPS.size()]);
    const std::string value =
        (in.byte() & 1) ? in.text(48) : std::string(VALUES[in.byte() % VALUES.size()]);
    const Dict context{{"version", value}};
    // Only "c_report" gets a context, which carries the value as its version; the other calls get
    // a null pointer.
    s.route(peer, call, op, value, call == "c_report" ? &context : nullptr);
    // From none to seven ticks, so requests can arrive within the same tick or spaced apart.
    for (int t = in.byte() % 8; t > 0; --t) s.tick();
  }
  // Channels and clocks run out.
  for (int t = 0; t < 240; ++t) s.tick();
  // This has to come before the removal, since the position is looked up through the joined peer.
  if (Domains::index_of(s.players().at(peer)->pos()) != 0) std::abort();
  s.remove_offline_player(peer);
  // Read after the removal, so that anything written on leaving is part of what gets checked.
  const std::optional<server::CharacterRow> after = s.store().character(account);
  if (!after) std::abort();
  check(before, *after);
  return 0;
}
