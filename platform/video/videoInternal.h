// What the host video's files share: the options, the shown frame and the
// sinks' entry points. Only platform/video includes it.
//
// video.cpp keeps the state and the retraces; videoModes.cpp the render
// modes; videoPacing.cpp the real-time pacing and the retrace time base;
// videoPng.cpp the PNG sink (shots); videoWindow.cpp the window sink.
#pragma once

#include "platform/video/video.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct vidState
{
    // options
    int tvFormat = VID_TV_NTSC;
    int scanMode = VID_PROGRESSIVE;
    std::string shotDir;
    uint32_t shotEvery = 1;
    std::vector<uint32_t> shotFrames;
    int shotLevel = VID_SHOT_LEVEL_DEFAULT; // -shotlevel: zlib's level for shots
    bool realTime = false;
    bool retraceTime = false;
    bool wide = false;
    std::string statsPath; // -gfxstats: one line of pixel work per shown frame
    FILE* statsFile = nullptr; // open from the first line to vidFinishShots
    int statsError = 0;        // the first open or write that failed: the run fails
    bool statsTold = false;    // ... and it was said
    bool loadShots = false; // -loadshots: side frames are written as load_NNNNNN.png

    // state
    const vidRenderMode* mode = nullptr;
    const void* nextBuffer = nullptr; // given by vidSetNextFrameBuffer
    const void* latchedBuffer = nullptr; // latched by vidFlush
    const void* shownBuffer = nullptr;
    bool black = true, latchedBlack = true, shownBlack = true;
    bool pending = false;
    bool bufferSet = false; // vidSetNextFrameBuffer since the last flush
    bool latchedNew = false; // a new frame waits for the next retrace
    uint32_t retraces = 0;
    uint32_t frames = 0;
    // Real-time pacing on the host's clock: the retrace counted from when.
    bool pacingStarted = false;
    uint64_t paceStart = 0; // microseconds
    uint32_t paceRetraces = 0;
    // Side frames: shown by the loading screen's thread while the main
    // thread loads (see vidSetSideFrames).
    bool sideFrames = false;
    uint32_t sideFrameCount = 0;
    // The picture's shift on the screen (vidSetPictureOffset).
    int pictureX = 0, pictureY = 0;
};

extern vidState vidG;

// The configured mode, or the default one before any is.
const vidRenderMode* vidModeOrDefault();
// Closes the -gfxstats file; the number of files that could not be written
// whole (0 or 1), each said on the log as a shot's failure is.
size_t vidFinishStats();

// PNG sink: whether the frame is one the shot options select, and its shot
// queued for the writer thread (the shown buffer is copied now).
bool vidShotWanted(uint32_t frame);
void vidQueueShot(uint32_t frame, const char* prefix = "frame");

// The width a 16:9 picture of h lines takes, and the stretch of a w x h
// frame buffer to it (linear in fixed point): what shots and the window show.
int vidWideWidth(int h);
void vidStretchWide(const uint8_t* src, int w, int h, uint8_t* out);
// The picture of a shown frame buffer as shots show it: 4:3 as it is, 16:9
// stretched. Null src is a black frame.
void vidShownPicture(const uint8_t* src, int w, int h, bool wide, std::vector<uint8_t>* out, int* outW);
// Moves a w x h RGB picture by (dx, dy) pixels in place; what the move
// uncovers turns black.
void vidShiftPicture(uint8_t* rgb, int w, int h, int dx, int dy);

// Sleeps until the retrace counted last is due on the host's clock.
void vidPaceRetrace();

// Window sink: hands the shown frame to the window (any thread).
void vidWindowPresentShown();
