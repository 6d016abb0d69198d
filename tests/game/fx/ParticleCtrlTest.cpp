// The particle controllers on hand-filled particles: table reading at a
// normalised age, colour repeats and the fixed colour, spin angles, the
// wobble, and the controllers' records (including the older position record
// with a fourth curve). Also the step parameters' first values.
#include "engine/core/Archive.h"
#include "game/fx/Particle.h"
#include "game/fx/PrtCtrl.h"
#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

typedef std::vector<unsigned char> Bytes;

eParticle particle()
{
    eParticle p;
    std::memset(&p, 0, sizeof p);
    p.direction = ePoint3(1.0f, 0.0f, 0.0f);
    p.lifetime = 4.0f;
    p.sizeFactor = p.speedFactor = p.rotationSpeedFactor = 1.0f;
    return p;
}

void keys(eLinearCtrl& c, std::initializer_list<eLinearKey> ks)
{
    c.removeAllKeys();
    for (const eLinearKey& k : ks)
        c.addKey(k);
}

eGlobalParams stepParams()
{
    eGlobalParams g;
    g.globalScale = g.globalSpeed = g.globalAlpha = 1.0f;
    return g;
}

} // namespace

TEST(GlobalParams, FreshValues)
{
    const eGlobalParams g;
    for (float v : {g.emitterTime, g.stepLength, g.cycleDuration, g.value0, g.globalScale, g.globalAlpha, g.globalSpeed})
        EXPECT_EQ(v, 0.0f);
    for (float v : {g.multiplier0, g.scaleMultiplier, g.masterBlend, g.speedMultiplier, g.emitterScale})
        EXPECT_EQ(v, 1.0f);
    EXPECT_TRUE(g.fixedColor.equals(ePoint3(1.0f), 0.0f));
    EXPECT_FALSE(g.looping || g.useFixedColor || g.finished);
}

// Position: the distance is the speed's integral, the rise adds along z,
// the size comes from its own table. At nt 32768 a length-4 table blends
// entries 2 and 3 with f = 0: entry 2 itself.
TEST(ParticleCtrl, PositionAtANormalisedAge)
{
    ePosCtrl c;
    keys(c.speedCurve, {{0.0f, 0.0f}, {1.0f, 10.0f}}); // distance 5 t^2 a frame of life
    keys(c.riseCurve, {{0.0f, 1.0f}, {1.0f, 1.0f}});
    keys(c.sizeCurve, {{0.0f, 2.0f}, {1.0f, 6.0f}});
    c.compile(4.0f);
    eParticle ps[3] = {particle(), particle(), particle()};
    ps[1].position = ePoint3(1.0f, 2.0f, 3.0f);
    ps[1].direction = ePoint3(0.0f, 1.0f, 0.0f);
    ps[1].speedFactor = 2.0f;
    ps[2].sizeFactor = 0.5f;
    const uint32_t nt[3] = {32768, 32768, 16384 + 8192}; // the last half-way between entries 1 and 2
    std::memcpy(g_particleScratch.normTimeTable, nt, sizeof nt);
    eGlobalParams g = stepParams();
    g.globalScale = 2.0f;
    ePoint4 out[3];
    c.calculatePos(out, ps, g, 3);
    // Entry 2: speed integral 1.25, rise 0.5, size 4.
    EXPECT_FLOAT_EQ(out[0].x, 1.25f * 4.0f);
    EXPECT_FLOAT_EQ(out[0].z, 2.0f * 4.0f * 0.5f);
    EXPECT_FLOAT_EQ(out[0].w, 4.0f * 2.0f);
    EXPECT_FLOAT_EQ(out[1].x, 1.0f);
    EXPECT_FLOAT_EQ(out[1].y, 2.0f + 1.25f * 4.0f * 2.0f);
    EXPECT_FLOAT_EQ(out[1].z, 3.0f + 4.0f);
    // Half-way (f = 8192 x 4 / 65535, a hair under 0.5) between 0.3125 and 1.25.
    const float f = 32768.0f / 65535.0f;
    EXPECT_FLOAT_EQ(out[2].x, (0.3125f * (1.0f - f) + 1.25f * f) * 4.0f);
    EXPECT_FLOAT_EQ(out[2].w, (3.0f * (1.0f - f) + 4.0f * f) * 2.0f * 0.5f);
}

TEST(ParticleCtrl, SpinAngles)
{
    eRotCtrl c;
    keys(c.spinCurve, {{0.0f, 0.0f}, {1.0f, 0.0f}});
    c.compile(10.0f);
    eParticle ps[2] = {particle(), particle()};
    ps[0].rotationStart = 1000;
    ps[0].age = 7.0f;
    ps[1].age = 2.0f;
    ps[1].lifetime = 10.0f;
    ePoint4 out[2] = {ePoint4(5, 6, 0, 0), ePoint4(5, 6, 0, 0)};
    eGlobalParams g = stepParams();
    // A constant 0 keeps only the start angle, twice in 16-bit units.
    for (uint32_t nt : {0u, 30000u, 65535u})
    {
        g_particleScratch.normTimeTable[0] = nt;
        g_particleScratch.normTimeTable[1] = 0;
        c.calculateRot(out, ps, g, 1);
        const float theta = 2000.0f * (6.28318530717959f / 65536.0f);
        EXPECT_EQ(out[0].z, std::sin(theta)) << nt;
        EXPECT_EQ(out[0].w, std::cos(theta)) << nt;
        EXPECT_EQ(out[0].x, 5.0f); // the first two are left alone
        EXPECT_EQ(out[0].y, 6.0f);
    }

    // A constant 90 compiles to the integral 90 t: 45 at half its life, times
    // the age 2 is 90 degrees, 16383 units truncated, doubled: just under
    // half a turn.
    keys(c.spinCurve, {{0.0f, 90.0f}, {1.0f, 90.0f}});
    c.compile(10.0f);
    g_particleScratch.normTimeTable[1] = 32768;
    c.calculateRot(out, ps, g, 2);
    const float theta = 2.0f * float(int(182.04444f * (45.0f * 2.0f))) * (6.28318530717959f / 65536.0f);
    EXPECT_FLOAT_EQ(out[1].z, std::sin(theta));
    EXPECT_FLOAT_EQ(out[1].w, std::cos(theta));
    EXPECT_LT(out[1].w, -0.99f);

    c.resetRotation(out, 2);
    EXPECT_EQ(out[1].z, 0.0f);
    EXPECT_EQ(out[1].w, 1.0f);
}

TEST(ParticleCtrl, ColourRepeatsAndFixedColour)
{
    eColorCtrl c;
    keys(c.alphaCurve, {{0.0f, 1.0f}, {1.0f, 0.0f}});
    c.colorCurve.addKey({0.0f, ePoint3(0.0f, 1.0f, 0.0f)});
    c.colorCurve.addKey({1.0f, ePoint3(0.0f, 0.0f, 1.0f)});
    c.repeat = 2;
    c.compile(8.0f);
    eParticle ps[2] = {particle(), particle()};
    g_particleScratch.normTimeTable[0] = 0;
    g_particleScratch.normTimeTable[1] = 32768; // half its life: the start again
    eGlobalParams g = stepParams();
    g.globalAlpha = 0.5f;
    ePoint4 out[2];
    c.calculateColor(out, ps, g, 2);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(out[i].y, 1.0f) << i;
        EXPECT_EQ(out[i].z, 0.0f) << i;
        EXPECT_EQ(out[i].w, 0.5f) << i;
    }
    // A quarter of its life is half-way through the repeated curves.
    g_particleScratch.normTimeTable[1] = 16384;
    g.useFixedColor = true;
    g.fixedColor = ePoint3(1.0f, 0.0f, 0.0f);
    c.calculateColor(out, ps, g, 2);
    EXPECT_TRUE(out[1].x == 1.0f && out[1].y == 0.0f && out[1].z == 0.0f);
    EXPECT_FLOAT_EQ(out[1].w, 0.5f * 0.5f); // alpha still from its curve
    EXPECT_FLOAT_EQ(out[0].w, 0.5f);
}

TEST(ParticleCtrl, WobbleAddsToThePositions)
{
    eOscilationCtrl c;
    keys(c.amplitudeXCurve, {{0.0f, 2.0f}, {1.0f, 2.0f}});
    keys(c.amplitudeYCurve, {{0.0f, 3.0f}, {1.0f, 3.0f}});
    keys(c.phaseXCurve, {{0.0f, 90.0f}, {1.0f, 90.0f}}); // integral: 90 t degrees
    keys(c.phaseYCurve, {{0.0f, 0.0f}, {1.0f, 0.0f}});
    c.compile(4.0f);
    eParticle p = particle(); // lifetime 4
    ePoint4 out[1] = {ePoint4(1.0f, 1.0f, 1.0f, 1.0f)};
    g_particleScratch.normTimeTable[0] = 16384 + 65536; // taken modulo a life: entry 1
    eGlobalParams g = stepParams();
    c.calculatePos(out, &p, g, 1);
    // Entry 1: 22.5 degrees x lifetime 4 = 90 degrees, 16383 units.
    const float angle = float(int(182.04444f * 22.5f * 4.0f)) * (6.28318530717959f / 65536.0f);
    EXPECT_FLOAT_EQ(out[0].x, 1.0f + 2.0f * std::sin(angle));
    EXPECT_FLOAT_EQ(out[0].y, 1.0f + 3.0f); // cos 0
    EXPECT_EQ(out[0].z, 1.0f);
    EXPECT_EQ(out[0].w, 1.0f);
}

// Controllers read and write their curves in order; the rotation and
// wobble curves get their construction ranges back on load.
TEST(ParticleCtrlRecords, RoundTripAndRanges)
{
    eRef<eColorCtrl> colour = new eColorCtrl();
    keys(colour->alphaCurve, {{0.0f, 0.25f}, {1.0f, 0.75f}});
    colour->colorCurve.addKey({0.0f, ePoint3(0.1f, 0.2f, 0.3f)});
    colour->colorCurve.addKey({1.0f, ePoint3(0.3f, 0.2f, 0.1f)});
    colour->repeat = 3;
    colour->spareColor2[1] = 9;
    colour->additiveBlend(true);
    colour->compile(5.0f);
    const Bytes bytes = saveRoot(colour, 177);
    eRef<eColorCtrl> back = loadRootAs<eColorCtrl>(bytes, 0, 177);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->repeat, 3);
    EXPECT_EQ(back->spareColor2[1], 9);
    EXPECT_TRUE(back->additive);
    EXPECT_EQ(back->colorCurve.tableLength, 5);
    EXPECT_EQ(saveRoot(back, 177), bytes);

    eRef<eRotCtrl> rot = new eRotCtrl();
    keys(rot->spinCurve, {{0.0f, 1.0f}, {1.0f, 2.0f}});
    rot->spinCurve.setRangeY(-1.0f, 1.0f, 1.0f);
    eRef<eRotCtrl> rotBack = loadRootAs<eRotCtrl>(saveRoot(rot, 177), 0, 177);
    EXPECT_EQ(rotBack->spinCurve.rangeYMin, -1024.0f);
    EXPECT_EQ(rotBack->spinCurve.rangeYStep, 64.0f);
    EXPECT_FLOAT_EQ(rotBack->spinCurve.getValue(0.5f), 1.5f);

    eRef<eOscilationCtrl> wobble = new eOscilationCtrl();
    wobble->phaseYCurve.setRangeX(0.0f, 5.0f, 5.0f);
    eRef<eOscilationCtrl> wobbleBack = loadRootAs<eOscilationCtrl>(saveRoot(wobble, 177), 0, 177);
    EXPECT_EQ(wobbleBack->phaseYCurve.rangeXMax, 1.0f);
    EXPECT_EQ(wobbleBack->amplitudeXCurve.rangeYMax, 1024.0f);

    eRef<ePosCtrl> pos = new ePosCtrl();
    pos->sizeCurve.setRangeY(0.0f, 50.0f, 5.0f); // kept: position curves keep their ranges
    eRef<ePosCtrl> posBack = loadRootAs<ePosCtrl>(saveRoot(pos, 177), 0, 177);
    EXPECT_EQ(posBack->sizeCurve.rangeYMax, 50.0f);
}

// An archive older than version 59 holds a fourth position curve between
// the rise and the size: it is read and dropped.
TEST(ParticleCtrlRecords, Version58PositionRecordKeepsThreeOfFourCurves)
{
    eRef<ePosCtrl> pos = new ePosCtrl();
    keys(pos->speedCurve, {{0.0f, 1.0f}, {1.0f, 2.0f}});
    keys(pos->riseCurve, {{0.0f, 3.0f}, {1.0f, 4.0f}});
    keys(pos->sizeCurve, {{0.0f, 5.0f}, {1.0f, 6.0f}});
    // Three curve records of the same length after the header, the root's
    // tag and its class id (20 bytes); an extra one goes before the third.
    const Bytes three = saveRoot(pos, 59);
    const size_t body = (three.size() - 20) / 3;
    eLinearCtrl extra;
    keys(extra, {{0.0f, 70.0f}, {0.5f, 80.0f}, {1.0f, 90.0f}});
    eArchive ar;
    ar.saveBegin(58, false);
    extra.serialize(ar);
    ar.saveClose();
    Bytes four(three.begin(), three.begin() + long(20 + 2 * body));
    four.insert(four.end(), ar.data() + 12, ar.data() + ar.length());
    four.insert(four.end(), three.begin() + long(20 + 2 * body), three.end());
    four[4] = 58; // the version

    eRef<ePosCtrl> back = loadRootAs<ePosCtrl>(four, 0, 177);
    ASSERT_TRUE(back);
    EXPECT_FLOAT_EQ(back->riseCurve.getValue(0.5f), 3.5f);
    EXPECT_FLOAT_EQ(back->sizeCurve.getValue(0.5f), 5.5f);
    EXPECT_EQ(back->sizeCurve.getNumKeys(), 2);
    // Written at version 58 again (with an empty fourth curve), it reads back.
    eRef<ePosCtrl> again = loadRootAs<ePosCtrl>(saveRoot(back, 58), 0, 177);
    ASSERT_TRUE(again);
    EXPECT_FLOAT_EQ(again->sizeCurve.getValue(0.5f), 5.5f);
    // At version 59 the same bytes are one curve too long for the record:
    // the size curve would be the extra one.
    Bytes at59 = four;
    at59[4] = 59;
    eRef<ePosCtrl> misread = loadRootAs<ePosCtrl>(at59, 0, 177);
    EXPECT_FLOAT_EQ(misread->sizeCurve.getValue(0.5f), 80.0f);
}
