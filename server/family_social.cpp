/*
 * Cleans what players write and passes it on: chat goes to a command's family or to all players, a
 * report goes to the store. Chat is paced by a time kept on the player, reports by a list of times
 * kept here per account. Each report gets exactly one s_report answer, whether it was taken or
 * refused.
 */
#include "server/game.hpp"

// The social family: chat lines and problem reports. A line that begins with a slash command
// ("/g ", "/c ", "/grupo ...") goes to the family that registered that command on c_chat.

#include <algorithm>

#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "shared/bug_report.hpp"

namespace zerav::server {

namespace {

class Social : public Family {
 public:
  Social(GameServer& s, Router& r) : s_(s), router_(r) {}

  void chat(const Request& q) {
    Player& p = q.player;
    const std::string text = Rules::sanitize_chat(q.value);
    if (text.empty()) return;
    if (s_.now() < p.chat_ready) return s_.notice(p.peer, Notice::CHAT_FAST);
    // The cooldown is charged before the slash is looked at, so commands are paced like ordinary
    // lines.
    p.chat_ready = s_.now() + Rules::CHAT_COOLDOWN;
    if (text.starts_with('/')) {
      // "/g hola" gives command "/g" and rest "hola". Without a space, substr takes the whole text
      // as the command and rest is empty.
      const size_t space = text.find(' ');
      const std::string_view command = std::string_view(text).substr(0, space);
      const std::string_view rest = space == std::string::npos
                                        ? std::string_view()
                                        : std::string_view(text).substr(space + 1);
      // A lone "/" or a command that dispatch does not take falls through and is sent as a plain
      // line.
      if (!command.empty() && command.size() > 1 &&
          router_.dispatch(Request{p, "c_chat", command, rest}))
        return;
    }
    const Dict line{{"channel", "chat"}, {"name", p.name}, {"text", text}};
    for (auto& [id, other] : s_.players()) s_.event(id, "chat", line);
  }

  void report(const Request& q) {
    Player& p = q.player;
    auto reply = [&](bool ok, std::string_view t) {
      s_.send(p.peer, "s_report", List{Value(Dict{{"ok", ok}, {"text", std::string(t)}})});
    };
    const std::string body = BugReport::clean_text(q.value);
    if (std::string why = BugReport::problem_with(body); !why.empty()) return reply(false, why);
    const int64_t now = clock::ticks_ms();
    auto& times = reports_[p.account];
    // Only the last 24 hours stay in the list, so its size is the day's count and its back the
    // latest report.
    std::erase_if(times, [&](int64_t t) { return now - t >= 86400 * 1000LL; });
    if (!times.empty() && now - times.back() < static_cast<int64_t>(BugReport::COOLDOWN_SEC * 1000))
      return reply(false, ReportText::WAIT);
    if (static_cast<int>(times.size()) >= BugReport::DAILY_MAX)
      return reply(false, ReportText::DAILY);
    const Dict context = q.context ? *q.context : Dict{};
    if (!s_.store().add_report(p.account, BugReport::clean_category(q.op), body,
                               BugReport::clean_context(Value(context)))) {
      log::error("no se pudo guardar un reporte: {}", s_.store().last_error());
      return reply(false, Notice::SAVE_FAILED);
    }
    // Noted only after the store took the report, so a failed save costs neither cooldown nor
    // daily quota.
    times.push_back(now);
    reply(true, ReportText::THANKS);
  }

 private:
  GameServer& s_;
  Router& router_;
  // Keyed by account and not erased when a player leaves, so reconnecting does not reset the
  // limits.
  std::unordered_map<std::string, std::vector<int64_t>> reports_;  // account -> times (ms)
};

}  // namespace

std::unique_ptr<Family> make_social(GameServer& s, Router& r) {
  auto f = std::make_unique<Social>(s, r);
  Social* me = f.get();
  r.on("c_chat", "", [me](const Request& q) { me->chat(q); });
  r.on_prefix("c_report", "", [me](const Request& q) { me->report(q); });
  return f;
}

}  // namespace zerav::server
