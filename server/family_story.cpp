#include "server/game.hpp"

// The story family: the chapter cinematics seen.

#include <charconv>

namespace zerav::server {

namespace {

class Story : public Family {
 public:
  explicit Story(GameServer& s) : s_(s) {}

  void cine_seen(const Request& q) {
    Player& p = q.player;
    int chapter = 0;
    std::from_chars(q.value.data(), q.value.data() + q.value.size(), chapter);
    if (chapter < 1 || chapter > 6) return;
    List seen = p.story.get("cinematics").to_list();
    for (const Value& v : seen)
      if (v.as_int() == chapter) return;
    seen.push_back(Value(chapter));
    p.story.set("cinematics", seen);
    s_.send(p.peer, "s_story", List{Value(p.story)});
    s_.save_records(p, {"story"});
  }

 private:
  GameServer& s_;
};

}  // namespace

std::unique_ptr<Family> make_story(GameServer& s, Router& r) {
  auto f = std::make_unique<Story>(s);
  Story* me = f.get();
  r.on("c_world", "cine_seen", [me](const Request& q) { me->cine_seen(q); });
  return f;
}

}  // namespace zerav::server
