// Host video output: render modes, retraces and PNG shots of shown frames.
#include "platform/video/video.h"

#include "platform/os/os.h"

#include <png.h>

#include "platform/gfx/gfxStats.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <strings.h>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The shots' compression (zlib level) and row filters.
const int kPngLevel = 1;
const int kPngFilters = PNG_FILTER_NONE;

// Sample pattern of a mode without anti-aliasing: every sample at the centre.
#define VID_CENTRE_SAMPLES                                                                                             \
    {                                                                                                                  \
        {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, { 6, 6 }               \
    }
#define VID_NO_FILTER {0, 0, 0, 64, 0, 0, 0}
#define VID_SOFT_FILTER {16, 0, 0, 32, 0, 0, 16}

struct Video
{
    // options
    int tvFormat = VID_TV_NTSC;
    int scanMode = VID_PROGRESSIVE;
    std::string shotDir;
    uint32_t shotEvery = 1;
    std::vector<uint32_t> shotFrames;
    bool realTime = false;
    bool retraceTime = false;
    bool wide = false;
    std::string statsPath; // -gfxstats: one line of pixel work per shown frame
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
    uint64_t startTicks = 0;
    bool sideFrames = false;
    uint32_t sideFrameCount = 0;
};

Video v;

uint64_t retraceTicks()
{
    uint32_t rate = vidGetRefreshRate();
    return uint64_t(v.retraces) * osTicksPerSecond() / rate;
}

bool shotWanted(uint32_t frame)
{
    if (v.shotDir.empty())
        return false;
    if (!v.shotFrames.empty())
    {
        for (uint32_t f : v.shotFrames)
            if (f == frame)
                return true;
        return false;
    }
    return v.shotEvery > 0 && frame % v.shotEvery == 0;
}

// Shots are encoded on a writer thread, in the order they were shown: the
// frame's pixels are copied when it is shown, so the game draws on while the
// file is written. A full queue makes the game wait rather than drop a shot;
// every queued shot is written before the program ends (the writer is a
// static object, joined when statics are destroyed) or the shot options
// change.
struct ShotWriter
{
    struct Job
    {
        std::string path;
        std::vector<uint8_t> pixels;
        int width, height; // of the frame buffer
        bool wide;
    };
    static const size_t kMaxQueued = 4;

    std::mutex lock;
    std::condition_variable wake, done;
    std::deque<Job> queue;
    std::vector<std::string> failed;
    bool busy = false, stop = false;
    std::thread thread;

    ~ShotWriter()
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            stop = true;
        }
        wake.notify_all();
        if (thread.joinable())
            thread.join();
    }

    void push(Job job)
    {
        std::unique_lock<std::mutex> hold(lock);
        if (!thread.joinable())
            thread = std::thread([this] { run(); });
        done.wait(hold, [&] { return queue.size() < kMaxQueued; });
        queue.push_back(std::move(job));
        wake.notify_one();
    }

    // Waits until every queued shot is written; reports those that failed.
    void finish()
    {
        std::vector<std::string> lost;
        {
            std::unique_lock<std::mutex> hold(lock);
            done.wait(hold, [&] { return queue.empty() && !busy; });
            lost.swap(failed);
        }
        for (const std::string& path : lost)
        {
            std::string msg = "WARNING: cannot write " + path + "\n";
            osReport(msg.c_str());
        }
    }

    void run()
    {
        std::unique_lock<std::mutex> hold(lock);
        for (;;)
        {
            wake.wait(hold, [&] { return stop || !queue.empty(); });
            if (queue.empty())
                return;
            Job job = std::move(queue.front());
            queue.pop_front();
            busy = true;
            done.notify_all();
            hold.unlock();
            const bool ok = writeJob(job);
            hold.lock();
            if (!ok)
                failed.push_back(job.path);
            busy = false;
            done.notify_all();
        }
    }

    static bool writeJob(const Job& job);
};

ShotWriter shotWriter;

void writeShot(uint32_t frame, const char* prefix = "frame")
{
    char name[32];
    snprintf(name, sizeof(name), "/%s_%06u.png", prefix, frame);
    const vidRenderMode* m = v.mode ? v.mode : &vidNtsc480Prog;
    ShotWriter::Job job;
    job.path = v.shotDir + name;
    job.width = m->fbWidth;
    job.height = m->xfbHeight;
    job.wide = v.wide;
    if (v.shownBlack || !v.shownBuffer)
        job.pixels.assign(vidFrameBufferSize(m), 0);
    else
    {
        const uint8_t* src = static_cast<const uint8_t*>(v.shownBuffer);
        job.pixels.assign(src, src + vidFrameBufferSize(m));
    }
    shotWriter.push(std::move(job));
}

// One line of the pixel work of the frame the last display copy ended.
void writeStats(uint32_t frame)
{
    FILE* f = fopen(v.statsPath.c_str(), frame == 0 ? "w" : "a");
    if (!f)
        return;
    gfxStats st;
    gfxGetFrameStats(&st);
    fprintf(f, "frame %u primitives %llu vertices %llu rasterised %llu shaded %llu written %llu\n", frame,
            (unsigned long long)st.primitives, (unsigned long long)st.vertices, (unsigned long long)st.rasterised,
            (unsigned long long)st.shaded, (unsigned long long)st.written);
    fclose(f);
}

bool parseUint(const char* s, uint32_t* out)
{
    char* end = nullptr;
    unsigned long n = strtoul(s, &end, 10);
    if (end == s || *end || n > 0x7FFFFFFF)
        return false;
    *out = uint32_t(n);
    return true;
}

} // namespace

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

void vidAdjustForOverscan(const vidRenderMode* in, vidRenderMode* out, uint16_t hor, uint16_t ver)
{
    *out = *in;
    if (2 * hor >= in->fbWidth || 2 * ver >= in->efbHeight)
        return;
    out->fbWidth = uint16_t(in->fbWidth - 2 * hor);
    out->efbHeight = uint16_t(in->efbHeight - 2 * ver);
    out->xfbHeight = uint16_t(in->xfbHeight - 2 * ver);
    out->viXOrigin = uint16_t(in->viXOrigin + hor);
    out->viYOrigin = uint16_t(in->viYOrigin + ver);
    out->viWidth = uint16_t(in->viWidth - 2 * hor);
    out->viHeight = uint16_t(in->viHeight - 2 * ver);
}

void vidInit()
{
    shotWriter.finish();
    v.mode = nullptr;
    v.nextBuffer = v.latchedBuffer = v.shownBuffer = nullptr;
    v.black = v.latchedBlack = v.shownBlack = true;
    v.pending = false;
    v.bufferSet = v.latchedNew = false;
    v.retraces = 0;
    v.frames = 0;
    v.startTicks = osGetTime();
    if (v.retraceTime)
        osSetTimeSource(&retraceTicks);
}

bool vidParseOption(const char* arg)
{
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

size_t vidFrameBufferSize(const vidRenderMode* mode)
{
    return size_t(mode->fbWidth) * mode->xfbHeight * 3;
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
                writeShot(v.sideFrameCount, "load");
            ++v.sideFrameCount;
        }
        return;
    }
    ++v.retraces;
    v.shownBuffer = v.latchedBuffer;
    v.shownBlack = v.latchedBlack;
    if (v.latchedNew)
    {
        // Every frame buffer handed over and flushed is one shown frame.
        v.latchedNew = false;
        if (shotWanted(v.frames))
            writeShot(v.frames);
        if (!v.statsPath.empty())
            writeStats(v.frames);
        ++v.frames;
    }
    if (v.realTime)
    {
        uint64_t due = v.startTicks + uint64_t(v.retraces) * osTicksPerSecond() / vidGetRefreshRate();
        uint64_t now = osGetTime();
        if (due > now)
            osSleepMicroseconds((due - now) * 1000000ull / osTicksPerSecond());
    }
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

void vidSetShotFolder(const char* dir)
{
    shotWriter.finish();
    v.shotDir = dir ? dir : "";
}

int vidPrepareShotFolder(std::string* why)
{
    if (v.shotDir.empty())
        return 0;
    const std::string& dir = v.shotDir;
    // Make the folder and those above it.
    for (size_t i = 1; i <= dir.size(); ++i)
        if (i == dir.size() || dir[i] == '/')
        {
            const std::string part = dir.substr(0, i);
            if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            {
                *why = "cannot make the folder " + part + ": " + std::strerror(errno);
                return -1;
            }
        }
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    {
        *why = dir + " is not a folder";
        return -1;
    }
    const std::string probe = dir + "/.shots-probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0)
    {
        *why = "cannot write in " + dir + ": " + std::strerror(errno);
        return -1;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    int removed = 0;
    if (DIR* d = opendir(dir.c_str()))
    {
        while (const dirent* e = readdir(d))
        {
            const char* n = e->d_name;
            unsigned frame = 0;
            int used = 0;
            const bool shot =
                (std::strlen(n) == 16 && std::sscanf(n, "frame_%6u.png%n", &frame, &used) == 1 && used == 16) ||
                (std::strlen(n) == 15 && std::sscanf(n, "load_%6u.png%n", &frame, &used) == 1 && used == 15);
            if ((shot || std::strcmp(n, "panic.png") == 0) && ::unlink((dir + "/" + n).c_str()) == 0)
                ++removed;
        }
        closedir(d);
    }
    return removed;
}

void vidSetFrameCount(uint32_t frames)
{
    v.frames = frames;
}

void vidFinishShots()
{
    shotWriter.finish();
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

void vidSetShotFrames(const uint32_t* frames, size_t count)
{
    v.shotFrames.assign(frames, frames + count);
}

void vidSetRealTimePacing(bool on)
{
    v.realTime = on;
}

void vidUseRetraceTimeBase(bool on)
{
    v.retraceTime = on;
    if (on)
    {
        osSetTimeSource(&retraceTicks);
        return;
    }
    // Give the clock back only when it is ours: another time source (a
    // test's) stays in place.
    osTimeSource previous = osSetTimeSource(nullptr);
    if (previous != &retraceTicks)
        osSetTimeSource(previous);
}

bool vidWritePng(const char* path, const uint8_t* rgb, int width, int height, size_t stride)
{
    FILE* f = fopen(path, "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info)
    {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        fclose(f);
        return false;
    }
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        fclose(f);
        return false;
    }
    png_init_io(png, f);
    // Shots may be written every frame: zlib's fastest level, rows
    // unfiltered (on demo frames that is both the cheapest and the smallest
    // of the fast choices, a fifth of the default's instructions); the same
    // pixels give the same bytes.
    png_set_compression_level(png, kPngLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, kPngFilters);
    png_set_IHDR(png, info, uint32_t(width), uint32_t(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgb + size_t(y) * stride));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return fclose(f) == 0;
}

namespace {

bool writeFrame(const char* path, const uint8_t* src, int w, int h, bool wide)
{
    if (!wide)
        return vidWritePng(path, src, w, h, size_t(w) * 3);
    // Stretch to 16:9 with linear filtering in fixed point.
    int outW = (h * 16 + 4) / 9;
    std::vector<uint8_t> out(size_t(outW) * h * 3);
    for (int y = 0; y < h; ++y)
    {
        const uint8_t* row = src + size_t(y) * w * 3;
        uint8_t* dst = out.data() + size_t(y) * outW * 3;
        for (int x = 0; x < outW; ++x)
        {
            // Source position of the output pixel centre, in 1/256 pixels.
            int pos = ((2 * x + 1) * w * 256) / (2 * outW) - 128;
            if (pos < 0)
                pos = 0;
            int x0 = pos >> 8, f = pos & 255;
            int x1 = x0 + 1 < w ? x0 + 1 : x0;
            for (int k = 0; k < 3; ++k)
                dst[3 * x + k] = uint8_t((row[3 * x0 + k] * (256 - f) + row[3 * x1 + k] * f + 128) >> 8);
        }
    }
    return vidWritePng(path, out.data(), outW, h, size_t(outW) * 3);
}

bool ShotWriter::writeJob(const Job& job)
{
    return writeFrame(job.path.c_str(), job.pixels.data(), job.width, job.height, job.wide);
}

} // namespace

bool vidWriteFrameBufferPng(const char* path, const void* xfb)
{
    const vidRenderMode* m = v.mode ? v.mode : &vidNtsc480Prog;
    return writeFrame(path, static_cast<const uint8_t*>(xfb), m->fbWidth, m->xfbHeight, v.wide);
}
