/*
 * Sets up the video mode and two frame buffers, then runs the end of each frame. DEMOInitCW
 * chooses the mode, allocates the buffers and starts graphics and video output, in that order,
 * because the later steps use the mode and buffers set earlier. In a frame, DEMOBeforeRender sets
 * the viewport, DEMODoneRender copies the picture to the current buffer and waits for drawing, and
 * DEMOSwapBuffers shows it and switches to the other buffer.
 */
#include "app/Video.h"

#include "app/Application.h"
#include "core/Timer.h"
#include "core/Log.h"
#include "core/Memory.h"
#include "platform/os/os.h"
#include "render/PerfMonitor.h"
#include "platform/gfx/gfx.h"
#include "platform/pad/pad.h"
#include "platform/sysconf/sysconf.h"
#include "platform/video/video.h"

#include <cstdio>
#include <cstring>

namespace
{
vidRenderMode Rmodeobj;
// Null until DEMOSetRenderMode runs, then points at Rmodeobj, so the mode in use can be adjusted
// without touching the mode tables.
const vidRenderMode* Rmode = nullptr;
void* DemoFrameBuffer1 = nullptr;
void* DemoFrameBuffer2 = nullptr;
void* DemoCurrentBuffer = nullptr;
void* DemoFifoBuffer = nullptr;
// Really means not PAL: the EURGB60 and MPAL formats count as true, which selects 60 rather than
// 50 in gleGetDesiredFramerate.
bool isNTSC = true;
int FramerateDivider = 1;
uint32_t PrevRetraceCount = 0;
bool DemoFirstFrame = true;
// Set by a copy and cleared by DEMODoneRender, so a frame copied early is not copied twice.
bool g_copyClear_wasIssued = false;

// 640 * 528 * 2 = 675840 = 0xA5000. This is a minimum: a 640 x 480 picture at 3 bytes a pixel
// would need 921600 and so set the size itself.
const size_t FRAME_BUFFER_BYTES = 0xA5000;
const size_t FIFO_BYTES = 0x40000;

void DEMOConfigureMem()
{
    // The console's buffers held 640 x 528 pixels at 2 bytes; the host's hold
    // 3 bytes a pixel, so they are sized for the larger of the two.
    size_t bytes = vidFrameBufferSize(Rmode);
    if (bytes < FRAME_BUFFER_BYTES)
        bytes = FRAME_BUFFER_BYTES;
    if (!DemoFrameBuffer1)
        DemoFrameBuffer1 = OSMem1Alloc(bytes);
    if (!DemoFrameBuffer2)
        DemoFrameBuffer2 = OSMem1Alloc(bytes);
    std::memset(DemoFrameBuffer1, 0, bytes);
    std::memset(DemoFrameBuffer2, 0, bytes);
    DemoCurrentBuffer = DemoFrameBuffer2;
}

void DEMOInitGX()
{
    const vidRenderMode* m = Rmode;
    gfxSetViewport(0.0f, 0.0f, float(m->fbWidth), float(m->efbHeight), 0.0f, 1.0f);
    gfxSetScissor(0, 0, m->fbWidth, m->efbHeight);
    std::printf("INFO: Rmode: viWidth=%i, viHeight=%i, fbWidth=%i, efbHeight=%i, xfbHeight=%i\n", m->viWidth,
                m->viHeight, m->fbWidth, m->efbHeight, m->xfbHeight);
    const uint32_t lines = gfxSetDispCopyYScale(gfxGetYScaleFactor(m->efbHeight, m->xfbHeight));
    gfxSetDispCopySrc(0, 0, m->fbWidth, m->efbHeight);
    gfxSetDispCopyDst(m->fbWidth, uint16_t(lines));
    gfxSetCopyFilter(m->antiAlias, m->samplePattern, true, m->vFilter);
    gfxSetDispCopyGamma(1.0f);
    if (m->antiAlias)
        gfxSetPixelFormat(GFX_PF_RGB565_Z16, GFX_ZC_LINEAR);
    else
        gfxSetPixelFormat(GFX_PF_RGBA6_Z24, GFX_ZC_LINEAR);
    gfxCopyDisp(DemoFrameBuffer2, true);
    perfMonitorInit();
}

void DEMOStartVI()
{
    vidConfigure(Rmode);
    // The first buffer is shown while drawing starts into the second, so display and drawing begin
    // on different buffers.
    vidSetNextFrameBuffer(DemoFrameBuffer1);
    DemoCurrentBuffer = DemoFrameBuffer2;
    vidFlush();
    vidWaitForRetrace();
    if (Rmode->scanMode == VID_INTERLACE)
        vidWaitForRetrace();
    std::printf("INFO: VIGetTvFormat()=%i, VIGetScanMode()=%i\n", vidGetTvFormat(), vidGetScanMode());
}

// Colour, alpha and depth writes are switched on before the copy. Only alpha is switched off
// afterwards, so the depth mode and colour writes stay on for whatever draws next.
void copyFramebuffer()
{
    gfxSetAlphaUpdate(true);
    gfxSetZMode(true, GFX_LEQUAL, true);
    gfxSetColorUpdate(true);
    gfxCopyDisp(DemoCurrentBuffer, true);
    gfxSetAlphaUpdate(false);
    g_copyClear_wasIssued = true;
}
} // namespace

void DEMOSetRenderMode(const vidRenderMode* mode)
{
    // A mode given by the caller is copied, so it need not outlive the call, and none of the
    // console settings below apply.
    if (mode)
    {
        Rmodeobj = *mode;
        Rmode = &Rmodeobj;
        isNTSC = mode->tvFormat != VID_TV_PAL;
        return;
    }
    const bool progressive = vidGetScanMode() == VID_PROGRESSIVE;
    int format = vidGetTvFormat();
    std::printf("INFO: VIGetTvFormat()=%i, VIGetScanMode()=%i (isProgressive=%i), SCGetEuRgb60Mode()=%i, "
                "SCGetProgressiveMode()=%i\n",
                format, vidGetScanMode(), progressive ? 1 : 0, scGetEuRgb60Mode(), scGetProgressiveMode());
    // Outside NTSC, progressive scan always selects the 60 Hz format, so PAL at 50 Hz remains only
    // for non-progressive output without the EuRgb60 setting.
    if (format != VID_TV_NTSC)
    {
        if (progressive)
        {
            format = VID_TV_EURGB60;
            std::printf("INFO: using PAL60 due to starting game in progressive scanmode\n");
        }
        else if (scGetEuRgb60Mode() == 1)
        {
            format = VID_TV_EURGB60;
            std::printf("INFO: using PAL60 due to SC_EURGB60_MODE_ON\n");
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
    isNTSC = format != VID_TV_PAL;
    vidAdjustForOverscan(chosen, &Rmodeobj, 0, 0);
    Rmode = &Rmodeobj;
    if (scGetAspectRatio() == SC_ASPECT_RATIO_16x9)
    {
        Rmodeobj.viWidth = format == VID_TV_PAL ? 686 : 682;
        // Centres the picture in a width of 720: (720 - 682) / 2 = 19, or 17 for PAL's 686.
        Rmodeobj.viXOrigin = uint16_t((720 - Rmodeobj.viWidth) / 2);
    }
}

void DEMOInitCW(const vidRenderMode* mode)
{
    vidInit();
    padInit();
    DEMOSetRenderMode(mode);
    vidSetWidescreen(scGetAspectRatio() == SC_ASPECT_RATIO_16x9);
    DEMOConfigureMem();
    if (!DemoFifoBuffer)
        DemoFifoBuffer = OSMemFastAlloc(FIFO_BYTES);
    gfxInit();
    DEMOInitGX();
    DEMOStartVI();
    DemoFirstFrame = true;
    PrevRetraceCount = vidGetRetraceCount();
    g_copyClear_wasIssued = false;
}

bool DemoStatEnable = true;

const vidRenderMode* getRenderMode()
{
    return Rmode;
}

bool DEMOIsNTSC()
{
    return isNTSC;
}

void gleSetTVFramerateDivider(int divider)
{
    FramerateDivider = divider;
}

int gleGetTVFramerateDivider()
{
    return FramerateDivider;
}

// With a divider of 2 this gives 30, or 25 for PAL. The divider must not be zero.
float gleGetDesiredFramerate()
{
    return float(isNTSC ? 60 : 50) / float(FramerateDivider);
}

void DEMOBeforeRender()
{
    const vidRenderMode* m = Rmode;
    if (m->fieldRendering)
        gfxSetViewportJitter(0.0f, 0.0f, float(m->fbWidth), float(m->efbHeight), 0.0f, 1.0f, vidGetNextField());
    else
        gfxSetViewport(0.0f, 0.0f, float(m->fbWidth), float(m->efbHeight), 0.0f, 1.0f);
    gfxInvalidateVtxCache();
    gfxInvalidateTexAll();
}

void issueCopyFramebuffer()
{
    // The host has no performance library that could be active.
    copyFramebuffer();
}

bool DEMOWasCopyIssued()
{
    return g_copyClear_wasIssued;
}

void DEMODoneRender(bool printStats)
{
    if (!g_copyClear_wasIssued)
        copyFramebuffer();
    g_copyClear_wasIssued = false;

    uint64_t t = timerStart();
    // Waits for the graphics work, including the copy, so that the swap shows a finished buffer.
    // This wait is timed separately from the retrace wait below.
    gfxDrawDone();
    lastVU1Time = timerStop(t);

    if (DemoStatEnable)
        perfMonitorEnd();
    if (DemoStatEnable && printStats)
    {
        perfMonitorDump();
        uint32_t c[6];
        gfxReadPixMetric(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5]);
        std::printf("----------------------\n");
        std::printf("top_pixels_in  = %7u\n", c[0]);
        std::printf("top_pixels_out = %7u\n", c[1]);
        std::printf("bot_pixels_in  = %7u\n", c[2]);
        std::printf("bot_pixels_out = %7u\n", c[3]);
        std::printf("clr_pixels_in  = %7u\n", c[4]);
        std::printf("copy_clks      = %7u\n", c[5]);
        std::printf("----------------------\n");
        uint32_t m[10];
        gfxReadMemMetric(m);
        static const char* const names[10] = {"cp_req", "tc_req", "cpu_rd_req", "cpu_wr_req", "dsp_req",
                                              "io_req", "vi_req", "pe_req",     "rf_req",     "fi_req"};
        char report[512];
        int at = 0;
        // Each line takes at most 10 + 3 + 10 + 1 = 24 characters, so ten lines need 240 and at
        // stays below the 512 bytes of report.
        for (int i = 0; i < 10; ++i)
            at += std::snprintf(report + at, sizeof(report) - size_t(at), "%s = %7u\n", names[i], m[i]);
        osReport(report);
    }

    t = timerStart();
    DEMOSwapBuffers();
    lastVSyncTime = timerStop(t);

    if (DemoStatEnable)
    {
        gfxClearPixMetric();
        gfxClearMemMetric();
        perfMonitorBegin();
    }
}

void DEMOSwapBuffers()
{
    vidSetNextFrameBuffer(DemoCurrentBuffer);
    // The black screen is lifted with the first swap, when there is a frame to show.
    if (DemoFirstFrame)
    {
        vidSetBlack(false);
        DemoFirstFrame = false;
    }
    vidFlush();
    vidWaitForRetrace();
    // Only a divider of 2 holds frames back. If the count was 100 and is now 101, one more retrace
    // is awaited; if drawing took longer and it is already 102, none is.
    if (FramerateDivider == 2 && vidGetRetraceCount() == PrevRetraceCount + 1)
        vidWaitForRetrace();
    PrevRetraceCount = vidGetRetraceCount();
    // Drawing moves to the buffer that was not just handed to the display.
    DemoCurrentBuffer = DemoCurrentBuffer == DemoFrameBuffer1 ? DemoFrameBuffer2 : DemoFrameBuffer1;
}

void* DEMOGetCurrentBuffer()
{
    return DemoCurrentBuffer;
}
