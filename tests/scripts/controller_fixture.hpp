// The main scene controller without a server: a tree of its own with the hub, every remote call
// (the account flow's too) recorded in `link`, the player's files in a fresh user folder and the
// graphics profile back at its default around each test.
#pragma once

#include "scripts/account_flow.hpp"
#include "scripts/main_scene.hpp"

#include "engine/core/scene_tree.hpp"
#include "shared/graphics.hpp"
#include "shared/net.hpp"
#include "tests/engine/core/user_dir_fixture.hpp"
#include "tests/scripts/recording_link.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zerav::test {

class ControllerTest : public UserDirTest {
 protected:
  void SetUp() override {
    UserDirTest::SetUp();
    Graphics::reset();
  }
  void TearDown() override {
    tree_.reset();
    Graphics::reset();
    UserDirTest::TearDown();
  }
  // A new tree with the controller started on `args` (the previous tree, if any, goes).
  Main& start(std::vector<std::string> args) {
    tree_ = std::make_unique<SceneTree>();
    tree_->root().make_child<Net::Hub>();
    main_ = &tree_->root().make_child<Main>(std::move(args));
    main_->session().set_link(&link);
    main_->account->link = &link;
    return *main_;
  }

  std::unique_ptr<SceneTree> tree_;
  Main* main_ = nullptr;
  RecordingLink link;
};

}  // namespace zerav::test
