// The render command writer: the guest's only way to draw. Each operation
// writes records into gfx_cmd_i32 / gfx_cmd_f32 / gfx_cmd_u8 at the places
// fixed by the render command layout in kelvra_guest_abi.h, testing every bound before it writes. Records that
// do not fit are dropped and counted in the header; structural misuse makes
// gfx_frame_finish discard the whole frame.
#pragma once

#include <cstdint>

void gfx_frame_begin();
void gfx_frame_reset();
int32_t gfx_frame_finish(int32_t status);

void gfx_clear(float r, float g, float b, float a);
void gfx_rect(float x, float y, float width, float height, float r, float g, float b, float a);
// `text` is a string key: the hash of a registered text or of a text slot.
void gfx_text(int32_t font, uint32_t text, float x, float y, float r, float g, float b, float a);

int32_t gfx_sprite_run_begin(int32_t capacity, int32_t clip, int32_t material, int32_t blend, int32_t filter,
                             int32_t pass, int32_t flags);
int32_t gfx_sprite_push(int32_t token, int32_t handle, int32_t tint, int32_t reserved, float x, float y, float width,
                        float height, float src_x, float src_y, float src_width, float src_height, float pivot_x,
                        float pivot_y, float scale_x, float scale_y, float rotation);
int32_t gfx_sprite_run_end(int32_t token, int32_t count);
int32_t gfx_sprite_run_cancel(int32_t token);
void gfx_sprite(int32_t handle, float x, float y, float width, float height, float src_x, float src_y,
                float src_width, float src_height, float pivot_x, float pivot_y, float scale_x, float scale_y,
                float rotation, int32_t tint);

int32_t gfx_order_append(int32_t kind, int32_t index);
