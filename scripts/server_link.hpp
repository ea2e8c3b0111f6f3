// The client's way out to the game server: the 14 client-to-server calls, sent to peer 1
// through the network hub's peer. The main scene controller and the account flow send through
// one link; tests give them a link that records instead.
#pragma once

#include "engine/core/value.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <string_view>

namespace zerav {

class Node;
namespace Net {
class Hub;
}

class ServerLink {
 public:
  virtual ~ServerLink() = default;

  bool c_join(std::string_view name, std::string_view token, std::string_view hero,
              std::string_view skin, std::string_view look);
  bool c_account(std::string_view op, std::string_view user, std::string_view password,
                 std::string_view legacy);
  bool c_input(glm::vec2 move, bool jump_held);
  bool c_target(glm::vec3 point);
  bool c_action(std::string_view action);
  bool c_story(std::string_view op, std::string_view value);
  bool c_world(std::string_view op, std::string_view value);
  bool c_rune(std::string_view op, std::string_view value);
  bool c_clan(std::string_view op, std::string_view value);
  bool c_party(std::string_view op, std::string_view value);
  bool c_item(std::string_view op, int64_t uid);
  bool c_chat(std::string_view text);
  bool c_claim(std::string_view id);
  bool c_report(std::string_view category, std::string_view text, const Dict& context);

  // Every call ends here; false when it could not be sent.
  virtual bool send(std::string_view call, const List& args) = 0;
};

// Sends through the installed peer of a network hub (nothing without one).
class HubLink final : public ServerLink {
 public:
  explicit HubLink(Net::Hub* hub = nullptr) : hub_(hub) {}
  void set_hub(Net::Hub* hub) { hub_ = hub; }
  Net::Hub* hub() const { return hub_; }
  bool send(std::string_view call, const List& args) override;

 private:
  Net::Hub* hub_;
};

}  // namespace zerav
