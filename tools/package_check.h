// Checks an installed package against its provenance manifest: every file
// the manifest lists must be there with the listed size and SHA-256.
#pragma once

#include <cstdio>

// Reads the manifest (kelvra_provenance.json) at manifest_path; its
// "files_root" names, relative to the manifest's folder, the folder its
// "files" paths start from. Writes one line per missing or changed file
// and a closing summary to out. Returns 0 when every listed file matches,
// 1 when some do not, 2 when the manifest cannot be read or is malformed.
int package_check(const char* manifest_path, FILE* out);
