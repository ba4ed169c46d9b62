// The SDL the game is built against carries the video drivers of both Linux
// desktops: Wayland (native on current GNOME and KDE sessions) and X11.
// Which one runs is SDL's own choice at start; both must be there to choose.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(VideoDrivers, WaylandAndX11AreCompiledIn) {
    std::set<std::string> drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (name != nullptr) drivers.insert(name);
    }
    EXPECT_EQ(drivers.count("wayland"), 1u);
    EXPECT_EQ(drivers.count("x11"), 1u);
}
