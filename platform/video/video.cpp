// Host video output: the state of the shown frame, the options and the
// retraces (their pacing is videoPacing.cpp). The frame shown at a retrace
// goes to the sinks: the PNG sink (videoPng.cpp) when the shot options
// select it, the window (videoWindow.cpp) when one is open.
#include "platform/video/videoInternal.h"
#include "platform/video/videoWindow.h"

#include "platform/os/os.h"
#include "platform/os/osFile.h"

#include "platform/gfx/gfxStats.h"
#include "platform/gfx/gfxThreads.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <strings.h>

vidState vidG;

namespace {
vidState& v = vidG;

// One line of the pixel work of the frame the last display copy ended. The
// file is opened at the first line (emptied, unless a reset game goes on
// counting its frames) and each line reaches it at once; the first failure
// ends the file, and the run's end tells it.
void writeStats(uint32_t frame)
{
    if (v.statsError)
        return;
    if (!v.statsFile && !(v.statsFile = osOpenPlainStream(v.statsPath.c_str(), frame == 0 ? "w" : "a")))
    {
        v.statsError = errno;
        return;
    }
    gfxStats st;
    gfxGetFrameStats(&st);
    if (fprintf(v.statsFile, "frame %u primitives %llu vertices %llu rasterised %llu shaded %llu written %llu\n",
                frame, (unsigned long long)st.primitives, (unsigned long long)st.vertices,
                (unsigned long long)st.rasterised, (unsigned long long)st.shaded,
                (unsigned long long)st.written) < 0 ||
        fflush(v.statsFile) != 0)
    {
        v.statsError = errno ? errno : EIO;
        fclose(v.statsFile);
        v.statsFile = nullptr;
    }
}

bool parseUint(const char* s, uint32_t* out)
{
    long n = 0;
    if (!osOptionNumber(s, 0, 0x7FFFFFFF, &n))
        return false;
    *out = uint32_t(n);
    return true;
}

} // namespace

size_t vidFinishStats()
{
    if (v.statsFile && fclose(v.statsFile) != 0 && !v.statsError)
        v.statsError = errno;
    v.statsFile = nullptr;
    if (!v.statsError)
        return 0;
    // Said once; the run fails however often it is asked.
    if (!v.statsTold)
    {
        const std::string msg = "ERROR: cannot write " + v.statsPath + ": " + osPlainFileError(v.statsError) + "\n";
        osLogRefusal(msg.c_str());
    }
    v.statsTold = true;
    return 1;
}

const vidRenderMode* vidModeOrDefault()
{
    return v.mode ? v.mode : &vidNtsc480Prog;
}

void vidInit()
{
    vidFinishShots();
    v.mode = nullptr;
    v.nextBuffer = v.latchedBuffer = v.shownBuffer = nullptr;
    v.black = v.latchedBlack = v.shownBlack = true;
    v.pending = false;
    v.bufferSet = v.latchedNew = false;
    v.retraces = 0;
    v.frames = 0;
    v.pacingStarted = false;
    v.pictureX = v.pictureY = 0;
    if (v.retraceTime)
        vidUseRetraceTimeBase(true);
}

bool vidParseOption(const char* arg)
{
    if (vidWindowParseOption(arg))
        return true;
    auto value = [&](const char* name) { return osOptionValue(arg, name); };
    const char* val;
    if ((val = value("-tvformat=")))
    {
        if (!strcasecmp(val, "ntsc"))
            v.tvFormat = VID_TV_NTSC;
        else if (!strcasecmp(val, "pal"))
            v.tvFormat = VID_TV_PAL;
        else if (!strcasecmp(val, "mpal"))
            v.tvFormat = VID_TV_MPAL;
        else if (!strcasecmp(val, "eurgb60"))
            v.tvFormat = VID_TV_EURGB60;
        else
            return false;
        return true;
    }
    if ((val = value("-scanmode=")))
    {
        if (!strcasecmp(val, "progressive"))
            v.scanMode = VID_PROGRESSIVE;
        else if (!strcasecmp(val, "interlace"))
            v.scanMode = VID_INTERLACE;
        else
            return false;
        return true;
    }
    if ((val = value("-shots=")))
    {
        vidSetShotFolder(val);
        return true;
    }
    if ((val = value("-gfxstats=")))
    {
        v.statsPath = val;
        v.statsError = 0;
        v.statsTold = false;
        return true;
    }
    if ((val = value("-gfxthreads=")))
    {
        uint32_t n;
        if (!parseUint(val, &n) || n < 1 || n > uint32_t(gfxMaxThreads))
            return false;
        gfxSetThreads(int(n));
        return true;
    }
    if ((val = value("-shotevery=")))
    {
        uint32_t n;
        if (!parseUint(val, &n) || n == 0)
            return false;
        vidSetShotEvery(n);
        return true;
    }
    if ((val = value("-shotlevel=")))
    {
        uint32_t n;
        if (!parseUint(val, &n) || n > 9)
            return false;
        vidSetShotLevel(int(n));
        return true;
    }
    if ((val = value("-shotframes=")))
    {
        std::vector<uint32_t> list;
        std::string s(val);
        size_t pos = 0;
        while (pos <= s.size())
        {
            size_t comma = s.find(',', pos);
            std::string item = s.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
            uint32_t n;
            if (!parseUint(item.c_str(), &n))
                return false;
            list.push_back(n);
            if (comma == std::string::npos)
                break;
            pos = comma + 1;
        }
        vidSetShotFrames(list.data(), list.size());
        return true;
    }
    if (value("-loadshots"))
    {
        v.loadShots = true;
        return true;
    }
    if (value("-realtime"))
    {
        vidSetRealTimePacing(true);
        return true;
    }
    if (value("-fixedtime"))
    {
        vidUseRetraceTimeBase(true);
        return true;
    }
    return false;
}

int vidGetTvFormat()
{
    return v.tvFormat;
}

int vidGetScanMode()
{
    return v.scanMode;
}

void vidSetTvFormat(int format)
{
    v.tvFormat = format;
}

void vidSetScanMode(int mode)
{
    v.scanMode = mode;
}


void vidConfigure(const vidRenderMode* mode)
{
    v.mode = mode;
}

const vidRenderMode* vidGetConfiguredMode()
{
    return v.mode;
}

void vidSetNextFrameBuffer(const void* xfb)
{
    v.nextBuffer = xfb;
    v.pending = true;
    v.bufferSet = true;
}

void vidSetBlack(bool black)
{
    v.black = black;
    v.pending = true;
}

void vidSetPictureOffset(int x, int y)
{
    v.pictureX = x;
    v.pictureY = y;
}

void vidFlush()
{
    if (!v.pending)
        return;
    v.latchedBuffer = v.nextBuffer;
    v.latchedBlack = v.black;
    v.pending = false;
    if (v.bufferSet)
        v.latchedNew = true;
    v.bufferSet = false;
}

void vidWaitForRetrace()
{
    if (v.sideFrames)
    {
        // Neither counted nor paced by the main clock: how many of them a
        // load shows depends on the host. With real-time pacing they are
        // real retraces, which the main thread need not wait for again.
        if (v.realTime)
            ++v.retraces;
        v.shownBuffer = v.latchedBuffer;
        v.shownBlack = v.latchedBlack;
        if (v.latchedNew)
        {
            v.latchedNew = false;
            if (v.loadShots && !v.shotDir.empty())
                vidQueueShot(v.sideFrameCount, "load");
            ++v.sideFrameCount;
        }
        if (vidWindowIsOpen())
            vidWindowPresentShown();
        if (v.realTime)
            vidPaceRetrace();
        return;
    }
    ++v.retraces;
    v.shownBuffer = v.latchedBuffer;
    v.shownBlack = v.latchedBlack;
    if (v.latchedNew)
    {
        // Every frame buffer handed over and flushed is one shown frame.
        v.latchedNew = false;
        if (vidShotWanted(v.frames))
            vidQueueShot(v.frames);
        if (!v.statsPath.empty())
            writeStats(v.frames);
        ++v.frames;
    }
    // The window shows every retrace, frame or not (a black screen, a frame
    // shown again), and plays in real time.
    if (vidWindowIsOpen())
        vidWindowPresentShown();
    if (v.realTime || vidWindowIsOpen())
        vidPaceRetrace();
}

void vidSetSideFrames(bool on)
{
    v.sideFrames = on;
}

bool vidIsRealTimePacing()
{
    return v.realTime;
}

uint32_t vidGetSideFrameCount()
{
    return v.sideFrameCount;
}

uint32_t vidGetRetraceCount()
{
    return v.retraces;
}

uint32_t vidGetNextField()
{
    if (v.mode && v.mode->scanMode == VID_INTERLACE)
        return (v.retraces + 1) & 1;
    return 0;
}

uint32_t vidGetFrameCount()
{
    return v.frames;
}

uint32_t vidGetRefreshRate()
{
    int format = v.mode ? v.mode->tvFormat : v.tvFormat;
    return format == VID_TV_PAL ? 50 : 60;
}

void vidSetWidescreen(bool wide)
{
    v.wide = wide;
}


void vidSetFrameCount(uint32_t frames)
{
    v.frames = frames;
}


const char* vidGetShotFolder()
{
    return v.shotDir.c_str();
}

void vidSetShotEvery(uint32_t n)
{
    v.shotEvery = n;
    v.shotFrames.clear();
}

void vidSetShotLevel(int level)
{
    v.shotLevel = level < 0 ? 0 : level > 9 ? 9 : level;
}

void vidSetShotFrames(const uint32_t* frames, size_t count)
{
    v.shotFrames.assign(frames, frames + count);
}


