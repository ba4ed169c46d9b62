// The common checks of replay documents: strict objects, bounded texts,
// digests and exact integers, on values of validated JSON text. Each check
// reports its failure into the context's receipt and returns false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "json_text.h"
#include "replay_context.h"

inline constexpr size_t kReplayMaxText = 4096;
// No object of the format has more members than this.
inline constexpr size_t kReplayMaxMembers = 16;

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

// The members of an object that passed check_object, by name.
struct CheckedObject {
    size_t count;
    std::string names[kReplayMaxMembers];
    JsonValue values[kReplayMaxMembers];
};

// Checks the object and, when it passes, lists its members in `out`.
bool check_object(ReplayContext* context, JsonValue value, const MemberSet& allowed, CheckedObject* out);

// A member's value from a checked object (absent when it has none).
JsonValue member(const CheckedObject& object, const char* name);

// A JSON string of 1..4096 characters into `out`.
bool check_text(ReplayContext* context, JsonValue value, const char* name, std::string* out);
// Bounded text of exactly 64 lowercase hex characters.
bool check_digest(ReplayContext* context, JsonValue value, const char* name, std::string* out);
// A finite, integral number within lo..hi.
bool check_integer(ReplayContext* context, JsonValue value, const char* name, double lo, double hi, int64_t* out);

// True when the value is a finite integral number within lo..hi.
bool integral_within(JsonValue value, double lo, double hi, int64_t* out);
