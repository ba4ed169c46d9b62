// Sprite requests for the headless verifier. Nothing is drawn, so nothing is
// decoded: a request for a readable image file gets the handle the windowed
// host's sprite table would give it (slot + 1, the slot's generation above
// bit 20, one slot per path and logical size) and the requested size, which
// is all that reaches the guest's state.

#include <cstdlib>
#include <string>
#include <vector>

#include "kelvra_guest_abi.h"
#include "state_registry.h"
#include "verify_assets.h"
#include "sprite_request.h"
#include "file_system.h"

namespace {

constexpr int32_t kGenerationModulo = 2048;
constexpr int32_t kSlotLimit = 1048575;

struct Sprite {
    bool live;
    bool retired;
    int32_t generation;
    int32_t reference_count;
    int32_t width, height;
    std::string file;
};

std::vector<Sprite> g_sprites;

int32_t handle_of(size_t slot) {
    return static_cast<int32_t>(slot + 1) | (g_sprites[slot].generation << 20);
}

bool readable_image(const std::string& file) {
    FsInfo info;
    return !file.empty() && fs_info(file.c_str(), &info) && info.kind == FsKind::kRegular && info.size > 0;
}

int32_t load_sprite(const char* path, int32_t width, int32_t height) {
    if (path == nullptr || path[0] == '\0' || width < 1 || height < 1) return 0;
    const std::string file = verify_asset_file(path);
    if (!readable_image(file)) return 0;
    for (size_t s = 0; s < g_sprites.size(); ++s) {
        Sprite& r = g_sprites[s];
        if (r.live && r.width == width && r.height == height && r.file == file) {
            if (r.reference_count >= 2147483647) return 0;
            ++r.reference_count;
            return handle_of(s);
        }
    }
    size_t slot = g_sprites.size();
    for (size_t s = 0; s < g_sprites.size() && slot == g_sprites.size(); ++s) {
        if (!g_sprites[s].live && !g_sprites[s].retired) slot = s;
    }
    if (slot >= static_cast<size_t>(kSlotLimit)) return 0;
    if (slot == g_sprites.size()) g_sprites.push_back(Sprite{});
    Sprite& r = g_sprites[slot];
    r.live = true;
    r.reference_count = 1;
    r.width = width;
    r.height = height;
    r.file = file;
    return handle_of(slot);
}

void release_sprite(int32_t handle) {
    if (handle <= 0) return;
    const size_t slot = static_cast<size_t>((handle & 0xFFFFF) - 1);
    if (slot >= g_sprites.size()) return;
    Sprite& r = g_sprites[slot];
    if (!r.live || r.generation != ((handle >> 20) & 0x7FF)) return;
    if (r.reference_count >= 2) {
        --r.reference_count;
        return;
    }
    const int32_t generation = (r.generation + 1) % kGenerationModulo;
    r = Sprite{};
    r.generation = generation;
    r.retired = generation == 0;
}

}  // namespace

void verify_sprites_reset() { g_sprites.clear(); }

int32_t gfx_request_sprite(uint32_t object_key, int32_t index, int32_t count, uint32_t path_key, int32_t width,
                           int32_t height) {
    return sprite_request_apply(object_key, index, count, path_key, width, height, load_sprite, release_sprite);
}
