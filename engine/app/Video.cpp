/*
 * Brings up the television output and the graphics processor, then carries each drawn frame to the
 * screen through two frame buffers. DEMOInitCW runs first: it picks a render mode, sizes the
 * buffers from it and starts the display. After that a frame goes through DEMOBeforeRender, the
 * drawing, DEMODoneRender and, from there, DEMOSwapBuffers, which also paces the loop on the
 * vertical retrace. All of them share g_video, whose currentBuffer is the buffer being filled
 * while the other one is shown.
 */
#include "engine/app/Video.h"

#include "engine/app/Application.h"
#include "engine/app/FrameGlue.h"
#include "engine/core/Timer.h"
#include "engine/core/Log.h"
#include "engine/core/Memory.h"
#include "platform/os/os.h"
#include "engine/render/PerfMonitor.h"
#include "platform/gfx/gfx.h"
#include "platform/pad/pad.h"
#include "platform/sysconf/sysconf.h"
#include "platform/video/video.h"

#include <cstdio>
#include <cstring>

namespace
{
// The video set-up and the frame buffers. It lives as long as the program:
// the video starts once and the buffers swap every frame.
struct VideoState
{
    vidRenderMode renderModeObj = {};
    // Null until DEMOSetRenderMode has run, then points at renderModeObj, so a caller's mode need
    // not outlive the call.
    const vidRenderMode* renderMode = nullptr;
    void* frameBuffer1 = nullptr;
    void* frameBuffer2 = nullptr;
    void* currentBuffer = nullptr;
    void* fifoBuffer = nullptr;
    bool isNTSC = true;
    int framerateDivider = 1;
    uint32_t prevRetraceCount = 0;
    bool firstFrame = true;
    // Set by a copy, cleared by DEMODoneRender; it keeps a frame copied early from being copied a
    // second time.
    bool copyClearWasIssued = false;
    bool statEnable = true; // the per-frame performance statistics
};
VideoState g_video;

const size_t FRAME_BUFFER_BYTES = 0xA5000;
const size_t FIFO_BYTES = 0x40000;

void DEMOConfigureMem()
{
    // The console's buffers held 640 x 528 pixels at 2 bytes; the host's hold
    // 3 bytes a pixel, so they are sized for the larger of the two.
    size_t bytes = vidFrameBufferSize(g_video.renderMode);
    // The old size is a floor: 640 x 480 at 3 bytes takes 921600 bytes and passes it, while a
    // smaller picture still gets 675840.
    if (bytes < FRAME_BUFFER_BYTES)
        bytes = FRAME_BUFFER_BYTES;
    if (!g_video.frameBuffer1)
        g_video.frameBuffer1 = OSMem1Alloc(bytes);
    if (!g_video.frameBuffer2)
        g_video.frameBuffer2 = OSMem1Alloc(bytes);
    std::memset(g_video.frameBuffer1, 0, bytes);
    std::memset(g_video.frameBuffer2, 0, bytes);
    g_video.currentBuffer = g_video.frameBuffer2;
}

void DEMOInitGX()
{
    const vidRenderMode* m = g_video.renderMode;
    gfxSetViewport(0.0f, 0.0f, float(m->fbWidth), float(m->efbHeight), 0.0f, 1.0f);
    gfxSetScissor(0, 0, m->fbWidth, m->efbHeight);
    informationf("INFO: Rmode: viWidth=%i, viHeight=%i, fbWidth=%i, efbHeight=%i, xfbHeight=%i", m->viWidth,
                 m->viHeight, m->fbWidth, m->efbHeight, m->xfbHeight);
    // The vertical scale stretches efbHeight lines towards xfbHeight; the line count that results,
    // not xfbHeight itself, becomes the height of the copy's destination.
    const uint32_t lines = gfxSetDispCopyYScale(gfxGetYScaleFactor(m->efbHeight, m->xfbHeight));
    gfxSetDispCopySrc(0, 0, m->fbWidth, m->efbHeight);
    gfxSetDispCopyDst(m->fbWidth, uint16_t(lines));
    gfxSetCopyFilter(m->antiAlias, m->samplePattern, true, m->vFilter);
    gfxSetDispCopyGamma(1.0f);
    // Antialiasing goes with the smaller format, 16-bit colour and 16-bit depth without alpha;
    // otherwise colour keeps 6 bits a channel with alpha, and depth 24.
    if (m->antiAlias)
        gfxSetPixelFormat(GFX_PF_RGB565_Z16, GFX_ZC_LINEAR);
    else
        gfxSetPixelFormat(GFX_PF_RGBA6_Z24, GFX_ZC_LINEAR);
    gfxCopyDisp(g_video.frameBuffer2, true);
    perfMonitorInit();
}

void DEMOStartVI()
{
    vidConfigure(g_video.renderMode);
    vidSetNextFrameBuffer(g_video.frameBuffer1);
    g_video.currentBuffer = g_video.frameBuffer2;
    vidFlush();
    vidWaitForRetrace();
    // An interlaced picture is two fields, one a retrace, so a second wait lets both go by.
    if (g_video.renderMode->scanMode == VID_INTERLACE)
        vidWaitForRetrace();
    informationf("INFO: VIGetTvFormat()=%i, VIGetScanMode()=%i", vidGetTvFormat(), vidGetScanMode());
}

// Colour, alpha and depth writes are switched on first because the copy also clears the drawing
// buffer for the next frame. Alpha writes are left off afterwards, so drawing that needs them must
// turn them on.
void copyFramebuffer()
{
    gfxSetAlphaUpdate(true);
    gfxSetZMode(true, GFX_LEQUAL, true);
    gfxSetColorUpdate(true);
    gfxCopyDisp(g_video.currentBuffer, true);
    gfxSetAlphaUpdate(false);
    g_video.copyClearWasIssued = true;
}
} // namespace

// A given mode is taken as it is, without the overscan and wide-screen changes below. With null,
// the mode comes from the console's TV format, scan mode and settings.
void DEMOSetRenderMode(const vidRenderMode* mode)
{
    if (mode)
    {
        g_video.renderModeObj = *mode;
        g_video.renderMode = &g_video.renderModeObj;
        g_video.isNTSC = mode->tvFormat != VID_TV_PAL;
        return;
    }
    const bool progressive = vidGetScanMode() == VID_PROGRESSIVE;
    int format = vidGetTvFormat();
    informationf("INFO: VIGetTvFormat()=%i, VIGetScanMode()=%i (isProgressive=%i), SCGetEuRgb60Mode()=%i, "
                 "SCGetProgressiveMode()=%i",
                 format, vidGetScanMode(), progressive ? 1 : 0, scGetEuRgb60Mode(), scGetProgressiveMode());
    if (format != VID_TV_NTSC)
    {
        if (progressive)
        {
            format = VID_TV_EURGB60;
            informationf("INFO: using PAL60 due to starting game in progressive scanmode");
        }
        else if (scGetEuRgb60Mode() == 1)
        {
            format = VID_TV_EURGB60;
            informationf("INFO: using PAL60 due to SC_EURGB60_MODE_ON");
        }
    }
    const vidRenderMode* chosen = nullptr;
    switch (format)
    {
    case VID_TV_NTSC:
        chosen = progressive ? &vidNtsc480Prog : &vidNtsc480IntDf;
        break;
    case VID_TV_PAL:
        chosen = progressive ? &vidEurgb60Hz480Prog : &vidPal528IntDf;
        break;
    case VID_TV_EURGB60:
        chosen = progressive ? &vidEurgb60Hz480Prog : &vidEurgb60Hz480IntDf;
        break;
    case VID_TV_MPAL:
        chosen = progressive ? &vidMpal480Prog : &vidMpal480IntDf;
        break;
    default:
        errorf("DEMOInit: invalid TV format\n");
    }
    // This really tells 60 Hz from 50 Hz: EURGB60 counts as NTSC here, and gleGetDesiredFramerate
    // relies on that.
    g_video.isNTSC = format != VID_TV_PAL;
    vidAdjustForOverscan(chosen, &g_video.renderModeObj, 0, 0);
    g_video.renderMode = &g_video.renderModeObj;
    // Must follow vidAdjustForOverscan, which fills renderModeObj. The wider picture is centred in
    // 720: a width of 686 starts at 17, and 682 at 19.
    if (scGetAspectRatio() == SC_ASPECT_RATIO_16x9)
    {
        g_video.renderModeObj.viWidth = format == VID_TV_PAL ? 686 : 682;
        g_video.renderModeObj.viXOrigin = uint16_t((720 - g_video.renderModeObj.viWidth) / 2);
    }
}

// The order matters: the mode gives the buffer size, and DEMOInitGX already copies into the second
// buffer, so both must exist before it.
void DEMOInitCW(const vidRenderMode* mode)
{
    vidInit();
    padInit();
    DEMOSetRenderMode(mode);
    vidSetWidescreen(scGetAspectRatio() == SC_ASPECT_RATIO_16x9);
    DEMOConfigureMem();
    if (!g_video.fifoBuffer)
        g_video.fifoBuffer = OSMemFastAlloc(FIFO_BYTES);
    gfxInit();
    DEMOInitGX();
    DEMOStartVI();
    g_video.firstFrame = true;
    g_video.prevRetraceCount = vidGetRetraceCount();
    g_video.copyClearWasIssued = false;
}

void DEMOSetStatEnable(bool on)
{
    g_video.statEnable = on;
}

const vidRenderMode* getRenderMode()
{
    return g_video.renderMode;
}

bool DEMOIsNTSC()
{
    return g_video.isNTSC;
}

void gleSetTVFramerateDivider(int divider)
{
    g_video.framerateDivider = divider;
}

int gleGetTVFramerateDivider()
{
    return g_video.framerateDivider;
}

// With a divider of 2 this gives 30 at 60 Hz and 25 at 50 Hz. The divider must not be 0.
float gleGetDesiredFramerate()
{
    return float(g_video.isNTSC ? 60 : 50) / float(g_video.framerateDivider);
}

void DEMOBeforeRender()
{
    const vidRenderMode* m = g_video.renderMode;
    // With field rendering the viewport is shifted to suit the field shown next.
    if (m->fieldRendering)
        gfxSetViewportJitter(0.0f, 0.0f, float(m->fbWidth), float(m->efbHeight), 0.0f, 1.0f, vidGetNextField());
    else
        gfxSetViewport(0.0f, 0.0f, float(m->fbWidth), float(m->efbHeight), 0.0f, 1.0f);
    gfxInvalidateVtxCache();
    gfxInvalidateTexAll();
}

// Lets a caller copy before DEMODoneRender, which then skips its own copy. Call it once a frame at
// most, as the copy clears what was drawn.
void issueCopyFramebuffer()
{
    // The host has no performance library that could be active.
    copyFramebuffer();
}

bool DEMOWasCopyIssued()
{
    return g_video.copyClearWasIssued;
}

void DEMODoneRender(bool printStats)
{
    if (!g_video.copyClearWasIssued)
        copyFramebuffer();
    g_video.copyClearWasIssued = false;

    uint64_t t = timerStart();
    // Waits until the graphics processor has finished, so the swap never shows a half-written
    // buffer.
    gfxDrawDone();
    g_application.lastVU1Time = timerStop(t);

    if (g_video.statEnable)
        perfMonitorEnd();
    if (g_video.statEnable && printStats)
    {
        perfMonitorDump();
        uint32_t c[6];
        gfxReadPixMetric(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5]);
        informationf("----------------------");
        informationf("top_pixels_in  = %7u", c[0]);
        informationf("top_pixels_out = %7u", c[1]);
        informationf("bot_pixels_in  = %7u", c[2]);
        informationf("bot_pixels_out = %7u", c[3]);
        informationf("clr_pixels_in  = %7u", c[4]);
        informationf("copy_clks      = %7u", c[5]);
        informationf("----------------------");
        uint32_t m[10];
        gfxReadMemMetric(m);
        // The names must stay in the order in which gfxReadMemMetric fills the array. A line takes
        // at most 24 characters, so ten fit easily in the report.
        static const char* const names[10] = {"cp_req", "tc_req", "cpu_rd_req", "cpu_wr_req", "dsp_req",
                                              "io_req", "vi_req", "pe_req",     "rf_req",     "fi_req"};
        char report[512];
        int at = 0;
        for (int i = 0; i < 10; ++i)
            at += std::snprintf(report + at, sizeof(report) - size_t(at), "%s = %7u\n", names[i], m[i]);
        osReport(report);
    }

    t = timerStart();
    DEMOSwapBuffers();
    g_application.lastVSyncTime = timerStop(t);

    if (g_video.statEnable)
    {
        // Counting restarts after the swap, which keeps the retrace wait out of the next frame's
        // figures.
        gfxClearPixMetric();
        gfxClearMemMetric();
        perfMonitorBegin();
    }
}

void DEMOSwapBuffers()
{
    vidSetNextFrameBuffer(g_video.currentBuffer);
    // The player's picture position (the options screen's rows).
    vidSetPictureOffset(g_frameGlue.___xofs, g_frameGlue.___yofs);
    if (g_video.firstFrame)
    {
        // Done before vidFlush, so the blanking ends together with the first finished picture.
        vidSetBlack(false);
        g_video.firstFrame = false;
    }
    vidFlush();
    vidWaitForRetrace();
    // Holds each picture for two retraces: if the last swap ended at count 100 and this is 101, it
    // waits for 102. A late frame already at 102 waits no more.
    if (g_video.framerateDivider == 2 && vidGetRetraceCount() == g_video.prevRetraceCount + 1)
        vidWaitForRetrace();
    g_video.prevRetraceCount = vidGetRetraceCount();
    // Swapped only after the retrace; earlier, the next frame would be copied into the buffer
    // still on screen.
    g_video.currentBuffer = g_video.currentBuffer == g_video.frameBuffer1 ? g_video.frameBuffer2 : g_video.frameBuffer1;
}

void* DEMOGetCurrentBuffer()
{
    return g_video.currentBuffer;
}
