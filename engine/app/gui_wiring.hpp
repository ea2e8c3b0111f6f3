// Wires an interface into an application: its input first, its drawing over the 3D frame, its
// screen size following the window, and the 3D frame skipped while it covers the screen. The
// wiring lets go of the interface by itself once the interface is freed.
#pragma once

#include "engine/app/app.hpp"
#include "engine/ui/gui.hpp"

namespace zerav::app {

void attach_gui(App& app, ui::Gui& gui);

}  // namespace zerav::app
