// The world nodes the main scene controller builds at start-up, as its pieces (the session,
// the local player, the world views and the request router) reach them. The controller fills
// them in and owns them; each piece reads only those it names.
#pragma once

namespace zerav {

class Node;
class Node3D;
namespace World {
class WorldNode;
}
class Valley;
class CameraRig;
class WeatherParticles;
class AutoPilot;
class PathFollower;
class TownFolk;
class MusicDirector;
class AmbienceDirector;
class Hud;
class AccountFlow;
class Vfx;
class CompanionViews;
class MountViews;
namespace StatusFx {
class StatusFx;
}

struct ClientNodes {
  World::WorldNode* world = nullptr;
  Valley* valley = nullptr;
  CompanionViews* pets = nullptr;
  MountViews* mounts = nullptr;
  WeatherParticles* weather = nullptr;
  CameraRig* rig = nullptr;
  Hud* hud = nullptr;
  StatusFx::StatusFx* status_fx = nullptr;
  AutoPilot* auto_pilot = nullptr;
  Node3D* marker = nullptr;
  Node3D* navigation = nullptr;
  PathFollower* traveler = nullptr;
  TownFolk* folk = nullptr;
  AccountFlow* account = nullptr;
  MusicDirector* _music = nullptr;
  AmbienceDirector* _ambience = nullptr;
  Node* bot = nullptr;
  Vfx* vfx = nullptr;
};

}  // namespace zerav
