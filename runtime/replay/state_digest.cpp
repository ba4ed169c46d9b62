// The canonical state digest: SHA-256 over a domain text and, for every
// element of every layout entry in order, the element's name (as a length
// and bytes), its type tag and its snapshot bytes.
//
// Names and tags depend only on the layout, so the first digest of a context
// lays out the whole message once and later digests only copy the element
// bytes into it and hash it in one pass. A layout whose message would be
// very large is hashed element by element instead.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "replay_context.h"
#include "replay_json_checks.h"
#include "replay_report.h"
#include "sha256.h"

namespace {

constexpr char kStateDigestDomain[] = "kelvra.simulation-state.v1";  // hashed with its NUL
constexpr size_t kMaxPlannedMessage = 64u << 20;
constexpr uint8_t kBoolTag = 4;

uint8_t type_tag(const char* type) {
    static const char* const kTags[] = {"i32", "f32", "f64", "bool", "u8", "u16"};
    for (uint8_t i = 0; i < 6; ++i) {
        if (std::strcmp(type, kTags[i]) == 0) return static_cast<uint8_t>(i + 1);
    }
    return 7;
}

// Writes an element's name into `name`; returns its length. Validated
// layouts keep paths and fields to 4096 characters, so names always fit.
size_t element_name(const StateLayoutEntry& entry, uint64_t index, char* name, size_t capacity) {
    size_t n;
    if (std::strcmp(entry.kind, "scalar") == 0) {
        n = std::strlen(entry.path);
        if (n > capacity) n = capacity;
        std::memcpy(name, entry.path, n);
        return n;
    }
    const int written = std::snprintf(name, capacity, "%s[%" PRIu64 "].%s", entry.path, index, entry.field);
    n = written < 0 ? 0 : static_cast<size_t>(written);
    return n < capacity ? n : capacity - 1;
}

void put_u64(std::vector<uint8_t>* out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

struct StateDigestPlan {
    const StateLayout* layout;
    std::vector<uint8_t> message;  // every constant byte in place, element bytes zero
    struct Element {
        uint32_t snapshot_offset;
        uint32_t message_offset;
        uint32_t width;
        bool is_bool;
    };
    std::vector<Element> elements;
};

namespace {

StateDigestPlan* make_plan(const StateLayout& layout) {
    StateDigestPlan* plan = new StateDigestPlan{&layout, {}, {}};
    for (char c : kStateDigestDomain) plan->message.push_back(static_cast<uint8_t>(c));
    char name[kReplayMaxText * 2 + 32];
    for (uint64_t e = 0; e < layout.entry_count; ++e) {
        const StateLayoutEntry& entry = layout.entries[e];
        const uint8_t tag = type_tag(entry.type);
        for (uint64_t i = 0; i < entry.count; ++i) {
            const size_t n = element_name(entry, i, name, sizeof name);
            put_u64(&plan->message, n);
            for (size_t k = 0; k < n; ++k) plan->message.push_back(static_cast<uint8_t>(name[k]));
            plan->message.push_back(tag);
            plan->elements.push_back({static_cast<uint32_t>(entry.offset + i * entry.width),
                                      static_cast<uint32_t>(plan->message.size()), static_cast<uint32_t>(entry.width),
                                      tag == kBoolTag});
            plan->message.insert(plan->message.end(), static_cast<size_t>(entry.width), 0);
            if (plan->message.size() > kMaxPlannedMessage) {
                delete plan;
                return nullptr;
            }
        }
    }
    return plan;
}

int32_t bool_out_of_range(ReplayContext* c) {
    return replay_fail(c, kReplayStateMismatch, "invalid_state_value", "replay state bool is outside 0..1");
}

int32_t digest_by_plan(ReplayContext* c, StateDigestPlan* plan, const uint8_t* snapshot, char hex[65]) {
    uint8_t* message = plan->message.data();
    for (const StateDigestPlan::Element& e : plan->elements) {
        const uint8_t* element = snapshot + e.snapshot_offset;
        if (e.is_bool && element[0] > 1) return bool_out_of_range(c);
        std::memcpy(message + e.message_offset, element, e.width);
    }
    if (!sha256_hex(message, plan->message.size(), hex)) {
        return replay_fail(c, kReplayOverBound, "allocation_failed", "replay state digest failed");
    }
    return 0;
}

int32_t digest_by_element(ReplayContext* c, const uint8_t* snapshot, char hex[65]) {
    Sha256 hash;
    if (!sha256_begin(&hash)) return replay_fail(c, kReplayOverBound, "allocation_failed",
                                                 "replay state digest allocation failed");
    sha256_update(&hash, kStateDigestDomain, sizeof kStateDigestDomain);
    char name[kReplayMaxText * 2 + 32];
    for (uint64_t e = 0; e < c->layout->entry_count; ++e) {
        const StateLayoutEntry& entry = c->layout->entries[e];
        const uint8_t tag = type_tag(entry.type);
        for (uint64_t i = 0; i < entry.count; ++i) {
            const uint8_t* element = snapshot + entry.offset + i * entry.width;
            if (tag == kBoolTag && element[0] > 1) {
                sha256_abandon(&hash);
                return bool_out_of_range(c);
            }
            const size_t n = element_name(entry, i, name, sizeof name);
            sha256_update_u64(&hash, n);
            sha256_update(&hash, name, n);
            sha256_update(&hash, &tag, 1);
            sha256_update(&hash, element, static_cast<size_t>(entry.width));
        }
    }
    if (!sha256_finish(&hash, hex)) return replay_fail(c, kReplayOverBound, "allocation_failed",
                                                       "replay state digest failed");
    return 0;
}

}  // namespace

int32_t replay_state_digest(ReplayContext* c, const uint8_t* snapshot, char hex[65]) {
    if (c->digest_plan != nullptr && c->digest_plan->layout != c->layout) replay_digest_release(c);
    if (c->digest_plan == nullptr) c->digest_plan = make_plan(*c->layout);
    if (c->digest_plan != nullptr) return digest_by_plan(c, c->digest_plan, snapshot, hex);
    return digest_by_element(c, snapshot, hex);
}

void replay_digest_release(ReplayContext* context) {
    delete context->digest_plan;
    context->digest_plan = nullptr;
}
