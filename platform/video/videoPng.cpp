// The PNG sink: shots of shown frames, compressed and written on encoder
// threads of their own, and the shot folder made ready before the first frame.
#include "platform/video/videoInternal.h"

#include "platform/os/os.h"
#include "platform/os/osFile.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
vidState& v = vidG;

// The row filters of every PNG written.
const int kPngFilters = PNG_FILTER_NONE;

// Shots are compressed and written on encoder threads, several frames at
// once (each file stands alone): the frame's pixels are copied when it is
// shown, so the game draws on while the files are written. A full queue
// makes the game wait (asleep) rather than drop a shot; every queued shot is
// written before the program ends (the writer is a static object, joined
// when statics are destroyed) or the shot options change. The shots that
// fail are reported in the order they were shown.
struct ShotWriter
{
    struct Job
    {
        uint64_t number = 0; // in the order shown
        std::string path;
        std::vector<uint8_t> pixels;
        int width, height; // of the frame buffer
        bool wide;
        int level; // zlib's
    };
    // Encoders: as many as the cores this process may run on, less the
    // game's own, and at least one; more than four gain nothing on a frame
    // that takes a few milliseconds to draw.
    static constexpr int kMaxEncoders = 4;

    std::mutex lock;
    std::condition_variable wake, done;
    std::deque<Job> queue;
    size_t maxQueued = 2;
    // Pixel buffers of written shots, for the next ones: a shot's copy then
    // lands in memory already in use instead of fresh pages.
    std::vector<std::vector<uint8_t>> spare;
    // Failed shots not reported yet: their number, then "path: reason".
    std::vector<std::pair<uint64_t, std::string>> failed;
    size_t lost = 0; // failed shots of the whole run
    int busy = 0;    // jobs being encoded
    uint64_t queued = 0;
    bool stop = false;
    std::vector<std::thread> encoders;

    ~ShotWriter()
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            stop = true;
        }
        wake.notify_all();
        for (std::thread& t : encoders)
            t.join();
    }

    std::vector<uint8_t> takeBuffer()
    {
        std::lock_guard<std::mutex> hold(lock);
        if (spare.empty())
            return {};
        std::vector<uint8_t> b = std::move(spare.back());
        spare.pop_back();
        return b;
    }

    void startEncoders()
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        const int cores = sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 1;
        const int n = std::clamp(cores - 1, 1, kMaxEncoders);
        maxQueued = size_t(n) + 2;
        for (int i = 0; i < n; ++i)
            encoders.emplace_back([this] { run(); });
    }

    void push(Job job)
    {
        std::unique_lock<std::mutex> hold(lock);
        if (encoders.empty())
            startEncoders();
        done.wait(hold, [&] { return queue.size() < maxQueued; });
        job.number = ++queued;
        queue.push_back(std::move(job));
        wake.notify_one();
    }

    // Waits until every queued shot is written; reports those that failed
    // as errors (each once, in the order they were shown). Answers the failed
    // shots of the whole run.
    size_t finish()
    {
        std::vector<std::pair<uint64_t, std::string>> report;
        size_t total;
        {
            std::unique_lock<std::mutex> hold(lock);
            done.wait(hold, [&] { return queue.empty() && busy == 0; });
            report.swap(failed);
            total = lost;
        }
        std::sort(report.begin(), report.end());
        for (const auto& what : report)
        {
            std::string msg = "ERROR: cannot write " + what.second + "\n";
            osLogRefusal(msg.c_str());
        }
        return total;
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
            ++busy;
            done.notify_all();
            hold.unlock();
            errno = 0;
            const bool ok = writeJob(job);
            const int why = errno;
            hold.lock();
            if (!ok)
            {
                failed.emplace_back(job.number,
                                    job.path + (why ? std::string(": ") + std::strerror(why) : std::string()));
                ++lost;
            }
            if (spare.size() <= maxQueued)
                spare.push_back(std::move(job.pixels));
            --busy;
            done.notify_all();
        }
    }

    static bool writeJob(const Job& job);
};

// The one writer of the run's shots.
struct ShotWriterState
{
    ShotWriter writer;
};
ShotWriterState g_shots;

} // namespace

void vidQueueShot(uint32_t frame, const char* prefix)
{
    char name[32];
    snprintf(name, sizeof(name), "/%s_%06u.png", prefix, frame);
    const vidRenderMode* m = vidModeOrDefault();
    ShotWriter::Job job;
    job.path = v.shotDir + name;
    job.width = m->fbWidth;
    job.height = m->xfbHeight;
    job.wide = v.wide;
    job.level = v.shotLevel;
    job.pixels = g_shots.writer.takeBuffer();
    if (v.shownBlack || !v.shownBuffer)
        job.pixels.assign(vidFrameBufferSize(m), 0);
    else
    {
        const uint8_t* src = static_cast<const uint8_t*>(v.shownBuffer);
        job.pixels.assign(src, src + vidFrameBufferSize(m));
        vidShiftPicture(job.pixels.data(), m->fbWidth, m->xfbHeight, v.pictureX, v.pictureY);
    }
    g_shots.writer.push(std::move(job));
}

bool vidShotWanted(uint32_t frame)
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

void vidSetShotFolder(const char* dir)
{
    g_shots.writer.finish();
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
    const int fd = osOpenPlainFile(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0)
    {
        *why = "cannot write in " + dir + ": " + osPlainFileError(errno);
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

size_t vidFinishShots()
{
    return g_shots.writer.finish() + vidFinishStats();
}

namespace
{

// What one thread keeps between the PNG files it writes: zlib's and libpng's
// working memory (the same blocks again for every file, so that no file pays
// for fresh pages of a few hundred kilobytes) and the file's bytes, gathered
// so that a file is one write.
struct PngScratch
{
    std::vector<std::vector<void*>> spare; // freed blocks by size class
    std::vector<uint8_t> file;

    ~PngScratch()
    {
        for (std::vector<void*>& blocks : spare)
            for (void* b : blocks)
                std::free(b);
    }

    // Blocks are kept by exact size: a PNG of the same shape asks for the
    // same sizes every time. The size rides in front of the block.
    static const size_t kHeader = 16;

    std::vector<void*>& listFor(size_t size)
    {
        for (std::vector<void*>& blocks : spare)
            if (!blocks.empty() && *static_cast<size_t*>(blocks.front()) == size)
                return blocks;
        for (std::vector<void*>& blocks : spare)
            if (blocks.empty())
                return blocks;
        spare.emplace_back();
        return spare.back();
    }

    void* take(size_t size)
    {
        std::vector<void*>& blocks = listFor(size);
        void* b;
        if (!blocks.empty())
        {
            b = blocks.back();
            blocks.pop_back();
        }
        else if (size > SIZE_MAX - kHeader || !(b = std::malloc(size + kHeader)))
            return nullptr;
        *static_cast<size_t*>(b) = size;
        return static_cast<uint8_t*>(b) + kHeader;
    }

    void give(void* p)
    {
        if (!p)
            return;
        void* b = static_cast<uint8_t*>(p) - kHeader;
        listFor(*static_cast<size_t*>(b)).push_back(b);
    }
};

thread_local PngScratch t_png;

// libpng's allocator: no exception may cross its C code.
png_voidp pngTake(png_structp, png_alloc_size_t size)
{
    try
    {
        return t_png.take(size);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

void pngGive(png_structp, png_voidp p)
{
    try
    {
        t_png.give(p);
    }
    catch (const std::bad_alloc&)
    {
        std::free(static_cast<uint8_t*>(p) - PngScratch::kHeader);
    }
}

struct PngFile
{
    std::vector<uint8_t>& bytes;
    bool full; // no memory for the file's bytes
};

void pngGather(png_structp png, png_bytep data, size_t size)
{
    PngFile& file = *static_cast<PngFile*>(png_get_io_ptr(png));
    if (file.full)
        return;
    try
    {
        file.bytes.insert(file.bytes.end(), data, data + size);
    }
    catch (const std::bad_alloc&)
    {
        file.full = true;
    }
}

// Writes bytes to a new file at path; false (errno set) when it cannot.
bool writeFile(const char* path, const uint8_t* bytes, size_t size)
{
    const int fd = osOpenPlainFile(path, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0)
        return false;
    while (size > 0)
    {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            const int why = n < 0 ? errno : ENOSPC;
            ::close(fd);
            errno = why;
            return false;
        }
        bytes += n;
        size -= size_t(n);
    }
    return ::close(fd) == 0;
}

} // namespace

bool vidWritePng(const char* path, const uint8_t* rgb, int width, int height, size_t stride, int level)
{
    PngFile file = {t_png.file, false};
    file.bytes.clear();
    png_structp png =
        png_create_write_struct_2(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr, nullptr, pngTake, pngGive);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info)
    {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &file, pngGather, nullptr);
    // Rows unfiltered: at the fast levels that is both the cheapest and the
    // smallest choice on demo frames, and stored pixels gain nothing from a
    // filter. The same pixels at the same level give the same bytes.
    png_set_compression_level(png, level < 0 ? 0 : level > 9 ? 9 : level);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, kPngFilters);
    png_set_IHDR(png, info, uint32_t(width), uint32_t(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgb + size_t(y) * stride));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (file.full)
    {
        errno = ENOMEM;
        return false;
    }
    return writeFile(path, file.bytes.data(), file.bytes.size());
}

int vidWideWidth(int h)
{
    return (h * 16 + 4) / 9;
}

void vidStretchWide(const uint8_t* src, int w, int h, uint8_t* out)
{
    // Linear filtering in fixed point.
    const int outW = vidWideWidth(h);
    for (int y = 0; y < h; ++y)
    {
        const uint8_t* row = src + size_t(y) * w * 3;
        uint8_t* dst = out + size_t(y) * outW * 3;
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
}

void vidShiftPicture(uint8_t* rgb, int w, int h, int dx, int dy)
{
    if ((dx == 0 && dy == 0) || w <= 0 || h <= 0)
        return;
    const size_t row = size_t(w) * 3;
    // Rows move whole; walked so that no row is overwritten before it moved.
    std::vector<uint8_t> line(row);
    auto shiftRow = [&](uint8_t* r) {
        std::fill(line.begin(), line.end(), 0);
        for (int x = 0; x < w; ++x)
        {
            const int from = x - dx;
            if (from >= 0 && from < w)
                std::memcpy(&line[size_t(x) * 3], r + size_t(from) * 3, 3);
        }
        std::memcpy(r, line.data(), row);
    };
    if (dy > 0)
        for (int y = h - 1; y >= 0; --y)
        {
            uint8_t* dst = rgb + size_t(y) * row;
            if (y - dy >= 0)
                std::memcpy(dst, rgb + size_t(y - dy) * row, row);
            else
                std::memset(dst, 0, row);
        }
    else if (dy < 0)
        for (int y = 0; y < h; ++y)
        {
            uint8_t* dst = rgb + size_t(y) * row;
            if (y - dy < h)
                std::memcpy(dst, rgb + size_t(y - dy) * row, row);
            else
                std::memset(dst, 0, row);
        }
    if (dx != 0)
        for (int y = 0; y < h; ++y)
            shiftRow(rgb + size_t(y) * row);
}

void vidShownPicture(const uint8_t* src, int w, int h, bool wide, std::vector<uint8_t>* out, int* outW)
{
    *outW = wide ? vidWideWidth(h) : w;
    if (!src)
    {
        out->assign(size_t(*outW) * h * 3, 0);
        return;
    }
    if (!wide)
    {
        out->assign(src, src + size_t(w) * h * 3);
        return;
    }
    out->resize(size_t(*outW) * h * 3);
    vidStretchWide(src, w, h, out->data());
}

namespace
{

bool writeFrame(const char* path, const uint8_t* src, int w, int h, bool wide, int level)
{
    if (!wide)
        return vidWritePng(path, src, w, h, size_t(w) * 3, level);
    const int outW = vidWideWidth(h);
    std::vector<uint8_t> out(size_t(outW) * h * 3);
    vidStretchWide(src, w, h, out.data());
    return vidWritePng(path, out.data(), outW, h, size_t(outW) * 3, level);
}

bool ShotWriter::writeJob(const Job& job)
{
    return writeFrame(job.path.c_str(), job.pixels.data(), job.width, job.height, job.wide, job.level);
}

} // namespace

bool vidWriteFrameBufferPng(const char* path, const void* xfb)
{
    const vidRenderMode* m = vidModeOrDefault();
    return writeFrame(path, static_cast<const uint8_t*>(xfb), m->fbWidth, m->xfbHeight, v.wide, v.shotLevel);
}
