// The guest's sprite request (see sprite_request.h).
#include "sprite_request.h"

#include <cstdlib>

#include "kelvra_guest_abi.h"
#include "state_registry.h"

// Checks size and index, then loads, and only then touches the object, so a failed request leaves
// its old sprite in place; a negative index selects the scalar family and ignores count.
int32_t sprite_request_apply(uint32_t object_key, int32_t index, int32_t count, uint32_t path_key, int32_t width,
                             int32_t height, SpriteLoadFn load, SpriteReleaseFn release) {
    if (width < 1 || height < 1 || (index >= 0 && index >= count)) return 0;
    char* path = text_copy(path_key);
    if (path == nullptr) return 0;
    const int32_t handle = load(path, width, height);
    std::free(path);
    if (handle == 0) return 0;
    int32_t previous;
    if (index >= 0) {
        previous = read_int_element(object_key, name_hash("sprite_ref"), index);
        write_int_element(object_key, name_hash("sprite_ref"), index, handle);
        write_int_element(object_key, name_hash("width"), index, width);
        write_int_element(object_key, name_hash("height"), index, height);
    } else {
        previous = read_i32_scalar(name_hash_extend(object_key, ".sprite_ref"));
        write_i32_scalar(name_hash_extend(object_key, ".sprite_ref"), handle);
        write_i32_scalar(name_hash_extend(object_key, ".width"), width);
        write_i32_scalar(name_hash_extend(object_key, ".height"), height);
    }
    // Released last: when the old handle names the same sprite, the sprite table has already
    // raised its count from 1 to 2, so this drops it back to 1 instead of freeing the image.
    if (previous != 0) release(previous);
    return 1;
}
