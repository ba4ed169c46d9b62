// What a diverged replay can say beyond its receipt: the slots whose values
// differ from the recording at the checkpoint that diverged, read from the
// state sidecar written beside the recording (state_sidecar.h), or how to
// get such a sidecar when there is none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "replay_context.h"

// How many differing values are listed by name; all are counted.
inline constexpr size_t kDivergenceListedValues = 8;

// The sidecar looked for beside a recording: "<recording>.snapshots".
std::string sidecar_path_beside(const char* recording_path);

// The report's log lines for a divergence detected after `tick`, where the
// replayed snapshot `replayed` did not have the recorded digest `expected`.
// A sidecar that is missing, from another build or recording, truncated or
// damaged gives a line saying so instead of the slots; nothing else changes.
std::vector<std::string> replay_divergence_report(const char* sidecar_path, const ReplayBuildIdentity* identity,
                                                  const StateLayout* layout, uint64_t tick, const char* expected,
                                                  const uint8_t* replayed);
