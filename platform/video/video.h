// Host video output: render modes, the presented frame buffer, retrace
// counting and pacing, and a headless output that writes chosen frames as PNG
// files.
//
// The graphics layer's display copy (gfxCopyDisp) fills an external frame
// buffer of 8-bit RGB pixels, fbWidth x xfbHeight, 3 bytes each. The engine
// allocates two of them (vidFrameBufferSize), draws into one while the other is
// shown, and hands the finished one to vidSetNextFrameBuffer; vidFlush and
// vidWaitForRetrace then show it. Headless, "showing" a frame counts it and,
// when the shot options select it, writes it to the shot folder as
// "frame_NNNNNN.png" (NNNNNN = the frame's number, counted from 0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum vidTvFormat
{
    VID_TV_NTSC = 0,
    VID_TV_PAL = 1,
    VID_TV_MPAL = 2,
    VID_TV_EURGB60 = 5,
};

enum vidScanMode
{
    VID_INTERLACE = 0,
    VID_NON_INTERLACE = 1,
    VID_PROGRESSIVE = 2,
};

enum vidXfbMode
{
    VID_XFBMODE_SF = 0, // single field
    VID_XFBMODE_DF = 1, // double field
};

// A render mode: frame-buffer sizes and the video timing it is shown with.
struct vidRenderMode
{
    int tvFormat; // vidTvFormat
    int scanMode; // vidScanMode
    uint16_t fbWidth; // width of the frame buffers
    uint16_t efbHeight; // lines drawn in the embedded frame buffer
    uint16_t xfbHeight; // lines of the external frame buffer
    uint16_t viXOrigin, viYOrigin; // position of the picture on a 720-sample line
    uint16_t viWidth, viHeight; // size of the picture on screen
    int xfbMode; // vidXfbMode
    bool fieldRendering;
    bool antiAlias;
    uint8_t samplePattern[12][2];
    uint8_t vFilter[7]; // display-copy vertical filter, weights summing to 64
};

// The render modes the engine chooses from. The progressive modes copy lines
// unfiltered; the interlaced ones soften each line with its neighbours
// (1/4, 1/2, 1/4) against flicker.
extern const vidRenderMode vidNtsc480Prog;
extern const vidRenderMode vidNtsc480IntDf;
extern const vidRenderMode vidPal528IntDf;
extern const vidRenderMode vidEurgb60Hz480Prog;
extern const vidRenderMode vidEurgb60Hz480IntDf;
extern const vidRenderMode vidMpal480Prog;
extern const vidRenderMode vidMpal480IntDf;

// A copy of a mode with the picture shrunk by hor pixels at the left and right
// and ver lines at the top and bottom (kept inside the television's safe
// area); margins of 0 copy the mode unchanged.
void vidAdjustForOverscan(const vidRenderMode* in, vidRenderMode* out, uint16_t hor, uint16_t ver);

// Resets the video state: not configured, black, retrace count 0, frame 0.
// Options given before stay.
void vidInit();

// Takes one option; true when it was one of the video options:
//   -tvformat=ntsc|pal|mpal|eurgb60   the television standard (default ntsc)
//   -scanmode=progressive|interlace   the scan mode (default progressive)
//   -shots=DIR                        write shown frames as PNG files into DIR
//   -shotevery=N                      with -shots: every N-th frame (default 1)
//   -shotframes=A,B,C                 with -shots: exactly these frames
//   -realtime                         pace retraces with the host clock
//   -loadshots                        with -shots: write side frames too
//   -fixedtime                        the OS time base counts retraces
//   -gfxstats=FILE                    one line per shown frame into FILE: the
//                                     graphics layer's pixel work of the frame
//   -gfxthreads=N                     shade large primitives on N threads
bool vidParseOption(const char* arg);

int vidGetTvFormat();
int vidGetScanMode();
void vidSetTvFormat(int format);
void vidSetScanMode(int mode);

// Bytes of one external frame buffer of the mode.
size_t vidFrameBufferSize(const vidRenderMode* mode);

void vidConfigure(const vidRenderMode* mode);
const vidRenderMode* vidGetConfiguredMode();
void vidSetNextFrameBuffer(const void* xfb);
// A black screen shows instead of the frame buffer while set (set at start).
void vidSetBlack(bool black);
// Shifts the shown picture (frames written as PNG files and the window
// alike) by x pixels to the right and y lines down, negative values left
// and up, as the television's picture position moves it; the uncovered
// edge is black. (0, 0), the default, shows the frame buffer unchanged.
void vidSetPictureOffset(int x, int y);
// Latches the settings given since the last flush; they take effect at the
// next retrace.
void vidFlush();
// Waits for the next vertical retrace: counts it, shows the latched frame
// buffer (counting the frame and writing its shot when selected) and, with
// real-time pacing, sleeps until the retrace is due on the host clock.
void vidWaitForRetrace();
uint32_t vidGetRetraceCount();
// Side frames: frames shown by a thread that keeps the display alive while
// the main thread is busy (a level load). They neither count as shown frames
// nor advance the retrace clock (unless paced in real time), so a headless
// run gives the same numbered frames however many of them were drawn; with
// -loadshots they are written apart, as load_NNNNNN.png. Set only while no
// other thread shows frames.
void vidSetSideFrames(bool on);
// Side frames shown so far in this run.
uint32_t vidGetSideFrameCount();
// True while frames are paced with the host clock (-realtime).
bool vidIsRealTimePacing();
// 0 or 1: the field the next retrace shows (interlaced modes).
uint32_t vidGetNextField();
// Frames shown so far (the number the next shown frame gets).
uint32_t vidGetFrameCount();
// Retraces per second of the configured mode: 50 for PAL, 60 otherwise.
uint32_t vidGetRefreshRate();

// The picture shape that shots take: 16:9 pictures are stretched
// horizontally so that the PNG shows what a wide screen shows.
void vidSetWidescreen(bool wide);

// Shot options (what -shots, -shotevery and -shotframes set). An empty folder
// switches shots off.
// Setting it first finishes the shots queued.
void vidSetShotFolder(const char* dir);
// Shots are written on a writer thread in the order shown: waits until every
// one queued is on disk. A failed write is reported then as an error naming
// the file; answers how many shots of the whole run could not be written, so
// that the program ends with a failing status.
size_t vidFinishShots();
// The one record of the shot folder: the panic screen writes beside the
// frames. "" when shots are off.
const char* vidGetShotFolder();
// Readies the shot folder before the first frame: makes it (and the folders
// above it) when missing, checks that a file can be written in it, and removes
// the shots of an earlier run there (frame_NNNNNN.png and panic.png), nothing
// else. Answers the number of files removed, or -1 with the reason in *why.
// Does nothing while shots are off.
int vidPrepareShotFolder(std::string* why);
// The count of shown frames, set where a restarted program carries on.
void vidSetFrameCount(uint32_t frames);
void vidSetShotEvery(uint32_t n);
void vidSetShotFrames(const uint32_t* frames, size_t count);
// zlib's compression level of the shots written from now on (0 to 9; what
// -shotlevel sets). 0 stores the pixels uncompressed: about a quarter of level
// 1's work and seven times the bytes; any level decodes to the same pixels.
// The default is zlib's fastest: the encoder threads take the work off the
// game's thread, so a shot every frame costs the game little.
enum
{
    VID_SHOT_LEVEL_DEFAULT = 1,
    // What PNG files written outside the shots (tools, benchmarks) use: small
    // files, the fastest compression.
    VID_PNG_LEVEL_COMPACT = 1,
};
void vidSetShotLevel(int level);
// Real-time pacing and the retrace time base (what -realtime and -fixedtime set).
void vidSetRealTimePacing(bool on);
void vidUseRetraceTimeBase(bool on);

// Writes 8-bit RGB pixels (rows of stride bytes) as a PNG file at zlib's
// compression level (0 to 9); false when the file cannot be written.
bool vidWritePng(const char* path, const uint8_t* rgb, int width, int height, size_t stride,
                 int level = VID_PNG_LEVEL_COMPACT);
// Writes a frame buffer of the configured mode as a shot would, to path.
bool vidWriteFrameBufferPng(const char* path, const void* xfb);
