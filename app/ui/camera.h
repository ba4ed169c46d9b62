// The camera's world-to-screen transforms: world units to canvas pixels and
// back, through app.ui.cam_x, app.ui.cam_y and app.ui.zoom.
#pragma once

struct ScreenPoint {
    float x;
    float y;
};

ScreenPoint world_to_screen(float wx, float wy);
ScreenPoint screen_to_world(float sx, float sy);
