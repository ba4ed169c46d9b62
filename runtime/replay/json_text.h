// Reading a replay document without building a tree of it.
//
// json_text_validate accepts exactly the texts that cJSON accepts, but for
// one rule of its own: only JSON's whitespace (space, tab, LF, CR) may stand
// between tokens, where cJSON skips every byte below 33. It ends the root
// value where cJSON ends it: containers and the separators between
// values are walked here, and every string with an escape, every number
// outside the plain JSON number form and every literal is decided the way
// cJSON decides it (plain strings and plain numbers, which cJSON always
// accepts, are taken without calling it). It keeps nothing but the nesting
// depth, so a document of any size is checked in constant memory.
//
// Once a text is validated, a JsonValue is a position in it: its kind is its
// first byte, and arrays and objects are walked by skipping over values, so
// that reading a member or an element never materialises its neighbours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The result of validating a text.
enum class JsonValidity { kValid, kInvalid, kOutOfMemory };

struct JsonValidation {
    JsonValidity validity;
    const char* root;       // first byte of the root value
    const char* value_end;  // one past the root value
};

// Validates `length` bytes as cJSON_ParseWithLengthOpts does with those
// bytes followed by one zero byte (and no trailing data required).
JsonValidation json_text_validate(const char* text, size_t length);

enum class JsonKind { kAbsent, kNull, kFalse, kTrue, kNumber, kString, kArray, kObject };

// A value inside validated text. `end` bounds the text it belongs to.
struct JsonValue {
    const char* at;   // null when absent
    const char* end;
};

JsonKind json_kind(JsonValue value);
inline bool json_present(JsonValue value) { return value.at != nullptr; }

// One past the value's last byte.
const char* json_value_end(JsonValue value);

// The first element of an array (absent when empty) and the element after
// `element` (absent after the last).
JsonValue json_first(JsonValue array);
JsonValue json_next(JsonValue element);
// The element after one whose end (one past its last byte) is known.
JsonValue json_next_after(JsonValue element, const char* element_end);
// The number of elements of an array, counting until `limit` is passed
// (returns limit + 1 then), so that a huge array is not walked to its end
// when only a bound is checked.
size_t json_count(JsonValue array, size_t limit);

// One member of an object: its name as a value (a string) and its value,
// and the object it belongs to (whose end is remembered once a walk of its
// members reaches it).
struct JsonMember {
    JsonValue name;
    JsonValue value;
    const char* object;
};
// The first member of an object (absent name when empty) and the next one.
JsonMember json_first_member(JsonValue object);
JsonMember json_next_member(JsonMember member);
// The value of the first member with exactly this name; absent when none.
JsonValue json_member(JsonValue object, const char* name);

// The number as cJSON reads it (its valuedouble).
double json_number(JsonValue number);
// A plain integer of 1 to 15 digits, optionally negative, at *p: exact in a
// double (-0 included), so what json_number gives for it when no byte of a
// number follows. On success *p moves past it.
bool json_plain_integer(const char** p, const char* end, double* out);
// The string as cJSON gives it (its valuestring: the decoded bytes up to the
// first zero byte), at most `cap` bytes of it; `*longer` says whether more
// followed. False only when memory ran out.
bool json_string(JsonValue string, std::string* out, size_t cap, bool* longer);
// Whether a string value's decoded text equals `text`.
bool json_string_equals(JsonValue string, const char* text);
