// The guest's copy of the host frame record into its app.frame slots.
#pragma once

// Copies the host_i32 / host_f32 lanes into the app.frame slots, each
// written through the state registry under the hash of its dotted name.
void frame_unpack();
