// The package provenance manifest (kelvra_provenance.json beside the
// assets), logged unchanged once per window creation when the package has one.
#pragma once

#include <cstddef>

inline constexpr size_t kProvenanceManifestLimit = 1048576;

// Logs the manifest found in `root`; a missing file logs nothing.
void provenance_report_at(const char* root);

// provenance_report_at with KELVRA_ASSET_ROOT, or the executable's base
// directory when that is unset.
void provenance_report();
