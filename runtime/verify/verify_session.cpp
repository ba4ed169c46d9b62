#include "verify_session.h"

#include <cstdio>
#include <cstring>

#include "sha256.h"
#include "state_registry.h"
#include "verify_fonts.h"

void verify_sprites_reset();

namespace {

constexpr size_t kHostI32Lanes = 768;
constexpr size_t kHostF32Lanes = 64;

struct Buffer {
    const char* name;
    uint32_t type;
    uint64_t elements;
    size_t element_bytes;

    size_t bytes() const { return static_cast<size_t>(elements) * element_bytes; }
};

// The five buffers the guest shares with the host, zeroed before its main
// entry as the windowed runtime does.
constexpr Buffer kBuffers[5] = {
    {"host_i32", kElementI32, kHostI32Lanes, 4}, {"host_f32", kElementF32, kHostF32Lanes, 4},
    {"gfx_cmd_i32", kElementI32, 67888, 4},      {"gfx_cmd_f32", kElementF32, 146564, 4},
    {"gfx_cmd_u8", kElementU8, 65536, 1},
};

bool bind_buffers(void* data[5]) {
    for (size_t i = 0; i < 5; ++i) {
        const RegistryCollection* c = registry_find_collection(name_hash(kBuffers[i].name), 0, kBuffers[i].type);
        if (c == nullptr || c->data == nullptr || c->count < kBuffers[i].elements) return false;
        data[i] = c->data;
    }
    for (size_t i = 0; i < 5; ++i) std::memset(data[i], 0, kBuffers[i].bytes());
    return true;
}

const SnapshotInterface kSnapshot{
    nullptr,
    [](void*) { return kelvra_replay_state_snapshot_size(); },
    [](void*, uint8_t* buffer, size_t capacity) { return kelvra_replay_state_snapshot_write(buffer, capacity); },
    [](void*, const uint8_t* buffer, size_t length) { return kelvra_replay_state_snapshot_restore(buffer, length); },
};

// Fills the result from the replay's receipt and releases everything.
VerifyResult finish(int32_t exit_code) {
    VerifyResult result{exit_code, replay_context_receipt()};
    replay_close();
    registry_reset();
    verify_sprites_reset();
    verify_fonts_reset();
    return result;
}

}  // namespace

VerifyResult verify_session_run(const uint8_t* bytes, size_t length, const GuestEntries& entries) {
    replay_reset();
    if (replay_open(bytes, length, replay_build_identity(), &kelvra_state_layout) != 0) return finish(-1);

    registry_reset();
    entries.register_state();
    void* buffers[5] = {};
    if (registration_failed() || !bind_buffers(buffers)) {
        std::fprintf(stderr, "Kelvra verify could not bind the guest's globals\n");
        return finish(-1);
    }
    auto* host_i32 = static_cast<int32_t*>(buffers[0]);
    auto* host_f32 = static_cast<float*>(buffers[1]);

    const int32_t main_code = entries.main();
    if (main_code != 0) return finish(main_code);
    if (replay_begin(&kSnapshot) != 0) return finish(-1);

    for (uint64_t tick = 1;; ++tick) {
        if (replay_input(tick, host_i32, kHostI32Lanes, host_f32, kHostF32Lanes) != 0) return finish(-1);
        const int32_t tick_code = entries.tick();
        if (tick_code != 0) return finish(tick_code);
        const int32_t verified = replay_verify(tick);
        if (verified < 0) return finish(replay_context_receipt().status == kReplayDiverged ? -5 : -1);
        // The guest draws every tick: its render entry may keep state that
        // the next tick reads.
        const int32_t render_code = entries.render();
        if (render_code != 0) return finish(render_code);
        if (verified == 1) return finish(0);
    }
}

int32_t verify_text_widths(const GuestEntries& entries, char hex[65]) {
    hex[0] = '\0';
    registry_reset();
    entries.register_state();
    void* buffers[5] = {};
    int32_t measured = -1;
    Sha256 hash;
    if (!registration_failed() && bind_buffers(buffers) && entries.main() == 0 && sha256_begin(&hash)) {
        measured = 0;
        auto put_u32 = [&hash](uint32_t v) {
            const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                                      static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
            sha256_update(&hash, bytes, sizeof bytes);
        };
        const RegistryString* strings = registry_strings();
        for (size_t s = 0; s < registry_string_count(); ++s) {
            for (int32_t font = 1; font < 64; ++font) {
                if (!verify_font_loaded(font) || strings[s].text == nullptr) continue;
                const float width = verify_measure_text(font, strings[s].text);
                uint32_t bits = 0;
                std::memcpy(&bits, &width, sizeof bits);
                put_u32(strings[s].hash);
                put_u32(static_cast<uint32_t>(font));
                put_u32(bits);
                ++measured;
            }
        }
        if (!sha256_finish(&hash, hex) || measured == 0) measured = -1;
    }
    registry_reset();
    verify_sprites_reset();
    verify_fonts_reset();
    return measured;
}
