// The guest's window requests, read through the registry. Without a window
// only the logical-size request has an effect that can be seen.
#include "host_requests.h"

#include <gtest/gtest.h>

#include "display_metrics.h"
#include "state_registry.h"

namespace {

// Writes the four request slots through the registry by name hash. Nothing acts on them until
// host_requests_poll runs, and then only if the sequence number differs from the last one read.
void post(int32_t seq, int32_t flags, int32_t w, int32_t h) {
    write_i32_scalar(name_hash("host_req_seq"), seq);
    write_i32_scalar(name_hash("host_req_flags"), flags);
    write_i32_scalar(name_hash("host_req_window_w_px"), w);
    write_i32_scalar(name_hash("host_req_window_h_px"), h);
}

class HostRequests : public ::testing::Test {
protected:
    // Resetting the request state makes the next poll a first read again. Without that, a baseline
    // from an earlier test would decide whether a post counts as new.
    void SetUp() override {
        registry_reset();
        host_requests_reset();
        display_state_reset(800, 600);
    }
    void TearDown() override { registry_reset(); }
};

// The lowest set bit among 1, 2, 4 and 8 is returned: 12 is 8 + 4 and gives 4, 10 is 8 + 2 and
// gives 2. 16 lies outside the four and gives 0, while -1 has every bit set and gives 1.
TEST(HostRequestBit, FirstSetBitWins) {
    struct Case {
        int32_t flags, bit;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 1}, {4, 4}, {8, 8}, {12, 4}, {10, 2}, {15, 1}, {16, 0}, {-1, 1}};
    for (const Case& c : cases) EXPECT_EQ(host_request_bit(c.flags), c.bit) << c.flags;
}

TEST_F(HostRequests, FirstReadOnlyTakesTheBaseline) {
    post(5, 8, 1234, 567);
    host_requests_poll();
    EXPECT_EQ(display_state().logical_w, 800) << "the first read never acts, even with flags set";
    host_requests_poll();
    EXPECT_EQ(display_state().logical_w, 800) << "same sequence number: nothing to do";
    // Flags and size are the same as before. Only the sequence number moves, from 5 to 6, and that
    // alone makes the request count.
    post(6, 8, 1234, 567);
    host_requests_poll();
    EXPECT_EQ(display_state().logical_w, 1234);
    EXPECT_EQ(display_state().logical_h, 567);
    EXPECT_TRUE(display_state().resized);
}

TEST_F(HostRequests, UnregisteredSlotsReadAsZero) {
    host_requests_poll();  // baseline 0
    post(1, 8, 640, 480);
    host_requests_poll();
    EXPECT_EQ(display_state().logical_w, 640);
}

TEST_F(HostRequests, SizesBelowOneAreIgnoredAndOtherBitsDoNotSetTheSize) {
    host_requests_poll();
    // The width of 0 is enough to refuse the request, although the height of 480 is valid.
    post(1, 8, 0, 480);
    host_requests_poll();
    EXPECT_EQ(display_state().logical_w, 800);
    post(2, 9, 640, 480);  // bit 1 wins over bit 8
    host_requests_poll();
    EXPECT_EQ(display_state().logical_w, 800);
    post(3, 12, 1024, 768);  // bit 4: logical size, then maximise (no window here)
    host_requests_poll();
    EXPECT_EQ(display_state().logical_w, 1024);
    post(4, 32, 333, 333);  // no known bit: only the baseline moves
    host_requests_poll();
    EXPECT_EQ(display_state().logical_w, 1024);
}

}  // namespace
