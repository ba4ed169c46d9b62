// An independent reading of the save code's format: version, the economy's
// fields with their digit counts and ranges, gerbils, floors and one toy kind
// per floor, in base 64 with the digits "0" (48) to "o" (111).
#pragma once

#include <cstdint>
#include <string>

struct SaveCodeFields {
    int64_t hearts, hearts_total, taps, goal, climbs, unlock_mask, gerbils, floors;
};

// True when `code` is a whole, valid save code; its fields go to *out.
inline bool read_save_code(const std::string& code, SaveCodeFields* out) {
    size_t at = 0;
    bool ok = true;
    auto field = [&](int digits, int64_t lo, int64_t hi) {
        int64_t value = 0;
        for (int i = 0; i < digits; ++i, ++at) {
            const int d = at < code.size() ? static_cast<unsigned char>(code[at]) - 48 : -1;
            if (d < 0 || d > 63) ok = false;
            value = value * 64 + (d < 0 || d > 63 ? 0 : d);
        }
        if (value < lo || value > hi) ok = false;
        return value;
    };
    SaveCodeFields f{};
    field(1, 1, 1);
    f.hearts = field(4, 0, 16000000);
    f.hearts_total = field(4, 0, 16000000);
    f.taps = field(3, 0, 250000);
    f.goal = field(1, 0, 10);
    f.climbs = field(2, 0, 4000);
    f.unlock_mask = field(2, 0, 255);
    f.gerbils = field(1, 1, 6);
    f.floors = field(1, 1, 8);
    for (int64_t k = 0; ok && k < f.floors; ++k) field(1, 0, 7);
    if (!ok || at != code.size()) return false;
    if (out != nullptr) *out = f;
    return true;
}
