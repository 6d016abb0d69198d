/*
 * Plays back points and rotations sampled at even spacing, where sample i belongs to time
 * range.min + i * step. getValue asks locate for two neighbouring samples and a fraction and
 * interpolates between them; outside the samples it holds the first or the last. Rotations stay in
 * 16-bit form and are decoded at each use. A record runs in the order range, count, samples, step,
 * and loading and saving must keep to it.
 */
#include "engine/anim/SimpleCtrl.h"

#include "engine/anim/AnimMath.h"
#include "engine/core/Archive.h"
#include "engine/core/MathUtil.h"
#include "engine/core/String.h"

#include <cmath>
#include <ostream>

E_TYPE_IMPL(eSimplePoint3Ctrl, eCtrl<ePoint3>, 0x8070212, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eSimpleRotationCtrl, eCtrl<eQuat>, 0x8070209, TYPE_CLASS, &eObject::handler, nullptr, 0)

bool (*eSimpleRotationCtrl::_IsAnimLowQuality)() = nullptr;

namespace
{
// The pair of samples around t and the fraction between them; i == j when t
// lies at or outside the ends. n must be at least 1.
void locate(float t, const eInterval& range, int step, int n, int& i, int& j, float& f)
{
    const float u = t - range.min;
    f = 0.0f;
    i = j = 0;
    if (!(u > 0.0f))
        return; // before the range, and a time that is no number
    // range.max plays no part, as the sample count sets the end. With range.min 10, step 4 and
    // four samples, t = 15 gives steps 1.25, so samples 1 and 2 with f = 0.25; t = 22 gives steps
    // 3 and the last sample.
    const float steps = u / float(step);
    const int k = eFloatToInt(steps);
    // Stopping at n - 1 keeps j = k + 1 inside the array.
    if (k >= n - 1)
    {
        i = j = n - 1;
        return;
    }
    i = k;
    j = k + 1;
    f = steps - float(k);
}

// The sample count of a record, and its step: a record without samples or
// with a step below one frame cannot be evaluated.
void checkSamples(eArchive& ar, int n, int step)
{
    if (n <= 0 || step <= 0)
        ar.failed();
}

// The memory figure counts the samples alone: 256 points of 12 bytes show as 3 kB.
void writeHeader(std::ostream& os, const eObject* c, int indent, int n, int step, const eInterval& range,
                 int sampleBytes)
{
    os << eString(' ', indent).c_str() << "[" << c->getType()->name << "]  " << n << " keys, step: " << step
       << ", range: " << range << ", memory usage: ~" << float(n) * float(sampleBytes) / 1024.0f << " kB" << '\n';
}
} // namespace

// ---------------------------------------------------------------------------
// Points

eSimplePoint3Ctrl::eSimplePoint3Ctrl() : range(0.0f, 0.0f), step(1) {}

eSimplePoint3Ctrl::eSimplePoint3Ctrl(eSimplePoint3Ctrl& s, eCloner& cloner)
    : eCtrl<ePoint3>(s, cloner), range(s.range), step(s.step), samples(s.samples)
{
}

eObject* eSimplePoint3Ctrl::clone(eCloner& cloner)
{
    return new eSimplePoint3Ctrl(*this, cloner);
}

ePoint3 eSimplePoint3Ctrl::getValue(float t)
{
    // locate needs at least one sample and divides by step, so an empty controller or a step below
    // 1 ends here with the origin.
    if (samples.count == 0 || step <= 0)
        return ePoint3(0.0f);
    int i, j;
    float f;
    locate(t, range, step, samples.count, i, j, f);
    const ePoint3& a = samples[i];
    if (i == j)
        return a;
    const ePoint3& b = samples[j];
    return ePoint3(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f);
}

bool eSimplePoint3Ctrl::isAnimated()
{
    // Each sample is measured against the first, not its neighbour, so slow drift adds up: at
    // 0.004 per sample, sample 3 is 0.012 away and counts. With fewer than two samples the loop
    // does not run.
    for (int i = 1; i < samples.count; ++i)
        if ((samples[i] - samples[0]).norm() > 0.01f)
            return true;
    return false;
}

void eSimplePoint3Ctrl::dump(std::ostream& os, int indent)
{
    writeHeader(os, this, indent, samples.count, step, range, 12);
    for (const ePoint3& p : samples)
        os << eString(' ', indent + 2).c_str() << p << '\n';
}

void eSimplePoint3Ctrl::serialize(eArchive& ar)
{
    eObject::serialize(ar);
    ar << range;
    int n = samples.count;
    ar << n;
    if (ar.isLoading())
    {
        // n now holds the archive's count, so it is checked before it sizes the array; 12 is the
        // size of three floats.
        ar.checkCount(n, 12);
        // Drops earlier samples, which add would otherwise extend.
        samples.empty();
        samples.grow(n);
        for (int i = 0; i < n; ++i)
        {
            ePoint3 p;
            ar << p.x << p.y << p.z;
            samples.add(p);
        }
    }
    else
        for (ePoint3& p : samples)
            ar << p.x << p.y << p.z;
    ar << step;
    // The step comes after the samples in the record, so this test cannot run sooner.
    if (ar.isLoading())
        checkSamples(ar, n, step);
}

// ---------------------------------------------------------------------------
// Rotations

eSimpleRotationCtrl::eSimpleRotationCtrl() : range(0.0f, 0.0f), step(1) {}

eSimpleRotationCtrl::eSimpleRotationCtrl(eSimpleRotationCtrl& s, eCloner& cloner)
    : eCtrl<eQuat>(s, cloner), range(s.range), step(s.step), samples(s.samples)
{
}

eObject* eSimpleRotationCtrl::clone(eCloner& cloner)
{
    return new eSimpleRotationCtrl(*this, cloner);
}

eQuat eSimpleRotationCtrl::getValue(float t)
{
    // The same guard as for points, with the identity rotation as the result.
    if (samples.count == 0 || step <= 0)
        return eQuat(0.0f, 0.0f, 0.0f, 1.0f);
    int i, j;
    float f;
    locate(t, range, step, samples.count, i, j, f);
    const eQuat a = samples[i].decode();
    if (i == j)
        return a;
    const eQuat b = samples[j].decode();
    // Without a hook the linear blend is used; slerp runs only when a hook is installed and
    // returns false.
    if (!_IsAnimLowQuality || _IsAnimLowQuality())
    {
        // Normalised linear blend, the short way round.
        const float fb = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0.0f ? -f : f;
        // b and -b are the same rotation, so fb changes sign when the dot product is negative. The
        // weighted sum is shorter than one: half way between two quaternions at right angles its
        // length is about 0.71, which normalising restores.
        const float fa = 1.0f - f;
        return eAnimMath::normalized(
            eQuat(fa * a.x + fb * b.x, fa * a.y + fb * b.y, fa * a.z + fb * b.z, fa * a.w + fb * b.w));
    }
    eQuat q;
    q.slerp(a, b, f);
    return q;
}

bool eSimpleRotationCtrl::isAnimated()
{
    if (samples.count < 2)
        return false;
    ePoint3 axis0;
    int angle0;
    eAnimMath::toAxisAngle(samples[0].decode(), axis0, angle0);
    for (int i = 1; i < samples.count; ++i)
    {
        ePoint3 axis;
        int angle;
        eAnimMath::toAxisAngle(samples[i].decode(), axis, angle);
        // Angles are integers with 32768 to the half turn, so 0.1 degree is about 18.2 units: a
        // difference of 18 passes as still, 19 counts as movement.
        const float degrees =
            eAnimMath::normalizeAngle(float(angle - angle0) * (E_PI / 32768.0f)) * 57.2958f;
        // A change of axis is enough by itself, even when the angle stays the same.
        if (std::fabs(degrees) > 0.1f || (axis - axis0).norm() > 0.000001f)
            return true;
    }
    return false;
}

void eSimpleRotationCtrl::dump(std::ostream& os, int indent)
{
    writeHeader(os, this, indent, samples.count, step, range, 8);
    for (const eQuat16& s : samples)
    {
        ePoint3 axis;
        int angle;
        eAnimMath::toAxisAngle(s.decode(), axis, angle);
        // The angle is printed in its integer units, 16384 for a quarter turn, not in degrees.
        os << eString(' ', indent + 2).c_str() << axis << " " << angle << '\n';
    }
}

void eSimpleRotationCtrl::serialize(eArchive& ar)
{
    eObject::serialize(ar);
    ar << range;
    int n = samples.count;
    ar << n;
    if (ar.isLoading())
    {
        ar.checkCount(n, 8);
        samples.empty();
        samples.grow(n);
        for (int i = 0; i < n; ++i)
        {
            eQuat16 q;
            // The 16-bit components pass through undecoded, so saving and loading add no rounding.
            ar << q.x << q.y << q.z << q.w;
            samples.add(q);
        }
    }
    else
        for (eQuat16& q : samples)
            ar << q.x << q.y << q.z << q.w;
    ar << step;
    if (ar.isLoading())
        checkSamples(ar, n, step);
}
