/*
 * Turns story goals and map trips into walks of the local player, with an action to run at the
 * end. plan() maps a quest to a walk and follow_story() carries it out. go() and trip_step() hand
 * a point to travel_to() and then store the action in player_.pending_arrival, which arrive()
 * takes and run_arrival() decodes by its prefix. A trip across domains waits in trip_ between legs
 * until domain_changed() resumes it. travel_sound() uses the time noted by teleported() to tell a
 * finished cast from a broken one.
 */
#include "scripts/story_walks.hpp"

#include "audio/sfx.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/node.hpp"
#include "scripts/auto_pilot.hpp"
#include "scripts/avatar.hpp"
#include "scripts/input_bindings.hpp"
#include "scripts/local_player.hpp"
#include "scripts/session.hpp"
#include "scripts/story_talk.hpp"
#include "scripts/traveler.hpp"
#include "scripts/world_views.hpp"
#include "shared/combat.hpp"
#include "shared/domains.hpp"
#include "shared/npc_db.hpp"
#include "shared/quest_db.hpp"
#include "shared/rules.hpp"
#include "shared/teleports.hpp"
#include "shared/world_map_manager.hpp"
#include "ui/hud.hpp"

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <vector>

namespace zerav {

// --- Rules --------------------------------------------------------------------------------------

namespace StoryWalk {

// The caller must pass a valid index of Rules::VEINS. With the camp at x = 0 and the vein at x =
// 10, the point is x = 6.
glm::vec3 hunt_point(int vein_index) {
  const glm::vec3 vein = Rules::VEINS[size_t(vein_index)];
  const glm::vec3 camp = Combat::camp_center(vein);
  return camp + (vein - camp) * float(HUNT_SHARE);
}

// normalize() needs a vein away from the origin, since a zero vector has no direction.
glm::vec3 mine_point() {
  const glm::vec3 vein = Rules::VEINS[0];
  return vein - glm::normalize(vein) * float(WorldMap::STANDOFF);
}

glm::vec3 visit_point(const glm::vec3& npc) {
  // An NPC standing at the origin has no direction from it: the walk ends at the NPC itself,
  // well within talking range.
  return InputBindings::visit_point(npc);
}

// A GO walk carries its arrival as prefixed text, such as "auto:attack", which run_arrival() takes
// apart. An unknown type ends as Kind::NONE, on which follow_story() does nothing.
Walk plan(const Dict& quest) {
  using K = Walk::Kind;
  const std::string type = quest.get_text("type");
  auto visit = [](std::string_view npc) { return Walk{K::VISIT, std::string(npc), {}, {}, {}}; };
  auto go = [](glm::vec3 at, std::string arrival) {
    return Walk{K::GO, {}, at, std::move(arrival), {}};
  };
  if (type == "talk") return visit(quest.get_text("target"));
  if (type == "kill_mob" || type == "gather_herb" || type == "gather_iron")
    return go(hunt_point(HUNT_VEIN), std::string(AUTO) + "attack");
  if (type == "mine_crystal") return go(mine_point(), std::string(AUTO) + "gather");
  if (type == "upgrade_gear") return Walk{K::SCREEN, {}, {}, {}, "forge"};
  if (type == "upgrade_meridian" || type == "upgrade_skill") return visit("lin_yue");
  if (type == "upgrade_pillar") return visit("anciano_corvo");
  if (type == "shop") return visit("jin_bao");
  if (type == "meditate")
    return go(QuestDb::MEDITATE_POINT, std::string(SAY) + std::string(BREATHE));
  if (type == "enter_sanctum") return go(QuestDb::SANCTUM_POINT, "");
  if (type == "move_fly") return Walk{K::NOTICE, {}, {}, {}, quest.get_text("guide")};
  return {};
}

std::string trip_refusal(const glm::vec3& from, const glm::vec3& to, int level,
                         int64_t quest_step) {
  if (Domains::is_room(from)) return std::string(LEAVE_ROOM);
  const int domain = Domains::index_of(to);
  // Within one domain no portal is crossed, so level and quest step do not matter.
  if (domain == Domains::index_of(from)) return {};
  if (Teleports::portal_check(level, domain, quest_step).empty()) return {};
  return Teleports::portal_message(domain, level, quest_step);
}

}  // namespace StoryWalk

// --- The walks piece ----------------------------------------------------------------------------

StoryWalks::StoryWalks(Node& owner, ClientNodes& nodes, Session& session, LocalPlayer& player,
                       WorldViews& views)
    : now_ms(clock::ticks_ms),
      owner_(owner),
      nodes_(nodes),
      session_(session),
      player_(player),
      views_(views) {}

bool StoryWalks::able() const {
  return session_.joined() && player_.me && !views_.my_data.get_bool("dead");
}

void StoryWalks::travel_to(const glm::vec3& point) {
  if (!able()) return;
  nodes_.auto_pilot->set_kind("attack", false);
  nodes_.auto_pilot->set_kind("gather", false);
  nodes_.hud->set_auto(false, false);
  // An earlier walk's action must not fire at the end of this one. Callers therefore set their own
  // only after travel_to() returns.
  player_.pending_arrival.clear();
  nodes_.traveler->start(point);
  nodes_.hud->notify(StoryWalk::ON_THE_WAY);
}

void StoryWalks::go(const glm::vec3& point, std::string_view then) {
  AvatarView* me = player_.me;
  if (!me) return;
  const glm::vec3 at = me->position();
  if (Domains::is_room(at)) {
    nodes_.hud->notify(StoryWalk::LEAVE_ROOM);
    return;
  }
  if (Domains::index_of(at) != 0) {
    // Back through the ruins' portal; the goal is not kept: the player presses again there.
    travel_to(Domains::PORTALS[1].at);
    nodes_.hud->notify(StoryWalk::BACK_TO_VALLEY);
    return;
  }
  travel_to(point);
  player_.pending_arrival = std::string(then);
}

void StoryWalks::visit(std::string_view npc_id) {
  const NpcDb::Npc* npc = NpcDb::find(npc_id);
  if (!npc) return;
  go(StoryWalk::visit_point(npc->pos),
     std::string(LocalPlayer::TALK_ON_ARRIVAL) + std::string(npc->id));
}

void StoryWalks::hunt(int vein_index) {
  go(StoryWalk::hunt_point(vein_index), std::string(StoryWalk::AUTO) + "attack");
}

void StoryWalks::start_auto(std::string_view kind) {
  AutoPilot& pilot = *nodes_.auto_pilot;
  pilot.set_kind(kind, true);
  // Both flags are read back from the pilot, so the HUD shows its state and not just the kind
  // asked for.
  nodes_.hud->set_auto(pilot.attack, pilot.gather);
}

void StoryWalks::follow_story() {
  const Dict& story = views_.story;
  if (story.empty() || !player_.me) return;
  const Dict& quest = QuestDb::current(QuestDb::sanitize(story.get("quest")));
  if (quest.empty()) return;
  if (!StoryTalk::missing(story, views_.my_data, views_.my_gear).empty()) {
    player_.open_dialog(quest.get_text("giver"));
    return;
  }
  const StoryWalk::Walk walk = StoryWalk::plan(quest);
  using K = StoryWalk::Walk::Kind;
  switch (walk.kind) {
    case K::VISIT:
      visit(walk.npc);
      break;
    case K::GO:
      go(walk.point, walk.arrival);
      break;
    case K::SCREEN:
      nodes_.hud->open_screen(walk.text);
      break;
    case K::NOTICE:
      nodes_.hud->notify(walk.text);
      break;
    case K::NONE:
      break;
  }
}

void StoryWalks::arrive() {
  // Taken out before it runs, so the action can set a new pending arrival without having it wiped.
  const std::string action = std::exchange(player_.pending_arrival, {});
  if (!action.empty()) run_arrival(action);
}

// "auto:gather" starts AUTO with "gather"; text with neither prefix goes to the player as an
// action.
void StoryWalks::run_arrival(std::string_view action) {
  if (action.starts_with(StoryWalk::AUTO)) {
    start_auto(action.substr(StoryWalk::AUTO.size()));
  } else if (action.starts_with(StoryWalk::SAY)) {
    nodes_.hud->notify(action.substr(StoryWalk::SAY.size()));
  } else {
    player_.do_action(std::string(action));  // talks, or any player action
  }
}

// --- Trips --------------------------------------------------------------------------------------

void StoryWalks::start_trip(const glm::vec3& point, std::string_view mode, std::string_view label) {
  if (!able()) return;
  const Dict& quest = views_.story.sub("quest");
  const int64_t step =
      views_.story.has("quest") ? quest.get_int("step", 0) : int64_t(Teleports::ALL_DONE);
  const std::string refused = StoryWalk::trip_refusal(
      player_.me->position(), point, int(views_.my_data.get_int("level", 1)), step);
  if (!refused.empty()) {
    nodes_.hud->notify(refused);
    return;
  }
  // Stored before trip_step(), which reads it. A new trip replaces one under way, while a refused
  // one leaves it as it was.
  trip_ = Trip{point, std::string(mode), now_ms()};
  nodes_.hud->notify(fmt::format("Rumbo a {}", label));
  trip_step();
}

void StoryWalks::trip_step() {
  // The age counts from start_trip() and no leg renews it: at 60000 ms the trip still goes on, at
  // 60001 it is dropped.
  if (!trip_ || !player_.me || now_ms() - trip_->at_ms > StoryWalk::TRIP_PATIENCE_MS) {
    trip_.reset();
    return;
  }
  // Worked out again from the present position on each call. With two legs, the player walks the
  // first and trip_ stays; once a later call finds a single leg, the arrival, such as
  // "auto:gather", is set and the trip ends.
  const std::vector<glm::vec3> legs = WorldMap::legs(player_.me->position(), trip_->point);
  if (legs.empty()) {
    trip_.reset();
    return;
  }
  travel_to(legs.front());
  if (legs.size() == 1) {
    player_.pending_arrival = std::string(StoryWalk::AUTO) + trip_->mode;
    trip_.reset();
  }
}

void StoryWalks::domain_changed() {
  if (!trip_) return;
  // trip_ may be dropped before the deferred call runs, so trip_step() checks it again.
  owner_.call_deferred([this] { trip_step(); });
}

// --- Travel cast sounds -------------------------------------------------------------------------

void StoryWalks::travel_sound(double cast) {
  // Only a crossing of zero counts: the values 0, 2, 1, 0 start the charge once, at the 2, and
  // schedule one check, at the last 0.
  if (cast > 0.0 && cast_prev_ <= 0.0) {
    cast_sound_ = WeakRef<Node>(Sfx::ui(&owner_, "tp_charge", -3.0, "SFX", 0.0));
  } else if (cast <= 0.0 && cast_prev_ > 0.0) {
    // A copy, because a new cast within the 0.35 s overwrites cast_sound_ and must not have its
    // own sound stopped.
    const WeakRef<Node> charge = cast_sound_;
    // The cast falls to zero both when it completes and when it breaks off, so the decision waits
    // for teleported(). An event 100 ms after the fall is about 250 ms old at the check, within
    // the 600, and the charge plays on.
    owner_.later(0.35, [this, charge] {
      if (now_ms() - teleported_ms_ <= 600) return;  // it completed: let it play out
      if (Node* sound = charge.get()) {
        if (auto* p = dynamic_cast<audio::AudioPlayer*>(sound)) p->stop();
        sound->queue_free();
      }
      Sfx::ui(&owner_, "tp_cancel", -4.0, "SFX", 0.0);
    });
  }
  cast_prev_ = cast;
}

void StoryWalks::teleported() {
  teleported_ms_ = now_ms();
}

}  // namespace zerav
