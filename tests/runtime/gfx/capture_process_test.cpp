// The real game captures a frame and, when asked, stops after it through its
// normal orderly exit; a capture that cannot be written is logged and the
// game still ends the same way. The files are decoded by SDL_image and SDL's
// BMP loader.
#include <SDL3/SDL.h>
#include <SDL3_image/SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "../../process_run.h"

namespace fs = std::filesystem;

namespace {

struct TempDir {
    fs::path path;
    TempDir() {
        char pattern[] = "/tmp/kelvra_capture_process_XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() { fs::remove_all(path); }
};

ProcessSpec game(const fs::path& home) {
    ProcessSpec spec;
    spec.exe = KELVRA_GAME_EXE;
    spec.env = {{"HOME", home.string()}, {"XDG_DATA_HOME", home.string()}};
    spec.limit_seconds = 60;
    return spec;
}

// The last `n` lines that begin with "Kelvra".
std::vector<std::string> last_kelvra_lines(const std::string& output, size_t n) {
    const std::vector<std::string> all = lines_starting(output, "Kelvra");
    return std::vector<std::string>(all.end() - static_cast<std::ptrdiff_t>(std::min(n, all.size())), all.end());
}

const std::vector<std::string> kOrderlyStop = {"Kelvra mobile runtime received a quit event before the frame",
                                               "Kelvra mobile loop stopped with status 1", "Kelvra graphics shutdown"};

// Distinct colours in a decoded image.
size_t colour_count(SDL_Surface* s) {
    SDL_Surface* c = SDL_ConvertSurface(s, SDL_PIXELFORMAT_ARGB8888);
    std::set<uint32_t> colours;
    for (int y = 0; y < c->h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(c->pixels) + y * c->pitch);
        for (int x = 0; x < c->w; ++x) colours.insert(row[x]);
    }
    SDL_DestroySurface(c);
    return colours.size();
}

TEST(CaptureProcess, ExitAfterScreenshotStopsTheGameInOrderAfterTheCapture) {
    TempDir dir;
    const fs::path shot = dir.path / "title.png";
    ProcessSpec spec = game(dir.path);
    spec.env.insert(spec.env.end(), {{"KELVRA_SCREENSHOT_ONCE", shot.string()},
                                     {"KELVRA_SCREENSHOT_FRAME", "3"},
                                     {"KELVRA_EXIT_AFTER_SCREENSHOT", "1"},
                                     {"KELVRA_PARITY_CAPTURE_STAGE", "title"},
                                     {"KELVRA_RECORDING_PRESENTATION", "1"},
                                     {"KELVRA_RECORDING_WIDTH", "640"},
                                     {"KELVRA_RECORDING_HEIGHT", "360"},
                                     {"KELVRA_RECORDING_FPS", "60"}});
    const ProcessOutcome o = run_process(spec);
    EXPECT_FALSE(o.timed_out) << o.output;
    EXPECT_EQ(o.signal, 0) << o.output;
    EXPECT_EQ(o.exit_code, 0) << o.output;
    const std::string parity = "Kelvra parity capture: stage=title path=" + shot.string() +
                               " frame=3 backend=sdl surface_generation=1 renderer_generation=1";
    const std::vector<std::string> lines = lines_starting(o.output, "Kelvra parity capture:");
    ASSERT_EQ(lines.size(), 1u) << o.output;
    EXPECT_EQ(lines[0], parity);
    EXPECT_EQ(last_kelvra_lines(o.output, 3), kOrderlyStop) << o.output;
    EXPECT_LT(o.output.find(parity), o.output.find(kOrderlyStop[0])) << "the capture comes before the stop";

    // The recording size is the whole target.
    SDL_Surface* s = IMG_Load(shot.c_str());
    ASSERT_NE(s, nullptr) << SDL_GetError();
    EXPECT_EQ(s->w, 640);
    EXPECT_EQ(s->h, 360);
    EXPECT_GT(colour_count(s), 20u) << "the title sheet is drawn, not an empty frame";
    SDL_DestroySurface(s);
}

// The failed capture is logged with its reason, and since the run was asked
// to end after the capture its exit code says that the capture failed (-1).
TEST(CaptureProcess, AnUnwritablePathIsLoggedAndTheExitCodeTellsIt) {
    TempDir dir;
    const std::string path = (dir.path / "missing/folder/shot.png").string();
    ProcessSpec spec = game(dir.path);
    spec.env.insert(spec.env.end(), {{"KELVRA_SCREENSHOT_ONCE", path},
                                     {"KELVRA_SCREENSHOT_FRAME", "2"},
                                     {"KELVRA_EXIT_AFTER_SCREENSHOT", "1"},
                                     {"KELVRA_PARITY_CAPTURE_STAGE", "title"}});
    const ProcessOutcome o = run_process(spec);
    EXPECT_FALSE(o.timed_out) << o.output;
    EXPECT_EQ(o.exit_code, 255) << o.output;
    EXPECT_EQ(count_of(o.output, "\nfailed to capture screenshot: " + path + ": No such file or directory\n"), 1u)
        << o.output;
    EXPECT_EQ(count_of(o.output, "Kelvra parity capture:"), 0u) << o.output;
    EXPECT_EQ(last_kelvra_lines(o.output, 3), kOrderlyStop) << o.output;
    EXPECT_FALSE(fs::exists(dir.path / "missing"));
}

TEST(CaptureProcess, AFailedCaptureWithoutExitLetsTheGameRunOn) {
    TempDir dir;
    const std::string path = (dir.path / "missing/shot.bmp").string();
    ProcessSpec spec = game(dir.path);
    spec.env.insert(spec.env.end(), {{"KELVRA_SCREENSHOT_ONCE", path}, {"KELVRA_SCREENSHOT_FRAME", "2"}});
    // The game is still running well after the failed capture: it is
    // stopped from outside, by the quit event SDL makes of SIGTERM.
    spec.stop_after = "failed to capture screenshot: " + path;
    const ProcessOutcome o = run_process(spec);
    EXPECT_FALSE(o.timed_out) << o.output;
    EXPECT_EQ(o.exit_code, 0) << o.output;
    const std::vector<std::string> tail = last_kelvra_lines(o.output, 4);
    ASSERT_EQ(tail.size(), 4u) << o.output;
    EXPECT_EQ(tail[0], "Kelvra quit requested: SDL_EVENT_QUIT") << "stopped by the signal, not by the capture";
}

TEST(CaptureProcess, ARelativePathIsWrittenBelowTheAssetRoot) {
    // The asset root is the "app" folder beside the executable: a copy of
    // the game in a folder of its own, with the packaged assets linked in.
    TempDir dir;
    const fs::path exe = dir.path / "tobrel_raroz";
    fs::copy_file(KELVRA_GAME_EXE, exe);
    fs::permissions(exe, fs::perms::owner_all);
    fs::create_directories(dir.path / "app/shots");
    fs::create_directory_symlink(fs::path(KELVRA_GAME_EXE).parent_path() / "app/assets", dir.path / "app/assets");
    fs::create_directories(dir.path / "elsewhere");
    ProcessSpec spec = game(dir.path);
    spec.exe = exe.string();
    spec.cwd = (dir.path / "elsewhere").string();  // not where the file must go
    spec.env.insert(spec.env.end(), {{"KELVRA_SCREENSHOT_ONCE", "shots/a.bmp"}, {"KELVRA_EXIT_AFTER_SCREENSHOT", "1"}});
    const ProcessOutcome o = run_process(spec);
    EXPECT_FALSE(o.timed_out) << o.output;
    EXPECT_EQ(o.exit_code, 0) << o.output;
    EXPECT_EQ(count_of(o.output, "failed to capture screenshot"), 0u) << o.output;
    SDL_Surface* s = SDL_LoadBMP((dir.path / "app/shots/a.bmp").c_str());
    ASSERT_NE(s, nullptr) << SDL_GetError() << "\n" << o.output;
    EXPECT_GT(s->w, 0);
    SDL_DestroySurface(s);
    EXPECT_TRUE(fs::is_empty(dir.path / "elsewhere"));
}

// The tools command that shows the game as a picture: the same arguments
// give the same file, and a save code shows that game (no title sheet) where
// a new game shows its title sheet.
TEST(CaptureProcess, TheCaptureCommandIsRepeatableAndTakesASaveCode) {
    TempDir dir;
    const std::string code = "1000:00000000001923603";  // a new game as the game saves it
    struct Run {
        const char* name;
        std::string code;
    };
    const Run runs[] = {{"new_a.png", ""}, {"new_b.png", ""}, {"saved.png", code}};
    for (const Run& r : runs) {
        ProcessSpec spec;
        spec.exe = "/bin/sh";
        spec.args = {std::string(KELVRA_SOURCE_DIR) + "/tools/capture.sh", (dir.path / r.name).string(), "12"};
        if (!r.code.empty()) spec.args.push_back(r.code);
        spec.env = {{"GAME", KELVRA_GAME_EXE}, {"CAPTURE_SIZE", "480x270"}, {"TMPDIR", dir.path.string()}};
        spec.limit_seconds = 60;
        const ProcessOutcome o = run_process(spec);
        EXPECT_EQ(o.exit_code, 0) << r.name << "\n" << o.output;
        EXPECT_NE(o.output.find("Kelvra parity capture: stage=capture path=" + (dir.path / r.name).string() +
                                " frame=12 "),
                  std::string::npos)
            << o.output;
    }
    SDL_Surface* a = IMG_Load((dir.path / "new_a.png").c_str());
    SDL_Surface* saved = IMG_Load((dir.path / "saved.png").c_str());
    ASSERT_NE(a, nullptr) << SDL_GetError();
    ASSERT_NE(saved, nullptr) << SDL_GetError();
    EXPECT_EQ(a->w, 480);
    EXPECT_EQ(a->h, 270);
    EXPECT_EQ(saved->w, 480);
    // The title sheet's cream panel covers the middle of a new game's
    // picture; the saved game shows the tower there.
    const auto middle = [](SDL_Surface* s) {
        SDL_Surface* c = SDL_ConvertSurface(s, SDL_PIXELFORMAT_ARGB8888);
        uint32_t v = 0;
        std::memcpy(&v, static_cast<uint8_t*>(c->pixels) + (c->h / 2) * c->pitch + (c->w / 2) * 4, 4);
        SDL_DestroySurface(c);
        return v;
    };
    EXPECT_NE(middle(a), middle(saved));
    SDL_DestroySurface(a);
    SDL_DestroySurface(saved);
    std::ifstream fa(dir.path / "new_a.png", std::ios::binary), fb(dir.path / "new_b.png", std::ios::binary);
    const std::string ba((std::istreambuf_iterator<char>(fa)), std::istreambuf_iterator<char>());
    const std::string bb((std::istreambuf_iterator<char>(fb)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(ba.empty());
    EXPECT_EQ(ba, bb) << "two runs with the same arguments give the same file";
    // Only the pictures remain: the command's data home is removed.
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(dir.path)) entries += e.path().extension() == ".png" ? 0 : 1;
    EXPECT_EQ(entries, 0u);
}

}  // namespace
