// The guest's window requests: four host request slots read by name. The
// first read only takes the baseline of host_req_seq; afterwards every new
// sequence number acts on the first set bit of host_req_flags (1, 2, 4, 8).
#pragma once

#include <cstdint>

inline constexpr int32_t kRequestWindowed = 1;
inline constexpr int32_t kRequestFullscreen = 2;
inline constexpr int32_t kRequestMaximised = 4;
inline constexpr int32_t kRequestLogicalSize = 8;

// Forgets the baseline.
void host_requests_reset();

// The bit acted on for `flags` (the first set of 1, 2, 4, 8), or 0.
int32_t host_request_bit(int32_t flags);

// Reads the request slots and acts on a new request.
void host_requests_poll();
