// The asset root and the mapping of guest asset paths ("assets/ui/roof.svg",
// "/assets/fonts/x.ttf") onto files below it. A path that would leave the
// package is refused.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t kAssetRootMaxChars = 511;

// The asset root, fixed on first use: the first 511 characters of
// KELVRA_ASSET_ROOT when it is set and non-empty (a configured root), else the
// working directory.
const char* asset_root();
bool asset_root_configured();

// The canonical relative form of a guest path: separators "/" or "\", empty
// and "." segments dropped, ".." removing the previous segment (never
// climbing above the start). Rooted paths must be "/assets" or lie below
// "/assets/" and stay there. Absolute paths, drive letters and "://" are
// refused. False when refused or when the result and its terminator do not
// fit in `capacity`.
bool asset_normalize(const char* path, char* out, size_t capacity);

// The full file system path of a guest path below `root`. With a configured
// root every path must normalise; without one (development runs from the
// working directory) plain paths are joined unchanged and absolute paths are
// taken as they are. The result is made absolute and "." / ".." are folded
// lexically. False when refused or when the result does not fit.
bool asset_resolve_in(const char* root, bool configured, const char* path, char* out, size_t capacity);

// asset_resolve_in with the process's asset root.
bool asset_resolve(const char* path, char* out, size_t capacity);

// Last-modification time (seconds since the epoch) of the resolved file, or 0.
int64_t asset_mtime(const char* path);
