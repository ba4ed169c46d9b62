// The interface's part of every tick, run before the simulation steps.
#pragma once

// Modal layer and pointer capture, the input pass of the screens, the world
// hit areas and gestures while no sheet is open, the camera and the HUD
// counters.
void ui_update();
