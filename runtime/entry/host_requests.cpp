/*
 * Carries out window requests that the guest leaves in named slots. Each poll reads a sequence
 * number, flags and a size, and compares the number with the baseline in the host context. A
 * changed number is stored before it is acted on, so one request runs once however often the slots
 * are polled.
 */
#include "host_requests.h"

#include <SDL3/SDL_log.h>

#include "display_metrics.h"
#include "host_context.h"
#include "kelvra_guest_abi.h"
#include "window.h"

namespace {

void request_windowed(int32_t w, int32_t h) {
    // Leaving fullscreen needs a real window; while recording, only the metrics are measured
    // again. present_windowed follows in every case.
    if (window_handle() != nullptr && !window_recording().on) {
        if (present_fullscreen(false)) {
            display_metrics_refresh();
            SDL_Log("Kelvra window presentation: mode=%s", "windowed");
        }
    } else if (window_recording().on) {
        display_metrics_refresh();
    }
    present_windowed(w, h);
}

void request_fullscreen() {
    if (window_handle() != nullptr && !window_recording().on) {
        if (present_fullscreen(true)) {
            display_metrics_refresh();
            SDL_Log("Kelvra window presentation: mode=%s", "fullscreen");
        }
    } else if (window_recording().on) {
        display_metrics_refresh();
    }
}

}  // namespace

void host_requests_reset() { host_context().requests = RequestBaseline{}; }

int32_t host_request_bit(int32_t flags) {
    // Lowest bit first: flags 6 (2 and 4) give kRequestFullscreen, and the other bit is dropped.
    for (int32_t bit : {kRequestWindowed, kRequestFullscreen, kRequestMaximised, kRequestLogicalSize}) {
        if ((flags & bit) != 0) return bit;
    }
    return 0;
}

void host_requests_poll() {
    const int32_t seq = read_i32_scalar(name_hash("host_req_seq"));
    const int32_t flags = read_i32_scalar(name_hash("host_req_flags"));
    const int32_t w = read_i32_scalar(name_hash("host_req_window_w_px"));
    const int32_t h = read_i32_scalar(name_hash("host_req_window_h_px"));
    RequestBaseline& baseline = host_context().requests;
    // A number already in the slot at the first poll is taken as old, so nothing is acted on.
    if (!baseline.taken) {
        baseline.taken = true;
        baseline.seq = seq;
        return;
    }
    if (seq == baseline.seq) return;
    baseline.seq = seq;
    switch (host_request_bit(flags)) {
        case kRequestWindowed:
            request_windowed(w, h);
            break;
        case kRequestFullscreen:
            request_fullscreen();
            break;
        case kRequestMaximised:
            // A size below 1 leaves the logical size alone, but the window is still maximised.
            if (w >= 1 && h >= 1) display_set_logical_size(w, h);
            present_maximised();
            break;
        case kRequestLogicalSize:
            if (w >= 1 && h >= 1) {
                display_set_logical_size(w, h);
                display_metrics_refresh();
            }
            break;
        default:
            break;
    }
}
