// libFuzzer target: arbitrary bytes loaded as a font file by the host's font
// loader, exactly as the game loads its fonts (the file read from disk, the
// font check, stb_truetype's opening and vertical metrics, the glyphs of
// characters 32..126 baked into an atlas), without a renderer so that no
// window is needed. A font that loads is measured and released again.
//
// stb_truetype itself is compiled into this target with AddressSanitizer
// (stb_truetype_instrumented.cpp), so that a read past the font's bytes
// inside it is caught, not only one far enough to fault.
//
// Besides the sanitizers, the run stops on a broken promise of the loader:
// a refused font leaves every slot free.
#include <unistd.h>

#include <SDL3/SDL_log.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../temp_dir.h"
#include "fonts.h"
#include "gfx_context.h"

namespace {

constexpr int32_t kLogicalSize = 8;
std::string g_dir;

// The loader logs every font it loads or refuses; the run keeps quiet.
void SDLCALL quiet(void*, int, SDL_LogPriority, const char*) {}

bool resolve(const char* path, char* out, size_t capacity) {
    const int n = std::snprintf(out, capacity, "%s/%s", g_dir.c_str(), path);
    return n > 0 && static_cast<size_t>(n) < capacity;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Removed when the fuzzer ends in order.
    static const TempDir dir("kelvra_font_fuzz");
    if (dir.path().empty()) std::abort();
    g_dir = dir.path();
    gfx_set_path_resolver(resolve);
    SDL_SetLogOutputFunction(quiet, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = g_dir + "/font.ttf";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();
    const int32_t handle = kelvra_load_font("font.ttf", kLogicalSize);
    if (handle > 0) {
        if (gfx_fonts_ready(handle) != 1) std::abort();
        volatile float width = gfx_measure_text_bytes(handle, "The quick brown fox, 0123456789!");
        (void)width;
        kelvra_gfx_release_font(handle);
    }
    for (int32_t slot = 1; slot <= kFontSlots; ++slot) {
        GfxFontInfo info{};
        if (gfx_font_info(slot, info)) {
            std::fprintf(stderr, "font_load_fuzz: slot %d still loaded after the run\n", slot);
            std::abort();
        }
    }
    return 0;
}
