// The frame's one post-process, a bloom: the bright parts of the finished 3-D
// picture are extracted at a quarter of the window's size, blurred and laid
// back over the whole frame with a screen blend (frame + bloom - frame x
// bloom). It runs on the graphics processor alone: frame-buffer copies into
// two texture buffers and textured quads drawn back into the frame. The 2-D
// overlay calls it between the 3-D scene and its own content.
//
// The top-left quarter of the window serves as scratch for the bright pass
// and the blur; its pixels are saved first and put back before the bloom is
// added, so the finished frame differs from the input by the bloom alone.
#pragma once

#include <cstddef>

// Allocates the two texture buffers for the largest window of the console
// (640 x 528, buffers of 320 x 264 RGBA8 texels). Called once at start-up.
void initBloomEffect();

// Runs the passes on the current frame through eDrawContext::_Current (none:
// nothing happens). The window is gleWindowWidth() x gleWindowHeight(),
// limited to the embedded frame buffer; the buffers grow when a window needs
// more than they hold.
void applyPostProcessFX();

// One quad over (x, y) - (x + w, y + h) with n texture coordinate sets, set i
// running (0, 0) - (s, t) shifted by offsets[i], each reading `map` in one
// combiner stage: the result is the sum of the n taps, each weighed by the
// alpha of constant colour 0.
void drawTn(float x, float y, float w, float h, float s, float t, const float (*offsets)[2], int n, int map);

// The tuning of the passes.
enum
{
    BLOOM_COLOR_FILTER = 80, // bright-pass threshold per channel, of 255
    BLOOM_ALPHA_FILTER = 40, // weight of one blur tap, of 255
    BLOOM_NUM_PASSES = 8,    // blur taps
};
extern const float BLOOM_RADIUS; // blur radius in 2-D overlay units

// What the last applyPostProcessFX used, for tests: the window it covered
// and the size of the bloom textures (a quarter of the window each way).
struct eBloomInfo
{
    int windowWidth, windowHeight;
    int bloomWidth, bloomHeight;
    size_t bufferBytes; // bytes of each texture buffer
};
eBloomInfo getBloomInfo();
