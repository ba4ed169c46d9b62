/*
 * Runs the guest for two purposes: to verify a replay, and to digest the widths of its texts. Both
 * work on the process-wide registry, fonts and sprites, so they must not overlap, and each clears
 * these before returning.
 */
#include "verify_session.h"

#include <cstdio>
#include <cstring>

#include "headless_run.h"
#include "sha256.h"
#include "state_registry.h"
#include "verify_fonts.h"

void verify_sprites_reset();

namespace {

// Releases everything the session held.
void release() {
    replay_close();
    registry_reset();
    verify_sprites_reset();
    verify_fonts_reset();
}

}  // namespace

VerifyResult verify_session_run(const uint8_t* bytes, size_t length, const GuestEntries& entries) {
    const HeadlessOutcome run = headless_run(HeadlessConfig{&entries, bytes, length});
    release();
    int32_t exit_code = 0;
    // A guest's own code wins over the run's status, because such a run also ends as
    // kHeadlessStop.
    if (run.entry_code != 0) {
        exit_code = run.entry_code;
    } else if (run.status == kHeadlessDiverged) {
        // A plain stop is not enough for 0: the receipt must also say verified and completed.
        exit_code = -5;
    } else if (run.status != kHeadlessStop || run.receipt.verified == 0 || run.receipt.completed == 0) {
        exit_code = -1;
    }
    return VerifyResult{exit_code, run.receipt};
}

int32_t verify_text_widths(const GuestEntries& entries, char hex[65]) {
    hex[0] = '\0';
    registry_reset();
    entries.register_state();
    void* buffers[5] = {};
    int32_t measured = -1;
    Sha256 hash;
    if (!registration_failed() && headless_bind_buffers(buffers) && entries.main() == 0 && sha256_begin(&hash)) {
        measured = 0;
        // Bytes go in lowest first, 0x01020304 as 04 03 02 01, so the digest does not depend on
        // the machine's byte order.
        auto put_u32 = [&hash](uint32_t v) {
            const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                                      static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
            sha256_update(&hash, bytes, sizeof bytes);
        };
        const RegistryString* strings = registry_strings();
        for (size_t s = 0; s < registry_string_count(); ++s) {
            // Handles start at 1, and 63 is the largest that lookup accepts before its slot check.
            for (int32_t font = 1; font < 64; ++font) {
                if (!verify_font_loaded(font) || strings[s].text == nullptr) continue;
                const float width = verify_measure_text(font, strings[s].text);
                uint32_t bits = 0;
                // The exact bits are hashed, so a width differing in its last bit changes the
                // digest.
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
