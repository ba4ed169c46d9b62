# Settings for the game's process, sourced by tools/play.sh (and the start-up
# benchmark) just before the game starts. A value the player has set already
# is kept as it is.
#
# Allocator (glibc reads these once, as the process starts): start-up fills
# several hundred megabytes of fresh memory (decoded images, atlas page
# textures, prepared sprites). Backing large blocks with transparent
# huge pages, and keeping freed large blocks for the next image instead of
# handing them back to the system, turns most of the page faults of that
# into none; the first frame comes about twice as soon.
export GLIBC_TUNABLES="${GLIBC_TUNABLES-glibc.malloc.hugetlb=1:glibc.malloc.mmap_threshold=268435456:glibc.malloc.trim_threshold=536870912}"
