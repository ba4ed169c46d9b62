// kelvra_art_review: pictures of the artwork drawn by the game's own drawing
// path (the guest fills its render command buffer, the host validates and
// draws it on the SDL software renderer of a hidden offscreen window), read
// back and written as PNG.
//
//   kelvra_art_review game OUT.png [TICKS] [FLOORS] [ROOM]
//       the game itself after TICKS simulation steps with FLOORS floors (all
//       toys unlocked, six gerbils), the camera on room ROOM at the follow
//       zoom, on the whole tower when ROOM is -1, or on the first room that
//       holds three gerbils awake when ROOM is -2
//   kelvra_art_review gerbils OUT.png [ZOOM] [LOOK]
//       every coat in every pose (walking, dashing, climbing, mid-turn, front
//       view, sitting up, rearing, gnawing, sand-rolling, in the wheel, on the
//       seesaw), each coat facing right and then left, at camera zoom ZOOM;
//       with LOOK only that coat
//   kelvra_art_review toys OUT.png
//       every frame of every toy, and the props
//
// With --density=N first (1 to 4, default 1), every cell is drawn at N pixels
// per logical pixel, as on a display of that density, and the picture is N
// times as large.
//
// The asset root is the source tree (KELVRA_SOURCE_DIR); the saved game goes
// to a temporary data home so that nothing of the player's is read.
#include <SDL3/SDL.h>
#include <SDL3_image/SDL_image.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "art_review_scenes.h"
#include "kelvra_guest_abi.h"
#include "runtime_driver.h"
#include "window.h"

namespace fs = std::filesystem;

namespace {

// Copies the presented frame (the whole window) into its cell of `sheet`.
bool read_cell(std::vector<uint8_t>& sheet, const ReviewSize& size, int32_t cell) {
    SDL_Renderer* r = window_renderer();
    SDL_SetRenderLogicalPresentation(r, 0, 0, SDL_LOGICAL_PRESENTATION_DISABLED);
    SDL_Surface* s = SDL_RenderReadPixels(r, nullptr);
    window_apply_logical_presentation();
    if (s == nullptr) {
        std::fprintf(stderr, "kelvra_art_review: read-back failed: %s\n", SDL_GetError());
        return false;
    }
    SDL_Surface* rgb = SDL_ConvertSurface(s, SDL_PIXELFORMAT_RGB24);
    SDL_DestroySurface(s);
    if (rgb == nullptr) return false;
    const size_t sheet_w = static_cast<size_t>(size.cell_width) * size.columns;
    const size_t x0 = static_cast<size_t>(cell % size.columns) * size.cell_width;
    const size_t y0 = static_cast<size_t>(cell / size.columns) * size.cell_height;
    const int w = rgb->w < size.cell_width ? rgb->w : size.cell_width;
    const int h = rgb->h < size.cell_height ? rgb->h : size.cell_height;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(rgb->pixels) + static_cast<size_t>(y) * rgb->pitch;
        std::memcpy(&sheet[((y0 + y) * sheet_w + x0) * 3], row, static_cast<size_t>(w) * 3);
    }
    SDL_DestroySurface(rgb);
    return true;
}

bool save_sheet(const char* path, std::vector<uint8_t>& sheet, const ReviewSize& size) {
    const int w = size.cell_width * size.columns, h = size.cell_height * size.rows;
    SDL_Surface* s = SDL_CreateSurfaceFrom(w, h, SDL_PIXELFORMAT_RGB24, sheet.data(), w * 3);
    const bool ok = s != nullptr && IMG_SavePNG(s, path);
    if (!ok) std::fprintf(stderr, "kelvra_art_review: cannot write %s: %s\n", path, SDL_GetError());
    SDL_DestroySurface(s);
    return ok;
}

int usage() {
    std::fprintf(stderr,
                 "usage: kelvra_art_review [--density=N] game OUT.png [TICKS] [FLOORS] [ROOM]\n"
                 "       kelvra_art_review [--density=N] gerbils OUT.png [ZOOM] [LOOK]\n"
                 "       kelvra_art_review [--density=N] toys OUT.png\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int32_t density = 1;
    if (argc > 1 && std::strncmp(argv[1], "--density=", 10) == 0) {
        density = std::atoi(argv[1] + 10);
        if (density < 1 || density > 4) return usage();
        --argc;
        ++argv;
    }
    if (argc < 3) return usage();
    const std::string what = argv[1];
    const char* out = argv[2];
    ReviewSize size{};
    GuestEntries entries = kelvra_guest_entries;
    if (what == "game") {
        GameShot shot;
        shot.ticks = argc > 3 ? std::atoi(argv[3]) : 1200;
        shot.floors = argc > 4 ? std::atoi(argv[4]) : 4;
        shot.room = argc > 5 ? std::atoi(argv[5]) : -2;
        review_game_setup(shot, &entries, &size);
    } else if (what == "gerbils") {
        review_gerbils_setup(argc > 3 ? static_cast<float>(std::atof(argv[3])) : 1.3f, argc > 4 ? std::atoi(argv[4]) : -1,
                             &entries, &size);
    } else if (what == "toys") {
        review_toys_setup(&entries, &size);
    } else {
        return usage();
    }

    const fs::path home = fs::temp_directory_path() / ("kelvra_art_review_" + std::to_string(getpid()));
    fs::create_directories(home);
    setenv("KELVRA_ASSET_ROOT", KELVRA_SOURCE_DIR, 1);
    setenv("SDL_VIDEO_DRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("KELVRA_WINDOW_HIDDEN", "1", 1);
    setenv("KELVRA_AUDIO", "0", 1);
    setenv("KELVRA_RECORDING_PRESENTATION", "1", 1);
    // The hidden window is `density` times the cell; the guest's canvas stays
    // the cell's logical size, letterboxed into it at that density.
    const ReviewSize pixels{size.cell_width * density, size.cell_height * density, size.columns, size.rows};
    setenv("KELVRA_RECORDING_WIDTH", std::to_string(pixels.cell_width).c_str(), 1);
    setenv("KELVRA_RECORDING_HEIGHT", std::to_string(pixels.cell_height).c_str(), 1);
    setenv("KELVRA_RECORDING_FPS", "60", 1);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", home.c_str(), 1);

    HostConfig config{};
    config.width = size.cell_width;
    config.height = size.cell_height;
    config.title = "Tobrel Raroz";
    window_set_unpaced(true);
    int status = runtime_init(&config, &entries);
    if (status != 0) {
        std::fprintf(stderr, "kelvra_art_review: runtime_init failed (%d)\n", status);
        fs::remove_all(home);
        return 1;
    }
    std::vector<uint8_t> sheet(static_cast<size_t>(pixels.cell_width) * pixels.columns * pixels.cell_height * pixels.rows *
                               3);
    bool read = true;
    for (int32_t cell = 0; cell < size.columns * size.rows && status == 0 && read; ++cell) {
        const int32_t steps = review_steps_before(cell);
        for (int32_t i = 0; i < steps && status == 0; ++i) status = runtime_step();
        read = status == 0 && read_cell(sheet, pixels, cell);
        if (status != 0) std::fprintf(stderr, "kelvra_art_review: runtime step stopped (%d)\n", status);
    }
    const bool saved = status == 0 && read && save_sheet(out, sheet, pixels);
    runtime_shutdown();
    fs::remove_all(home);
    if (!saved) return 1;
    std::printf("%s\n", out);
    return 0;
}
