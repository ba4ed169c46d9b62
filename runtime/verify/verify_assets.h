// Where the headless verifier finds the asset files the guest names
// ("assets/fonts/x.ttf", "/assets/ui/roof.svg"): below one asset root.
#pragma once

#include <cstddef>
#include <string>

// Sets the asset root (a folder holding assets/); "." until set.
void verify_set_asset_root(const char* root);
// The file of a guest asset path below the root, or "" for a path that
// would leave it (absolute elsewhere, "..", a URL).
std::string verify_asset_file(const char* path);
// The whole file, or false when it cannot be read or is larger than `limit`.
bool verify_read_file(const std::string& file, std::string* bytes, size_t limit);
