// libFuzzer target: arbitrary bytes opened as a replay file against this
// build's identity and state layout. A file that is accepted is also begun
// (its initial state loaded into the registered guest state) and driven for
// a bounded number of ticks, feeding and verifying each one, then closed.
//
// Besides the sanitizers, the run stops on any broken promise of the replay
// interface: a rejected file leaves a zeroed context with a reported
// failure, and an accepted file feeds every tick up to total_ticks.
//
// Every run starts from an empty state registry and leaves it empty, so no
// run sees what an earlier one left behind.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <cjson/cJSON.h>

#include <vector>

#include "json_text.h"
#include "replay_context.h"
#include "replay_driver.h"
#include "state_registry.h"
#include "state_slots.h"

namespace {

// Enough to pass the first two checkpoints and reach the end of short files.
constexpr uint64_t kMaxDrivenTicks = 600;
constexpr size_t kI32Lanes = sizeof host_i32.v / sizeof host_i32.v[0];
constexpr size_t kF32Lanes = sizeof host_f32.v / sizeof host_f32.v[0];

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

// An accepted file: begin, then feed and verify ticks as the runtime does.
void drive(ReplayContext* context) {
    const SnapshotInterface snapshot = kelvra_snapshot_interface();
    int32_t status = replay_begin(context, &snapshot);
    if (status > 0) broken("replay_begin returned a positive status", context->receipt);
    const uint64_t total = context->total_ticks;
    uint64_t t = 1;
    for (; status == 0 && t <= kMaxDrivenTicks && t <= total; ++t) {
        status = replay_input(context, t, host_i32.v, kI32Lanes, host_f32.v, kF32Lanes);
        if (status != 0) broken("an accepted file could not feed a tick within total_ticks", context->receipt);
        status = replay_verify(context, t);
        if (status == 1 && t != total) broken("replay_verify completed before total_ticks", context->receipt);
        if (status < 0 && status != -9) broken("replay_verify failed other than by diverging", context->receipt);
    }
    if (status == 1) {
        // Nothing is fed past the end.
        if (replay_input(context, total + 1, host_i32.v, kI32Lanes, host_f32.v, kF32Lanes) != -10) {
            broken("a tick past total_ticks was fed", context->receipt);
        }
    } else if (status == 0 && t > 1) {
        // The same tick is verified once only.
        if (replay_verify(context, t - 1) != -10) broken("a tick was verified twice", context->receipt);
    }
}

}  // namespace

// The replay reader validates text without a tree; it must accept exactly
// what cJSON accepts and end the root value where cJSON ends it.
void compare_with_cjson(const uint8_t* data, size_t size) {
    std::vector<char> copy(data, data + size);
    copy.push_back('\0');
    const char* end = nullptr;
    cJSON* tree = cJSON_ParseWithLengthOpts(copy.data(), copy.size(), &end, false);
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
    registry_reset();
    kelvra_guest_entries.register_state();

    ReplayContext context;
    replay_reset(&context);
    const int32_t opened = replay_open(&context, data, size, replay_build_identity(), &kelvra_state_layout);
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
        drive(&context);
    }
    replay_close(&context);
    if (!context_released(context)) broken("replay_close left resources behind", context.receipt);

    registry_reset();
    return 0;
}
