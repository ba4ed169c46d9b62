// The mouse wheel, the trackpad and the keyboard on a desktop.
#pragma once

// While no sheet is open, after the world gestures: the wheel scrolls the
// tower (Ctrl+wheel zooms about the pointer), the arrows and Page Up/Down
// pan, Home and End glide to the roof and the ground, + and - zoom, Space
// switches fast forward, B opens the Build sheet and H the tips.
void desktop_world_input();
// While a sheet is open: a scroll still under way stops.
void desktop_sheet_open();
// Every tick, sheet or not: F11 asks the host for fullscreen or, from
// fullscreen, for a window.
void desktop_window_keys();
