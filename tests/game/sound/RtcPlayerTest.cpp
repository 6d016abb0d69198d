// The cut-scene player on files the project's writer made: binding the
// actors, frames arriving through the consumer interface, the clock, cuts,
// giving everything back, and the faults of damaged files.
#include <gtest/gtest.h>

#include "support/DiscRoot.h"
#include "support/TestSupport.h"

#include "game/sound/RtcFixture.h"

#include "engine/app/Application.h"
#include "platform/os/ByteOrder.h"
#include "engine/core/FS.h"
#include "engine/core/Platform.h"
#include "engine/core/TempArea.h"
#include "engine/core/lang.h"
#include "game/camera/Camera.h"
#include "game/custom/CustomisationAssetManager.h"
#include "platform/disc/disc.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"
#include "game/sound/RtcFile.h"
#include "game/sound/RtcFormat.h"
#include "game/sound/SoundDeviceWii.h"
#include "game/sound/musicDriverWii.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
const float kPi = 3.14159265f;

// The shared fixture, its tail turned 90 degrees about z.
eRtcWriterHeader fixture(uint32_t numFrames)
{
    return rtcFixture(numFrames, {0, 0, 23170, 23170}, 4.0f);
}

int16_t q16(float v)
{
    return int16_t(std::lround(v * 32767.0f));
}

// Frame i: the camera at x = i (plus jump from frame cutAt on), looking
// along the identity; the head turned by i degrees about z; values i / 100.
std::vector<unsigned char> frames(uint32_t n, uint32_t cutAt = ~0u, float jump = 0.0f)
{
    std::vector<unsigned char> out(size_t(n) * 64);
    for (uint32_t i = 0; i < n; ++i)
    {
        unsigned char* f = out.data() + 64 * i;
        const float p[3] = {float(i) + (i >= cutAt ? jump : 0.0f), 2.0f, 3.0f};
        const float t[3] = {float(i), 100.0f, 3.0f};
        const float half = float(i) * kPi / 360.0f;
        const int16_t identity[4] = {0, 0, 0, 32767};
        const int16_t turned[4] = {0, 0, q16(std::sin(half)), q16(std::cos(half))};
        rtcPutPosition(f, 0, p);
        rtcPutPosition(f, 12, t);
        rtcPutRotation(f, 24, identity);
        rtcPutRotation(f, 32, identity);
        rtcPutRotation(f, 40, turned);
        for (int k = 0; k < 4; ++k)
            rtcPutFloat(f, uint16_t(48 + 4 * k), float(i) / 100.0f);
    }
    return out;
}

struct App : eApplication
{
};

// A disc with the cut-scene "intro", a scene with the looker (root, head,
// tail and an unanimated ear) registered as an extra cut-scene actor.
struct Rig
{
    RestoreDiscRoot restoreRoot;
    std::string root;
    App app;
    eRef<Actor> looker;
    eTransform* head;
    eTransform* tail;
    eTransform* ear;
    eRef<eCtrl<eSRP>> headCtrl;
    eRtcFile rtc;

    explicit Rig(const eRtcWriterHeader& h)
    {
        root = makeTempDir("rtcplayer");
        makeFolders(root + "/media/voices/en");
        discSetRoot(root.c_str());
        initLoadingSema();
        eFS::shutdown();
        eSoundDevice::initialize(nullptr);
        theMusicDriver.release();
        theLang.setLangID("en");
        tempArea_init();
        writeHeader(h);
        const std::vector<unsigned char> data = writeRtcDataFile(h, std::vector<unsigned char>(RTC_AUDIO_BLOCK_BYTES), frames(h.numFrames));
        writeTestFile(root + "/media/voices/en/intro.esrtcd", data.data(), data.size());

        app.scene = new eScene;
        looker = new Actor;
        looker->setName(eString("looker"));
        looker->setPos(ePoint3(10.0f, 20.0f, 30.0f));
        looker->setAlpha(0.75f);
        looker->flags |= ePivot::DELTA_MODE;
        looker->setDegradationDist(500.0f);
        head = new eTransform(eString("head"), looker.get());
        tail = new eTransform(eString("tail"), looker.get());
        ear = new eTransform(eString("ear"), head);
        headCtrl = new eRtcSRPCtrl; // any controller the head had before
        head->setSRPCtrl(headCtrl.get());
        app.getScene()->attachChild(looker.get(), -1);
        theCustomisationManager.registerExtraRtcActor(eString("looker"), looker.get());
        rtc.rtcName = "intro";
    }
    ~Rig()
    {
        if (rtc.isPlaying())
            rtc.stop();
        theCustomisationManager.unregisterExtraRtcActor(looker.get());
        theMusicDriver.release();
        eSoundDevice::terminate();
        eSoundDevice::isNoSound = true;
        eFS::shutdown();
    }
    void writeHeader(const eRtcWriterHeader& h)
    {
        const std::vector<unsigned char> bytes = writeRtcHeaderFile(h);
        writeTestFile(root + "/media/voices/en/intro.esrtch", bytes.data(), bytes.size());
    }
    void begin()
    {
        rtc.begin(nullptr, nullptr);
        rtc.restart();
    }
    // Sub-packets of 16 frames from `first`, as the driver hands them over.
    void feed(const std::vector<unsigned char>& all, uint32_t first, uint32_t count)
    {
        for (uint32_t s = first; s < first + count; s += 16)
        {
            const uint32_t n = std::min<uint32_t>(16, first + count - s);
            std::vector<unsigned char> p = writeRtcSubpacket(1040, s, n, all.data() + 64 * size_t(s), 64);
            rtc.consumeAnimSubpacket(p.data());
        }
    }
    ePoint3 cameraPos() { return rtc.camera->getSRPCtrl()->getValue(0.0f).position; }
};

bool same(const ePoint3& a, const ePoint3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

float angleAboutZ(const eQuat& q)
{
    return 2.0f * std::atan2(q.z, q.w) * 180.0f / kPi;
}
} // namespace

// The fixture plays: until the first sub-packet every element holds its
// constant pose; frames then arrive in order and are interpolated; the
// element without channels keeps its constant pose; stop gives back
// placement, controllers, flags, alpha and degradation distance.
TEST(RtcPlayer, PlaysTheFixtureAndGivesEverythingBack)
{
    Rig r(fixture(40));
    r.begin();
    EXPECT_EQ(r.rtc.camera->getName(), eString("RTC_Camera:intro"));
    r.rtc.play();
    EXPECT_TRUE(r.rtc.isPlaying());
    EXPECT_TRUE(r.rtc.isStarting());
    EXPECT_EQ(eRtcFile::_AlreadyPlayedRtcName, eString("intro"));
    EXPECT_EQ(r.cameraPos().x, 0.0f); // the constant pose while starting
    ASSERT_NE(r.head->getSRPCtrl(), r.headCtrl.get());
    EXPECT_FLOAT_EQ(r.looker->getAlpha(), 1.0f);
    EXPECT_EQ(r.looker->degradationDist, 0.0f);
    EXPECT_EQ(r.looker->flags & ePivot::DELTA_MODE, 0u);
    EXPECT_EQ(r.looker->getLocalPos().x, 0.0f);

    const std::vector<unsigned char> all = frames(40);
    r.feed(all, 0, 16);
    EXPECT_FALSE(r.rtc.isStarting());
    for (float t : {0.0f, 3.25f, 7.5f, 14.0f})
    {
        r.rtc.time = t;
        r.rtc.updateTimeChange();
        EXPECT_NEAR(r.cameraPos().x, t, 1e-4f) << t;
        EXPECT_NEAR(r.rtc.camera->fovXCtrl->getValue(0.0f), t / 100.0f, 1e-5f) << t;
        EXPECT_NEAR(angleAboutZ(r.head->getSRPCtrl()->getValue(0.0f).rotation), t, 0.01f) << t;
        const eSRP tail = r.tail->getSRPCtrl()->getValue(0.0f);
        EXPECT_TRUE(same(tail.position, ePoint3(1.5f, -2.0f, 4.0f)));
        EXPECT_NEAR(angleAboutZ(tail.rotation), 90.0f, 0.01f);
        EXPECT_EQ(tail.scale, 0.25f);
        EXPECT_EQ(r.tail->getVisCtrl()->getValue(0.0f), 0.5f);
    }
    // The clock at the newest frame wants one the stream has not brought:
    // it says so, and the newest frame holds, rather than a blend towards
    // an empty slot of the ring.
    const char* const starved = "WARNING: RTC playback: sound stream faster than animation - no data to playback";
    testing::internal::CaptureStderr();
    for (float t : {15.5f, 17.25f})
    {
        r.rtc.time = t;
        r.rtc.updateTimeChange();
        EXPECT_NEAR(r.cameraPos().x, 15.0f, 1e-4f) << t;
    }
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find(std::string(starved) + ": _time=15.50, _nextAnimFrameIdx=16"), std::string::npos) << out;
    EXPECT_EQ(out.find("WARNING: rtc: "), std::string::npos) << out;
    r.feed(all, 16, 24);
    // Between the last frame and the end there is no later frame to blend
    // towards: the last one holds, and with every frame come nothing is
    // missing.
    testing::internal::CaptureStderr();
    for (float t : {39.0f, 39.5f, 40.0f})
    {
        r.rtc.time = t;
        r.rtc.updateTimeChange();
        EXPECT_NEAR(r.cameraPos().x, 39.0f, 1e-4f) << t;
    }
    out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out.find(starved), std::string::npos) << out;
    r.rtc.time = 41.0f;
    r.rtc.updateTimeChange();
    EXPECT_TRUE(r.rtc.isEnding());
    EXPECT_EQ(r.rtc.getRemainingTime(), 0.0f);
    EXPECT_NEAR(r.cameraPos().x, 39.0f, 1e-4f);
    // The ear has no element: not animated.
    EXPECT_EQ(r.ear->getSRPCtrl(), nullptr);

    r.rtc.stop();
    EXPECT_FALSE(r.rtc.isPlaying());
    EXPECT_TRUE(eRtcFile::_AlreadyPlayedRtcName.isEmpty());
    EXPECT_EQ(r.head->getSRPCtrl(), r.headCtrl.get());
    EXPECT_EQ(r.looker->getSRPCtrl(), nullptr);
    EXPECT_EQ(r.head->getVisCtrl(), nullptr);
    EXPECT_TRUE(same(r.looker->getLocalPos(), ePoint3(10.0f, 20.0f, 30.0f)));
    EXPECT_FLOAT_EQ(r.looker->getAlpha(), 0.75f);
    EXPECT_EQ(r.looker->degradationDist, 500.0f);
    EXPECT_NE(r.looker->flags & ePivot::DELTA_MODE, 0u);
    EXPECT_EQ(r.rtc.camera->getSRPCtrl(), nullptr);
    EXPECT_EQ(r.rtc.camera->fovXCtrl.get(), nullptr);
    // The ring went back to the temp area.
    EXPECT_EQ(g_tempAreaLocks.topOwner[0], 0);
}

// The clock: a cut between frames 99 and 100 is never shown half-way; a
// clock far behind the newest frame jumps to 125 behind it.
TEST(RtcPlayer, ClockSnapsAtCutsAndCatchesUp)
{
    Rig r(fixture(400));
    r.begin();
    r.rtc.play();
    const std::vector<unsigned char> all = frames(400, 100, 20.0f);
    r.feed(all, 0, 112);
    const struct
    {
        float time;
        float x;
    } cases[] = {{99.7f, 120.0f}, {99.3f, 99.0f}, {98.5f, 98.5f}};
    for (const auto& c : cases)
    {
        r.rtc.time = c.time;
        r.rtc.updateTimeChange();
        EXPECT_NEAR(r.cameraPos().x, c.x, 1e-3f) << c.time;
    }

    r.feed(all, 112, 208); // 320 frames received
    r.rtc.time = 120.0f;
    testing::internal::CaptureStderr();
    r.rtc.updateTimeChange();
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.rtc.time, 195.0f);
    EXPECT_NE(out.find("WARNING: RTC playback: animacja jest z tyłu za dźwiękiem: _time=120.00"),
              std::string::npos)
        << out;
}

TEST(RtcPlayer, RapidChanges)
{
    auto about = [](float degrees) {
        const float h = degrees * kPi / 360.0f;
        return eSRP(eQuat(0.0f, 0.0f, std::sin(h), std::cos(h)), ePoint3(0.0f), 1.0f);
    };
    auto at = [](float x) { return eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(x, 0.0f, 0.0f), 1.0f); };
    EXPECT_TRUE(eRtcFile::isRapidChange(at(0.0f), at(11.0f)));
    EXPECT_FALSE(eRtcFile::isRapidChange(at(0.0f), at(7.0f)));
    EXPECT_TRUE(eRtcFile::isRapidChange(about(10.0f), about(16.0f)));
    EXPECT_FALSE(eRtcFile::isRapidChange(about(10.0f), about(14.0f)));
}

// A stored (0, 0, 0, 0) rotation is reported once and shown as identity.
TEST(RtcPlayer, ZeroRotationShowsIdentity)
{
    Rig r(fixture(40));
    r.begin();
    r.rtc.play();
    std::vector<unsigned char> all = frames(16);
    const int16_t zero[4] = {0, 0, 0, 0};
    for (int i = 0; i < 16; ++i)
        rtcPutRotation(all.data() + 64 * i, 40, zero);
    r.feed(all, 0, 16);
    testing::internal::CaptureStderr();
    for (int k = 0; k < 3; ++k)
    {
        const eQuat q = r.head->getSRPCtrl()->getValue(0.0f).rotation;
        EXPECT_TRUE(q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f);
    }
    const std::string out = testing::internal::GetCapturedStderr();
    const size_t at = out.find("WARNING: rtc: rot.range\n");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.find("WARNING: rtc: rot.range\n", at + 1), std::string::npos);
}

// Restarting the playing cut-scene keeps the song that played before it,
// which the final stop resumes; a second cut-scene is refused while one
// plays.
TEST(RtcPlayer, RestartKeepsTheSongAndASecondCutSceneIsRefused)
{
    Rig r(fixture(40));
    makeFolders(r.root + "/media/music/wii");
    writeTestFile(r.root + "/media/music/wii/song.raw", std::string(4 * RTC_AUDIO_BLOCK_BYTES, '\0'));
    theMusicDriver.load("song");
    theMusicDriver.play(0);
    ASSERT_EQ(theMusicDriver.current, 0);
    r.begin();
    r.rtc.play();
    EXPECT_EQ(theMusicDriver.consumer, static_cast<eIAnimSubpacketConsumer*>(&r.rtc));
    r.rtc.play();
    EXPECT_EQ(theMusicDriver.consumer, static_cast<eIAnimSubpacketConsumer*>(&r.rtc));
    EXPECT_EQ(r.rtc.musicToResume, 0);

    eRtcFile other;
    other.rtcName = "intro";
    other.begin(nullptr, nullptr);
    EXPECT_EQ(FATAL_TEXT(other.play()).rfind("Can't play rtc 'intro',\nbecause system is already\nplaying rtc 'intro'.", 0),
              0u);
    other.end(nullptr, nullptr);

    r.rtc.stop();
    EXPECT_EQ(theMusicDriver.current, 0);
    EXPECT_EQ(r.rtc.musicToResume, -1);
}

// Damaged files and sub-packets stop with texts that say what is wrong.
TEST(RtcPlayer, DamagedFilesStop)
{
    struct HeaderCase
    {
        const char* what;
        void (*change)(eRtcWriterHeader&);
        const char* text;
    };
    const HeaderCase headers[] = {
        {"version", [](eRtcWriterHeader& h) { h.version = 4; },
         "voices\\en\\intro.esrtch: Wrong version. (got v4, required v3)."},
        {"actors", [](eRtcWriterHeader& h) { h.actors.resize(17); }, "voices\\en\\intro.esrtch: Too many actors 17. Max 16."},
        {"camera",
         [](eRtcWriterHeader& h) {
             h.actors[0].elements[0].name = "Cam01";
             h.actors[0].elements[1].name = "Cam01.Target";
         },
         "voices\\en\\intro.esrtch: Camera 'RTC_Camera*' not found."},
        {"target", [](eRtcWriterHeader& h) { h.actors[0].elements[1].name = "Camera01.target"; },
         "voices\\en\\intro.esrtch: Target 'Camera01.Target' not found."},
    };
    for (const HeaderCase& c : headers)
    {
        eRtcWriterHeader h = fixture(40);
        c.change(h);
        Rig r(h);
        const std::string text = FATAL_TEXT(r.begin());
        EXPECT_NE(text.find(c.text), std::string::npos) << c.what << ": " << text;
    }

    struct PacketCase
    {
        const char* what;
        void (*change)(std::vector<unsigned char>&);
        const char* text;
    };
    const PacketCase packets[] = {
        {"magic", [](std::vector<unsigned char>& p) { p[0] = 'X'; }, "voices\\en\\intro.esrtcd: Wrong eRtcdAnimSubpacketHeader.magic. seq=16"},
        {"sequence", [](std::vector<unsigned char>& p) { putLE32(p.data() + 8, 20); },
         "voices\\en\\intro.esrtcd: Wrong sequence: player.seq=16, stream.seq=20"},
        {"frames", [](std::vector<unsigned char>& p) { putLE32(p.data() + 12, 129); }, "voices\\en\\intro.esrtcd: Wrong numFrames=129; max=128"},
    };
    const std::vector<unsigned char> all = frames(40);
    for (const PacketCase& c : packets)
    {
        Rig r(fixture(40));
        r.begin();
        r.rtc.play();
        r.feed(all, 0, 16);
        std::vector<unsigned char> p = writeRtcSubpacket(1040, 16, 16, all.data() + 64 * 16, 64);
        c.change(p);
        const std::string text = FATAL_TEXT(r.rtc.consumeAnimSubpacket(p.data()));
        EXPECT_NE(text.find(c.text), std::string::npos) << c.what << ": " << text;
    }
}

// A cut-scene without frames ends at once on the constant poses.
TEST(RtcPlayer, NoFramesEndsOnTheConstantPoses)
{
    Rig r(fixture(0));
    r.begin();
    r.rtc.play();
    EXPECT_FALSE(r.rtc.isStarting());
    EXPECT_TRUE(r.rtc.isEnding());
    EXPECT_TRUE(same(r.tail->getSRPCtrl()->getValue(0.0f).position, ePoint3(1.5f, -2.0f, 4.0f)));
    EXPECT_TRUE(same(r.cameraPos(), ePoint3(0.0f)));
}

// An actor that its script registers after the level's first restart is
// found when the cut-scene plays.
TEST(RtcPlayer, ActorRegisteredAfterTheRestartIsBoundAtPlay)
{
    Rig r(fixture(40));
    theCustomisationManager.unregisterExtraRtcActor(r.looker.get());
    r.begin();
    EXPECT_FALSE(r.rtc.bound[1].node);
    theCustomisationManager.registerExtraRtcActor(eString("looker"), r.looker.get());
    r.rtc.play();
    EXPECT_EQ(r.rtc.bound[1].node.get(), r.looker.get());
    EXPECT_NE(r.head->getSRPCtrl(), r.headCtrl.get());
}
