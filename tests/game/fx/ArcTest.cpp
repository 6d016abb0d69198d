// Electric arcs: the noise and its table, the arc strips between two
// corners, the gadget's box, cycle, events and crackle; the single shaft
// arc's life, fade, length limit and end emitter.

#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"

#include "engine/anim/Animate.h"
#include "engine/core/FS.h"
#include "engine/core/Msg.h"
#include "engine/core/Platform.h"
#include "game/fx/Electricity.h"
#include "game/fx/OneShaft.h"
#include "platform/disc/disc.h"
#include "engine/render/Material.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "game/sound/SampleGCN.h"
#include "game/sound/SndEmiter.h"
#include "game/sound/SoundDeviceWii.h"
#include "game/sound/gcadpcm.h"
#include "game/sound/snd.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
// The lattice noise written out in 64-bit arithmetic, cut to 32 bits at
// every step: what the 32-bit wrap must give.
float refLattice(int k)
{
    // Masking after each product is enough because 64-bit overflow drops only bits above the low
    // 32. A negative k first becomes its 32-bit two's complement pattern. For k = 0, m is 0, v is
    // 1376312589, and the result is 1 - 1.2818 = -0.2818. The 31-bit mask keeps every result in
    // [-1, 1].
    const uint64_t m32 = 0xffffffffull;
    const uint64_t u = uint64_t(uint32_t(k));
    const uint64_t m = ((u << 13) & m32) ^ u;
    const uint64_t inner = (((m * m) & m32) * 15731ull + 789221ull) & m32;
    const uint64_t v = ((m * inner) & m32) + 1376312589ull;
    return 1.0f - float(int32_t(uint32_t(v & 0x7fffffffull))) / 1073741824.0f;
}

// Reference for perlinNoise: six octaves, each with double the frequency and 0.6 of the weight of
// the one before, blended linearly between smoothed lattice values. The weights add up to about
// 2.383, so the sum cannot leave the 2.4 the tests allow.
float refNoise(float x)
{
    // The smoothing weights 1/2, 1/4 and 1/4 add up to 1, so a smoothed value keeps the lattice's
    // range.
    auto s = [](int k) { return refLattice(k) / 2.0f + refLattice(k - 1) / 4.0f + refLattice(k + 1) / 4.0f; };
    float total = 0.0f, f = 1.0f, a = 1.0f;
    for (int o = 0; o < 6; ++o)
    {
        // The cast cuts toward zero, so t is a proper fraction only for x of zero or more, which
        // is what the tests pass. For a whole x, t is 0 in every octave and the blend falls away.
        const int i = int(x * f);
        const float t = x * f - float(i);
        total += a * (s(i) * (1.0f - t) + s(i + 1) * t);
        f *= 2.0f;
        a *= 0.6f;
    }
    return total;
}

// An actor that writes down the events it hears.
class HearingActor : public Actor
{
public:
    int vhandler(eMsg* msg) override
    {
        // The name is copied into a string of its own, so the record outlives the message. It is
        // written before the base class handles the event, whatever that handler returns.
        heard.push_back(msg->name.c_str());
        return Actor::vhandler(msg);
    }
    int count(const char* name) const
    {
        int n = 0;
        // The comparison is by text, not by pointer, and each match adds 1.
        for (const std::string& s : heard)
            n += s == name;
        return n;
    }
    std::vector<std::string> heard;
};

// Gives each test a current scene of its own, whose clock it sets by hand, and an actor that
// records events. Derived fixtures must call this SetUp first and this TearDown last.
struct SceneFixture : ::testing::Test
{
    eRef<eScene> scene;
    eScene* previous = nullptr;
    eRef<HearingActor> actor;

    void SetUp() override
    {
        previous = eScene::current();
        scene = new eScene();
        scene->setAsCurrent();
        actor = new HearingActor();
        actor->setName(eString("sparky"));
        scene->attachChild(actor.get(), -1);
    }
    void TearDown() override
    {
        // The static pointer is written directly, so a previous scene of null is restored as well.
        // This comes before the test scene is released, so the pointer is not left on a scene that
        // is gone.
        eScene::currentScene = previous;
        actor = nullptr;
        scene = nullptr;
    }
    // Sets the scene time that evalState works from. Call it before evalState, since the vertices
    // change only when that runs.
    void setClock(float t) { scene->anim.setOuterTime(t); }
};

// Vertices come in pairs, one on each edge of a strip, so the midpoint of a pair is the centre
// line at that section.
ePoint3 mid(const ePoint3& a, const ePoint3& b)
{
    return (a + b) * 0.5f;
}

void expectNear(const ePoint3& a, const ePoint3& b, float eps, const char* what)
{
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}
} // namespace

TEST(ArcNoise, TableMatchesThe32BitReference)
{
    eRef<eTriMesh> mesh = new eTriMesh();
    eRef<eElectricityModyfier> m = new eElectricityModyfier();
    m->setUp(mesh.get(), 4, 1.0f, 1.0f, ePoint4(0, 0, 0, 1), ePoint4(1, 0, 0, 1), 4);
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 256; ++i)
    {
        EXPECT_FLOAT_EQ(eElectricityModyfier::perlinNoise(float(i)), refNoise(float(i))) << i;
        EXPECT_EQ(eElectricityModyfier::perlinNoiseLookUp[i], eElectricityModyfier::perlinNoise(float(i)));
        lo = std::fmin(lo, eElectricityModyfier::perlinNoiseLookUp[i]);
        hi = std::fmax(hi, eElectricityModyfier::perlinNoiseLookUp[i]);
    }
    // Six octaves of values in [-1, 1] with persistence 0.6 stay within 2.3.
    EXPECT_GT(lo, -2.4f);
    EXPECT_LT(hi, 2.4f);
    // The noise must take both signs, or the arcs would stray to one side only.
    EXPECT_LT(lo, 0.0f);
    EXPECT_GT(hi, 0.0f);
    // Large lattice indices wrap instead of overflowing.
    EXPECT_EQ(eElectricityModyfier::noise1(0x7fffffff), refLattice(0x7fffffff));
    // The lookup drops the fraction and wraps at 256 entries: 300.7 becomes 300, and 300 - 256 =
    // 44.
    EXPECT_EQ(eElectricityModyfier::fastPerlinNoise(300.7f), eElectricityModyfier::perlinNoiseLookUp[44]);
}

// With n = 5 there are 40 vertices in four strips of 10, starting at 0, 10, 20 and 30: the main
// arc, its crossed partner, then the second arc's pair. n = 1 covers the case where a single
// section is both first and last.
TEST_F(SceneFixture, ArcsStopShortOfTheFarCorner)
{
    const ePoint4 a(0, 0, 0, 1), b(1200, 600, 300, 1);
    const float width = 16.0f;
    for (int n : {1, 2, 5, 8})
    {
        eRef<eTriMesh> mesh = new eTriMesh();
        eRef<eElectricityModyfier> m = new eElectricityModyfier();
        m->setUp(mesh.get(), n, 32.0f, width, a, b, 4);
        eGeoSet* g = mesh->getGeoSet();
        ASSERT_EQ(g->numVerts, 8 * n);
        ASSERT_EQ(g->getStripLength()->count, 4);
        EXPECT_EQ(g->getStripLength()->items[3], 2 * n);
        // Texture coordinates run just under eight times along a strip.
        EXPECT_NEAR(g->getTexCoordArray(0)->items[2 * n - 1].x, 0.99f * 8.0f * float(2 * n - 1) / float(2 * n), 1e-5f);
        EXPECT_FLOAT_EQ(g->getTexCoordArray(0)->items[1].y, 0.99f);
        EXPECT_EQ(g->getColorArray()->items[0].r, 153);
        // The time chosen does not matter here: the sections checked are end sections, which stay
        // on the straight line at any clock value.
        setClock(17.0f);
        m->evalState(g);
        const ePoint3* v = g->getPointArray()->items;
        const ePoint3 A(a.x, a.y, a.z), B(b.x, b.y, b.z);
        // The two arcs interleave over n + 1 steps. For n = 5 the main arc runs from 0 to 4/6 and
        // the second from 1/6 to 5/6, so neither reaches corner b.
        const float step = 1.0f / float(n + 1);
        // The first section is an end section on the straight line at t 0,
        // 0.3 as wide; its second-arc partner lies one step on.
        expectNear(mid(v[0], v[1]), A, 1e-3f, "first section");
        // Width is measured from the centre line to each edge, hence the factor 2: 2 x 0.3 x 16 =
        // 9.6. The crossed strip has the same width but spreads along x instead of y.
        EXPECT_NEAR(v[0].y - v[1].y, 2.0f * 0.3f * width, 1e-3f);
        expectNear(mid(v[2 * n], v[2 * n + 1]), A, 1e-3f, "first crossed section");
        EXPECT_NEAR(v[2 * n].x - v[2 * n + 1].x, 2.0f * 0.3f * width, 1e-3f);
        expectNear(mid(v[4 * n], v[4 * n + 1]), A + (B - A) * step, 1e-2f, "second arc");
        // The second arc is 0.8 as wide as the main one: 0.8 x 9.6 = 7.68.
        EXPECT_NEAR(v[4 * n].y - v[4 * n + 1].y, 2.0f * 0.8f * 0.3f * width, 1e-3f);
        // The last sections lie at (n - 1)/(n + 1) and n/(n + 1).
        const int last = n - 1;
        expectNear(mid(v[2 * last], v[2 * last + 1]), A + (B - A) * (float(n - 1) * step), 1e-2f, "last main");
        expectNear(mid(v[4 * n + 2 * last], v[4 * n + 2 * last + 1]), A + (B - A) * (float(n) * step), 1e-2f,
                   "last second");
    }
}

TEST_F(SceneFixture, InnerSectionsJitterAndFlickerWithTheClock)
{
    eRef<eTriMesh> mesh = new eTriMesh();
    eRef<eElectricityModyfier> m = new eElectricityModyfier();
    m->setUp(mesh.get(), 8, 32.0f, 16.0f, ePoint4(0, 0, 0, 1), ePoint4(900, 0, 0, 1), 4);
    EXPECT_GE(m->phase, 0.0f);
    EXPECT_LT(m->phase, 1000.0f);
    // setUp picks a phase in [0, 1000). Pinning it to 0 leaves the clock as the one thing that
    // decides the frame.
    m->phase = 0.0f;
    eGeoSet* g = mesh->getGeoSet();
    std::vector<ePoint3> seen[2];
    for (int k = 0; k < 2; ++k)
    {
        setClock(10.0f + float(k));
        m->evalState(g);
        // The points are copied because evalState rewrites the same array in place.
        seen[k].assign(g->getPointArray()->items, g->getPointArray()->items + g->numVerts);
    }
    bool moved = false;
    // Sections 0 and 7 are the ends and do not jitter, so only 1 to 6 are looked at, and only on
    // the main strip.
    for (int j = 1; j < 7; ++j)
    {
        // Both corners have y = 0, so the centre's y is itself the offset from the line. The limit
        // is 32 x 2.4 + 1 = 77.8.
        const ePoint3 c = mid(seen[0][2 * j], seen[0][2 * j + 1]);
        // Off the line by at most the radius times the noise's reach.
        EXPECT_LT(std::fabs(c.y), 32.0f * 2.4f + 1.0f);
        // One moved section is enough, as a single noise value could happen to repeat between two
        // frames.
        moved = moved || !seen[0][2 * j].equals(seen[1][2 * j], 1e-3f);
    }
    EXPECT_TRUE(moved);
    // Within one integer frame nothing changes.
    setClock(10.5f);
    // Time 10.5 falls in frame 10 again, after frame 11 was evaluated. An exact match with seen[0]
    // shows that the shape depends on the frame alone and not on what was evaluated before.
    m->evalState(g);
    for (int v = 0; v < g->numVerts; ++v)
        EXPECT_TRUE(g->getPointArray()->items[v].equals(seen[0][size_t(v)], 0.0f));
}

TEST_F(SceneFixture, ASegmentCountBelowOneIsOne)
{
    eRef<eTriMesh> mesh = new eTriMesh();
    eRef<eElectricityModyfier> m = new eElectricityModyfier();
    for (int n : {0, -3})
    {
        // The same mesh and modifier are set up twice, so a repeated setUp has to give 8 vertices
        // again rather than add to the old ones.
        m->setUp(mesh.get(), n, 1.0f, 1.0f, ePoint4(0, 0, 0, 1), ePoint4(1, 0, 0, 1), 4);
        EXPECT_EQ(m->numSegments, 1);
        EXPECT_EQ(mesh->getGeoSet()->numVerts, 8);
        m->evalState(mesh->getGeoSet());
    }
}

// --- The gadget -------------------------------------------------------------------------

struct ElectricityTest : SceneFixture
{
    std::string root;
    // This initializer runs when the fixture is constructed, before SetUp changes the root, so it
    // holds the value to put back.
    std::string savedRoot = discGetRoot();
    // SetUp reads this when it writes the sample file, so a derived fixture must set it before
    // calling the base SetUp.
    bool loopedCrackle = true;
    void SetUp() override
    {
        SceneFixture::SetUp();
        root = makeTempDir("electricity");
        makeFolders(root + "/media");
        discSetRoot(root.c_str());
        initLoadingSema();
        eFS::shutdown();
        eSoundDevice::initialize(nullptr);
        // The crackle is 2800 equal samples at 32000 Hz, or 0.0875 seconds. The file has to be on
        // the test disc before a test calls begin.
        putCrackle(std::vector<int16_t>(2800, 1000), loopedCrackle);
    }
    void TearDown() override
    {
        actor = nullptr;
        eSoundDevice::removeSmpls();
        eSoundDevice::terminate();
        // This flag is static, so the value left here carries over to later tests in the same
        // process.
        eSoundDevice::isNoSound = true;
        eFS::shutdown();
        discSetRoot(savedRoot.c_str());
        SceneFixture::TearDown();
    }
    eRef<eElectricity> make()
    {
        eRef<eElectricity> e = new eElectricity();
        e->setName(eString("arc"));
        // The x corners are swapped on purpose, so that begin has something to put in order.
        e->minX = 100.0f;
        e->maxX = -100.0f;
        e->minY = -50.0f;
        e->maxY = 50.0f;
        e->minZ = 0.0f;
        e->maxZ = 200.0f;
        return e;
    }
    void putCrackle(const std::vector<int16_t>& pcm, bool looped)
    {
        const std::vector<unsigned char> f = writeDspFile(pcm.data(), int(pcm.size()), 32000, looped);
        // A failed ASSERT leaves only this helper, but it marks the test as fatally failed, and
        // the framework then skips the test body when this happens during SetUp.
        ASSERT_TRUE(writeTestFile(root + "/media/_sound/objects/electricity/electr.dsp", f.data(), f.size()));
    }
    void step(eElectricity* e, int frames)
    {
        // A clock separate from the scene's: each update advances the gadget by one frame, while
        // the scene time stays put.
        eAnimate clock;
        clock.setDelta(1.0f);
        for (int i = 0; i < frames; ++i)
            e->update(&clock);
    }
};

TEST_F(ElectricityTest, BeginOrdersTheBoxAndBuildsTheMesh)
{
    eRef<eElectricity> e = make();
    e->begin(actor.get(), nullptr);
    EXPECT_EQ(e->box.min.x, -100.0f);
    EXPECT_EQ(e->box.max.x, 100.0f);
    eTriMesh* mesh = e->mesh.get();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getParent(), actor.get());
    EXPECT_EQ(actor->getIthChild(actor->numChildren() - 1), mesh);
    EXPECT_EQ(mesh->getName(), eString("Electricity"));
    EXPECT_EQ(mesh->noCollisionFlags, 0xff);
    ASSERT_NE(mesh->getMaterial(), nullptr);
    EXPECT_EQ(mesh->getMaterial()->getTranspMode(), eMaterial::TM_ADDITIVE);
    EXPECT_TRUE(mesh->getMaterial()->flags & eMaterial::TWO_SIDED);
    // The box grows by width + radius across and by width along z.
    EXPECT_EQ(mesh->getBoxBound().min.x, -148.0f);
    // With the default sizes, x grows by 48 on each side (-100 - 48 = -148) and z by the width of
    // 16 (200 + 16 = 216).
    EXPECT_EQ(mesh->getBoxBound().max.z, 216.0f);
    EXPECT_NE(actor->getALBox(), nullptr);
    EXPECT_EQ(e->emitter, nullptr); // no sound asked for
    e->end(actor.get(), nullptr);
}

TEST_F(ElectricityTest, ACornerThatIsNotANumberStops)
{
    // Swapped corners can be put in order, but every ordered comparison with NaN is false, so no
    // swap helps and begin must stop. One min and one max corner on different axes are tried.
    for (float eElectricity::*corner : {&eElectricity::minY, &eElectricity::maxZ})
    {
        eRef<eElectricity> e = make();
        e.get()->*corner = std::nanf("");
        // Searching backwards from position 0 can only match at the start, so this asks whether
        // the text begins with the message.
        EXPECT_EQ(FATAL_TEXT(e->begin(actor.get(), nullptr)).rfind("Electricity: min > max !\n", 0), 0u);
    }
}

TEST_F(ElectricityTest, TheCycleReportsAfterThePreDelay)
{
    eRef<eElectricity> e = make();
    e->preDelay = 45.0f;
    e->begin(actor.get(), nullptr);
    e->restart();
    // The delay of 45 and the active span of 90 must be exceeded, not just reached: update 135 is
    // silent and update 136 reports. The pause works the same way, with 30 silent updates and the
    // event on the next.
    step(e.get(), 45 + 90);
    EXPECT_EQ(actor->count("isNotActive"), 0);
    step(e.get(), 1);
    EXPECT_EQ(actor->count("isNotActive"), 1);
    step(e.get(), 30);
    EXPECT_EQ(actor->count("isActive"), 0);
    step(e.get(), 1);
    EXPECT_EQ(actor->count("isActive"), 1);

    // Always active: no events, the mesh shows on every state entry.
    eRef<eElectricity> always = make();
    always->alwaysActive = true;
    always->begin(actor.get(), nullptr);
    // Hidden by hand, so that the check below can pass only if enter shows the mesh again.
    always->mesh->setEnable(false);
    always->enter(nullptr);
    EXPECT_TRUE(always->mesh->isEnabled());
    // Both gadgets report to the same actor, so the first one's events are cleared. The 400
    // updates then span several cycles of the length seen above.
    actor->heard.clear();
    step(always.get(), 400);
    EXPECT_TRUE(actor->heard.empty());
}

TEST_F(ElectricityTest, TheCrackleLoopsOnceHoweverOftenItIsEnabled)
{
    const std::vector<int16_t> pcm(2800, 1000);
    eRef<eElectricity> e = make();
    e->emitSound = true;
    e->begin(actor.get(), nullptr);
    ASSERT_NE(e->emitter, nullptr);
    EXPECT_EQ(e->emitter->getName(), eString("electr sound emiter"));
    EXPECT_EQ(e->emitter->getParent(), actor.get());
    eMsg enable("enableElectricity"), disable("disableElectricity");
    e->vhandler(&enable);
    e->vhandler(&enable);
    int live = 0;
    // Ended sounds may still be in the emitter's list, so only those still playing are counted.
    for (int i = 0; i < e->emitter->numSounds(); ++i)
        live += !e->emitter->getSound(i)->isEnded();
    EXPECT_EQ(live, 1);
    ASSERT_TRUE(e->sound);
    EXPECT_FLOAT_EQ(e->sound->globalVolume, 0.5f);
    EXPECT_TRUE(e->mesh->isEnabled());
    // This extra reference keeps the sound alive after the gadget drops its own, so that its ended
    // state can still be checked.
    eRef<eSound> kept = e->sound;
    e->vhandler(&disable);
    EXPECT_FALSE(e->mesh->isEnabled());
    EXPECT_FALSE(e->sound);
    EXPECT_TRUE(kept->isEnded());

    e->end(actor.get(), nullptr);
}

struct OneShotCrackle : ElectricityTest
{
    void SetUp() override
    {
        // Must come before the base SetUp, which writes the sample file with this setting.
        loopedCrackle = false;
        ElectricityTest::SetUp();
    }
};

TEST_F(OneShotCrackle, IsNotTouched)
{
    // A one-shot sample gives no sound back: enabling touches nothing.
    eRef<eElectricity> once = make();
    once->emitSound = true;
    once->begin(actor.get(), nullptr);
    // A loaded sample shows that the missing sound below comes from its being one-shot and not
    // from a failed load.
    ASSERT_NE(once->sample, nullptr);
    EXPECT_FALSE(once->sample->isLooped());
    eMsg enable("enableElectricity");
    once->vhandler(&enable);
    EXPECT_FALSE(once->sound);
    EXPECT_TRUE(once->mesh->isEnabled());
    once->end(actor.get(), nullptr);
}

// --- The single shaft ----------------------------------------------------------------------

struct ShaftArcTest : SceneFixture
{
    eRef<eGroup> group;
    eRef<eTransform> from, to;
    eRef<eOneShaft> shaft;
    void SetUp() override
    {
        SceneFixture::SetUp();
        group = new eGroup(eString("shafts"), scene.get());
        from = new eTransform(eString("from"), scene.get());
        to = new eTransform(eString("to"), scene.get());
        shaft = new eOneShaft();
        eRef<eMaterial> material = new eMaterial();
        shaft->create(material.get(), nullptr, 12, group.get());
    }
    void TearDown() override
    {
        shaft = nullptr;
        SceneFixture::TearDown();
    }
    void place(eTransform* t, const ePoint3& p)
    {
        // The world pose is written directly, so no scene update is needed before the shaft reads
        // it.
        t->worldSRP = eSRP(eCtorIDENTITY);
        t->worldSRP.position = p;
    }
};

TEST_F(ShaftArcTest, ALifeOfSixFadesThenTailsThenIdles)
{
    EXPECT_EQ(shaft->mesh->getName(), eString("Shaft"));
    EXPECT_EQ(shaft->mesh->getParent(), group.get());
    EXPECT_FALSE(shaft->mesh->isEnabled());
    EXPECT_EQ(shaft->mesh->getGeoSet()->numVerts, 4 * 12);
    place(from.get(), ePoint3(0.0f));
    place(to.get(), ePoint3(300.0f, 0.0f, 0.0f));
    shaft->setStartPoint(from.get());
    shaft->setEndXForm(to.get());
    EXPECT_EQ(shaft->endHolder->getParent(), to.get());
    EXPECT_FLOAT_EQ(shaft->endHolder->getLocalScl(), 0.4f);
    shaft->setTimeOut(6.0f);
    for (int u = 1; u <= 12; ++u)
    {
        shaft->update(1.0f);
        if (u <= 6)
        {
            EXPECT_TRUE(shaft->mesh->isEnabled()) << u;
            // Each update takes 1 off the life before the fade is worked out: update 1 gives 0.1 +
            // 0.9 x 5/6 = 0.85, and update 6, with nothing left, still shows the arc at 0.1.
            EXPECT_NEAR(shaft->modifier->intensity, 0.1f + 0.9f * float(6 - u) / 6.0f, 1e-6f) << u;
        }
        else
            EXPECT_FALSE(shaft->mesh->isEnabled()) << u;
        if (u == 1)
        {
            EXPECT_NEAR(shaft->modifier->intensity, 0.85f, 1e-6f);
        }
        if (u == 7)
        {
            EXPECT_EQ(shaft->timeLeft, -1.0f);
        }
        if (u == 11)
        {
            // From update 7 the arc is hidden but the shaft still counts as busy. Only update 12
            // sets the time to -1000, makes it idle and switches the end holder off.
            EXPECT_FALSE(shaft->isIdle());
        }
    }
    EXPECT_EQ(shaft->timeLeft, -1000.0f);
    EXPECT_TRUE(shaft->isIdle());
    EXPECT_FALSE(shaft->endHolder->isEnabled());
}

TEST_F(ShaftArcTest, ArcsLongerThan2000StayHidden)
{
    place(from.get(), ePoint3(0.0f));
    shaft->setStartPoint(from.get());
    // The order matters: 2001 goes first, while the modifier's end is still at 0, which shows that
    // a hidden arc leaves it alone. After 1999 it would hold the older value.
    for (float d : {2001.0f, 1999.0f})
    {
        shaft->setEndPoint(ePoint3(d, 0.0f, 0.0f));
        // The life is renewed each round and one update leaves plenty of it, so a hidden mesh can
        // only be due to the length.
        shaft->setTimeOut(10.0f);
        shaft->update(1.0f);
        EXPECT_EQ(shaft->mesh->isEnabled(), d < 2000.0f) << d;
        EXPECT_EQ(shaft->modifier->end.x, d < 2000.0f ? d : 0.0f);
    }
    // The bounds follow the two ends, 64 beyond them.
    EXPECT_EQ(shaft->mesh->getBoxBound().max.x, 1999.0f + 64.0f);
    EXPECT_EQ(shaft->mesh->getBoxBound().min.y, -64.0f);
}

TEST_F(ShaftArcTest, AFixedEndPointTakesTheEmitterBackFromATransform)
{
    shaft->setEndXForm(to.get());
    shaft->setEndPoint(ePoint3(5.0f, 6.0f, 7.0f));
    // The holder must return to the group, because its local position would otherwise be taken
    // relative to the old transform.
    EXPECT_EQ(shaft->endHolder->getParent(), group.get());
    EXPECT_EQ(shaft->endTransform, nullptr);
    EXPECT_FLOAT_EQ(shaft->endHolder->getLocalScl(), 0.1f);
    EXPECT_EQ(shaft->endHolder->getLocalPos().y, 6.0f);
    shaft->restart();
    EXPECT_TRUE(shaft->isIdle());
    // Before create there is no holder to scale.
    eRef<eOneShaft> fresh = new eOneShaft();
    fresh->setParticleScl(3.0f);
    EXPECT_FALSE(fresh->endHolder);
}

TEST_F(ShaftArcTest, TheArcTapersBowsUpAndFades)
{
    place(from.get(), ePoint3(0.0f));
    shaft->setStartPoint(from.get());
    shaft->setEndPoint(ePoint3(1000.0f, 0.0f, 0.0f));
    shaft->setTimeOut(4.0f);
    shaft->setRadius(40.0f);
    shaft->setWidth(30.0f);
    // update must run before evalState: it hands the modifier the end points and the intensity
    // that the evaluation uses.
    shaft->update(1.0f);
    eGeoSet* g = shaft->mesh->getGeoSet();
    setClock(3.0f);
    shaft->modifier->evalState(g);
    const int n = 12;
    const ePoint3* v = g->getPointArray()->items;
    // Section 0 sits on the end point, the last on the start.
    expectNear(mid(v[0], v[1]), ePoint3(1000.0f, 0.0f, 0.0f), 1e-3f, "end");
    expectNear(mid(v[2 * n - 2], v[2 * n - 1]), ePoint3(0.0f), 1e-3f, "start");
    // Thinnest at the end point: width 30 x (0.3 + 0.7 / 11).
    EXPECT_NEAR(v[0].z - v[1].z, 2.0f * 30.0f * (0.3f + 0.7f / 11.0f), 1e-3f);
    // The crossed strip starts at vertex 2n = 24 and spreads along x instead of z. Both strips are
    // about 2 x 30 x 0.364 = 21.8 wide here.
    EXPECT_NEAR(v[2 * n].x - v[2 * n + 1].x, 2.0f * 30.0f * (0.3f + 0.7f / 11.0f), 1e-3f);
    // One update of a life of 4 leaves 3/4: 0.1 + 0.9 x 0.75 = 0.775, and 255 x 0.775 = 197.6, cut
    // to 197.
    EXPECT_EQ(g->getColorArray()->items[5].a, (unsigned char)(255.0f * (0.1f + 0.9f * 0.75f)));
    // Inverted axes: the bump alone lifts z, so the middle is above the line.
    shaft->invertAxis(true);
    shaft->modifier->evalState(g);
    // Vertices 12 and 13 form section 6, near the middle. Indexing with n works because n is even,
    // so v[n] is the first of a pair. The bump must lift it by more than 16.
    EXPECT_GT(mid(v[n], v[n + 1]).z, 0.4f * 40.0f);
    // The segment count stays at least two.
    eRef<eOneShaft> thin = new eOneShaft();
    eRef<eMaterial> material = new eMaterial();
    thin->create(material.get(), nullptr, 1, group.get());
    EXPECT_EQ(thin->modifier->numSegments, 2);
    thin->modifier->evalState(thin->mesh->getGeoSet());
}
