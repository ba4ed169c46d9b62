// The interface's part of every tick, run after the display metrics are
// applied and before the simulation steps.
#pragma once

// Modal layer and pointer capture, the world gestures while no sheet is open,
// then the camera update.
void ui_update();
