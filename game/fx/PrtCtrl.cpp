/*
 * Turns compiled curves into per-particle colours, rotations and positions. The path runs from
 * serialize() to compile(), which is given the set's lifetime, and then to the calculate methods,
 * which look up each particle's age in g_particleScratch and blend two table entries. The scratch
 * must therefore already hold the ages of the same particles, in the same order as the records
 * passed in. Within a controller one curve's table length serves for all its curves, so they have
 * to be compiled together with one lifetime. The oscillation step adds to what the position step
 * wrote and must follow it.
 */
#include "game/fx/PrtCtrl.h"

#include "engine/core/Archive.h"
#include "engine/core/MathUtil.h"
#include "game/fx/Particle.h"

#include <cmath>
#include <cstring>

E_TYPE_IMPL(ePosCtrl, eRefCounter, 0xF0F122D, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eRotCtrl, eRefCounter, 0xF0F125B, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eColorCtrl, eRefCounter, 0xF0F123C, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eOscilationCtrl, eRefCounter, 0xF0F12ED, TYPE_CLASS, &eObject::handler, nullptr, 0)

namespace
{

// Degrees to 16-bit angle units (65536 / 360), and those units to radians.
const float kDegreesToAngle = 182.04444f;
const float kAngleToRadians = 6.28318530717959f / 65536.0f;

// Where a normalised age nt falls in a table of `length` entries: the entry
// and the fraction towards the next one, with the fraction's divisor.
struct TablePlace
{
    uint32_t index;
    float f;
};

// With nt at most 65535 the index stays below length, and the product fits 32 bits for any table
// of up to 65537 entries. For example nt = 40000 and length = 30 give x = 1200000, so the index is
// 18 and the remainder 20352, a fraction of about 0.31.
inline TablePlace place(uint32_t nt, int length, float divisor)
{
    const uint32_t x = nt * uint32_t(length);
    return TablePlace{x >> 16, float(x & 0xFFFFu) / divisor};
}

inline float blend(const float* table, const TablePlace& at)
{
    // Reads one entry past the index, so a table needs a valid entry at tableLength itself for
    // particles in their last step.
    return table[at.index] * (1.0f - at.f) + table[at.index + 1] * at.f;
}

// The scratch table holds one entry for each particle a set may have.
inline int liveCount(int count)
{
    // Particles above the limit are skipped: their output entries keep whatever they held before.
    return count > MAX_LIVE_PARTICLES ? MAX_LIVE_PARTICLES : count;
}

void positionRanges(eLinearCtrl& c)
{
    c.setRangeX(0.0f, 1.0f, 1.0f);
    c.setRangeY(-1024.0f, 1024.0f, 128.0f);
}

void spinRanges(eLinearCtrl& c)
{
    c.setRangeX(0.0f, 1.0f, 1.0f);
    c.setRangeY(-1024.0f, 1024.0f, 64.0f);
}

} // namespace

// ---------------------------------------------------------------------------
// ePosCtrl

ePosCtrl::ePosCtrl()
{
    positionRanges(speedCurve);
    positionRanges(riseCurve);
    sizeCurve.setRangeX(0.0f, 1.0f, 1.0f);
    sizeCurve.setRangeY(0.0f, 1024.0f, 200.0f);
}

ePosCtrl::~ePosCtrl() = default;

void ePosCtrl::serialize(eArchive& ar)
{
    // The order of these calls is the archive's layout for both reading and writing, so moving one
    // makes existing archives unreadable. The size curve comes after the dropped one.
    eRefCounter::serialize(ar);
    speedCurve.serialize(ar);
    riseCurve.serialize(ar);
    if (ar.getVersion() < 59)
    {
        // Older archives kept a fourth curve that nothing uses: read and
        // dropped, and written empty so that such an archive reads back.
        eLinearCtrl unused;
        unused.serialize(ar);
    }
    sizeCurve.serialize(ar);
}

void ePosCtrl::compile(float lifetime)
{
    speedCurve.compile(lifetime, true, false);
    riseCurve.compile(lifetime, true, false);
    sizeCurve.compile(lifetime, false, false);
}

void ePosCtrl::calculatePos(ePoint4* positions, eParticle* particles, eGlobalParams& params, int count)
{
    // The speed curve's length places the age in the rise and size tables too.
    const int length = speedCurve.tableLength;
    const float* speed = speedCurve.table;
    const float* rise = riseCurve.table;
    const float* size = sizeCurve.table;
    count = liveCount(count);
    for (int i = 0; i < count; ++i)
    {
        const eParticle& p = particles[i];
        const TablePlace at = place(g_particleScratch.normTimeTable[i], length, 65535.0f);
        // The table holds the integral of speed over normalised age, so the lifetime turns it back
        // into distance: a constant 2 units a frame gives 1.0 at half life, and with a lifetime of
        // 60 that is 60 units, as after 30 frames.
        const float d = blend(speed, at) * p.lifetime * params.globalSpeed * p.speedFactor;
        ePoint4& out = positions[i];
        out.x = p.position.x + p.direction.x * d;
        out.y = p.position.y + p.direction.y * d;
        out.z = p.position.z + p.direction.z * d;
        // The rise is added along z after the travel; it follows globalScale, while the travel
        // follows globalSpeed.
        out.z += params.globalScale * p.lifetime * blend(rise, at);
        out.w = blend(size, at) * params.globalScale * p.sizeFactor;
    }
}

// ---------------------------------------------------------------------------
// eRotCtrl

eRotCtrl::eRotCtrl()
{
    spinRanges(spinCurve);
}

eRotCtrl::~eRotCtrl() = default;

void eRotCtrl::serialize(eArchive& ar)
{
    eRefCounter::serialize(ar);
    spinCurve.serialize(ar);
    // A load ends with the same ranges as the constructor sets, whatever the archive brought.
    if (ar.isLoading())
        spinRanges(spinCurve);
}

void eRotCtrl::compile(float lifetime)
{
    spinCurve.compile(lifetime, true, false);
}

void eRotCtrl::calculateRot(ePoint4* rotations, eParticle* particles, eGlobalParams&, int count)
{
    const int length = spinCurve.tableLength;
    const float* spin = spinCurve.table;
    count = liveCount(count);
    for (int i = 0; i < count; ++i)
    {
        const eParticle& p = particles[i];
        const TablePlace at = place(g_particleScratch.normTimeTable[i], length, 65535.0f);
        const float degrees = blend(spin, at) * p.age * p.rotationSpeedFactor;
        // Truncated to angle units, then the start angle; the sum is not
        // wrapped to a turn (the 32-bit sum wraps like the console's).
        const int32_t a = int32_t(uint32_t(eFloatToInt(kDegreesToAngle * degrees)) + uint32_t(p.rotationStart));
        // The angle is doubled before the sine and cosine are taken: a = 8192, an eighth of a
        // turn, gives pi / 2, so z = 1 and w = 0. The sum above is made unsigned because signed
        // overflow is undefined.
        const float theta = 2.0f * float(a) * kAngleToRadians;
        rotations[i].z = std::sin(theta);
        rotations[i].w = std::cos(theta);
    }
}

// Needs no ages and no compiled curve. The count is not limited here, so the array must hold that
// many entries.
void eRotCtrl::resetRotation(ePoint4* rotations, int count)
{
    for (int i = 0; i < count; ++i)
    {
        rotations[i].z = 0.0f;
        rotations[i].w = 1.0f;
    }
}

// ---------------------------------------------------------------------------
// eColorCtrl

eColorCtrl::eColorCtrl() : repeat(1), additive(false), colorFlag(false)
{
    std::memset(spareColor0, 0, 4);
    std::memset(spareColor1, 0, 4);
    std::memset(spareColor2, 0, 4);
    std::memset(spareColor3, 0, 4);
}

eColorCtrl::~eColorCtrl() = default;

void eColorCtrl::serialize(eArchive& ar)
{
    eRefCounter::serialize(ar);
    alphaCurve.serialize(ar);
    colorCurve.serialize(ar);
    ar << repeat;
    ar.swap(spareColor0, 4);
    ar.swap(spareColor1, 4);
    ar.swap(spareColor2, 4);
    ar.swap(spareColor3, 4);
    ar << additive;
}

void eColorCtrl::compile(float lifetime)
{
    alphaCurve.compile(lifetime, false, false);
    colorCurve.compile(lifetime, false);
}

void eColorCtrl::calculateColor(ePoint4* colors, eParticle*, eGlobalParams& params, int count)
{
    const int length = colorCurve.tableLength;
    const ePoint4* color = colorCurve.table;
    const float* alpha = alphaCurve.table;
    count = liveCount(count);
    for (int i = 0; i < count; ++i)
    {
        // The curves run `repeat` times in one life.
        const uint32_t nt = (uint32_t(repeat) * g_particleScratch.normTimeTable[i]) & 0xFFFFu;
        const TablePlace at = place(nt, length, 65536.0f);
        ePoint4& out = colors[i];
        // A fixed colour replaces only the red, green and blue; opacity still comes from the alpha
        // curve.
        if (params.useFixedColor)
        {
            out.x = params.fixedColor.x;
            out.y = params.fixedColor.y;
            out.z = params.fixedColor.z;
        }
        else
        {
            const ePoint4& c0 = color[at.index];
            const ePoint4& c1 = color[at.index + 1];
            out.x = c0.x * (1.0f - at.f) + c1.x * at.f;
            out.y = c0.y * (1.0f - at.f) + c1.y * at.f;
            out.z = c0.z * (1.0f - at.f) + c1.z * at.f;
        }
        out.w = blend(alpha, at) * params.globalAlpha;
    }
}

// ---------------------------------------------------------------------------
// eOscilationCtrl

eOscilationCtrl::eOscilationCtrl()
{
    positionRanges(amplitudeXCurve);
    positionRanges(amplitudeYCurve);
    positionRanges(phaseXCurve);
    positionRanges(phaseYCurve);
}

eOscilationCtrl::~eOscilationCtrl() = default;

void eOscilationCtrl::serialize(eArchive& ar)
{
    eRefCounter::serialize(ar);
    amplitudeXCurve.serialize(ar);
    amplitudeYCurve.serialize(ar);
    phaseXCurve.serialize(ar);
    phaseYCurve.serialize(ar);
    if (ar.isLoading())
    {
        positionRanges(amplitudeXCurve);
        positionRanges(amplitudeYCurve);
        positionRanges(phaseXCurve);
        positionRanges(phaseYCurve);
    }
}

void eOscilationCtrl::compile(float lifetime)
{
    // Amplitudes are tabled as values but phases as integrals, so the angle keeps growing smoothly
    // when the curve's rate changes.
    amplitudeXCurve.compile(lifetime, false, false);
    amplitudeYCurve.compile(lifetime, false, false);
    phaseXCurve.compile(lifetime, true, false);
    phaseYCurve.compile(lifetime, true, false);
}

void eOscilationCtrl::calculatePos(ePoint4* positions, eParticle* particles, eGlobalParams&, int count)
{
    const int length = phaseXCurve.tableLength;
    count = liveCount(count);
    for (int i = 0; i < count; ++i)
    {
        const eParticle& p = particles[i];
        const TablePlace at = place(g_particleScratch.normTimeTable[i] & 0xFFFFu, length, 65536.0f);
        const float px = blend(phaseXCurve.table, at);
        const float py = blend(phaseYCurve.table, at);
        const float ax = blend(amplitudeXCurve.table, at);
        const float ay = blend(amplitudeYCurve.table, at);
        // The phase integral times the lifetime is an angle in degrees, cut to whole 16-bit units:
        // a phase of 1.5 and a lifetime of 60 give 90 degrees, where x is shifted by the full ax.
        const float angleX = float(eFloatToInt(kDegreesToAngle * px * p.lifetime)) * kAngleToRadians;
        const float angleY = float(eFloatToInt(kDegreesToAngle * py * p.lifetime)) * kAngleToRadians;
        // Adds in place, so a second call on the same positions would double the wobble. Sine on x
        // and cosine on y make equal phases trace an ellipse; at phase 0 the particle is already
        // ay off in y.
        positions[i].x += ax * std::sin(angleX);
        positions[i].y += ay * std::cos(angleY);
    }
}
