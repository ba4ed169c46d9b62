// The common checks of replay documents: strict objects, bounded texts,
// digests and exact integers. Each check reports its failure into the
// context's receipt and returns false.
#pragma once

#include <cstddef>
#include <cstdint>

#include <cjson/cJSON.h>

#include "replay_context.h"

inline constexpr size_t kReplayMaxText = 4096;

struct MemberSet {
    const char* const* required;
    size_t required_count;
    const char* const* optional;
    size_t optional_count;
};

template <size_t R>
constexpr MemberSet members(const char* const (&required)[R]) {
    return {required, R, nullptr, 0};
}

bool check_object(ReplayContext* context, const cJSON* value, const MemberSet& allowed);

// A member's value (present after check_object for required members).
const cJSON* member(const cJSON* object, const char* name);

// A JSON string of 1..4096 characters; null after a reported failure.
const char* check_text(ReplayContext* context, const cJSON* object, const char* name);
// Bounded text of exactly 64 lowercase hex characters.
const char* check_digest(ReplayContext* context, const cJSON* object, const char* name);
// A finite, integral number within lo..hi.
bool check_integer(ReplayContext* context, const cJSON* object, const char* name, double lo, double hi,
                   int64_t* out);

// True when the value is a finite integral number within lo..hi.
bool integral_within(const cJSON* value, double lo, double hi, int64_t* out);
