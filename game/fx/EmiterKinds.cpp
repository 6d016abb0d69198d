// The four places a particle starts from: a point's cone, a line, a
// rectangle and a sphere.
#include "engine/app/DebugMarkers.h"
#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Random.h"
#include "game/fx/ParticleEmiter.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ImmediateMode.h"
#include "engine/scene/Transform.h"

#include <cmath>

namespace
{
// The debug key ('?') that shows the emitters' shapes.
constexpr int kEmiterDebugKey = 63;
} // namespace

E_TYPE_IMPL(ePointEmiter, eParticleEmiter, 0x1E001, TYPE_CLASS, &eParticleEmiter::handler, nullptr, 0)
E_TYPE_IMPL(eLineEmiter, eParticleEmiter, 0x1E002, TYPE_CLASS, &eParticleEmiter::handler, nullptr, 0)
E_TYPE_IMPL(ePlaneEmiter, eParticleEmiter, 0x1E003, TYPE_CLASS, &eParticleEmiter::handler, nullptr, 0)
E_TYPE_IMPL(eSphereEmiter, eParticleEmiter, 0x1E004, TYPE_CLASS, &eParticleEmiter::handler, nullptr, 0)

namespace
{

// Tenths of a degree of a spread times a draw, as the table index.
inline int spreadIndex(float spread, float u)
{
    // Truncates: a spread of 5 with a draw of 0.5 gives 25, and a spread of 360 reaches up to a
    // full turn of 3600.
    return eFloatToInt(10.0f * spread * u);
}

// A rotation about a unit axis by degrees, through 16-bit angle units, so
// that angles wrap at a full turn.
eQuat startAngleRotation(const ePoint3& axis, float degrees)
{
    // A full turn is 65536 units. 10 degrees gives 1820, halved to 910, which is 0.0872 radians or
    // about 5 degrees, the half angle a quaternion needs. For negative degrees the mask adds half
    // a turn to that half angle; this negates the whole quaternion, which stands for the same
    // rotation.
    const int k = eFloatToInt(182.04444f * degrees);
    const float half = float((k >> 1) & 0x7FFF) * (6.2831855f / 65536.0f);
    const float s = std::sin(half);
    return eQuat(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
}

} // namespace

// ---------------------------------------------------------------------------
// Point

ePointEmiter::ePointEmiter()
{
    spreadX = 5.0f;
    spreadY = 360.0f;
}

// A point has no fields of its own to copy; the base constructor does it all.
ePointEmiter::ePointEmiter(ePointEmiter& source, eCloner& cloner) : eParticleEmiter(source, cloner) {}

ePointEmiter::~ePointEmiter() = default;

eObject* ePointEmiter::clone(eCloner& cloner)
{
    return new ePointEmiter(*this, cloner);
}

void ePointEmiter::serialize(eArchive& ar)
{
    eParticleEmiter::serialize(ar);
}

void ePointEmiter::createParticle(eParticle& p, float birthTime, float fraction)
{
    // Spreads births along the path of a moving emitter, so that fast motion leaves no clumps. A
    // fraction of 0.25 lies a quarter of the way from the previous position to the current one.
    p.position = previousPosition * (1.0f - fraction) + position * fraction;
    p.birthTime = birthTime;
    // The draws come in a fixed order, spreadY before spreadX; swapping them would change the
    // particles a given random sequence produces.
    const int a = spreadIndex(spreadY, eRnd::ranf());
    const int b = spreadIndex(spreadX, eRnd::ranf());
    ePoint3 d = rotation * eParticleDirection(a, b);
    // The start angles are applied after the emitter's rotation, so they turn about the fixed y
    // and x axes and not the emitter's own. Rotations do not commute: y has to stay before x to
    // keep the same directions.
    d = startAngleRotation(ePoint3(0.0f, 1.0f, 0.0f), spreadXStartAngle) * d;
    d = startAngleRotation(ePoint3(1.0f, 0.0f, 0.0f), spreadYStartAngle) * d;
    p.direction = d;
}

void ePointEmiter::innerDebugDraw(eDrawContext* dc)
{
    eParticleEmiter::innerDebugDraw(dc);
    // The base has already drawn by now; the key hides only this emitter's own marker.
    if (!eisKeyToggled(kEmiterDebugKey))
        return;
    // A black box marks the emitter; its direction arrow and the outline of
    // its cone are lines, which draw nothing on this platform.
    dc->beginAmbient();
    dc->syncTransform();
    glColor3f(0.0f, 0.0f, 0.0f);
    gleSphere(ePoint3(0.0f), 8.0f, false);
    dc->endAmbient();
}

// ---------------------------------------------------------------------------
// Line

eLineEmiter::eLineEmiter() : length(128.0f), lineStart(0.0f), lineEnd(0.0f)
{
    spreadX = 30.0f;
    spreadY = 360.0f;
}

// The two ends are derived values, so a copy starts them at zero. Until restart or a draw computes
// them, its particles all start at the emitter's position.
eLineEmiter::eLineEmiter(eLineEmiter& source, eCloner& cloner)
    : eParticleEmiter(source, cloner), length(source.length), lineStart(0.0f), lineEnd(0.0f)
{
}

eLineEmiter::~eLineEmiter() = default;

eObject* eLineEmiter::clone(eCloner& cloner)
{
    return new eLineEmiter(*this, cloner);
}

void eLineEmiter::serialize(eArchive& ar)
{
    eParticleEmiter::serialize(ar);
    // The order of the fields is the archive's format: the base first, then length, then the ends.
    // Changing it would make existing data unreadable.
    ar << length << lineStart.x << lineStart.y << lineStart.z << lineEnd.x << lineEnd.y << lineEnd.z;
}

void eLineEmiter::createParticle(eParticle& p, float birthTime, float)
{
    const float u = eRnd::ranf();
    // The ends already carry rotation and scale, so only the position is added. With a length of
    // 128 at scale 1 and no rotation, u = 0.25 gives x = -64 * 0.75 + 64 * 0.25 = -32. The
    // fraction is not used, so births are not spread along the emitter's path.
    p.position = lineStart * (1.0f - u) + lineEnd * u + position;
    p.birthTime = birthTime;
    const int a = spreadIndex(spreadY, eRnd::ranf());
    const int b = spreadIndex(spreadX, eRnd::ranf());
    p.direction = rotation * eParticleDirection(a, b);
}

void eLineEmiter::innerDraw(eDrawContext* dc)
{
    eParticleEmiter::innerDraw(dc);
    // Recomputed on each draw, after the base has run, so that createParticle follows an emitter
    // that turns or changes scale. The line is centred on the emitter.
    lineStart = rotation * ePoint3(-0.5f * length * scale, 0.0f, 0.0f);
    lineEnd = rotation * ePoint3(0.5f * length * scale, 0.0f, 0.0f);
}

void eLineEmiter::innerDebugDraw(eDrawContext* dc)
{
    eParticleEmiter::innerDebugDraw(dc);
    lineStart = rotation * ePoint3(-0.5f * length * scale, 0.0f, 0.0f);
    lineEnd = rotation * ePoint3(0.5f * length * scale, 0.0f, 0.0f);
    // The line and arrow primitives draw nothing on this platform.
}

void eLineEmiter::restart(eAnimate* clock)
{
    // Gives the ends a value before anything is drawn. A local emitter keeps them unrotated and
    // unscaled in its own space.
    lineStart = ePoint3(-0.5f * length, 0.0f, 0.0f);
    lineEnd = ePoint3(0.5f * length, 0.0f, 0.0f);
    if (!local)
        if (eTransform* t = getParentTransform())
        {
            // Scale comes before rotation. The parent's translation is left out because
            // createParticle adds the position itself.
            const eSRP& w = t->worldSRP;
            lineStart = w.rotation * (lineStart * w.scale);
            lineEnd = w.rotation * (lineEnd * w.scale);
        }
    // Comes last so that the base already finds valid ends if its restart needs them.
    eParticleEmiter::restart(clock);
}

// ---------------------------------------------------------------------------
// Plane

ePlaneEmiter::ePlaneEmiter() : width(256.0f), height(256.0f)
{
    // Without spread both table indices are 0, so all particles leave in the same direction until
    // a spread is set.
    spreadX = 0.0f;
    spreadY = 0.0f;
}

ePlaneEmiter::ePlaneEmiter(ePlaneEmiter& source, eCloner& cloner)
    : eParticleEmiter(source, cloner), width(source.width), height(source.height)
{
}

ePlaneEmiter::~ePlaneEmiter() = default;

eObject* ePlaneEmiter::clone(eCloner& cloner)
{
    return new ePlaneEmiter(*this, cloner);
}

void ePlaneEmiter::serialize(eArchive& ar)
{
    eParticleEmiter::serialize(ar);
    // Width before height, after the base's fields; this order is part of the archive's format.
    ar << width << height;
}

void ePlaneEmiter::createParticle(eParticle& p, float birthTime, float)
{
    const float u1 = eRnd::ranf();
    const float u2 = eRnd::ranf();
    // Centres the rectangle on the emitter, in its own x and y plane. A width of 256 at scale 1
    // puts x between 128 for a draw of 0 and -128 for a draw near 1. Scale and offset come before
    // the rotation, and the position is added last.
    const ePoint3 onPlane(scale * (0.5f * width - width * u1), scale * (0.5f * height - height * u2), 0.0f);
    p.position = rotation * onPlane + position;
    p.birthTime = birthTime;
    const int a = spreadIndex(spreadY, eRnd::ranf());
    const int b = spreadIndex(spreadX, eRnd::ranf());
    p.direction = rotation * eParticleDirection(a, b);
}

void ePlaneEmiter::innerDebugDraw(eDrawContext* dc)
{
    eParticleEmiter::innerDebugDraw(dc);
    // The box and arrow primitives draw nothing on this platform.
}

// ---------------------------------------------------------------------------
// Sphere

eSphereEmiter::eSphereEmiter() : radius(256.0f), isInside(true) {}

// Both fields are plain values, so the copy shares nothing with its source.
eSphereEmiter::eSphereEmiter(eSphereEmiter& source, eCloner& cloner)
    : eParticleEmiter(source, cloner), radius(source.radius), isInside(source.isInside)
{
}

eSphereEmiter::~eSphereEmiter() = default;

eObject* eSphereEmiter::clone(eCloner& cloner)
{
    return new eSphereEmiter(*this, cloner);
}

void eSphereEmiter::serialize(eArchive& ar)
{
    eParticleEmiter::serialize(ar);
    // radius and isInside follow the base's fields; keep this order, as it is the archive's
    // format.
    ar << radius << isInside;
}

void eSphereEmiter::createParticle(eParticle& p, float birthTime, float)
{
    p.birthTime = birthTime;
    // Both angles are drawn from the full turn in tenths of a degree; spreadX and spreadY have no
    // effect on a sphere.
    const int a = eFloatToInt(3600.0f * eRnd::ranf());
    const int b = eFloatToInt(3600.0f * eRnd::ranf());
    const ePoint3 d = eParticleDirection(a, b);
    // The same direction sets the place and the heading, so particles start on the surface and
    // never within the volume. A radius of 256 at scale 2 puts them 512 from the centre.
    p.position = position + d * (radius * scale);
    // With isInside the heading is reversed and the particles fly towards the centre, otherwise
    // straight away from it.
    p.direction = isInside ? d * -1.0f : d;
}

void eSphereEmiter::innerDebugDraw(eDrawContext* dc)
{
    eParticleEmiter::innerDebugDraw(dc);
    if (!eisKeyToggled(kEmiterDebugKey))
        return;
    // A faint white box the size of the sphere.
    dc->beginAmbient();
    glColor4f(1.0f, 1.0f, 1.0f, 0.1f);
    gleSphere(ePoint3(0.0f), radius, false);
    dc->endAmbient();
}
