// The render modes the engine chooses from, and their overscan variants.
#include "platform/video/video.h"

// Sample pattern of a mode without anti-aliasing: every sample at the centre.
#define VID_CENTRE_SAMPLES                                                                                             \
    {                                                                                                                  \
        {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, { 6, 6 }               \
    }
#define VID_NO_FILTER {0, 0, 0, 64, 0, 0, 0}
// The weights 16 + 32 + 16 add up to 64, as the single 64 above does, so both filters keep the
// picture's brightness.
#define VID_SOFT_FILTER {16, 0, 0, 32, 0, 0, 16}

// Values are positional and must follow the field order of vidRenderMode. The origin 40 centres
// the picture: 40 + 640 + 40 = 720 samples.
const vidRenderMode vidNtsc480Prog = {VID_TV_NTSC, VID_PROGRESSIVE, 640, 480, 480, 40, 0, 640, 480, VID_XFBMODE_SF,
                                      false, false, VID_CENTRE_SAMPLES, VID_NO_FILTER};
const vidRenderMode vidNtsc480IntDf = {VID_TV_NTSC, VID_INTERLACE, 640, 480, 480, 40, 0, 640, 480, VID_XFBMODE_DF,
                                       false, false, VID_CENTRE_SAMPLES, VID_SOFT_FILTER};
const vidRenderMode vidPal528IntDf = {VID_TV_PAL, VID_INTERLACE, 640, 528, 528, 40, 23, 640, 528, VID_XFBMODE_DF,
                                      false, false, VID_CENTRE_SAMPLES, VID_SOFT_FILTER};
const vidRenderMode vidEurgb60Hz480Prog = {VID_TV_EURGB60, VID_PROGRESSIVE, 640, 480, 480, 40, 0, 640, 480,
                                           VID_XFBMODE_SF, false, false, VID_CENTRE_SAMPLES, VID_NO_FILTER};
const vidRenderMode vidEurgb60Hz480IntDf = {VID_TV_EURGB60, VID_INTERLACE, 640, 480, 480, 40, 0, 640, 480,
                                            VID_XFBMODE_DF, false, false, VID_CENTRE_SAMPLES, VID_SOFT_FILTER};
const vidRenderMode vidMpal480Prog = {VID_TV_MPAL, VID_PROGRESSIVE, 640, 480, 480, 40, 0, 640, 480, VID_XFBMODE_SF,
                                      false, false, VID_CENTRE_SAMPLES, VID_NO_FILTER};
const vidRenderMode vidMpal480IntDf = {VID_TV_MPAL, VID_INTERLACE, 640, 480, 480, 40, 0, 640, 480, VID_XFBMODE_DF,
                                       false, false, VID_CENTRE_SAMPLES, VID_SOFT_FILTER};

// Each field is read before it is written, so in and out may be the same mode.
void vidAdjustForOverscan(const vidRenderMode* in, vidRenderMode* out, uint16_t hor, uint16_t ver)
{
    *out = *in;
    // Margins that would leave no picture are dropped together: hor = 320 on a 640-wide mode
    // returns the plain copy, whatever ver is.
    if (2 * hor >= in->fbWidth || 2 * ver >= in->efbHeight)
        return;
    out->fbWidth = uint16_t(in->fbWidth - 2 * hor);
    out->efbHeight = uint16_t(in->efbHeight - 2 * ver);
    out->xfbHeight = uint16_t(in->xfbHeight - 2 * ver);
    // The origin moves by one margin while the size loses two, which keeps the centre: with hor =
    // 16, 40 becomes 56 and 640 becomes 608, and 56 + 608 + 56 is still 720.
    out->viXOrigin = uint16_t(in->viXOrigin + hor);
    out->viYOrigin = uint16_t(in->viYOrigin + ver);
    out->viWidth = uint16_t(in->viWidth - 2 * hor);
    out->viHeight = uint16_t(in->viHeight - 2 * ver);
}

// Rows are packed without padding, so 640 x 528 takes 1,013,760 bytes. vidQueueShot copies this
// many from the shown buffer, which must therefore be at least as large as the mode in use
// requires.
size_t vidFrameBufferSize(const vidRenderMode* mode)
{
    return size_t(mode->fbWidth) * mode->xfbHeight * 3;
}
