// The request router (scripts/main, requests section): each request signal of the HUD becomes
// exactly one remote call, or one step of the local player, the path follower or AUTO. What
// only the main scene controller does (connecting, the quality button, the report context and
// the NPC dialogue's shortcuts) it reaches through the hooks below.
#pragma once

#include "engine/core/node.hpp"
#include "engine/core/value.hpp"
#include "scripts/client_nodes.hpp"

#include <functional>
#include <string>

namespace zerav {

class Session;
class LocalPlayer;
class StoryWalks;

class RequestRouter {
 public:
  RequestRouter(ClientNodes& nodes, Session& session, LocalPlayer& player)
      : nodes_(nodes), session_(session), player_(player) {}

  std::function<void(const std::string& host, const std::string& name)> connect;
  std::function<void()> toggle_quality;
  std::function<Dict()> report_context;
  std::function<void(const std::string& action)> shortcut;
  // The story walks and trips (the quest line, the maps' travel, trip and stop requests).
  StoryWalks* walks = nullptr;
  // The chronicle asked to see a chapter's cinematic again.
  std::function<void(int chapter)> replay_cinematic;

  // Connects every request of the HUD, for as long as `owner` lives.
  void wire(Node& owner);

 private:
  ClientNodes& nodes_;
  Session& session_;
  LocalPlayer& player_;
};

}  // namespace zerav
