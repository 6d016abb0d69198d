#include "GfxScene.h"

#include "platform/os/os.h"
#include "platform/video/video.h"
#include "support/TestSupport.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>


namespace {

struct VideoReset
{
    ~VideoReset()
    {
        vidSetShotFolder("");
        vidSetShotEvery(1);
        vidSetShotLevel(VID_SHOT_LEVEL_DEFAULT);
        vidSetRealTimePacing(false);
        vidUseRetraceTimeBase(false);
        vidSetWidescreen(false);
        vidSetTvFormat(VID_TV_NTSC);
        vidSetScanMode(VID_PROGRESSIVE);
        vidInit();
    }
};

} // namespace

TEST(Video, RenderModesAndOptions)
{
    VideoReset reset;
    struct
    {
        const vidRenderMode* mode;
        int format, scan, efb, xfb;
        uint32_t rate;
    } modes[] = {{&vidNtsc480Prog, VID_TV_NTSC, VID_PROGRESSIVE, 480, 480, 60},
                 {&vidNtsc480IntDf, VID_TV_NTSC, VID_INTERLACE, 480, 480, 60},
                 {&vidPal528IntDf, VID_TV_PAL, VID_INTERLACE, 528, 528, 50},
                 {&vidEurgb60Hz480Prog, VID_TV_EURGB60, VID_PROGRESSIVE, 480, 480, 60},
                 {&vidEurgb60Hz480IntDf, VID_TV_EURGB60, VID_INTERLACE, 480, 480, 60},
                 {&vidMpal480Prog, VID_TV_MPAL, VID_PROGRESSIVE, 480, 480, 60},
                 {&vidMpal480IntDf, VID_TV_MPAL, VID_INTERLACE, 480, 480, 60}};
    for (auto& m : modes)
    {
        EXPECT_EQ(m.mode->tvFormat, m.format);
        EXPECT_EQ(m.mode->scanMode, m.scan);
        EXPECT_EQ(m.mode->fbWidth, 640);
        EXPECT_EQ(m.mode->efbHeight, m.efb);
        EXPECT_EQ(m.mode->xfbHeight, m.xfb);
        EXPECT_EQ(m.mode->viXOrigin, (720 - m.mode->viWidth) / 2);
        int weight = 0;
        for (uint8_t w : m.mode->vFilter)
            weight += w;
        EXPECT_EQ(weight, 64);
        vidInit();
        vidConfigure(m.mode);
        EXPECT_EQ(vidGetRefreshRate(), m.rate);
    }
    EXPECT_EQ(vidFrameBufferSize(&vidPal528IntDf), 640u * 528 * 3);
    vidRenderMode adjusted;
    vidAdjustForOverscan(&vidNtsc480IntDf, &adjusted, 0, 0);
    EXPECT_EQ(memcmp(&adjusted, &vidNtsc480IntDf, sizeof(adjusted)), 0);
    vidAdjustForOverscan(&vidNtsc480IntDf, &adjusted, 16, 8);
    EXPECT_EQ(adjusted.fbWidth, 608);
    EXPECT_EQ(adjusted.efbHeight, 464);
    EXPECT_EQ(adjusted.viXOrigin, 56);
    EXPECT_EQ(adjusted.viWidth, 608);

    EXPECT_TRUE(vidParseOption("-tvformat=pal"));
    EXPECT_EQ(vidGetTvFormat(), VID_TV_PAL);
    EXPECT_TRUE(vidParseOption("-scanmode=interlace"));
    EXPECT_EQ(vidGetScanMode(), VID_INTERLACE);
    EXPECT_FALSE(vidParseOption("-tvformat=secam"));
    EXPECT_FALSE(vidParseOption("-shotevery=0"));
    EXPECT_FALSE(vidParseOption("-shotframes=1,x"));
    EXPECT_FALSE(vidParseOption("-quality=50"));
}

// A headless run: each frame is drawn, copied to one of two frame buffers and
// shown; the chosen frames are written as PNG files with the frame's picture.
TEST(Video, HeadlessShotsOfChosenFrames)
{
    VideoReset reset;
    std::string dir = makeTempDir("shots");
    ASSERT_TRUE(vidParseOption(("-shots=" + dir).c_str()));
    ASSERT_TRUE(vidParseOption("-shotframes=1,3"));
    vidInit();
    vidConfigure(&vidNtsc480Prog);
    std::vector<uint8_t> xfb[2] = {std::vector<uint8_t>(vidFrameBufferSize(&vidNtsc480Prog)),
                                   std::vector<uint8_t>(vidFrameBufferSize(&vidNtsc480Prog))};
    beginScene(640, 480);
    gfxSetDispCopySrc(0, 0, 640, 480);
    gfxSetDispCopyDst(640, 480);
    for (int frame = 0; frame < 5; ++frame)
    {
        uint8_t k = uint8_t(frame * 50);
        quad(0, 0, 640, 480, {k, uint8_t(255 - k), 100, 255});
        quad(100, 100, 200, 150, {255, 255, 255, 255});
        std::vector<uint8_t>& buf = xfb[frame & 1];
        gfxCopyDisp(buf.data(), true);
        vidSetNextFrameBuffer(buf.data());
        if (frame == 0)
            vidSetBlack(false);
        vidFlush();
        vidWaitForRetrace();
    }
    EXPECT_EQ(vidGetFrameCount(), 5u);
    EXPECT_EQ(vidGetRetraceCount(), 5u);
    vidFinishShots();
    EXPECT_FALSE(std::filesystem::exists(dir + "/frame_000000.png"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/frame_000002.png"));
    for (int frame : {1, 3})
    {
        char name[32];
        snprintf(name, sizeof(name), "/frame_%06d.png", frame);
        std::vector<uint8_t> rgb;
        int w = 0, h = 0;
        ASSERT_TRUE(readPng(dir + name, rgb, w, h)) << name;
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 480);
        EXPECT_EQ(rgb[0], frame * 50);
        EXPECT_EQ(rgb[1], 255 - frame * 50);
        EXPECT_EQ(rgb[(120 * 640 + 150) * 3], 255);
    }
    // A retrace without a new frame buffer shows the same frame again.
    vidWaitForRetrace();
    EXPECT_EQ(vidGetFrameCount(), 5u);
}

TEST(Video, WidescreenShotsAndTheRetraceTimeBase)
{
    VideoReset reset;
    vidInit();
    vidConfigure(&vidNtsc480Prog);
    std::vector<uint8_t> xfb(vidFrameBufferSize(&vidNtsc480Prog), 200);
    vidSetWidescreen(true);
    std::string dir = makeTempDir("wide");
    ASSERT_TRUE(vidWriteFrameBufferPng((dir + "/wide.png").c_str(), xfb.data()));
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(readPng(dir + "/wide.png", rgb, w, h));
    EXPECT_EQ(w, 853);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(rgb[853 * 3 / 2 / 3 * 3], 200);
    EXPECT_FALSE(vidWritePng("/nonexistent-folder/x.png", xfb.data(), 4, 4, 12));

    // -fixedtime: the OS clock advances one retrace period per retrace.
    ASSERT_TRUE(vidParseOption("-fixedtime"));
    vidInit();
    vidConfigure(&vidPal528IntDf);
    uint64_t t0 = osGetTime();
    vidWaitForRetrace();
    vidWaitForRetrace();
    EXPECT_EQ(osGetTime() - t0, 2 * osTicksPerSecond() / 50);

    // Switching it off leaves a clock that someone else installed alone.
    vidUseRetraceTimeBase(false);
    osTimeSource fixed = []() -> uint64_t { return 1234; };
    osSetTimeSource(fixed);
    vidInit();
    vidUseRetraceTimeBase(false);
    EXPECT_EQ(osGetTime(), 1234u);
    osSetTimeSource(nullptr);
}

// The player's picture position moves the written frame: the white square
// moves with it, the uncovered edge is black, and (0, 0) writes the frame
// buffer's own pixels.
TEST(Video, ThePictureOffsetShiftsTheShownFrame)
{
    VideoReset reset;
    std::string dir = makeTempDir("shifted");
    ASSERT_TRUE(vidParseOption(("-shots=" + dir).c_str()));
    vidInit();
    vidConfigure(&vidNtsc480Prog);
    std::vector<uint8_t> xfb(vidFrameBufferSize(&vidNtsc480Prog));
    beginScene(640, 480);
    gfxSetDispCopySrc(0, 0, 640, 480);
    gfxSetDispCopyDst(640, 480);
    quad(0, 0, 640, 480, {40, 80, 120, 255});
    quad(100, 100, 200, 150, {255, 255, 255, 255});
    gfxCopyDisp(xfb.data(), true);
    const struct
    {
        int x, y;
    } offsets[] = {{0, 0}, {-2, 0}, {3, -4}, {50, 40}};
    for (const auto& o : offsets)
    {
        vidSetPictureOffset(o.x, o.y);
        vidSetNextFrameBuffer(xfb.data());
        vidSetBlack(false);
        vidFlush();
        vidWaitForRetrace();
    }
    vidFinishShots();
    for (int f = 0; f < 4; ++f)
    {
        SCOPED_TRACE(f);
        char name[32];
        snprintf(name, sizeof(name), "/frame_%06d.png", f);
        std::vector<uint8_t> rgb;
        int w = 0, h = 0;
        ASSERT_TRUE(readPng(dir + name, rgb, w, h));
        const int dx = offsets[f].x, dy = offsets[f].y;
        auto at = [&](int x, int y) { return &rgb[(size_t(y) * 640 + x) * 3]; };
        if (f == 0)
        {
            EXPECT_EQ(std::memcmp(rgb.data(), xfb.data(), rgb.size()), 0);
        }
        // The square's corners, moved.
        EXPECT_EQ(at(100 + dx, 100 + dy)[0], 255);
        EXPECT_EQ(at(99 + dx, 100 + dy)[0], 40);
        EXPECT_EQ(at(199 + dx, 149 + dy)[0], 255);
        EXPECT_EQ(at(200 + dx, 149 + dy)[0], 40);
        // The uncovered edges.
        if (dx > 0)
        {
            EXPECT_EQ(at(dx - 1, 240)[0], 0);
        }
        if (dx < 0)
        {
            EXPECT_EQ(at(639, 240)[2], 0);
        }
        if (dy > 0)
        {
            EXPECT_EQ(at(320, dy - 1)[2], 0);
        }
        if (dy < 0)
        {
            EXPECT_EQ(at(320, 479)[2], 0);
        }
    }
}

// A demo frame shown with each kind of compression (zlib's fastest, the
// default; stored; zlib's smallest) is written by the shot writer and
// decodes to the frame buffer's pixels; the level reaches the files written
// after it is set.
// Levels outside zlib's are refused, and a file that runs out of room fails.
TEST(Video, ShotsAtEveryCompressionLevelKeepThePixels)
{
    VideoReset reset;
    std::vector<uint8_t> xfb;
    int w = 0, h = 0;
    ASSERT_TRUE(readPng(sourceDir() + "/tests/engine/scene/data/demo_frame.png", xfb, w, h));
    ASSERT_EQ(xfb.size(), vidFrameBufferSize(&vidNtsc480Prog));
    const std::string dir = makeTempDir("levels");
    ASSERT_TRUE(vidParseOption(("-shots=" + dir).c_str()));
    vidInit();
    vidConfigure(&vidNtsc480Prog);
    const char* levels[] = {nullptr, "-shotlevel=0", "-shotlevel=9", "-shotlevel=1"};
    for (const char* level : levels)
    {
        if (level)
        {
            ASSERT_TRUE(vidParseOption(level)) << level;
        }
        vidSetNextFrameBuffer(xfb.data());
        vidSetBlack(false);
        vidFlush();
        vidWaitForRetrace();
    }
    vidFinishShots();
    std::vector<uintmax_t> bytes;
    for (int f = 0; f < 4; ++f)
    {
        SCOPED_TRACE(levels[f] ? levels[f] : "the default");
        char name[32];
        snprintf(name, sizeof(name), "/frame_%06d.png", f);
        std::vector<uint8_t> rgb;
        ASSERT_TRUE(readPng(dir + name, rgb, w, h));
        ASSERT_EQ(rgb.size(), xfb.size());
        EXPECT_EQ(std::memcmp(rgb.data(), xfb.data(), rgb.size()), 0);
        bytes.push_back(std::filesystem::file_size(dir + name));
    }
    // Compressed by default, as at level 1: far fewer bytes than the pixels;
    // stored, more.
    EXPECT_LT(bytes[0], xfb.size() / 3);
    EXPECT_EQ(bytes[3], bytes[0]);
    EXPECT_GT(bytes[1], xfb.size());
    EXPECT_LE(bytes[2], bytes[0]);

    for (const char* bad : {"-shotlevel=10", "-shotlevel=-1", "-shotlevel=", "-shotlevel=fast"})
        EXPECT_FALSE(vidParseOption(bad)) << bad;
    // A shot is written only as a plain file (a device is refused before a
    // byte goes out), and a write the disk refuses halfway is reported.
    errno = 0;
    EXPECT_FALSE(vidWritePng("/dev/full", xfb.data(), w, h, size_t(w) * 3, 1));
    EXPECT_EQ(errno, EINVAL);
    const std::string cut = makeTempDir("fullshots") + "/cut.png";
    FileSizeLimit full(1000);
    for (int level : {0, 1})
    {
        errno = 0;
        EXPECT_FALSE(vidWritePng(cut.c_str(), xfb.data(), w, h, size_t(w) * 3, level)) << level;
        EXPECT_EQ(errno, EFBIG) << level;
    }
}

// Shots shown faster than one encoder writes them go to several at once:
// every frame's file holds that frame, and those whose files cannot be made
// (their names taken by folders) are reported once each, in the order they
// were shown, however the encoders finish.
TEST(Video, ShotsEncodedTogetherKeepTheirFramesAndReportFailuresInOrder)
{
    VideoReset reset;
    const size_t lostBefore = vidFinishShots(); // failed shots are counted for the whole run
    const std::string dir = makeTempDir("together");
    ASSERT_TRUE(vidParseOption(("-shots=" + dir).c_str()));
    vidInit();
    vidConfigure(&vidNtsc480Prog);
    const int kFrames = 12;
    for (int f : {9, 4})
    {
        char name[32];
        snprintf(name, sizeof(name), "/frame_%06d.png", f);
        std::filesystem::create_directories(dir + name);
    }
    std::vector<uint8_t> xfb(vidFrameBufferSize(&vidNtsc480Prog));
    for (int f = 0; f < kFrames; ++f)
    {
        // A picture of its own: rows in the frame's shade, a noisy band so
        // that each file takes some compressing.
        for (size_t i = 0; i < xfb.size(); ++i)
            xfb[i] = uint8_t(i / (640 * 3) < 200 ? f * 20 : (i * 2654435761u) >> 13);
        vidSetNextFrameBuffer(xfb.data());
        vidSetBlack(false);
        vidFlush();
        vidWaitForRetrace();
    }
    testing::internal::CaptureStderr();
    const size_t lost = vidFinishShots();
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lost - lostBefore, 2u);
    const size_t first = report.find("ERROR: cannot write " + dir + "/frame_000004.png");
    const size_t second = report.find("ERROR: cannot write " + dir + "/frame_000009.png");
    ASSERT_NE(first, std::string::npos) << report;
    ASSERT_NE(second, std::string::npos) << report;
    EXPECT_LT(first, second) << report;
    EXPECT_EQ(report.find("cannot write", report.find('\n', second)), std::string::npos) << report;
    for (int f = 0; f < kFrames; ++f)
    {
        if (f == 4 || f == 9)
            continue;
        char name[32];
        snprintf(name, sizeof(name), "/frame_%06d.png", f);
        std::vector<uint8_t> rgb;
        int w = 0, h = 0;
        ASSERT_TRUE(readPng(dir + name, rgb, w, h)) << name;
        ASSERT_EQ(rgb.size(), xfb.size()) << name;
        EXPECT_EQ(rgb[0], uint8_t(f * 20)) << name;
        EXPECT_EQ(rgb[(199 * 640 + 639) * 3], uint8_t(f * 20)) << name;
    }
    // Reported once: a second finish has nothing new to say.
    testing::internal::CaptureStderr();
    EXPECT_EQ(vidFinishShots() - lostBefore, 2u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
