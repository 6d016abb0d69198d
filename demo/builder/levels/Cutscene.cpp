/*
 * Builds a small level on the disc and the cut-scene that plays in it, the two tied together by
 * names and shared constants. makeLevel places the looker and its head, cutsceneHeader says which
 * elements move and where their data lies in a frame, and cutsceneFrames fills the frames at those
 * same offsets. buildCutsceneLevel joins these with the soundtrack into one header file and one
 * data file. The three seconds are set separately for picture (90 frames) and sound (96,000
 * samples), so a change of length has to be made in both.
 */
#include "levels/Cutscene.h"
#include "shared/DiscWriter.h"
#include "shared/Shapes.h"
#include "assets/Music.h"
#include "levels/Talk.h"
#include "shared/Speech.h"
#include "shared/SceneParts.h"

#include "engine/render/Material.h"
#include "engine/scene/Environment.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/sound/RtcFormat.h"
#include "platform/os/ByteOrder.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
const double kTwoPi = 6.283185307179586;
const float kPi = 3.14159265f;

// The looker stands here; the camera's target is its head.
const ePoint3 kLookerAt(0.0f, 250.0f, 0.0f);
// Relative to the looker, not to the world: the body is 120 high, and the face, reaching 12 either
// way from here, runs from 126 to 150.
const ePoint3 kHeadAt(0.0f, 0.0f, 138.0f);

// A box of one colour at `at` under parent.
void box(const char* name, eGroup* parent, const ePoint3& at, float hx, float hy, float base, float height,
         eRGBAColor colour)
{
    eGeoSet* g = colourBoxAt(at, hx, hy, base, height, colour);
    eRecordedMesh* m = new eRecordedMesh(name, parent, plain(1.0f, 1.0f, 1.0f));
    m->setGeoSet(g);
}

eRef<eScene> makeLevel()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/levels/cutscene.scene";
    scene->backgroundColor[0] = 0.15f;
    scene->backgroundColor[1] = 0.12f;
    scene->backgroundColor[2] = 0.2f;
    eEnvironment* global = new eEnvironment(eString("global_env"));
    scene->attachChild(global, -1);
    eTransform* world = new eTransform(eString("world"), global);
    eEnvironment* lit = new eEnvironment(eString("daylight"));
    world->attachChild(lit, -1);
    addDirectionalLight(lit, "sun", ePoint3(-0.3f, -0.5f, 0.81f), ePoint4(0.8f, 0.8f, 0.75f, 1.0f));
    // The box starts at -20 and is 20 high, so its top lies at 0, where the looker and the posts
    // stand.
    box("ground", lit, ePoint3(0.0f), 3000.0f, 3000.0f, -20.0f, 20.0f, eRGBAColor{70, 60, 40, 255});
    // Posts round the looker, so that the camera's moves and its cut show.
    for (int i = 0; i < 8; ++i)
    {
        // Eight steps of 45 degrees close the ring at 260 from the looker. The camera's swing at
        // 480 runs outside it, the close view at about 200 to 220 inside it.
        const float a = float(i) * kPi / 4.0f;
        box("post", lit, kLookerAt + ePoint3(260.0f * std::cos(a), 260.0f * std::sin(a), 0.0f), 10.0f, 10.0f, 0.0f,
            150.0f, i % 2 ? eRGBAColor{200, 200, 210, 255} : eRGBAColor{180, 60, 50, 255});
    }

    // The looker: a body, and a head with a nose, so that its turn and its
    // nod show. Its script registers it as the cut-scene's "looker".
    eProxy* looker = addObjectProxy(lit, "looker", "scripts/demo/rtclooker.def", kLookerAt);
    box("body", looker, ePoint3(0.0f), 14.0f, 9.0f, 0.0f, 120.0f, eRGBAColor{60, 110, 190, 255});
    // A node of its own, so that the head nods about its own centre while the looker's turn
    // carries it round. cutsceneHeader uses the same name for the element that moves it.
    eTransform* head = new eTransform(eString("head"), looker);
    head->setPos(kHeadAt);
    box("face", head, ePoint3(0.0f), 11.0f, 11.0f, -12.0f, 24.0f, eRGBAColor{230, 190, 160, 255});
    // The nose points along -y, so the looker first faces the hero's start and the default camera.
    box("nose", head, ePoint3(0.0f, -12.0f, 0.0f), 3.0f, 3.0f, -3.0f, 6.0f, eRGBAColor{230, 120, 100, 255});

    addObjectProxy(world, "director", "scripts/demo/rtcdirector.def", ePoint3(0.0f, 0.0f, 0.0f));

    addHeroStart(world, ePoint3(0.0f, -200.0f, 0.0f));

    const ePoint3 target(0.0f, 250.0f, 100.0f);
    addDefaultCamera(world, 1.0471976f /* 60 degrees */, ePoint3(0.0f, -500.0f, 220.0f), target);
    return scene;
}

// Frame layout: the camera's and the target's positions (0, 12), the
// looker's and its head's rotations (24, 32), the camera's field of view
// (40): 44 bytes.
enum
{
    FRAME_BYTES = 44,
    NUM_FRAMES = 90
};

// Describes the frames that cutsceneFrames writes: the counts must add up to FRAME_BYTES (2
// positions of 12 bytes, 2 rotations of 8 and a value of 4 make 44), and each offset here must
// match the one given to the rtcPut call there.
eRtcWriterHeader cutsceneHeader()
{
    eRtcWriterHeader h;
    h.numFrames = NUM_FRAMES;
    h.numPositions = 2;
    h.numRotations = 2;
    h.numValues = 1;
    // Room for the subpacket's own header and eight whole frames, 352 bytes of them.
    h.subpacketSize = RTC_SUBPACKET_HEADER_BYTES + 8 * FRAME_BYTES;
    eRtcWriterElement camera;
    camera.name = "Camera01";
    camera.posOffset = 0;
    camera.valueOffset = 40;
    eRtcWriterElement target;
    target.name = "Camera01.Target";
    target.posOffset = 12;
    target.constValue = 0.0f; // no roll
    eRtcWriterElement root;
    root.name = "$mh";
    root.rotOffset = 24;
    // The looker and its head only rotate, so their positions are constants in the header, taken
    // from the values makeLevel uses to keep both in place. Indexing from x relies on the point's
    // three floats lying one after the other.
    for (int k = 0; k < 3; ++k)
        root.constPos[k] = (&kLookerAt.x)[k];
    eRtcWriterElement head;
    head.name = "head";
    head.rotOffset = 32;
    for (int k = 0; k < 3; ++k)
        head.constPos[k] = (&kHeadAt.x)[k];
    h.actors = {eRtcWriterActor{"RTC_", {camera, target}}, eRtcWriterActor{"looker", {root, head}}};
    return h;
}

// Maps -1 to 1 onto -32767 to 32767, rounding to the nearest: 0.5 gives 16384. A value outside
// that range would not fit in 16 bits; the sines and cosines passed in stay within it.
int16_t q16(float v)
{
    return int16_t(std::lround(double(v) * 32767.0));
}

// Three seconds: the camera swings round the looker as it turns about;
// at frame 45 it cuts to a close view from its side while the head nods.
std::vector<unsigned char> cutsceneFrames()
{
    std::vector<unsigned char> out(size_t(NUM_FRAMES) * FRAME_BYTES);
    for (int i = 0; i < NUM_FRAMES; ++i)
    {
        unsigned char* f = out.data() + size_t(i) * FRAME_BYTES;
        // Divided by 89, not 90, so that t is exactly 1 in the last frame and the looker's turn is
        // completed.
        const float t = float(i) / float(NUM_FRAMES - 1);
        float cam[3];
        if (i < 45)
        {
            // From -2.2 radians, in front and to one side, to about -1.61 at frame 44, almost
            // straight in front (-y), since t has only reached 0.49 at the cut.
            const float a = -2.2f + 1.2f * t;
            cam[0] = kLookerAt.x + 480.0f * std::cos(a);
            cam[1] = kLookerAt.y + 480.0f * std::sin(a);
            cam[2] = 220.0f;
        }
        else
        {
            cam[0] = kLookerAt.x + 230.0f - 40.0f * t;
            cam[1] = kLookerAt.y - 60.0f;
            cam[2] = 170.0f;
        }
        // The same in both views, a little below the head's centre at 138.
        const float target[3] = {kLookerAt.x, kLookerAt.y, 125.0f};
        // A quaternion holds the sine and cosine of half the angle, in the order x, y, z, w. At t
        // = 1 the half angle is 90 degrees, which gives (0, 0, 1, 0), a turn of 180 degrees.
        const float turn = 0.5f * kPi * t; // half of a half turn about z
        const int16_t root[4] = {0, 0, q16(std::sin(turn)), q16(std::cos(turn))};
        // Halved for the quaternion as well: the head tips up to 0.35 radians either way about x,
        // once in about 21 frames. It nods from the first frame on, not just after the cut.
        const float nod = 0.5f * 0.35f * std::sin(float(i) * 0.3f);
        const int16_t head[4] = {q16(std::sin(nod)), 0, 0, q16(std::cos(nod))};
        rtcPutPosition(f, 0, cam);
        rtcPutPosition(f, 12, target);
        rtcPutRotation(f, 24, root);
        rtcPutRotation(f, 32, head);
        rtcPutFloat(f, 40, 1.0471976f);
    }
    return out;
}

// Samples at rate to 32 kHz, linearly.
std::vector<int16_t> resample(const std::vector<short>& in, int rate)
{
    // No samples or no rate gives an empty line, which leaves its place in the soundtrack silent.
    if (in.empty() || rate <= 0)
        return {};
    // One second at 22,050 Hz, for example, becomes 32,000 samples.
    const size_t n = size_t(double(in.size()) * 32000.0 / double(rate));
    std::vector<int16_t> out(n);
    for (size_t i = 0; i < n; ++i)
    {
        const double at = double(i) * double(rate) / 32000.0;
        const size_t k = size_t(at);
        const double f = at - double(k);
        // Both neighbours are held to the last sample, as the final steps can look past the end of
        // the input.
        const double a = in[std::min(k, in.size() - 1)], b = in[std::min(k + 1, in.size() - 1)];
        out[i] = int16_t(std::lrint(a + f * (b - a)));
    }
    return out;
}

// The soundtrack, three seconds as the driver reads it: a rising pair of
// tones, the spoken line, a closing tone; blocks of 4,096 samples of the
// left channel then 4,096 of the right, big-endian.
std::vector<unsigned char> soundtrack()
{
    const size_t total = 3 * 32000;
    std::vector<int16_t> mono(total, 0);
    auto tone = [&](double hz, double from, double seconds) {
        const size_t a = size_t(from * 32000.0), n = size_t(seconds * 32000.0);
        for (size_t i = 0; i < n && a + i < total; ++i)
        {
            const double t = double(i) / 32000.0;
            // Rises from 0 to 1 over the first 20 ms and falls likewise over the last, so that a
            // tone starts and stops without a click; 10 ms in, it is 0.5.
            const double edge = std::fmin(1.0, std::fmin(t, seconds - t) / 0.02);
            // Stored, not added: sounds that overlap would replace one another, so their times are
            // kept apart.
            mono[a + i] = int16_t(std::lrint(12000.0 * edge * std::sin(kTwoPi * hz * t)));
        }
    };
    tone(660.0, 0.0, 0.25);
    tone(880.0, 0.3, 0.25);
    int rate = 0;
    const std::vector<short> spoken = speakLine("en", "The grey is ready.", rate);
    const std::vector<int16_t> line = resample(spoken, rate);
    const size_t at = size_t(0.7 * 32000.0);
    // The line is cut at 2.6 s, which leaves it 1.9 s at most and keeps it clear of the closing
    // tone at 2.7 s.
    for (size_t i = 0; i < line.size() && at + i < size_t(2.6 * 32000.0); ++i)
        mono[at + i] = line[i];
    tone(440.0, 2.7, 0.25);

    std::vector<unsigned char> out;
    // Rounded up to whole blocks: 96,000 samples take 24, and the last is filled out with 2,304
    // zeros.
    const size_t blocks = (total + 4095) / 4096;
    for (size_t b = 0; b < blocks; ++b)
        for (int ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < 4096; ++i)
            {
                const size_t k = b * 4096 + i;
                // The right channel carries the same sound at half the level.
                const int16_t s = k < total ? (ch == 0 ? mono[k] : int16_t(mono[k] / 2)) : int16_t(0);
                unsigned char t[2];
                putBE16(t, uint16_t(s));
                out.insert(out.end(), t, t + 2);
            }
    return out;
}

} // namespace

void buildCutsceneLevel(eDiscWriter& disc)
{
    writeMadeScene(disc, &makeLevel, "levels\\cutscene");

    // One header object serves both files, so the layout they are written from cannot differ.
    const eRtcWriterHeader h = cutsceneHeader();
    const std::vector<unsigned char> header = writeRtcHeaderFile(h);
    const std::vector<unsigned char> data = writeRtcDataFile(h, soundtrack(), cutsceneFrames());
    // Both languages get the same bytes, the English line included.
    for (const char* lang : {"en", "de"})
    {
        const std::string base = std::string("voices/") + lang + "/intro";
        disc.write(base + ".esrtch", header.data(), header.size());
        disc.write(base + ".esrtcd", data.data(), data.size());
    }

    disc.copy("levels/cutscene/misc.ini");
}
