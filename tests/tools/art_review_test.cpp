// kelvra_art_review draws through the game's own path; its toy picture shows
// every frame of every toy kind, placed by the guest's toy drawing on the
// host's software renderer.
#include <SDL3/SDL.h>
#include <SDL3_image/SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

TEST(ArtReview, TheToyPictureShowsEveryFrameOfEveryKind) {
    const fs::path dir = fs::temp_directory_path() / ("kelvra_art_review_test_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path out = dir / "toys.png";
    const std::string command =
        std::string(KELVRA_ART_REVIEW) + " toys " + out.string() + " > " + (dir / "log.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    SDL_Surface* loaded = IMG_Load(out.string().c_str());
    ASSERT_NE(loaded, nullptr) << SDL_GetError();
    SDL_Surface* img = SDL_ConvertSurface(loaded, SDL_PIXELFORMAT_ABGR8888);
    SDL_DestroySurface(loaded);
    ASSERT_NE(img, nullptr);
    // Eight kinds in rows, twelve frames (three looks of four) in columns.
    const int cell_w = 180, cell_h = 190;
    ASSERT_EQ(img->w, 12 * cell_w);
    ASSERT_EQ(img->h, 8 * cell_h);
    const auto* px = static_cast<const uint8_t*>(img->pixels);
    for (int kind = 0; kind < 8; ++kind) {
        for (int f = 0; f < 12; ++f) {
            // Pixels of the cell above its floor strip that are far from the
            // plain background of the cell's top-left corner.
            const int x0 = f * cell_w, y0 = kind * cell_h;
            const uint8_t* bg = px + static_cast<size_t>(y0 + 2) * img->pitch + static_cast<size_t>(x0 + 2) * 4;
            int drawn = 0;
            for (int y = y0; y < y0 + cell_h - 40; ++y) {
                for (int x = x0; x < x0 + cell_w; ++x) {
                    const uint8_t* p = px + static_cast<size_t>(y) * img->pitch + static_cast<size_t>(x) * 4;
                    drawn += std::abs(p[0] - bg[0]) + std::abs(p[1] - bg[1]) + std::abs(p[2] - bg[2]) > 60 ? 1 : 0;
                }
            }
            EXPECT_GT(drawn, 300) << "kind " << kind << " frame " << f;
        }
    }
    SDL_DestroySurface(img);
    fs::remove_all(dir);
}
