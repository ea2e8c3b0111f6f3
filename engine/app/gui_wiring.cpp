/*
 * Connects a Gui to an App through callbacks: the three handlers hold a weak reference and do
 * nothing or answer false once the Gui is gone, while the two signal connections are tied to the
 * Gui and capture it directly.
 */
#include "engine/app/gui_wiring.hpp"

#include "engine/core/weak_ref.hpp"

namespace zerav::app {

void attach_gui(App& app, ui::Gui& gui) {
  gui.set_screen_size(app.size(), app.input().window_size());
  const WeakRef<ui::Gui> weak(gui);
  app.router().set_gui_handler([weak](input::InputEvent& e) {
    if (ui::Gui* g = weak.get()) g->input(e);
  });
  app.set_world_cover([weak] {
    const ui::Gui* g = weak.get();
    return g && g->covers_screen();
  });
  app.set_overlay_unchanged([weak] {
    ui::Gui* g = weak.get();
    return g && g->frame_unchanged();
  });
  app.drawing_overlay.connect(gui, [&gui, &app](glm::ivec2 size, unsigned fbo) {
    if (app.renderer()) gui.draw(*app.renderer(), size, fbo);
  });
  app.resized.connect(
      gui, [&gui, &app](glm::ivec2 size) { gui.set_screen_size(size, app.input().window_size()); });
}

}  // namespace zerav::app
