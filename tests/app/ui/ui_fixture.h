// Drives the guest's interface the way the host does: frame records built
// tick by tick (display metrics and up to eight pointers, pressed, moved and
// released over several ticks), unpacked by the guest itself.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "frame_unpack.h"
#include "state_registry.h"
#include "storage_save_queue.h"
#include "state_slots.h"
#include "../../temp_data_home.h"

namespace ui_test {

// Lanes of the host frame record (integer and float).
inline constexpr int32_t kLanePointerCount = 7;
inline constexpr int32_t kLaneNativeW = 22;
inline constexpr int32_t kLaneNativeH = 23;
inline constexpr int32_t kLaneFirstPointer = 544;
inline constexpr int32_t kLaneLogicalW = 50;
inline constexpr int32_t kLaneLogicalH = 51;
inline constexpr int32_t kLaneSafeX = 52;

struct Display {
    float logical_w = 2000.0f;
    float logical_h = 900.0f;
    int32_t native_w = 2000;
    int32_t native_h = 900;
    // Safe area x, y, width, height; a width or height of 0 means none.
    float safe[4] = {0.0f, 0.0f, 2000.0f, 900.0f};
};

// The eight pointers of the frame record as a script moves them. A press or
// release is seen for exactly one record, as the host's event pump does it.
class Hands {
public:
    Hands() { clear(); }

    void clear() {
        for (Pointer& p : p_) p = Pointer{};
        none_ = false;
    }
    Hands& move(int32_t p, float x, float y) {
        p_[p].x = x;
        p_[p].y = y;
        return *this;
    }
    Hands& press(int32_t p) {
        p_[p].down = true;
        p_[p].went_down = true;
        return *this;
    }
    Hands& release(int32_t p) {
        p_[p].down = false;
        p_[p].went_up = true;
        return *this;
    }
    // The next record carries no pointer at all (pointer count 0).
    Hands& vanish() {
        none_ = true;
        return *this;
    }

    // Writes the pointer lanes of one record and forgets its one-record flags.
    void write() {
        int32_t highest = 0;
        for (int32_t p = 1; p < 8; ++p) {
            if (p_[p].down || p_[p].went_down || p_[p].went_up) highest = p;
        }
        host_i32[kLanePointerCount] = none_ ? 0 : highest + 1;
        for (int32_t p = 0; p < 8; ++p) {
            const Pointer& r = p_[p];
            host_i32[kLaneFirstPointer + 4 * p] = p;
            host_i32[kLaneFirstPointer + 4 * p + 1] = r.down ? 1 : 0;
            host_i32[kLaneFirstPointer + 4 * p + 2] = r.went_down ? 1 : 0;
            host_i32[kLaneFirstPointer + 4 * p + 3] = r.went_up ? 1 : 0;
            host_f32[6 * p] = r.x;
            host_f32[6 * p + 1] = r.y;
        }
        for (Pointer& r : p_) r.went_down = r.went_up = false;
        none_ = false;
    }

private:
    struct Pointer {
        float x = 0.0f, y = 0.0f;
        bool down = false, went_down = false, went_up = false;
    };
    Pointer p_[8];
    bool none_ = false;
};

inline void write_display(const Display& d) {
    host_i32[kLaneNativeW] = d.native_w;
    host_i32[kLaneNativeH] = d.native_h;
    host_f32[kLaneLogicalW] = d.logical_w;
    host_f32[kLaneLogicalH] = d.logical_h;
    for (int32_t i = 0; i < 4; ++i) host_f32[kLaneSafeX + i] = d.safe[i];
}

inline void zero_lanes() {
    for (int32_t i = 0; i < 768; ++i) host_i32[i] = 0;
    for (int32_t i = 0; i < 64; ++i) host_f32[i] = 0.0f;
}

// The registry filled by the guest's own register_state, every slot zero.
inline void fresh_guest_state() {
    registry_reset();
    kelvra_guest_entries.register_state();
    std::vector<uint8_t> zeros(static_cast<size_t>(kelvra_replay_state_snapshot_size()), 0);
    kelvra_replay_state_snapshot_restore(zeros.data(), zeros.size());
    zero_lanes();
}

// The whole guest as the host runs it: main, then ticks from built records.
// Stored texts go to a temporary data home. The game starts closed to its
// title sheet, on a 2000 x 900 display, with the colony standing still (no
// simulation steps) unless a test lets it run, so that the positions a test
// gives the gerbils hold.
class GuestUi : public ::testing::Test {
protected:
    void SetUp() override {
        storage_save_queue_finish();  // nothing of an earlier session still waits
        home_ = std::make_unique<TempDataHome>("kelvra_ui");
        ASSERT_FALSE(home_->path().empty());
        fresh_guest_state();
        app::game::code_max_length = 256;
        write_display(display_);
        hands_.write();
        ASSERT_EQ(kelvra_guest_entries.main(), 0);
        app::ui::sheet = 0;
        app::ui::speed = 0;
        tick();
    }
    void TearDown() override {
        // The session's saves are on the disk before its home goes, as when
        // the game ends.
        storage_save_queue_finish();
        registry_reset();
        home_.reset();
    }

    // One host step's worth of guest input: the record, then `tick`.
    void tick() {
        write_display(display_);
        hands_.write();
        ASSERT_EQ(kelvra_guest_entries.tick(), 0);
    }
    void ticks(int32_t n) {
        for (int32_t i = 0; i < n; ++i) tick();
    }

    // A display of this logical size (native pixels the same); the guest may
    // post a logical-size request for its shape, which nothing acts on here.
    void set_canvas(float w, float h) {
        display_.logical_w = w;
        display_.logical_h = h;
        display_.native_w = static_cast<int32_t>(w);
        display_.native_h = static_cast<int32_t>(h);
        display_.safe[0] = display_.safe[1] = 0.0f;
        display_.safe[2] = w;
        display_.safe[3] = h;
    }

    std::unique_ptr<TempDataHome> home_;
    Display display_;
    Hands hands_;
};

}  // namespace ui_test
