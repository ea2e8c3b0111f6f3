/*
 * Turns each typed client call into a call name and a list of values, and hands both to the
 * virtual `send`, which decides how they leave. The receiver sees only that name and the list, so
 * the spelling, the order and the types of the values are a contract with the server. The result
 * of `send` is returned unchanged.
 */
#include "scripts/server_link.hpp"

#include "engine/net/host.hpp"
#include "shared/net.hpp"

#include <string>

namespace zerav {

namespace {
// Copies the characters, so the argument list does not depend on the caller's buffer.
Value text(std::string_view s) {
  return Value(std::string(s));
}
}  // namespace

bool ServerLink::c_join(std::string_view name, std::string_view token, std::string_view hero,
                        std::string_view skin, std::string_view look) {
  return send("c_join", {text(name), text(token), text(hero), text(skin), text(look)});
}
bool ServerLink::c_account(std::string_view op, std::string_view user, std::string_view password,
                           std::string_view legacy) {
  return send("c_account", {text(op), text(user), text(password), text(legacy)});
}
bool ServerLink::c_input(glm::vec2 move, bool jump_held) {
  return send("c_input", {Value(move), Value(jump_held)});
}
bool ServerLink::c_target(glm::vec3 point) {
  return send("c_target", {Value(point)});
}
bool ServerLink::c_action(std::string_view action) {
  return send("c_action", {text(action)});
}
bool ServerLink::c_story(std::string_view op, std::string_view value) {
  return send("c_story", {text(op), text(value)});
}
bool ServerLink::c_world(std::string_view op, std::string_view value) {
  return send("c_world", {text(op), text(value)});
}
bool ServerLink::c_rune(std::string_view op, std::string_view value) {
  return send("c_rune", {text(op), text(value)});
}
bool ServerLink::c_clan(std::string_view op, std::string_view value) {
  return send("c_clan", {text(op), text(value)});
}
bool ServerLink::c_party(std::string_view op, std::string_view value) {
  return send("c_party", {text(op), text(value)});
}
bool ServerLink::c_item(std::string_view op, int64_t uid) {
  return send("c_item", {text(op), Value(uid)});
}
// Named `t` because a parameter called `text` would hide the helper that the body calls.
bool ServerLink::c_chat(std::string_view t) {
  return send("c_chat", {text(t)});
}
bool ServerLink::c_claim(std::string_view id) {
  return send("c_claim", {text(id)});
}
bool ServerLink::c_report(std::string_view category, std::string_view t, const Dict& context) {
  return send("c_report", {text(category), text(t), Value(context)});
}

// The peer is looked up on each call, so the hub or its peer may change between calls. Without a
// hub or a peer the result is false, and the call is not kept for later.
bool HubLink::send(std::string_view call, const List& args) {
  wire::Host* peer = hub_ ? hub_->peer() : nullptr;
  return peer && peer->send(wire::SERVER_PEER, call, args);
}

}  // namespace zerav
