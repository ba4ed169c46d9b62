// Frame captures on a real SDL software renderer (offscreen video driver):
// frames are submitted through the graphics layer, presented, captured by
// the switches, and the files are decoded again (SDL_image, SDL's BMP
// loader) and compared with what the frames drew.
#include <SDL3/SDL.h>
#include <SDL3_image/SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "capture.h"
#include "frame_draw.h"
#include "gfx_context.h"
#include "kelvra_guest_abi.h"
#include "gfx_submit.h"
#include "gfx_test_window.h"

using namespace gfx_layout;
namespace fs = std::filesystem;

namespace {

// Drives the graphics layer on a software SDL renderer and checks that the capture switches write
// the right frame to the right file. A test sets environment switches, calls start(), submits
// frames and decodes the written file, comparing it with an image computed independently by
// expected_image. Switches belong before start(), except the parity stage label, which is read at
// capture time. File-level state carries the results: g_root is the folder for output, g_log holds
// SDL log lines and g_quit_requests counts quit callbacks. Tests that start graphics several times
// close the window between rounds and clear the state they count.
fs::path g_root;

// Maps a path below g_root and refuses one containing ".." anywhere, even inside a name. The copy
// includes the terminating zero, so a path of exactly `capacity` characters is refused. Joining an
// absolute path with g_root yields the absolute path itself.
bool test_resolver(const char* path, char* out, size_t capacity) {
    if (std::strstr(path, "..") != nullptr) return false;
    const std::string full = (g_root / path).string();
    if (full.size() + 1 > capacity) return false;
    std::memcpy(out, full.c_str(), full.size() + 1);
    return true;
}

std::vector<std::string> g_log;
void SDLCALL capture_log(void*, int, SDL_LogPriority, const char* message) { g_log.emplace_back(message); }
// Counts whole-line matches, so the expected text must include the reason that ends a failure
// line.
size_t logged(const std::string& line) { return static_cast<size_t>(std::count(g_log.begin(), g_log.end(), line)); }

int g_quit_requests = 0;
void count_quit() { ++g_quit_requests; }

// Writes both the process environment and SDL's own, because SDL keeps a separate copy that later
// setenv calls do not reach. A null value removes the switch, which is a different case from
// setting it to an empty string.
void set_switch(const char* name, const char* value) {
    if (value == nullptr) {
        unsetenv(name);
        SDL_UnsetEnvironmentVariable(SDL_GetEnvironment(), name);
    } else {
        setenv(name, value, 1);
        SDL_SetEnvironmentVariable(SDL_GetEnvironment(), name, value, true);
    }
}

// The fixture clears these before and after a test. A switch used by a new test belongs here too,
// or its value leaks into the next test.
const char* const kSwitches[] = {"KELVRA_SCREENSHOT_ONCE", "KELVRA_SCREENSHOT_FRAME", "KELVRA_EXIT_AFTER_SCREENSHOT",
                                 "KELVRA_PARITY_CAPTURE_STAGE"};

struct Rgb {
    float r, g, b;
};
struct Rect {
    int x, y, w, h;
    Rgb c;
};

// A colour channel as the renderer turns it into a byte: trunc(v * 255).
uint32_t byte_of(float v) { return static_cast<uint32_t>(v * 255.0f); }
// Packs an opaque pixel in ARGB8888 order, the format expect_file_shows converts to. For kSky,
// 0.25, 0.5 and 0.75 become 63, 127 and 191, giving 0xFF3F7FBF.
uint32_t argb(Rgb c) { return 0xFF000000u | (byte_of(c.r) << 16) | (byte_of(c.g) << 8) | byte_of(c.b); }

// Owns one window, one renderer and the frame buffers of a test. Creating the window is left to
// start() rather than SetUp, so that a test can set its switches first.
class CaptureFrame : public ::testing::Test {
protected:
    // The window is taller than the logical area: letterbox bars of 10
    // pixels above and below.
    static constexpr int kLogicalW = 320, kLogicalH = 180;
    // The width matches the logical width, so the scale stays 1 and the spare 20 rows split into
    // two bars of 10. Pixels can therefore be compared exactly, without any scaling.
    static constexpr int kWindowW = 320, kWindowH = 200;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    // The parenthesised constructor is needed for a buffer of kI32Count zeros: braces would make a
    // list of two elements.
    std::vector<int32_t> i32 = std::vector<int32_t>(kI32Count, 0);
    std::vector<float> f32 = std::vector<float>(kF32Count, 0.0f);
    std::vector<uint8_t> u8 = std::vector<uint8_t>(kU8Count, 0);

    static void SetUpTestSuite() {
        // The process id keeps test processes running at the same time out of each other's files.
        g_root = fs::temp_directory_path() / ("kelvra_capture_test_" + std::to_string(getpid()));
        fs::create_directories(g_root / "shots");
    }
    static void TearDownTestSuite() { fs::remove_all(g_root); }

    void SetUp() override {
        // Removes values inherited from the shell that runs the tests, which would otherwise
        // change what start() reads.
        for (const char* name : kSwitches) set_switch(name, nullptr);
        g_log.clear();
        g_quit_requests = 0;
        SDL_SetLogOutputFunction(capture_log, nullptr);
    }
    void TearDown() override {
        close_gfx_window(window, renderer);
        SDL_SetLogOutputFunction(SDL_GetDefaultLogOutputFunction(), nullptr);
        for (const char* name : kSwitches) set_switch(name, nullptr);
    }
    // Makes the window and renderer and starts graphics, which reads the
    // switches set so far.
    void start() {
        // Has to come before SDL_Init, which picks the video driver. The offscreen driver needs no
        // display.
        SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "offscreen");
        ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
        window = SDL_CreateWindow("capture", kWindowW, kWindowH, 0);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        renderer = SDL_CreateRenderer(window, "software");
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        ASSERT_TRUE(SDL_SetRenderLogicalPresentation(renderer, kLogicalW, kLogicalH, SDL_LOGICAL_PRESENTATION_LETTERBOX));
        gfx_attach(window, renderer);
        gfx_set_path_resolver(test_resolver);
        // Describes the same geometry as the SDL calls above: 320 x 180 for the logical, viewport
        // and safe areas, 320 x 200 for the native and drawable ones. The two descriptions must
        // change together.
        GfxDisplay d{};
        d.logical_width = d.viewport_width = kLogicalW;
        d.logical_height = d.viewport_height = kLogicalH;
        d.native_width = d.drawable_width = kWindowW;
        d.native_height = d.drawable_height = kWindowH;
        d.safe_width = kLogicalW;
        d.safe_height = kLogicalH;
        d.generation = d.density_generation = 1;
        d.measured = true;
        gfx_set_display(d);
        gfx_capture_set_quit_request(count_quit);
        // Comes last, once the resolver, display and quit callback are in place.
        gfx_start(g_root.c_str());
    }
    // Submits one complete frame: a clear colour and rectangles.
    void submit(Rgb clear, const std::vector<Rect>& rects = {}) {
        // Zeroing the header also resets the rectangle and order counts, which the loop below uses
        // as write positions. Without it a second frame would append to the first.
        std::fill(i32.begin(), i32.begin() + 32, 0);
        i32[kHeaderMagic] = kMagic;
        i32[kHeaderVersion] = kVersion;
        i32[kHeaderFlags] = kFlagComplete | kFlagClear;
        f32[0] = clear.r;
        f32[1] = clear.g;
        f32[2] = clear.b;
        f32[3] = 1.0f;
        for (const Rect& r : rects) {
            // Takes the current count as this rectangle's index and raises the count in the same
            // step.
            const int32_t j = i32[kHeaderRects]++;
            const float v[8] = {float(r.x), float(r.y), float(r.w), float(r.h), r.c.r, r.c.g, r.c.b, 1.0f};
            for (int k = 0; k < 8; ++k) f32[rect_f32(j) + k] = v[k];
            // Packs kind and index into one number: the third rectangle is stored as kKindRect *
            // 16384 + 2. The index must stay below 16384 or it would run into the kind.
            i32[order_i32(i32[kHeaderOrder]++)] = kKindRect * 16384 + j;
        }
        gfx_submit_frame(i32.data(), f32.data(), u8.data());
    }
};

// The logical image such a frame draws: the clear colour, then the
// rectangles in order (opaque, on whole pixels).
std::vector<uint32_t> expected_image(Rgb clear, const std::vector<Rect>& rects, int w, int h) {
    std::vector<uint32_t> img(static_cast<size_t>(w) * h, argb(clear));
    for (const Rect& r : rects) {
        // Clips to the image, so a rectangle reaching past an edge writes nothing outside the
        // vector.
        for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, h); ++y) {
            for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, w); ++x) img[static_cast<size_t>(y) * w + x] = argb(r.c);
        }
    }
    return img;
}

// Decodes a file and compares it with an image, pixel by pixel.
void expect_file_shows(const fs::path& file, bool png, const std::vector<uint32_t>& want, int w, int h) {
    // The loader follows the expected format, so a PNG written where a BMP is expected fails to
    // load instead of passing.
    SDL_Surface* s = png ? IMG_Load(file.c_str()) : SDL_LoadBMP(file.c_str());
    ASSERT_NE(s, nullptr) << file << ": " << SDL_GetError();
    SDL_Surface* c = SDL_ConvertSurface(s, SDL_PIXELFORMAT_ARGB8888);
    SDL_DestroySurface(s);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->w, w);
    EXPECT_EQ(c->h, h);
    int wrong = 0;
    // Compares only the area both images share. A wrong size is already reported above, and
    // neither buffer is read past its end.
    for (int y = 0; y < std::min(h, c->h); ++y) {
        for (int x = 0; x < std::min(w, c->w); ++x) {
            uint32_t v = 0;
            // Rows are found through the pitch, since a surface row may be longer than its pixels.
            std::memcpy(&v, static_cast<uint8_t*>(c->pixels) + y * c->pitch + x * 4, 4);
            const uint32_t e = want[static_cast<size_t>(y) * w + x];
            // `wrong` rises for each differing pixel, but only the first five are printed, so a
            // completely wrong image does not flood the output.
            if (v != e && wrong++ < 5) {
                ADD_FAILURE() << file << " pixel " << x << "," << y << ": " << std::hex << v << " != " << e;
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels that differ";
    SDL_DestroySurface(c);
}

// Reads the raw bytes; a file that cannot be opened gives an empty string.
std::string read_text(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Three different channel values, so swapped colour channels show up in the comparison.
const Rgb kSky{0.25f, 0.5f, 0.75f};
// Chosen to expose placement errors: blue overlaps green in a 20 x 10 area, which tests the
// drawing order, the fourth ends exactly at row 180, and the last is one pixel high and ends at
// column 320.
const std::vector<Rect> kRects = {
    {10, 20, 30, 40, {1, 0, 0}},
    {100, 50, 60, 10, {0, 1, 0}},
    {120, 40, 20, 100, {0, 0, 1}},  // over the green one
    {0, 170, 320, 10, {1, 1, 0.5f}},
    {300, 0, 20, 1, {1, 1, 1}},
};

TEST(CaptureSwitches, PathEndingsFrameNumbersAndAbsolutePaths) {
    struct PathCase {
        const char* path;
        bool png;
    };
    // Only the last four characters count, in either case. ".png" alone is enough, while "png"
    // lacks the dot and "dir.png/a" has the ending in its folder.
    const PathCase endings[] = {{"a.png", true},   {"shot.PNG", true}, {"x.PnG", true},  {".png", true},
                                {"png", false},    {"a.pn", false},    {"a.bmp", false}, {"a.png.bmp", false},
                                {"apng", false},   {"", false},        {"dir.png/a", false}};
    for (const PathCase& c : endings) EXPECT_EQ(gfx_capture_path_is_png(c.path), c.png) << c.path;

    struct FrameCase {
        const char* value;
        int32_t frame;
    };
    // The value must consist of digits alone and lie between 1 and 2147483647; otherwise the frame
    // is 1. Leading zeros do not mean octal: "0120" is 120, not 80.
    const FrameCase frames[] = {{nullptr, 1},     {"", 1},         {"1", 1},     {"3", 3},           {"0120", 120},
                                {"0", 1},         {"-3", 1},       {"+3", 1},    {"2x", 1},          {" 2", 1},
                                {"2147483647", 2147483647},        {"2147483648", 1}, {"99999999999999999999", 1}};
    for (const FrameCase& c : frames) {
        EXPECT_EQ(gfx_capture_parse_frame(c.value), c.frame) << (c.value ? c.value : "(unset)");
    }

    struct AbsoluteCase {
        const char* path;
        bool absolute;
    };
    // Absolute means a leading slash or backslash, or a letter, a colon and then a slash or
    // backslash. "C:a.png" lacks the separator and "1:/a.png" has no drive letter.
    const AbsoluteCase paths[] = {{"/tmp/a.png", true}, {"\\share\\a.png", true}, {"C:/a.png", true},
                                  {"d:\\a.bmp", true},  {"shots/a.bmp", false},    {"C:a.png", false},
                                  {"1:/a.png", false},  {"a.png", false},          {"", false}};
    for (const AbsoluteCase& c : paths) EXPECT_EQ(gfx_capture_path_is_absolute(c.path), c.absolute) << c.path;
}

TEST_F(CaptureFrame, FirstPresentedFrameAsPngByDefaultAndOnlyOnce) {
    const fs::path file = g_root / "first.PNG";
    set_switch("KELVRA_SCREENSHOT_ONCE", file.c_str());
    start();
    submit(kSky, kRects);
    ASSERT_EQ(gfx_presented_frames(), 1u);
    EXPECT_TRUE(gfx_capture_done());
    // Without recording, the read-back is the logical viewport.
    expect_file_shows(file, true, expected_image(kSky, kRects, kLogicalW, kLogicalH), kLogicalW, kLogicalH);
    // A PNG file starts with a non-text byte, so the readable letters begin at index 1.
    EXPECT_EQ(read_text(file).substr(1, 3), "PNG");
    const std::string first = read_text(file);
    // Both later frames differ from the captured one, so another capture would change the file's
    // bytes.
    submit({1, 0, 0});
    submit({0, 1, 0});
    EXPECT_EQ(read_text(file), first) << "no second capture in a run";
    EXPECT_EQ(g_quit_requests, 0);
    EXPECT_EQ(logged("failed to capture screenshot: " + file.string()), 0u);
}

TEST_F(CaptureFrame, TheNumberedFrameIsTheOneCaptured) {
    // Each frame its own clear colour; the capture must show exactly the
    // target frame's, not its neighbours'.
    const Rgb colours[6] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}};
    for (const int target : {1, 2, 3, 6}) {
        SCOPED_TRACE(target);
        const fs::path file = g_root / ("frame" + std::to_string(target) + ".png");
        set_switch("KELVRA_SCREENSHOT_ONCE", file.c_str());
        set_switch("KELVRA_SCREENSHOT_FRAME", std::to_string(target).c_str());
        start();
        for (int k = 0; k < 6; ++k) {
            submit(colours[k]);
            // Checked after each frame: for target 3 the file is missing after frames 1 and 2 and
            // present from frame 3 on.
            EXPECT_EQ(fs::exists(file), k + 1 >= target) << "after frame " << k + 1;
        }
        expect_file_shows(file, true, expected_image(colours[target - 1], {}, kLogicalW, kLogicalH), kLogicalW,
                          kLogicalH);
        close_gfx_window(window, renderer);
        // start() makes a new renderer in the next round; after the last one, TearDown gets null
        // instead of the handle already closed.
        renderer = nullptr;
    }
}

TEST_F(CaptureFrame, FramesThatAreNotPresentedDoNotCount) {
    const fs::path file = g_root / "counted.png";
    set_switch("KELVRA_SCREENSHOT_ONCE", file.c_str());
    set_switch("KELVRA_SCREENSHOT_FRAME", "2");
    start();
    submit({1, 0, 0});
    // An incomplete frame and a rejected one are not presented.
    std::fill(i32.begin(), i32.begin() + 32, 0);
    // The header is written by hand because submit() sets kFlagComplete.
    i32[kHeaderMagic] = kMagic;
    i32[kHeaderVersion] = kVersion;
    i32[kHeaderFlags] = kFlagClear;
    gfx_submit_frame(i32.data(), f32.data(), u8.data());
    i32[kHeaderMagic] = 5;
    gfx_submit_frame(i32.data(), f32.data(), u8.data());
    EXPECT_FALSE(fs::exists(file));
    // The second presented frame, although the fourth submitted. Had either frame between been
    // counted, the file would already exist at the check above.
    submit({0, 0, 1});
    expect_file_shows(file, true, expected_image({0, 0, 1}, {}, kLogicalW, kLogicalH), kLogicalW, kLogicalH);
}

TEST_F(CaptureFrame, BmpForOtherEndingsAndRelativePathsUnderTheRoot) {
    struct Case {
        const char* configured;
        fs::path written;
    };
    // Relative paths reach g_root through test_resolver. The ending ".pn" is not a PNG ending, so
    // that file is a BMP as well.
    const Case cases[] = {
        {"shots/a.bmp", g_root / "shots/a.bmp"},
        {"shots/b.pn", g_root / "shots/b.pn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configured);
        set_switch("KELVRA_SCREENSHOT_ONCE", c.configured);
        start();
        submit(kSky, kRects);
        EXPECT_TRUE(gfx_capture_done());
        EXPECT_EQ(read_text(c.written).substr(0, 2), "BM");
        expect_file_shows(c.written, false, expected_image(kSky, kRects, kLogicalW, kLogicalH), kLogicalW, kLogicalH);
        close_gfx_window(window, renderer);
        renderer = nullptr;
    }
}

TEST_F(CaptureFrame, ParityLineOnlyWithAStageLabel) {
    struct Case {
        const char* stage;
        bool line;
    };
    // An empty label counts as unset. The label of one round is still set when the next one
    // starts, so a value read at start would wrongly produce a line in the second round.
    const Case cases[] = {{"title_sheet", true}, {"", false}, {nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage ? c.stage : "(unset)");
        g_log.clear();
        const fs::path file = g_root / "parity.png";
        set_switch("KELVRA_SCREENSHOT_ONCE", file.c_str());
        set_switch("KELVRA_SCREENSHOT_FRAME", "2");
        start();
        submit({1, 0, 0});
        // Read at capture time, not when graphics start.
        set_switch("KELVRA_PARITY_CAPTURE_STAGE", c.stage);
        submit({0, 1, 0});
        const std::string line = "Kelvra parity capture: stage=" + std::string(c.stage ? c.stage : "") +
                                 " path=" + file.string() + " frame=2 backend=sdl surface_generation=1 renderer_generation=1";
        size_t parity_lines = 0;
        // rfind with position 0 tests for a prefix. Counting by prefix also catches a parity line
        // whose remaining text is wrong.
        for (const std::string& l : g_log) parity_lines += l.rfind("Kelvra parity capture:", 0) == 0;
        EXPECT_EQ(parity_lines, c.line ? 1u : 0u);
        if (c.line) {
            EXPECT_EQ(logged(line), 1u);
        }
        close_gfx_window(window, renderer);
        renderer = nullptr;
        // The rounds share one file name, so the next must not find this picture.
        fs::remove(file);
    }
}

TEST_F(CaptureFrame, AFailedCaptureIsLoggedAndTheGameGoesOn) {
    struct Case {
        const char* exit_after;
        int quits;
    };
    // "1" only by its first character; anything else does not ask to quit.
    const Case cases[] = {{nullptr, 0}, {"0", 0}, {"yes", 0}, {"1", 1}, {"1please", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exit_after ? c.exit_after : "(unset)");
        g_log.clear();
        g_quit_requests = 0;
        // The parent folders do not exist, and the capture must not create them, as the check
        // after the loop confirms.
        const std::string path = (g_root / "no/such/folder/x.png").string();
        set_switch("KELVRA_SCREENSHOT_ONCE", path.c_str());
        set_switch("KELVRA_SCREENSHOT_FRAME", "2");
        set_switch("KELVRA_EXIT_AFTER_SCREENSHOT", c.exit_after);
        // With a stage label set, a missing parity line can only come from the failed capture.
        set_switch("KELVRA_PARITY_CAPTURE_STAGE", "stage");
        start();
        submit({1, 0, 0});
        EXPECT_EQ(g_quit_requests, 0) << "nothing before the target frame";
        submit({0, 1, 0});
        EXPECT_EQ(logged("failed to capture screenshot: " + path + ": No such file or directory"), 1u);
        EXPECT_EQ(g_quit_requests, c.quits);
        // True only when the capture failed and an exit was requested; a failure alone leaves it
        // false.
        EXPECT_EQ(gfx_capture_failed_before_exit(), c.quits == 1) << "the exit code is to tell the failure";
        EXPECT_FALSE(gfx_capture_done());
        // Two frames before and three here make the five presented frames expected below. They
        // also give a retry or a second quit request the chance to appear.
        for (int k = 0; k < 3; ++k) submit({0, 0, 1});
        EXPECT_EQ(gfx_presented_frames(), 5u) << "frames go on being presented";
        EXPECT_EQ(logged("failed to capture screenshot: " + path + ": No such file or directory"), 1u) << "no retry";
        EXPECT_EQ(g_quit_requests, c.quits);
        for (const std::string& l : g_log) EXPECT_NE(l.rfind("Kelvra parity capture:", 0), 0u) << l;
        close_gfx_window(window, renderer);
        renderer = nullptr;
    }
    EXPECT_FALSE(fs::exists(g_root / "no"));
}

TEST_F(CaptureFrame, ExitAfterASuccessfulCaptureRaisesTheQuitRequestOnce) {
    const fs::path file = g_root / "exit.bmp";
    set_switch("KELVRA_SCREENSHOT_ONCE", file.c_str());
    set_switch("KELVRA_SCREENSHOT_FRAME", "3");
    set_switch("KELVRA_EXIT_AFTER_SCREENSHOT", "1");
    start();
    submit({1, 0, 0});
    submit({0, 1, 0});
    EXPECT_EQ(g_quit_requests, 0);
    submit({0, 0, 1});
    EXPECT_EQ(g_quit_requests, 1);
    submit({1, 1, 1});
    EXPECT_EQ(g_quit_requests, 1);
    // The file still shows blue from frame 3, not the white frame submitted after the quit
    // request.
    expect_file_shows(file, false, expected_image({0, 0, 1}, {}, kLogicalW, kLogicalH), kLogicalW, kLogicalH);
}

TEST_F(CaptureFrame, RecordedPresentationCapturesTheWholeTarget) {
    const fs::path file = g_root / "recorded.png";
    set_switch("KELVRA_SCREENSHOT_ONCE", file.c_str());
    start();
    // Set after start(), unlike the switches, and equal to the full window size, so the read-back
    // includes the bars.
    gfx_capture_set_recording(kWindowW, kWindowH);
    submit(kSky, kRects);
    // The letterbox bars (cleared black) above and below the logical image.
    std::vector<uint32_t> want(static_cast<size_t>(kWindowW) * kWindowH, 0xFF000000u);
    const std::vector<uint32_t> inner = expected_image(kSky, kRects, kLogicalW, kLogicalH);
    // Skips the top bar of 10 * 320 = 3200 pixels, then copies 57600, which leaves 3200 black
    // pixels for the lower bar. One straight copy works because both images are 320 wide.
    std::copy(inner.begin(), inner.end(), want.begin() + 10 * kWindowW);
    expect_file_shows(file, true, want, kWindowW, kWindowH);
    // The logical presentation is back as it was.
    int w = 0, h = 0;
    SDL_RendererLogicalPresentation mode{};
    ASSERT_TRUE(SDL_GetRenderLogicalPresentation(renderer, &w, &h, &mode));
    EXPECT_EQ(w, kLogicalW);
    EXPECT_EQ(h, kLogicalH);
    EXPECT_EQ(mode, SDL_LOGICAL_PRESENTATION_LETTERBOX);
}

TEST_F(CaptureFrame, RecordedPresentationOfAnotherSizeFails) {
    const fs::path file = g_root / "mismatch.png";
    set_switch("KELVRA_SCREENSHOT_ONCE", file.c_str());
    start();
    // Differs from the real 320 x 200 target, so the capture logs the mismatch and then its own
    // failure, and writes no file.
    gfx_capture_set_recording(100, 100);
    submit(kSky);
    EXPECT_EQ(logged("recording readback dimensions mismatch: got=320x200 expected=100x100"), 1u);
    EXPECT_EQ(logged("failed to capture screenshot: " + file.string() + ": the frame could not be read back"), 1u);
    EXPECT_FALSE(fs::exists(file));
    int w = 0, h = 0;
    SDL_RendererLogicalPresentation mode{};
    // The logical presentation must be restored on the failure path too, or later frames would be
    // drawn with the wrong layout.
    ASSERT_TRUE(SDL_GetRenderLogicalPresentation(renderer, &w, &h, &mode));
    EXPECT_EQ(w, kLogicalW);
    EXPECT_EQ(mode, SDL_LOGICAL_PRESENTATION_LETTERBOX);
}

TEST_F(CaptureFrame, CaptureWithoutARendererOrPathFails) {
    // Has to run before start(), while there is no renderer; the calls after it fail because of
    // their paths instead.
    EXPECT_EQ(gfx_capture_frame((g_root / "none.png").c_str(), true), 0);  // graphics not started
    start();
    EXPECT_EQ(gfx_capture_frame("", true), 0);
    EXPECT_EQ(gfx_capture_frame(nullptr, false), 0);
    EXPECT_EQ(gfx_capture_frame("../escape.png", true), 0) << "the resolver refuses it";
    EXPECT_FALSE(fs::exists(g_root / "none.png"));
}

}  // namespace
