// A GUI headless on a tree of its own at 1280 x 720, with a canvas layer to put controls on and
// what a control draws recorded as commands.
#pragma once

#include "engine/core/scene_tree.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/gui.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace zerav::test {

struct GuiTest : ::testing::Test {
  SceneTree tree;
  ui::Gui& gui = tree.root().make_child<ui::Gui>();
  ui::CanvasLayer& layer = tree.root().make_child<ui::CanvasLayer>("Hud", 0);
  GuiTest() { gui.set_screen_size({1280, 720}); }

  // What `c` draws, after a layout pass.
  std::vector<ui::DrawCommand> record(ui::Control& c) {
    gui.update_layout();
    ui::Canvas canvas;
    canvas.set_recording(true);
    c.draw_into(canvas);
    return canvas.commands();
  }
};

}  // namespace zerav::test
