// The vector picture: the beam's segments drawn at any resolution, the way
// the console's own monitor showed them, beside the exact 320x240 path.
//
// The beam hands every segment it draws to the rasterizer; the same
// segments are recorded here, frame by frame, and drawn on demand into a
// picture of any size: the beam area (X 0-32999, Y 0-40999, portrait 33:41)
// fitted into the picture keeping its aspect, centred, black around it;
// anti-aliased lines with round ends whose width scales with the picture;
// light that adds up where lines cross and saturates at white; a trail
// behind what moves; and an optional soft glow around bright lines. The
// trail is a setting: by default the monitor's (the frame just drawn at
// full brightness, the ones before it fading fast, so that a moving shape
// stays a sharp shape with a faint streak behind it), or the long trail of
// the 320x240 path (a segment drawn at value v shows v, v - 32, v - 64, ...
// in the frames that follow, v being what the rasterizer writes for its
// intensity). The same recorded segments give the same picture on every run.
//
// Nothing here knows of a window: any platform draws with it through the
// picture function the front end hands over (platform_set_picture).
#pragma once

#include <cstdint>
#include <vector>

// The most frames a segment's light lasts: with the long trail it shows in
// the frame that drew it and fades over the 8 after it (254, the brightest
// value, is gone, below 32, after 8 fades of 32).
inline constexpr int VECTOR_AFTERGLOW_FRAMES = 9;

// How long a segment's light lasts (vector_set_trail).
enum class vector_trail : uint8_t {
    short_trail,  // the monitor's: the last frame at full light, older ones faint and gone after 3 (the default)
    long_trail,   // the 320x240 path's ladder: v - 32 a frame, over up to 8 frames
};

// The trail of every picture drawn from now on; a front end's setting (a
// key, a core option). Pictures already drawn, and the recorded segments,
// are not affected. Pictures start with vector_trail::short_trail.
void vector_set_trail(vector_trail trail);
vector_trail vector_get_trail();

// How many frames, the newest included, light the picture with the trail in
// use: a picture drawn from that many recorded frames is the whole picture
// (the rewind plays that many again to show a frame with its trail).
int vector_trail_frames();

struct vector_options {
    bool glow = true;          // the soft halo around bright lines
    int beam_width_milli = 0;  // beam width in thousandths of the picture's height; 0 = the default (about 1/300)
};

// Forgets every recorded segment: the picture is black until the next ones
// (a reset of the machine, a state loaded, a new image).
void vector_clear();

// Records one segment of the current frame, in beam units, with the
// intensity the beam hands to the rasterizer.
void vector_add_segment(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t intensity);

// Ends the current frame: its segments join the afterglow and start to fade.
void vector_end_frame();

// One recorded segment as the picture keeps it: beam units (clipped ends
// may fall between whole units) and the value the exact path writes.
struct vector_recorded_segment {
    float x0, y0, x1, y1;
    uint8_t value;
};

// The ended frames a picture is drawn from, oldest first, at most
// VECTOR_AFTERGLOW_FRAMES: what a front end keeps with a state, so that a
// state loaded continues the trail. `frames` is refilled (its buffers are
// reused); a frame being drawn is not part of it.
void vector_get_recent(std::vector<std::vector<vector_recorded_segment>>& frames);

// Puts `frames` (oldest first; only the newest VECTOR_AFTERGLOW_FRAMES are
// kept) in place of the recorded frames, as if they had just ended one after
// another: the next picture is the one those frames gave.
void vector_set_recent(const std::vector<std::vector<vector_recorded_segment>>& frames);

// Draws the recorded frames into `pixels` (0x00RRGGBB, `stride` pixels per
// row, `width` x `height`). Writes every pixel of that rectangle and nothing
// outside it; a zero or negative size writes nothing.
void vector_render(uint32_t* pixels, int width, int height, int stride, const vector_options& options);
