// libFuzzer target: arbitrary bytes opened as a replay file against the
// small fuzzing build (replay_fuzz_build.h). A file that is accepted is also
// begun (its initial state loaded into the build's state) and driven for a
// bounded number of ticks, feeding, ticking and verifying each one, then
// closed.
//
// Besides the sanitizers, the run stops on any broken promise of the replay
// interface: a rejected file leaves a zeroed context with a reported
// failure, and an accepted file feeds every tick up to total_ticks.
//
// Every run starts the build's state afresh, so no run sees what an earlier
// one left behind.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <cjson/cJSON.h>

#include <vector>

#include "../runtime/replay/json_control_bytes.h"
#include "json_text.h"
#include "replay_context.h"
#include "replay_fuzz_build.h"
#include "replay_fuzz_drive.h"

namespace {

// Enough to pass the first two checkpoints and reach the end of short files.
constexpr uint64_t kMaxDrivenTicks = 600;

[[noreturn]] void broken(const char* what, const ReplayReceipt& receipt) {
    std::fprintf(stderr, "replay_open_fuzz: %s (status=%d code=%s diagnostic=%s)\n", what,
                 static_cast<int>(receipt.status), receipt.code, receipt.diagnostic);
    std::abort();
}

bool context_released(const ReplayContext& c) {
    return c.i32_values == nullptr && c.f32_bits == nullptr && c.i32_lanes == nullptr && c.f32_lanes == nullptr &&
           c.segments == nullptr && c.changes == nullptr && c.checkpoint_digests == nullptr &&
           c.initial_values == nullptr && c.identity == nullptr && c.layout == nullptr && !c.opened && !c.begun;
}

}  // namespace

// The replay reader validates text without a tree; it must accept exactly
// what cJSON accepts and end the root value where cJSON ends it.
void compare_with_cjson(const uint8_t* data, size_t size) {
    std::vector<char> copy(data, data + size);
    copy.push_back('\0');
    const char* end = nullptr;
    cJSON* tree = cJSON_ParseWithLengthOpts(copy.data(), copy.size(), &end, false);
    if (tree != nullptr && json_control_outside_strings(data, std::min(size, static_cast<size_t>(end - copy.data())))) {
        cJSON_Delete(tree);
        tree = nullptr;
    }
    const JsonValidation mine = json_text_validate(reinterpret_cast<const char*>(data), size);
    const bool valid = mine.validity == JsonValidity::kValid;
    if (valid != (tree != nullptr)) {
        broken(valid ? "text cJSON refuses was accepted" : "text cJSON accepts was refused", ReplayReceipt{});
    }
    if (valid && static_cast<size_t>(mine.value_end - reinterpret_cast<const char*>(data)) !=
                     static_cast<size_t>(end - copy.data())) {
        broken("the root value ends elsewhere than cJSON ends it", ReplayReceipt{});
    }
    cJSON_Delete(tree);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    compare_with_cjson(data, size);
    fuzz_build_start_state();

    ReplayContext context;
    replay_reset(&context);
    const int32_t opened = replay_open(&context, data, size, fuzz_build_identity(), fuzz_build_layout());
    const ReplayReceipt receipt = replay_receipt_of(&context);
    if (size == 0) {
        if (opened != -1) broken("an empty file was not refused with -1", receipt);
    } else if (opened != 0) {
        if (opened >= 0 || receipt.status != opened || receipt.code[0] == '\0' || receipt.diagnostic[0] == '\0') {
            broken("a rejected file has no failure report", receipt);
        }
        if (!context_released(context)) broken("a rejected file left the context holding resources", receipt);
    } else {
        if (!context.opened || receipt.status != 0 || context.next_tick != 1) {
            broken("an accepted file left an unopened context", receipt);
        }
        replay_fuzz_drive(&context, kMaxDrivenTicks, broken);
    }
    replay_close(&context);
    if (!context_released(context)) broken("replay_close left resources behind", context.receipt);
    return 0;
}
