// Frame drawing and presentation (see frame_draw.h).
#include "frame_draw.h"

#include <SDL3/SDL.h>

#include <cmath>

#include "atlas_coverage.h"
#include "atlas_pages.h"
#include "capture.h"
#include "fonts.h"
#include "gfx_context.h"
#include "gfx_device.h"
#include "perf_overlay.h"
#include "sprite_table.h"

using namespace gfx_layout;

namespace {

// Turns one frame's integer, float and byte arrays into SDL calls. gfx_frame_start resets the
// shared scratch state and decides whether the frame can be drawn, gfx_draw_frame draws it, and
// gfx_present_frame shows it; they must run in that order. With an order list, items are drawn in
// its sequence, otherwise kind by kind. In the ordered path, neighbouring sprites and rectangles
// on one atlas page collect in a vertex batch, while lines collect in a queue of their own. Both
// are flushed before anything that must appear above them or under another clip, which keeps the
// drawing order.
constexpr int32_t kBatchQuads = kGfxBatchQuads;
// Limits how many order entries page_for_rect scans for one rectangle, so a long stretch of
// rectangles does not cost a scan to the end of the list each time.
constexpr int32_t kLookAhead = 2048;

using ClipRect = GfxClipRect;

GfxDrawScratch& D() { return gfx_ctx().draw; }
GfxCounters& counters() { return gfx_ctx().counters; }

SDL_Renderer* R() { return gfx_renderer(); }

// Expects 0..1 and cuts the fraction off: 0.5 gives 127 and 0.999 gives 254. Within that range
// only 1.0 reaches 255, the value fill_rect_now takes as opaque.
Uint8 byte_of(float v) { return static_cast<Uint8>(v * 255.0f); }

// The indices depend only on a quad's place in the batch, so one build serves later batches. Quad
// 2 gets 8, 9, 10 and 8, 10, 11: two triangles sharing a diagonal, which needs the corners stored
// in order around the quad.
void build_indices() {
    if (D().indices_built) return;
    for (int q = 0; q < kBatchQuads; ++q) {
        const int v = 4 * q;
        const int i[6] = {v, v + 1, v + 2, v, v + 2, v + 3};
        for (int k = 0; k < 6; ++k) D().indices[6 * q + k] = i[k];
    }
    D().indices_built = true;
}

// Draws the queued lines in the order they came and empties the queue. It has to run before a clip
// change, since the lines would otherwise be cut by the new clip.
void flush_lines() {
    if (D().line_count == 0) return;
    SDL_SetRenderDrawBlendMode(R(), SDL_BLENDMODE_BLEND);
    for (int32_t i = 0; i < D().line_count; ++i) {
        const float* l = D().lines[i];
        SDL_SetRenderDrawColor(R(), byte_of(l[kLineColour + kColourRed]), byte_of(l[kLineColour + kColourGreen]), byte_of(l[kLineColour + kColourBlue]), byte_of(l[kLineColour + kColourAlpha]));
        SDL_RenderLine(R(), l[kLineX0], l[kLineY0], l[kLineX1], l[kLineY1]);
    }
    D().line_count = 0;
}

// Must run before batch_page changes, because the queued texture coordinates belong to that page.
// If the page is gone the quads are dropped, and the count is reset either way.
void flush_batch() {
    const AtlasPage* page = gfx_atlas_page(D().batch_page);
    if (D().batch_quads > 0 && page != nullptr) {
        // Tints travel in the vertices, so the modulation that draw_turned_now leaves on the page
        // texture is put back to neutral first.
        SDL_SetTextureColorMod(page->texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(page->texture, 255);
        SDL_SetTextureBlendMode(page->texture, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(R(), page->texture, D().vertices, 4 * D().batch_quads, D().indices, 6 * D().batch_quads);
        ++counters().geometry_calls;
    }
    D().batch_quads = 0;
}

void apply_clip(const ClipRect* c) {
    if (c == nullptr) {
        SDL_SetRenderClipRect(R(), nullptr);
        return;
    }
    // Position is rounded down and size up, each on its own: x 10.6 and width 20.2 become 10 and
    // 21. An empty clip is passed as a zero-sized rectangle, because null would turn clipping off.
    const float w = std::ceil(c->w), h = std::ceil(c->h);
    const SDL_Rect rect{static_cast<int>(std::floor(c->x)), static_cast<int>(std::floor(c->y)),
                        w > 0 ? static_cast<int>(w) : 0, h > 0 ? static_cast<int>(h) : 0};
    SDL_SetRenderClipRect(R(), &rect);
}

void apply_top() { apply_clip(D().clip_depth > 0 ? &D().clips[D().clip_depth - 1] : nullptr); }

// The clip clamped to the logical area and intersected with the top of the stack.
ClipRect clamped_clip(const float* c) {
    // On a 1280 x 720 area, a clip at (-20, 10) sized 100 x 50 has its left edge moved to 0 while
    // its right edge stays at 80, so the width becomes 80.
    const GfxDisplay& d = gfx_display();
    float x = std::fmax(c[kClipX], 0.0f), y = std::fmax(c[kClipY], 0.0f);
    float right = std::fmin(c[kClipX] + c[kClipWidth], static_cast<float>(d.logical_width));
    float bottom = std::fmin(c[kClipY] + c[kClipHeight], static_cast<float>(d.logical_height));
    // The top alone is enough, since each stored clip was already cut by the one below it. With a
    // top of (40, 0, 100, 30), the clip (0, 10, 80, 50) becomes (40, 10, 40, 20).
    if (D().clip_depth > 0) {
        const ClipRect& t = D().clips[D().clip_depth - 1];
        x = std::fmax(x, t.x);
        y = std::fmax(y, t.y);
        right = std::fmin(right, t.x + t.w);
        bottom = std::fmin(bottom, t.y + t.h);
    }
    // Rectangles that do not meet would give a negative size; it becomes 0, so nothing is drawn.
    return {x, y, right - x > 0 ? right - x : 0.0f, bottom - y > 0 ? bottom - y : 0.0f};
}

void push_clip(const float* f32, int32_t index) {
    if (D().clip_depth >= kMaxClipDepth) return;
    // The clip is computed before the depth grows, because clamped_clip reads the current top as
    // the parent.
    D().clips[D().clip_depth] = clamped_clip(f32 + clip_f32(index));
    ++D().clip_depth;
    apply_top();
}

void pop_clip() {
    // A pop on an empty stack is ignored, so the depth cannot go negative.
    if (D().clip_depth <= 0) return;
    --D().clip_depth;
    apply_top();
}

// The sprite an instance draws: fallback for bad handles, nothing when stale.
SpriteRecord* sprite_for(int32_t handle) {
    SpriteRecord* s = gfx_lookup_sprite(handle);
    if (s == nullptr) return gfx_fallback_sprite();
    // Preparation comes before the tests below, as it may supply the texture and page they look
    // for. A known sprite that still has none is left out, while an unknown handle draws the
    // fallback.
    if (s->needs_preparation) gfx_prepare_sprite(*s, handle);
    if (s->texture == nullptr || s->page < 0) return nullptr;
    if (s->resource_surface_generation != gfx_surface_generation() ||
        s->resource_renderer_generation != gfx_renderer_generation()) {
        return nullptr;
    }
    return s;
}

// The source rectangle in raster pixels (not yet offset into the atlas).
bool map_source(const SpriteRecord& s, const float* f, SDL_FRect& out) {
    const float sx = f[kInstanceSourceX], sy = f[kInstanceSourceY], sw = f[kInstanceSourceWidth], sh = f[kInstanceSourceHeight];
    // A source of zero width and height stands for the whole sprite.
    if (sw == 0.0f && sh == 0.0f) {
        out = {0, 0, static_cast<float>(s.raster_width), static_cast<float>(s.raster_height)};
        return out.w > 0 && out.h > 0;
    }
    // NaN fails every comparison, so without this test it would pass the range checks that follow.
    if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(sw) || !std::isfinite(sh)) return false;
    if (sx < 0 || sy < 0 || sw <= 0 || sh <= 0) return false;
    // A source reaching past the sprite would show its neighbours in the atlas. Passing this also
    // proves the logical sizes are above zero, so the divisions below are defined.
    if (sx + sw > static_cast<float>(s.logical_width) || sy + sh > static_cast<float>(s.logical_height)) return false;
    // A sprite 64 logical units wide with a 128 pixel raster has kx = 2, so a source at x 8 with
    // width 16 becomes x 16 with width 32.
    const float kx = static_cast<float>(s.raster_width) / static_cast<float>(s.logical_width);
    const float ky = static_cast<float>(s.raster_height) / static_cast<float>(s.logical_height);
    out = {sx * kx, sy * ky, sw * kx, sh * ky};
    return out.w > 0 && out.h > 0;
}

SDL_FColor tint_colour(int32_t tint) {
    // Red is in the top byte and alpha in the lowest: 0xFF800040 gives red 1.0, green about 0.5,
    // blue 0 and alpha about 0.25.
    const auto t = static_cast<uint32_t>(tint);
    return {static_cast<float>((t >> 24) & 255) / 255.0f, static_cast<float>((t >> 16) & 255) / 255.0f,
            static_cast<float>((t >> 8) & 255) / 255.0f, static_cast<float>(t & 255) / 255.0f};
}

void add_quad(const SDL_FPoint (&pos)[4], SDL_FColor colour, const SDL_FPoint (&uv)[4]) {
    SDL_Vertex* v = D().vertices + 4 * D().batch_quads;
    for (int k = 0; k < 4; ++k) v[k] = {pos[k], colour, uv[k]};
    // Flushing as soon as the batch is full guarantees room for four more vertices at the next
    // call.
    if (++D().batch_quads >= kBatchQuads) flush_batch();
}

// The part of an instance that is drawn: its source rectangle in atlas
// pixels trimmed to what can be visible there, and the matching part of its
// local rectangle (0..w, 0..h before pivot, scale and turn).
struct DrawnPart {
    SDL_FRect source;
    float x0, y0, x1, y1;
};

bool drawn_part(const SpriteRecord& s, const SDL_FRect& src, float w, float h, DrawnPart& out) {
    const CoverageRect whole{src.x + static_cast<float>(s.atlas_x), src.y + static_cast<float>(s.atlas_y), src.w, src.h};
    CoverageRect t;
    if (!coverage_trim(gfx_ctx().atlas.coverage, s.page, whole, &t)) return false;
    out.source = {t.x, t.y, t.w, t.h};
    // The trim is carried over as a fraction. If a 64 pixel source at atlas x 100 is trimmed to x
    // 116 and width 32, and the instance is 32 wide, x0 is 16 / 64 * 32 = 8 and x1 is 24.
    out.x0 = (t.x - whole.x) / whole.w * w;
    out.y0 = (t.y - whole.y) / whole.h * h;
    out.x1 = (t.x + t.w - whole.x) / whole.w * w;
    out.y1 = (t.y + t.h - whole.y) / whole.h * h;
    return true;
}

// A turned quad on the software renderer. SDL draws batched geometry there
// by splitting it into quads: axis-aligned ones become plain copies, turned
// ones go through its triangle filler, which tests every pixel of each
// triangle's bounding box and costs several times a rotated copy. So a
// turned quad is drawn as one rotated copy instead, in its place in the
// order: the same rectangle, flipped by the signs of its scale and turned
// about its pivot, as the corners of the batched quad.
void draw_turned_now(const AtlasPage& page, const DrawnPart& part, const float* f, int32_t tint) {
    // Quads queued earlier must reach the screen before this copy to stay beneath it.
    flush_batch();
    const float px = f[kInstancePivotX], py = f[kInstancePivotY], sx = f[kInstanceScaleX], sy = f[kInstanceScaleY];
    // A negative scale swaps the edges, so the smaller one is the left. For a part from 0 to 10,
    // pivot 4 and scale -2 the edges are 8 and -12: left is -12 and the width 20.
    const float left = std::fmin((part.x0 - px) * sx, (part.x1 - px) * sx);
    const float top = std::fmin((part.y0 - py) * sy, (part.y1 - py) * sy);
    const SDL_FRect dst{f[kInstanceX] + px + left, f[kInstanceY] + py + top, std::fabs((part.x1 - part.x0) * sx),
                        std::fabs((part.y1 - part.y0) * sy)};
    // SDL takes the centre relative to the corner of `dst`. With left = -12 the pivot lies 12 to
    // the right of it, which is x plus pivot on screen.
    const SDL_FPoint centre{-left, -top};
    int flip = SDL_FLIP_NONE;
    if (sx < 0) flip |= SDL_FLIP_HORIZONTAL;
    if (sy < 0) flip |= SDL_FLIP_VERTICAL;
    const SDL_FColor colour = tint_colour(tint);
    SDL_SetTextureColorModFloat(page.texture, colour.r, colour.g, colour.b);
    SDL_SetTextureAlphaModFloat(page.texture, colour.a);
    SDL_SetTextureBlendMode(page.texture, SDL_BLENDMODE_BLEND);
    SDL_RenderTextureRotated(R(), page.texture, &part.source, &dst, f[kInstanceRotation], &centre,
                             static_cast<SDL_FlipMode>(flip));
}

void add_instance(const int32_t* i32, const float* f32, int32_t i) {
    const int32_t* ints = i32 + instance_i32(i);
    const float* f = f32 + instance_f32(i);
    SpriteRecord* s = sprite_for(ints[kInstanceHandle]);
    if (s == nullptr) return;
    // The flush has to come before the page is switched, since flush_batch finds its texture
    // through batch_page.
    if (s->page != D().batch_page) flush_batch();
    D().batch_page = s->page;
    const float w = f[kInstanceWidth], h = f[kInstanceHeight];
    SDL_FRect src;
    if (w <= 0 || h <= 0 || f[kInstanceScaleX] == 0 || f[kInstanceScaleY] == 0 || !map_source(*s, f, src)) return;
    const AtlasPage* page = gfx_atlas_page(s->page);
    if (page == nullptr) return;
    // Only the part of the cell that can show anything is drawn.
    DrawnPart part;
    if (!drawn_part(*s, src, w, h, part)) return;
    const float px = f[kInstancePivotX], py = f[kInstancePivotY], sx = f[kInstanceScaleX], sy = f[kInstanceScaleY];
    const float theta = f[kInstanceRotation] * 0.017453292f;
    const float c = std::cos(theta), sn = std::sin(theta);
    // A rotation of 0 gives exactly sine 0 and cosine 1, so upright sprites stay in the batch. Any
    // other result counts as turned, a half turn included.
    if (D().software && (sn != 0.0f || c != 1.0f)) {
        draw_turned_now(*page, part, f, ints[kInstanceTint]);
        return;
    }
    const float corners[4][2] = {{part.x0, part.y0}, {part.x1, part.y0}, {part.x1, part.y1}, {part.x0, part.y1}};
    SDL_FPoint pos[4];
    for (int k = 0; k < 4; ++k) {
        // Each corner is scaled and turned about the pivot, which itself stays at position plus
        // pivot. With x 100, pivot 10, scale 2 and no turn, the corner at 0 lands at 100 + 10 - 20
        // = 90.
        const float dx = (corners[k][0] - px) * sx, dy = (corners[k][1] - py) * sy;
        pos[k] = {f[kInstanceX] + px + dx * c - dy * sn, f[kInstanceY] + py + dx * sn + dy * c};
    }
    const float pw = static_cast<float>(page->packer.width), ph = static_cast<float>(page->packer.height);
    // Atlas pixels become fractions of the page: x 512 on a page 2048 wide gives 0.25.
    const float u0 = part.source.x / pw, v0 = part.source.y / ph;
    const float u1 = (part.source.x + part.source.w) / pw, v1 = (part.source.y + part.source.h) / ph;
    const SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    add_quad(pos, tint_colour(ints[kInstanceTint]), uv);
}

// One edge of a rectangle in output pixels as a renderer filling by pixel
// centres places it: the first pixel whose centre lies past it.
float pixel_edge(float logical, float scale) { return std::ceil(logical * scale - 0.5f); }

// The rectangle to hand SDL's software renderer for `rect`. It scales the
// position and the size to output pixels and truncates each on its own, so
// the far edge can fall up to two pixels short: two rectangles meant to
// overlap by a logical unit (a rounded rectangle's middle and its side
// strips) left a column of the scene showing between them at 1024 x 768 and
// 1366 x 768. Both edges are placed as a pixel-centre fill places them, then
// handed over half a pixel inside, where the truncation lands on them. A
// rectangle that covers no pixel centre keeps one pixel, as before.
SDL_FRect software_fill_rect(const SDL_FRect& rect) {
    SDL_FRect area{};
    SDL_GetRenderLogicalPresentationRect(R(), &area);
    int lw = 0, lh = 0;
    SDL_RendererLogicalPresentation mode = SDL_LOGICAL_PRESENTATION_DISABLED;
    SDL_GetRenderLogicalPresentation(R(), &lw, &lh, &mode);
    float user_x = 1.0f, user_y = 1.0f;
    SDL_GetRenderScale(R(), &user_x, &user_y);
    // Output pixels per logical unit: the renderer's own scale times the presented area over the
    // logical size. An area 1024 wide for 1280 units gives 0.8.
    const float sx = user_x * (mode != SDL_LOGICAL_PRESENTATION_DISABLED && lw > 0 ? area.w / static_cast<float>(lw) : 1.0f);
    const float sy = user_y * (mode != SDL_LOGICAL_PRESENTATION_DISABLED && lh > 0 ? area.h / static_cast<float>(lh) : 1.0f);
    // Without a usable positive scale, NaN included, the rectangle is passed on unchanged, since
    // the result is divided by it.
    if (!(sx > 0.0f) || !(sy > 0.0f)) return rect;
    // Wholly left of or above the canvas: SDL clips it away as it is.
    const float far_x = pixel_edge(rect.x + rect.w, sx), far_y = pixel_edge(rect.y + rect.h, sy);
    if (far_x <= 0.0f || far_y <= 0.0f) return rect;
    // Nothing left of or above the canvas shows: edges start at pixel 0,
    // where truncation and flooring agree.
    const float x0 = std::fmax(0.0f, pixel_edge(rect.x, sx)), y0 = std::fmax(0.0f, pixel_edge(rect.y, sy));
    const float x1 = std::fmax(x0 + 1.0f, far_x), y1 = std::fmax(y0 + 1.0f, far_y);
    // At scale 0.8, x 11 and width 5 give edges at pixels 9 and 13. SDL gets 9.5 / 0.8 and 4.5 /
    // 0.8, scales them back to 9.5 and 4.5 and truncates to 9 and 4. The plain rectangle would
    // start at 8.8 and fill pixels 8 to 11.
    return {(x0 + 0.5f) / sx, (y0 + 0.5f) / sy, (x1 - x0 + 0.5f) / sx, (y1 - y0 + 0.5f) / sy};
}

void fill_rect_now(const float* r) {
    if (r[kRectWidth] <= 0 || r[kRectHeight] <= 0) return;
    // An opaque colour blends to itself: filling without blending gives the
    // same pixels, and on the software renderer it is a plain fill instead
    // of a blend of every pixel (the interface's panels are large).
    const Uint8 alpha = byte_of(r[kRectColour + kColourAlpha]);
    SDL_SetRenderDrawBlendMode(R(), alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(R(), byte_of(r[kRectColour + kColourRed]), byte_of(r[kRectColour + kColourGreen]), byte_of(r[kRectColour + kColourBlue]), alpha);
    const SDL_FRect rect{r[kRectX], r[kRectY], r[kRectWidth], r[kRectHeight]};
    if (D().software) {
        const SDL_FRect snapped = software_fill_rect(rect);
        SDL_RenderFillRect(R(), &snapped);
    } else {
        SDL_RenderFillRect(R(), &rect);
    }
}

// The page a rectangle borrows its white texel from, or -1.
int32_t page_for_rect(const int32_t* i32, const GfxCounts& c, int32_t from) {
    // Staying on the current page lets the rectangle join the open batch without a flush.
    if (D().batch_page >= 0) return D().batch_page;
    const int32_t end = from + kLookAhead < c.order ? from + kLookAhead : c.order;
    for (int32_t n = from; n < end; ++n) {
        const int32_t entry = i32[order_i32(n)];
        const int32_t kind = entry / kOrderKindScale, index = entry % kOrderKindScale;
        // Further rectangles have no page of their own, so the search passes over them to the next
        // run.
        if (entry >= 0 && kind == kKindRect && index < c.rects) continue;
        // The rectangle takes the page of that run's first sprite, so both can go out in one call.
        // Indices are checked before use because they come from the submitted arrays.
        if (entry >= 0 && kind == kKindRun && index < c.runs && i32[run_i32(index) + 1] > 0) {
            const int32_t first = i32[run_i32(index)];
            if (first >= 0 && first < c.instances) {
                const SpriteRecord* s = sprite_for(i32[instance_i32(first)]);
                if (s != nullptr) return s->page;
            }
        }
        // Text, lines and clip changes end the batch anyway, so nothing is gained by looking past
        // them. A run that offers no sprite ends the search too, and the fallback's page is used.
        break;
    }
    const SpriteRecord* fallback = gfx_fallback_sprite();
    return fallback != nullptr ? fallback->page : -1;
}

void add_rect(const int32_t* i32, const float* f32, const GfxCounts& c, int32_t j, int32_t n) {
    const float* r = f32 + rect_f32(j);
    // SDL's software renderer would draw a rectangle quad as the white texel
    // stretched over it, a scaled blit; filling it directly draws the same
    // colour several times faster. Geometry is drawn quad by quad there
    // anyway, so nothing is lost by leaving the batch.
    if (gfx_ctx().settings.one_call_per_quad || D().software) {
        flush_batch();
        fill_rect_now(r);
        return;
    }
    // The search starts after this rectangle's own entry, n.
    const int32_t page_index = page_for_rect(i32, c, n + 1);
    const AtlasPage* page = gfx_atlas_page(page_index);
    if (page == nullptr) {
        fill_rect_now(r);
        return;
    }
    if (page_index != D().batch_page) flush_batch();
    D().batch_page = page_index;
    const float pw = static_cast<float>(page->packer.width), ph = static_cast<float>(page->packer.height);
    // The four corners share the centre of one white texel, so the quad samples plain white and
    // shows the vertex colour. The half pixel keeps the sample off the texel's border.
    const SDL_FPoint texel{(static_cast<float>(page->white_x) + 0.5f) / pw, (static_cast<float>(page->white_y) + 0.5f) / ph};
    const SDL_FPoint pos[4] = {{r[kRectX], r[kRectY]}, {r[kRectX] + r[kRectWidth], r[kRectY]}, {r[kRectX] + r[kRectWidth], r[kRectY] + r[kRectHeight]}, {r[kRectX], r[kRectY] + r[kRectHeight]}};
    const SDL_FPoint uv[4] = {texel, texel, texel, texel};
    add_quad(pos, SDL_FColor{r[kRectColour + kColourRed], r[kRectColour + kColourGreen], r[kRectColour + kColourBlue], r[kRectColour + kColourAlpha]}, uv);
}

void draw_sprite_now(const int32_t* i32, const float* f32, int32_t i);

void batch_run(const int32_t* i32, const float* f32, const GfxCounts& c, int32_t r) {
    const int32_t* run = i32 + run_i32(r);
    const int32_t clip = run[kRunClip];
    if (clip != -1) {
        // Quads already queued belong under the previous clip, so they are drawn before it
        // changes. A clip of -1 means the run has none and can stay in the running batch.
        flush_batch();
        if (clip >= 0 && clip < c.clips) {
            // The run's clip is cut by the stack but not pushed onto it, so apply_top below is
            // enough to restore the earlier state.
            const ClipRect rect = clamped_clip(f32 + clip_f32(clip));
            apply_clip(&rect);
        }
        D().batch_page = -1;
    }
    // The range is cut to the submitted instances, and indices below 0 are passed over, so a run
    // starting at -2 still draws from instance 0.
    for (int32_t i = run[kRunFirst]; i < run[kRunFirst] + run[kRunCount] && i < c.instances; ++i) {
        if (i < 0) continue;
        if (gfx_ctx().settings.one_call_per_quad) {
            draw_sprite_now(i32, f32, i);
        } else {
            add_instance(i32, f32, i);
        }
    }
    if (clip != -1) {
        flush_batch();
        apply_top();
        D().batch_page = -1;
    }
}

// Consumes the run and rectangle entries starting at n; returns the next entry.
int32_t geometry_batcher(const int32_t* i32, const float* f32, const GfxCounts& c, int32_t n) {
    build_indices();
    for (; n < c.order; ++n) {
        const int32_t entry = i32[order_i32(n)];
        if (entry < 0) break;
        const int32_t kind = entry / kOrderKindScale, index = entry % kOrderKindScale;
        if (kind == kKindRun && index < c.runs) {
            batch_run(i32, f32, c, index);
        } else if (kind == kKindRect && index < c.rects) {
            add_rect(i32, f32, c, index, n);
        } else {
            // The entry is left to `ordered`, which continues from the returned index. `ordered`
            // calls this only on a valid run or rectangle, so at least one entry is consumed and
            // its loop moves on.
            break;
        }
    }
    // What follows, such as text, is drawn directly, so the batch has to be on screen first.
    flush_batch();
    D().batch_page = -1;
    return n;
}

double needed_multiplier(const SpriteRecord& s, const float* f) {
    // Compares the drawn size with the logical size of the source. A 64 unit source drawn 64 wide
    // at scale 2.5 needs 2.5. A shrunken sprite, or a result that is not finite, counts as 1.
    const double sw = f[kInstanceSourceWidth] > 0 ? static_cast<double>(f[kInstanceSourceWidth]) : static_cast<double>(s.logical_width);
    const double sh = f[kInstanceSourceHeight] > 0 ? static_cast<double>(f[kInstanceSourceHeight]) : static_cast<double>(s.logical_height);
    const double m = std::fmax(std::fabs(static_cast<double>(f[kInstanceWidth]) * f[kInstanceScaleX]) / sw, std::fabs(static_cast<double>(f[kInstanceHeight]) * f[kInstanceScaleY]) / sh);
    return std::isfinite(m) && m >= 1.0 ? m : 1.0;
}

void draw_sprite_now(const int32_t* i32, const float* f32, int32_t i) {
    const int32_t* ints = i32 + instance_i32(i);
    const float* f = f32 + instance_f32(i);
    const float w = f[kInstanceWidth], h = f[kInstanceHeight], px = f[kInstancePivotX], py = f[kInstancePivotY], sx = f[kInstanceScaleX], sy = f[kInstanceScaleY];
    if (w <= 0 || h <= 0 || sx == 0 || sy == 0) return;
    SpriteRecord* s = gfx_lookup_sprite(ints[kInstanceHandle]);
    if (s == nullptr) s = gfx_fallback_sprite();
    if (s == nullptr || s->texture == nullptr) return;
    // Scale notes and preparation apply only to sprites with a path. The target size is compared
    // with the one that failed last, so the same failing preparation is not repeated at each draw.
    if (s->path != nullptr) {
        gfx_note_sprite_scale(*s, needed_multiplier(*s, f));
        int32_t W = 0, H = 0;
        gfx_sprite_target(*s, s->sampling_multiplier, W, H);
        if (s->needs_preparation && !(W == s->failed_raster_width && H == s->failed_raster_height)) {
            gfx_prepare_sprite(*s, ints[kInstanceHandle]);
        }
    }
    if (s->resource_surface_generation != gfx_surface_generation() ||
        s->resource_renderer_generation != gfx_renderer_generation()) {
        SDL_Log("Kelvra renderer rejected stale sprite: handle=%d path=%s logical=%dx%d raster=%dx%d backend=%s "
                "surface_generation=%u resource_surface_generation=%u renderer_generation=%u "
                "resource_renderer_generation=%u",
                ints[kInstanceHandle], s->path ? s->path : "<fallback>", s->logical_width, s->logical_height, s->raster_width,
                s->raster_height, "sdl", gfx_surface_generation(), s->resource_surface_generation,
                gfx_renderer_generation(), s->resource_renderer_generation);
        return;
    }
    SDL_FRect src;
    if (!map_source(*s, f, src)) return;
    src.x += static_cast<float>(s->atlas_x);
    src.y += static_cast<float>(s->atlas_y);
    // For positive scales this keeps the pivot in place: x 100, pivot 10 and scale 2 start the
    // rectangle at 90 with its centre 20 inside, at 110 on screen.
    const float apx = std::fabs(px * sx), apy = std::fabs(py * sy);
    const SDL_FRect dst{f[kInstanceX] + px - apx, f[kInstanceY] + py - apy, std::fabs(w * sx), std::fabs(h * sy)};
    const SDL_FPoint centre{apx, apy};
    int flip = SDL_FLIP_NONE;
    if (sx < 0) flip |= SDL_FLIP_HORIZONTAL;
    if (sy < 0) flip |= SDL_FLIP_VERTICAL;
    const auto t = static_cast<uint32_t>(ints[kInstanceTint]);
    SDL_SetTextureColorMod(s->texture, static_cast<Uint8>(t >> 24), static_cast<Uint8>(t >> 16), static_cast<Uint8>(t >> 8));
    SDL_SetTextureAlphaMod(s->texture, static_cast<Uint8>(t));
    SDL_RenderTextureRotated(R(), s->texture, &src, &dst, f[kInstanceRotation], &centre, static_cast<SDL_FlipMode>(flip));
}

void draw_text_item(const int32_t* i32, const float* f32, const uint8_t* u8, const GfxCounts& c, int32_t k) {
    const int32_t* item = i32 + text_i32(k);
    // gfx_draw_text reads up to a zero byte, so the span is checked before its offset becomes a
    // pointer. Font handles start at 1.
    if (item[kTextItemFont] < 1 || u8 == nullptr || !gfx_text_span_valid(i32, c, k)) return;
    const float* f = f32 + text_f32(k);
    gfx_draw_text(item[kTextItemFont], reinterpret_cast<const char*>(u8 + item[kTextItemOffset]), f[kTextItemX], f[kTextItemY], f[kTextItemColour + kColourRed], f[kTextItemColour + kColourGreen], f[kTextItemColour + kColourBlue], f[kTextItemColour + kColourAlpha]);
}

void clear(const float* f32) {
    const GfxDisplay& d = gfx_display();
    // The clear blackens the whole target, including bars outside the logical area, and the fill
    // then colours the logical area. Blending is off so that the colour replaces the black even
    // when its alpha is below 1.
    SDL_SetRenderDrawBlendMode(R(), SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(R(), 0, 0, 0, 255);
    SDL_RenderClear(R());
    SDL_SetRenderDrawColor(R(), byte_of(f32[kClearF32 + kColourRed]), byte_of(f32[kClearF32 + kColourGreen]), byte_of(f32[kClearF32 + kColourBlue]), byte_of(f32[kClearF32 + kColourAlpha]));
    const SDL_FRect all{0, 0, static_cast<float>(d.logical_width), static_cast<float>(d.logical_height)};
    SDL_RenderFillRect(R(), &all);
    SDL_SetRenderDrawBlendMode(R(), SDL_BLENDMODE_BLEND);
}

struct MultiplierPass {
    uint64_t stamp;
};

void note_frame_multiplier(SpriteRecord& s, int32_t, void* context) {
    const auto* pass = static_cast<const MultiplierPass*>(context);
    // The stamp test leaves out sprites this frame did not use, whose multiplier is left over from
    // an earlier one.
    if (s.frame_stamp == pass->stamp && s.frame_multiplier > 1.0) gfx_note_sprite_scale(s, s.frame_multiplier);
}

void resolve_sprites(const int32_t* i32, const float* f32, const GfxCounts& c) {
    for (int32_t i = 0; i < c.instances; ++i) {
        SpriteRecord* s = gfx_lookup_sprite(i32[instance_i32(i)]);
        if (s == nullptr) continue;
        // The first use in a frame resets the sprite's maximum, which relies on
        // gfx_set_frame_stamp giving a new value each frame. Uses needing 1.5 and 3 then lead to a
        // single note of 3.
        if (s->frame_stamp != counters().stamp) {
            s->frame_stamp = counters().stamp;
            s->frame_multiplier = 1.0;
        }
        const double m = needed_multiplier(*s, f32 + instance_f32(i));
        if (m > s->frame_multiplier) s->frame_multiplier = m;
    }
    MultiplierPass pass{counters().stamp};
    gfx_for_each_sprite(note_frame_multiplier, &pass);
}

void unordered(const int32_t* i32, const float* f32, const uint8_t* u8, const GfxCounts& c) {
    // Without an order list the kinds are layered: lines at the bottom, then rectangles, sprites
    // and text. Lines beyond the queue's capacity are left out.
    for (int32_t i = 0; i < c.lines && D().line_count < kMaxLinesAndRects; ++i) {
        for (int k = 0; k < kRecordFloats; ++k) D().lines[D().line_count][k] = f32[line_f32(i) + k];
        ++D().line_count;
    }
    flush_lines();
    for (int32_t j = 0; j < c.rects; ++j) fill_rect_now(f32 + rect_f32(j));
    for (int32_t r = 0; r < c.runs; ++r) {
        const int32_t* run = i32 + run_i32(r);
        const int32_t clip = run[kRunClip];
        if (clip >= 0 && clip < c.clips) {
            const ClipRect rect = clamped_clip(f32 + clip_f32(clip));
            apply_clip(&rect);
        }
        // A run with a negative start draws nothing here, unlike in batch_run, which passes over
        // the negative indices.
        for (int32_t i = run[kRunFirst]; i >= 0 && i < run[kRunFirst] + run[kRunCount] && i < c.instances; ++i) draw_sprite_now(i32, f32, i);
        if (clip != -1) apply_top();
    }
    for (int32_t k = 0; k < c.texts; ++k) draw_text_item(i32, f32, u8, c, k);
}

void ordered(const int32_t* i32, const float* f32, const uint8_t* u8, const GfxCounts& c) {
    bool last_line = false;
    // The loop has no step of its own: each branch must advance n, or it would never end.
    for (int32_t n = 0; n < c.order;) {
        const int32_t entry = i32[order_i32(n)];
        const int32_t kind = entry / kOrderKindScale, index = entry % kOrderKindScale;
        // Division rounds toward zero, so a small negative entry would look like kind 0; negative
        // entries are passed over before the kind is used.
        if (entry < 0) {
            ++n;
            continue;
        }
        switch (kind) {
            case kKindLine:
                if (index < c.lines) {
                    // When the queue is full, further lines are dropped until something flushes
                    // it.
                    if (D().line_count < kMaxLinesAndRects) {
                        for (int k = 0; k < kRecordFloats; ++k) D().lines[D().line_count][k] = f32[line_f32(index) + k];
                        ++D().line_count;
                    }
                    last_line = true;
                }
                ++n;
                break;
            case kKindRun:
            case kKindRect:
                if ((kind == kKindRun && index < c.runs) || (kind == kKindRect && index < c.rects)) {
                    // The lines came earlier in the list, so they are drawn before the geometry
                    // that has to cover them.
                    if (last_line) flush_lines();
                    n = geometry_batcher(i32, f32, c, n);
                    last_line = false;
                } else {
                    ++n;
                }
                break;
            case kKindText:
                if (index < c.texts) {
                    if (last_line) flush_lines();
                    draw_text_item(i32, f32, u8, c, index);
                    last_line = false;
                }
                ++n;
                break;
            case kKindClipPush:
                if (index < c.clips) {
                    // Queued lines still belong to the clip in force before this entry. No quads
                    // are waiting here, since geometry_batcher flushes before it returns.
                    flush_lines();
                    push_clip(f32, index);
                    last_line = false;
                }
                ++n;
                break;
            case kKindClipPop:
                if (index == 0) {
                    flush_lines();
                    pop_clip();
                    last_line = false;
                }
                ++n;
                break;
            default:
                ++n;
                break;
        }
    }
    // Lines at the end of the list have no later entry to flush them.
    flush_lines();
}

}  // namespace

bool gfx_frame_start() {
    counters().events_processed = true;  // the event pump runs before every submission
    gfx_watch();
    // When restoring fails, drawing and presenting are skipped until a later frame start succeeds.
    D().usable = gfx_restore_resources() != 0;
    const char* name = D().usable ? SDL_GetRendererName(R()) : nullptr;
    D().software = name != nullptr && SDL_strcmp(name, SDL_SOFTWARE_RENDERER) == 0;
    // Clears what an earlier frame may have left, since the scratch state outlives a frame.
    D().line_count = 0;
    D().clip_depth = 0;
    D().batch_quads = 0;
    D().batch_page = -1;
    if (R() != nullptr) {
        // Every frame draws over the whole logical area. Setting the viewport
        // again also makes SDL 3.2's software renderer take a new output size
        // before the frame: without it the first frame after a resize is cut
        // off at the old viewport's height.
        SDL_SetRenderViewport(R(), nullptr);
        SDL_SetRenderClipRect(R(), nullptr);
    }
    if (D().usable) SDL_SetRenderDrawBlendMode(R(), SDL_BLENDMODE_BLEND);
    return D().usable;
}

void gfx_draw_frame(const int32_t* i32, const float* f32, const uint8_t* u8, const GfxCounts& c) {
    if (!D().usable) return;
    counters().geometry_calls = 0;
    // Runs before any drawing, so a sprite's largest use in the frame is noted ahead of its first
    // draw.
    if (c.instances > 0) resolve_sprites(i32, f32, c);
    if (i32[kHeaderFlags] & kFlagClear) clear(f32);
    if (c.order == 0) {
        unordered(i32, f32, u8, c);
    } else {
        ordered(i32, f32, u8, c);
    }
    // Clips pushed but not popped are dropped here, so they do not cut whatever is drawn next.
    D().clip_depth = 0;
    SDL_SetRenderClipRect(R(), nullptr);
}

void gfx_present_frame() {
    if (D().usable) {
        flush_lines();
        // The hook comes before the present because SDL leaves the back buffer's contents
        // undefined afterwards.
        gfx_capture_hook();
        // Decided once, so the three clock readings are either all taken or all left at 0 and
        // unused.
        const bool timed = gfx_overlay_visible() || gfx_timing_switch();
        const uint64_t host_end = timed ? SDL_GetPerformanceCounter() : 0;
        const uint64_t present_start = timed ? SDL_GetPerformanceCounter() : 0;
        D().usable = SDL_RenderPresent(R());
        const uint64_t present_end = timed ? SDL_GetPerformanceCounter() : 0;
        if (!D().usable) SDL_SetError("Frame presentation failed: %s", SDL_GetError());
        // Counts frames handed to SDL, including one whose present was reported as failed.
        ++counters().presented;
        if (timed) gfx_record_frame_timing(host_end, present_start, present_end);
    }
    D().line_count = 0;
    counters().events_processed = false;
}

uint64_t gfx_presented_frames() { return counters().presented; }
int32_t gfx_geometry_calls_last_frame() { return counters().geometry_calls; }
// Read again for each rectangle and each sprite in a run; when on, they are drawn directly and the
// vertex batch stays empty.
void gfx_set_one_call_per_quad(bool on) { gfx_ctx().settings.one_call_per_quad = on; }
void gfx_note_events_processed() { counters().events_processed = true; }
void gfx_set_frame_stamp(uint64_t stamp) { counters().stamp = stamp; }
