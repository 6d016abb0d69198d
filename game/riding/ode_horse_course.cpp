// eOde_horse: the show-jumping course. The "$hero" horse finds the obstacle
// actors, sizes them from their script names, orders them along the course
// spline and marks doubles and trebles; every horse builds their jump zones
// and static geoms, aims its two look-ahead rays, tracks the next obstacle,
// judges each take-off, drives the body over the bars, counts knocks on
// landing and recognises the take-off zone on free and ordered courses.
//
// Units as in the motion: dt in frames, body velocities in units per
// second, speed requests in units per frame; the body faces its local -y.
#include "game/riding/SplineSearch.h"
#include "game/riding/ode_horse.h"

#include "engine/app/GlobalSettings.h"
#include "engine/collision/ALBox.h"
#include "engine/collision/OdeWorld.h"
#include "engine/core/FS.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "game/physics/History.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Spline.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"

#include <ode/ode.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>

namespace
{
// kDegrees turns radians into degrees and kDegree turns degrees into radians; the names differ by
// one letter.
constexpr float kDegrees = 57.2957763671875f;
constexpr float kDegree = 0.01745329238474369f;
// freeRecognition compares a geom's material bits with kBitGhost after checkObstacleGeoms has set
// them to MAT_GHOST, so these values must stay equal to the MAT_ constants.
constexpr unsigned int kBitHorse = 0x200000, kBitObstacle = 0x400000, kBitFoal = 0x100000, kBitGhost = 0x80000;
// The horse's sensor slots.
constexpr int kFront = 3, kAhead = 4;

// The dead band of 0.001 gives a horse exactly beside an obstacle the sign 0, which enterJump then
// treats as a crooked approach.
float signOf(float x)
{
    return std::fabs(x) < 0.001f ? 0.0f : (x > 0.0f ? 1.0f : -1.0f);
}

ePoint3 unit(const ePoint3& v)
{
    // Written as a negated test so that a NaN length is caught too. The zero vector makes later
    // dot products 0, and tests such as side > 0 then fail instead of passing on rubbish.
    const float n = v.norm();
    if (!(n > 1e-30f))
        return ePoint3(0.0f);
    return v.normalize();
}

// Truncation towards zero that saturates out-of-range values and NaN
// instead of leaving them undefined.
int truncSat(float x)
{
    if (!(x == x))
        return INT_MIN;
    // As a float 2147483647 rounds up to 2147483648, the first value an int cannot hold, so >= is
    // the exact limit.
    if (x >= 2147483647.0f)
        return INT_MAX;
    if (x <= -2147483648.0f)
        return INT_MIN;
    return int(x);
}

// One "%d" of scanf: blanks, a sign, digits. Saturates instead of
// overflowing; false without a digit.
bool scanInt(const char*& s, long long& out)
{
    while (*s && std::isspace(static_cast<unsigned char>(*s)))
        ++s;
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = *s++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*s)))
        return false;
    long long v = 0;
    while (std::isdigit(static_cast<unsigned char>(*s)))
    {
        // Past 2^40 further digits are read but no longer added. The value stays above INT_MAX,
        // which parseObstacleSizes rejects, and s still ends up behind the whole number.
        if (v < (1ll << 40))
            v = v * 10 + (*s - '0');
        ++s;
    }
    out = negative ? -v : v;
    return true;
}

ePoint3 nodePos(eNode* n)
{
    return n && n->instanceOf(&eTransform::_TypeInfo) ? static_cast<eTransform*>(n)->worldSRP.position
                                                      : ePoint3(0.0f);
}

eSRP obstacleFrame(const eObstacleInfo& o)
{
    return o.actor ? o.actor->worldSRP : eSRP(eCtorIDENTITY);
}

bool nodeVisible(const eObstacleInfo& o)
{
    return o.actor && o.actor->isVisible();
}
} // namespace

bool parseObstacleSizes(const char* name, eObstacleSizes& out)
{
    static const char kPrefix[] = "gpobjects\\obstacle_";
    const char* s = name;
    // The prefix is matched in lower case, so the caller must lower the path first. A name shorter
    // than the prefix fails on its final zero, before the pointer can run past it.
    for (const char* p = kPrefix; *p; ++p, ++s)
        if (*s != *p)
            return false;
    long long v[3];
    for (int i = 0; i < 3; ++i)
    {
        if (i > 0 && *s++ != '_')
            return false;
        // "gpobjects\obstacle_100_200_30_oxer\..." gives height 100, width 200 and radius 30; what
        // follows the third number is ignored. "obstacle_invisible" fails here at its first
        // letter. On failure out is left untouched.
        if (!scanInt(s, v[i]))
            return false;
    }
    // Sizes at or below zero (and past an int) would reach the physics
    // library as negative or absurd geoms: the level is broken.
    for (long long x : v)
        if (x <= 0 || x > INT_MAX)
            return false;
    out.height = int(v[0]);
    out.width = int(v[1]);
    out.radius = int(v[2]);
    return true;
}

eObstacleSizes invisibleObstacleSizes(float gizmoWidth, float gizmoLength, float gizmoHeight)
{
    eObstacleSizes s;
    // The gizmo's height is rounded to a height class: 128 gives 130, 112 gives 120 and 105 gives
    // 100. No result falls outside the classes that updateJumpZone knows.
    s.height = gizmoHeight >= 135.0f ? 140 : gizmoHeight >= 125.0f ? 130 : gizmoHeight >= 110.0f ? 120 : 100;
    s.width = truncSat(gizmoWidth);
    // The length is cut to a whole number before it is halved and then cut again, so 101 gives 50.
    // A NaN length becomes INT_MIN and ends as 0 through the clamp below.
    s.radius = truncSat(float(truncSat(gizmoLength)) * 0.5f);
    // A negative gizmo would make a negative box; zero is a valid one.
    s.width = std::max(s.width, 0);
    s.radius = std::max(s.radius, 0);
    return s;
}

// ---------------------------------------------------------------------------
// The course set-up

void eOde_horse::setupCourse()
{
    eScene* scene = eScene::current();
    eArray<eNode*> found;
    if (scene)
        collectNodesByScriptStartsWith(found, scene, eString("gpobjects\\obstacle_"));
    zoneStartBase = 265.0f;
    // Without a spline the horse may come from anywhere, and the zone reaches 1000 farther out.
    zoneEndBase = spline ? 670.0f : 1670.0f;
    succesPercentZone = std::clamp(succesPercentZone, 0.0f, 1.0f);
    for (int i = 0; i < found.length(); ++i)
    {
        Actor* a = static_cast<Actor*>(found[i]);
        eObstacleInfo o;
        const eString name = eFS::standardizeFilePath(a->getSimplifiedScriptName(true), eFS::LCO_LOWER);
        eObstacleSizes sizes;
        if (!parseObstacleSizes(name.c_str(), sizes))
        {
            // Invisible obstacles are expected to have no sizes in their path and take them from
            // the gizmo fields below. For any other name the missing sizes are reported as an
            // error of the level.
            if (!name.istartsWith("gpobjects\\obstacle_invisible"))
                errorfAt("ode_horse", 622,
                         "Przeszkoda '%s' nie zawiera wymiar\xF3w\nw nazwie skryptu '%s'.\n\n"
                         "Prawid\xB3owy format to 'gpobjects\\obstacle_(h)_(w)_(r)'\n"
                         "np.: 'gpobjects\\obstacle_100_200_30_oxer\\_scripts\\Przeszkoda.def'\n"
                         "lub 'gpObjects\\obstacle_invisible\\_scripts\\przeszkoda.def",
                         a->getFullName().c_str(), name.c_str());
            sizes = invisibleObstacleSizes(a->getFloatFieldValueByName("_gizmoWidth", 1000.0f),
                                           a->getFloatFieldValueByName("_gizmoLength", 100.0f),
                                           a->getFloatFieldValueByName("_gizmoHeight", 100.0f));
            o.invisible = true;
            o.isHole = a->getBoolFieldValueByName("_obstacleIsHole", false);
        }
        collectNodesByNameStartsWith(o.bars, a, eString("+belka"), &eTransform::_TypeInfo);
        o.actor = a;
        // The halving is done on integers: a width of 201 gives 100.
        o.halfWidth = float(sizes.width / 2);
        o.postRadius = float(sizes.radius);
        o.heightClass = sizes.height;
        updateJumpZone(o, 1.0f);
        if (spline)
        {
            float t = 0.0f;
            ::cyclicSplinePlaneIntegrateAnyLocation(t, spline, a->worldSRP.position, 0.001f, false, 0);
            o.splineTime = t;
        }
        _obstacleInfos.add(o);
    }

    // Equal times keep the scene's order.
    std::stable_sort(_obstacleInfos.begin(), _obstacleInfos.end(),
                     [](const eObstacleInfo& a, const eObstacleInfo& b) { return a.splineTime < b.splineTime; });

    const int n = _obstacleInfos.length();
    auto axis = [](const eObstacleInfo& o) { return obstacleFrame(o).rotation * ePoint3(0.0f, 1.0f, 0.0f); };
    for (int i = 0; i + 1 < n; ++i)
    {
        eObstacleInfo& A = _obstacleInfos[i];
        eObstacleInfo& B = _obstacleInfos[i + 1];
        const eSRP fa = obstacleFrame(A);
        const ePoint3 pa = fa.position, pb = obstacleFrame(B).position;
        // A course obstacle is approached from its +y side, so this point lies where the next part
        // of a combination stands: 1000 past A on the landing side. B has to be within 100 of it
        // on the ground plan.
        const ePoint3 behind = pa + fa.rotation * ePoint3(0.0f, -1000.0f, 0.0f);
        if (!(length2D(pb - behind) < 100.0f))
            continue;
        const float ab = (pb - pa).length();
        // The distance is now taken in space, so a B far above or below A falls out. An obstacle
        // that already has a place in a combination cannot open another, which keeps the middle of
        // a treble from starting a double. The axes may differ by about 25 degrees (cosine 0.9).
        if (!(ab > 900.0f && ab < 1100.0f) || A.comboIndex != 0 || !(axis(A) % axis(B) > 0.9f))
            continue;
        A.multi = B.multi = true;
        A.comboIndex = 1;
        B.comboIndex = 2;
        if (i < n - 2)
        {
            eObstacleInfo& C = _obstacleInfos[i + 2];
            // The third part is measured from A and not from B, so it has to stand at about twice
            // the spacing. A treble is numbered 1, 2, 3, and the number 0 is left to single
            // obstacles.
            const float ac = (obstacleFrame(C).position - pa).length();
            if (ac > 1800.0f && ac < 2200.0f && axis(A) % axis(C) > 0.9f)
            {
                C.multi = true;
                C.comboIndex = 3;
            }
        }
    }

    if (theGlobalSettings.isDebugHorse())
    {
        dprintf("ilosc przeszkod: %i\n", found.length());
        for (int i = 0; i < n; ++i)
        {
            const eObstacleInfo& o = _obstacleInfos[i];
            dprintf("   -- %2i / time: %7.3f, liczba belek: %i, name: %s\n", i + 1, double(o.splineTime),
                    o.bars.length(), o.actor->getFullName().c_str());
        }
        int multi = 0;
        for (int i = 0; i < n; ++i)
            multi += _obstacleInfos[i].multi ? 1 : 0;
        dprintf("liczbaMultiObstacle = %i\n", multi);
        for (int i = 0; i < n; ++i)
            dprintf("i = %i,  type =  %i  ,num = %i\n", i, int(_obstacleInfos[i].multi), _obstacleInfos[i].comboIndex);
    }
}

void eOde_horse::updateJumpZone(eObstacleInfo& o, float fit)
{
    // Height classes other than 100, 120 and 130 use the factor for 140, among them odd heights
    // from a script name.
    const float k = o.heightClass == 100 ? z100 : o.heightClass == 120 ? z120 : o.heightClass == 130 ? z130 : z140;
    o.zoneStart = zoneStartBase * k;
    o.zoneEnd = zoneEndBase * k;
    const float p = std::clamp(succesPercentZone, 0.0f, 1.0f);
    const float m = (o.zoneStart + o.zoneEnd) / 2.0f;
    const float half = (o.zoneEnd - o.zoneStart) / 2.0f;
    // The part of the zone that counts as a right take-off is centred in the whole zone and scaled
    // by fit and the success share. For a factor of 1 and zones from 265 to 670 the middle is
    // 467.5 and the half width 202.5; with a share of 0.5 and fit 1 the result runs from 366.25 to
    // 568.75.
    o.zoneStartActual = m - fit * p * half;
    o.zoneEndActual = m + fit * p * half;
}

void eOde_horse::findGroundPointsForZones()
{
    if (!history)
        return;
    eALBox* box = actor ? actor->getALBox() : nullptr;
    history->traceFlag = false;
    const float s30 = 0.5f, c30 = std::sqrt(3.0f) / 2.0f;
    // yR and yL lean 30 degrees outwards from the obstacle's axis. orderRecognition accepts the
    // same fan beside the edges with cos30, so the two angles belong together.
    const ePoint3 y(0.0f, 1.0f, 0.0f), yR(s30, c30, 0.0f), yL(-s30, c30, 0.0f);
    for (int i = 0; i < _obstacleInfos.length(); ++i)
    {
        eObstacleInfo& o = _obstacleInfos[i];
        const eSRP f = obstacleFrame(o);
        if (box)
            box->setPos(f.position);
        // The edges are drawn in by 40 on both sides, as in orderRecognition: a halfWidth of 100
        // gives x = 60 and -60. The 16 points below are stored by index, so their order must stay
        // as it is for anyone reading groundPoints.
        const ePoint3 R(o.halfWidth - 40.0f, o.postRadius, 0.0f), L(40.0f - o.halfWidth, o.postRadius, 0.0f);
        const float zs = o.zoneStart, ze = o.zoneEnd, za = o.zoneStartActual, zb = o.zoneEndActual;
        const ePoint3 local[16] = {R + y * zs,  L + y * zs,  R + y * ze,  L + y * ze,  R + y * za,  L + y * za,
                                   R + y * zb,  L + y * zb,  R + yR * zs, R + yR * ze, L + yL * zs, L + yL * ze,
                                   R + yR * za, R + yR * zb, L + yL * za, L + yL * zb};
        for (int k = 0; k < 16; ++k)
        {
            ePoint3 p = f.position + f.rotation * local[k];
            int ct = eHistory::TYPE_NONE, gt = eHistory::TYPE_NONE;
            ePoint3 cp, cn, gp, gn;
            history->checkVerticalBounding(ct, cp, cn, gt, gp, gn, p + ePoint3(0.0f, 0.0f, 200.0f), nullptr, nullptr);
            // Without any ground under it the point keeps its height.
            if (ct != eHistory::TYPE_NONE || gt != eHistory::TYPE_NONE)
            {
                // The point is lifted 5 off the ground. A ground height more than 200 away from
                // the obstacle's own level is taken for some other surface, and the point then
                // keeps its height.
                const float z = ((ct == 0 && gt == eHistory::TYPE_NONE) ? cp.z : gp.z) + 5.0f;
                if (!(std::fabs(z - p.z) > 200.0f))
                    p.z = z;
            }
            o.groundPoints[k] = p;
        }
    }
    if (box && actor)
        box->setPos(actor->worldSRP.position);
    history->traceFlag = true;
}

void eOde_horse::addObstacleGeoms(int i)
{
    if (i < 0 || i >= _obstacleInfos.length() || i >= MAX_OBSTACLES)
        return;
    eObstacleInfo& o = _obstacleInfos[i];
    eOdeWorld& w = theOdeWorld;
    // The world's body table is fixed: an obstacle that does not fit keeps
    // no geoms rather than overrun it.
    if (w.bodyCount + (o.invisible ? 1 : 3) > eOdeWorldBase::MAX_BODIES)
    {
        warn("eOde_horse: the physics world is full; obstacle %i gets no geoms", i);
        return;
    }
    const eSRP f = obstacleFrame(o);
    dxSpace* space = w.staticSpace;
    if (!o.invisible)
    {
        // Moves the post's axis out by its radius, so that its inner side is flush with the
        // opening. With halfWidth 100 and radius 30 the axes stand at 130 and -130.
        const float off = o.halfWidth + o.postRadius;
        struct Post
        {
            const char* name;
            float x;
            dxGeom** slot;
            dxGeom** table;
        } posts[2] = {{"geomSlupL", off, &o.leftPost, leftPostGeoms}, {"geomSlupR", -off, &o.rightPost, rightPostGeoms}};
        for (Post& p : posts)
        {
            // An ODE capsule already lies along z, so the posts need no rotation. The null body
            // given to addBody leaves them fixed in the world.
            dxGeom* g = dCreateCapsule(space, o.postRadius, 400.0);
            const ePoint3 at = f.position + f.rotation * ePoint3(p.x, 0.0f, 0.0f);
            dGeomSetPosition(g, at.x, at.y, at.z);
            w.addBody(nullptr, g, eString(p.name), true);
            eOdeWorld::setMaterialBits(g, MAT_OBSTACLE);
            *p.slot = g;
            p.table[i] = g;
        }
    }
    // For a built obstacle the box reaches to the axes of both posts, 260 wide in the example
    // above. An invisible one has no posts and takes the bare opening.
    const float sx = o.invisible ? 2.0f * o.halfWidth : 2.0f * o.halfWidth + 2.0f * o.postRadius;
    dxGeom* b = dCreateBox(space, sx, 2.0f * o.postRadius, 1000.0);
    dGeomSetPosition(b, f.position.x, f.position.y, f.position.z);
    const ePoint3 ax = f.rotation * ePoint3(1.0f, 0.0f, 0.0f), ay = f.rotation * ePoint3(0.0f, 1.0f, 0.0f);
    dMatrix3 r;
    // Built from the obstacle's own x and y axes, which avoids converting between the engine's and
    // ODE's quaternions.
    dRFrom2Axes(r, ax.x, ax.y, ax.z, ay.x, ay.y, ay.z);
    dGeomSetRotation(b, r);
    char name[32];
    std::snprintf(name, sizeof name, "_obst[%i]", i);
    w.addBody(nullptr, b, eString(name), true);
    eOdeWorld::setMaterialBits(b, MAT_OBSTACLE);
    o.box = b;
}

// ---------------------------------------------------------------------------
// Each sub-step

void eOde_horse::checkObstacleGeoms()
{
    for (int i = 0; i < _obstacleInfos.length(); ++i)
    {
        eObstacleInfo& o = _obstacleInfos[i];
        const bool on = nodeVisible(o);
        // A hidden obstacle is both switched off and made a ghost. The materials are written anew
        // on each call, so the exception for invisible obstacles has to come after this loop or it
        // would be overwritten.
        for (dxGeom* g : {o.box, o.leftPost, o.rightPost})
        {
            if (!g)
                continue;
            if (on)
                dGeomEnable(g);
            else
                dGeomDisable(g);
            eOdeWorld::setMaterialBits(g, on ? MAT_OBSTACLE : MAT_GHOST);
        }
        // The horse runs through an invisible obstacle that is not a hole
        // while the look-ahead ray still sees it.
        if (o.invisible && !o.isHole && o.box)
            eOdeWorld::setMaterialBits(o.box, MAT_GHOST);
    }
}

void eOde_horse::checkObstacle()
{
    if (!body || !rayFront || !rayAhead)
    {
        obstacleAhead = hasRayContact();
        return;
    }
    const eQuat q = getRot();
    const ePoint3 p = getPos();
    const ePoint3 v = q.inverse() * getVelocity();
    const ePoint3 forward = q * ePoint3(0.0f, -1.0f, 0.0f);

    // The velocity is in units per second, so the ray looks about one second ahead, and at least
    // 300.
    float length = std::max(std::fabs(v.y), 300.0f);
    if (jumpZone || inTakeoffZone)
        length = 200.0f;
    const float cap = nextObstacle >= 0 && nextObstacle < _obstacleInfos.length()
                          ? 0.85f * _obstacleInfos[nextObstacle].zoneEnd
                          : 850.0f;
    // At 600 units per second and a zoneEnd of 670 the cap of 569.5 wins and the ray is 594.5
    // long. Inside a zone it is 225. The cap keeps the ray from stopping the horse for an obstacle
    // before it has reached the zone.
    length = std::min(length, cap) + 25.0f;
    // The ray is set in world coordinates. A geom still tied to a body shares the body's pose in
    // ODE, so aiming it without letting go first would move the horse.
    dGeomSetBody(rayFront, nullptr);
    dGeomRaySetLength(rayFront, length);
    const ePoint3 front = p + q * ePoint3(0.0f, -125.0f, 50.0f);
    dGeomRaySet(rayFront, front.x, front.y, front.z, forward.x, forward.y, forward.z);

    obstacleAhead = hasRayContact();
    const unsigned int bits = sensorBits(kFront);
    // At more than 300 units per second (10 per frame at 30 frames) a foal does not count as an
    // obstacle.
    if ((bits & kBitFoal) && std::fabs(v.y) / 30.0f > 10.0f)
        obstacleAhead = false;
    // Another horse counts only once it is within 400 of the body.
    if ((bits & kBitHorse) && (sensorContact(kFront).position - p).length() > 400.0f)
        obstacleAhead = false;

    // The long ray runs 50 higher than the front one and always has the same length. It picks out
    // the obstacle for findObstacle, while the front ray answers whether something is in the way.
    dGeomSetBody(rayAhead, nullptr);
    dGeomRaySetLength(rayAhead, 2000.0);
    const ePoint3 ahead = p + q * ePoint3(0.0f, -125.0f, 100.0f);
    dGeomRaySet(rayAhead, ahead.x, ahead.y, ahead.z, forward.x, forward.y, forward.z);
}

void eOde_horse::findObstacle()
{
    touchedObstacle = -1;
    if (!(sensorBits(kAhead) & (kBitObstacle | kBitGhost)))
        return;
    const eSensorContact& c = sensorContact(kAhead);
    // The mask keeps the index inside the table and relies on the table's size being a power of
    // two.
    const eSensorSecondContact& c2 =
        theOdeWorld.sensorSecondContacts[(unsigned(playerIndex) * SENSOR_SLOTS + kAhead) &
                                         (eOdeWorld::SENSOR_TABLE_SIZE - 1)];
    for (int i = 0; i < _obstacleInfos.length(); ++i)
    {
        dxGeom* box = _obstacleInfos[i].box;
        if (!box || !(c.geom1 == box || c.geom2 == box || c2.geom1 == box || c2.geom2 == box))
            continue;
        // Once the horse is committed to a jump, is braking or is turning, the target must not
        // change under it. touchedObstacle then stays -1 even though the ray hits a box. If the
        // contacts name two boxes, the later one in the list wins, as the loop does not stop.
        if (jumpArmed || braking || rotate)
            continue;
        nextObstacle = i;
        touchedObstacle = i;
    }
}

void eOde_horse::syncObstacleResults()
{
    const int n = _obstacleInfos.length();
    // Adjusts the length without touching the records that stay, so scores survive the call.
    // restart() is the place that wipes them.
    while (obstacleResults.length() < n)
        obstacleResults.add(eObstacleResult());
    while (obstacleResults.length() > n)
        obstacleResults.pop();
}

void eOde_horse::countObstacles()
{
    obstaclesCounted = true;
    syncObstacleResults();
    const int n = _obstacleInfos.length();
    if (!fault)
    {
        numRightJumps += 1;
        return;
    }
    // The obstacle just jumped; on a one-obstacle course that is the only one.
    int i = nextObstacle == 0 ? 1 : nextObstacle - 1;
    i = std::min(i, n - 1);
    if (i >= 0)
    {
        const eObstacleInfo& o = _obstacleInfos[i];
        // A knock depends on the distance stored before the jump: up to the middle of the counted
        // zone the take-off was close and "+belka01" falls, farther out it is "+belka02". With a
        // middle of 467.5 a take-off at 400 drops the first bar. An obstacle with a single bar
        // drops "+belka01" either way.
        const bool near = obstacleResults[i].distance <= (o.zoneStartActual + o.zoneEndActual) / 2.0f;
        for (int k = 0; k < o.bars.length(); ++k)
        {
            eNode* bar = o.bars[k];
            if (!bar)
                continue;
            const eString& name = bar->getName();
            if ((name == "+belka01" && (near || o.bars.length() < 2)) || (name == "+belka02" && !near))
                sendv(bar, "spada");
        }
        // checkIfFallen stops giving faults when this count reaches the number of bars, since
        // there is then no bar left to fall.
        obstacleResults[i].faults += 1;
    }
    penaltyPoints += 1;
    vibrationTime = 10.0f;
    // Cleared so that one knock is counted once.
    fault = false;
}

// ---------------------------------------------------------------------------
// Script calls

void eOde_horse::leaveObstacle()
{
    const int n = _obstacleInfos.length();
    if (freeJumping || nextObstacle < 0 || nextObstacle >= n)
        return;
    const int i = nextObstacle;
    _obstacleInfos[i].passed = true;
    // A single obstacle moves the target on by one. A combination is left as a whole, with
    // nextObstacle taken as its first part: a double at 3 and 4 leads to 5, a treble at 3, 4 and 5
    // leads to 6.
    if (!_obstacleInfos[i].multi)
    {
        nextObstacle = i + 1;
        return;
    }
    auto follows = [&](int k) { return _obstacleInfos[k].comboIndex > 1 && _obstacleInfos[k].multi; };
    if (i + 2 < n)
    {
        _obstacleInfos[i + 1].passed = true;
        if (follows(i + 2))
        {
            _obstacleInfos[i + 2].passed = true;
            nextObstacle = i + 3;
        }
        else
            nextObstacle = i + 2;
    }
    else if (i + 1 < n && follows(i + 1))
    {
        _obstacleInfos[i + 1].passed = true;
        nextObstacle = i + 2;
    }
}

bool eOde_horse::checkCorrectGate()
{
    if (!messengerActor)
        return true;
    const eQuat q = getRot();
    const ePoint3 h = q * ePoint3(0.0f, 1.0f, 0.0f);
    const ePoint3 v = q.inverse() * getVelocity();
    // h points backwards, so the first test says that the horse faces along the course. The second
    // says that it moves forward or stands, as forward is -y.
    if (-(splineTangent % h) >= 0.0f && v.y <= 0.0f)
    {
        sendv(messengerActor, "hideGates");
        return true;
    }
    return false;
}

int eOde_horse::checkIfIsMulti()
{
    const int n = _obstacleInfos.length();
    if (n == 0 || nextObstacle < 0 || nextObstacle > n)
        return 0;
    // After the last take-off nextObstacle equals n, and the last obstacle still answers for the
    // jump in progress.
    return _obstacleInfos[nextObstacle == n ? n - 1 : nextObstacle].comboIndex;
}

void eOde_horse::setJump(bool on)
{
    jumpArmed = on;
    if (!on && theGlobalSettings.isDebugHorse() && actor)
        dprintf("skokLenght = %f\n", double((actor->worldSRP.position - takeoffPosition).length()));
}

// ---------------------------------------------------------------------------
// The jump

void eOde_horse::enterJump()
{
    const ePoint3 p = getPos();
    const eQuat q = getRot();
    jumpArmed = jumpInFlight = true;
    takeoffPosition = p;
    // Kept apart because nextObstacle moves on before this function returns.
    currentObstacle = nextObstacle;
    syncObstacleResults();
    const int n = _obstacleInfos.length();
    if (nextObstacle < 0 || nextObstacle >= n)
    {
        // No obstacle ahead: a free jump that judges, knocks and counts
        // nothing and leaves the course where it is.
        jumpOpinion = false;
        fault = false;
        obstaclesCounted = true;
        canJumpNow = false;
        pureJumpStarted = false;
        return;
    }
    const eObstacleInfo& O = _obstacleInfos[nextObstacle];
    const eSRP of = obstacleFrame(O);
    const eQuat& Oq = of.rotation;
    const ePoint3 Op = of.position;
    const ePoint3 f = q * ePoint3(0.0f, -1.0f, 0.0f);
    bool good = true;

    const ePoint3 r = unit(p - Op);
    const float s = signOf(r % (Oq * ePoint3(0.0f, 1.0f, 0.0f)));
    // Points from the horse through the obstacle, whichever side it comes from. Exactly beside the
    // obstacle s is 0, a is the zero vector, and the approach below counts as crooked.
    const ePoint3 a = Oq * ePoint3(0.0f, -s, 0.0f);
    const float c = f % a;
    // The limit is strict: 0.99 is passed once the horse is more than about 8 degrees off square.
    const bool across = std::fabs(c) < 0.99f;
    if (across)
        good = false;

    ePoint3 B = Op + a * O.postRadius;
    for (int k = 0; k < O.bars.length(); ++k)
        if (O.bars[k] && O.bars[k]->getName() == "+belka01")
        {
            B = nodePos(O.bars[k]);
            break;
        }
    jumpSpread = 0.0f;
    // The depth of the obstacle along the jump, from its first two bars; it stays 0 with fewer.
    if (O.bars.length() > 1)
        jumpSpread = std::fabs(a % (nodePos(O.bars[1]) - nodePos(O.bars[0])));

    // Distances are taken from this point, farHoofDist in front of the body, and not from the
    // body's centre.
    const ePoint3 F = p + q * ePoint3(0.0f, -farHoofDist, 0.0f);
    const ePoint3 xo = Oq * ePoint3(1.0f, 0.0f, 0.0f);
    if (std::fabs(xo % F - xo % B) > 80.0f)
        good = false;
    float L;
    if (across)
    {
        // The line of travel runs (nearly) along the bar: its crossing
        // with the bar's plane is far off or nowhere. The distance to
        // that plane stands for the jump length instead.
        L = std::fabs(a % (F - B));
    }
    else
    {
        // Solves a · (F - f t) = a · B for the point where the line of travel meets the bar's
        // plane. With c = 1 and the plane 300 ahead, t is -300 and L becomes 300. The branch
        // guarantees |c| of at least 0.99, so the division cannot run away.
        const float t = (a % F - a % B) / c;
        const ePoint3 X = F - f * t;
        if (std::fabs(xo % X - xo % B) > 80.0f)
            good = false;
        L = length2D(X - F);
    }
    if (std::fabs(kDegrees * headYaw) > 10.0f || std::fabs(kDegrees * spineAngle) > 15.0f)
        good = false;
    // A take-off from too near still gets a minimum length: zone starts of 265 and 366.25 give
    // about 315.6.
    L = std::max(L, (O.zoneStart + O.zoneStartActual) / 2.0f);

    // Turns the length into forward speed in units per frame: 400 gives 25 for a single bar and
    // about 26.7 for more, and never under 19. The cases below replace this value, and where
    // several apply the last one holds.
    maxVelocityXY = std::max(O.bars.length() > 1 ? L / 15.0f : L * 0.0625f, 19.0f);
    if (!isPlane)
    {
        jumpSpread = O.postRadius;
        maxVelocityXY = (L + 0.5f * O.postRadius) / 15.0f;
    }
    if (!O.multi && skokGalop)
        maxVelocityXY = (200.0f + L + farHoofDist) / 22.0f;
    if (across)
        maxVelocityXY = std::min(maxVelocityXY, std::max(O.zoneEnd / 15.0f, 19.0f));

    // The first part of a combination sets the opinion for the whole of it; the later parts keep
    // it.
    if (!O.multi || O.comboIndex == 1)
        jumpOpinion = good;
    // Has to stand after the opinion is set, which it may take back, and before nextObstacle moves
    // on, because it judges the obstacle at that index.
    checkIfFallen();
    if (!freeJumping)
        nextObstacle += 1;
    obstaclesCounted = false;
    if (theGlobalSettings.isDebugHorse())
        dprintf("_maxVelocityXY  = %f     %f\n", double(maxVelocityXY), double(O.postRadius));
    canJumpNow = false;
    pureJumpStarted = false;
}

void eOde_horse::checkIfFallen()
{
    const int n = _obstacleInfos.length();
    if (nextObstacle < 0 || nextObstacle >= n)
    {
        fault = false;
        return;
    }
    syncObstacleResults();
    const eObstacleInfo& O = _obstacleInfos[nextObstacle];
    // An obstacle without bars, or one whose bars have all been counted as knocked, cannot give a
    // fault.
    if (obstacleResults[nextObstacle].faults < O.bars.length())
    {
        const ePoint3 oy = obstacleFrame(O).rotation * ePoint3(0.0f, 1.0f, 0.0f);
        const ePoint3 hy = actor ? actor->worldSRP.rotation * ePoint3(0.0f, 1.0f, 0.0f) : oy;
        // The clamp keeps rounding from pushing the cosine past 1, where acos would return NaN. An
        // approach 20 degrees or more off the axis knocks. For the later parts of a combination
        // this result is replaced: they fall if the part before them had a fault.
        const float angle = std::acos(std::clamp(oy % hy, -1.0f, 1.0f));
        fault = angle * kDegrees >= 20.0f;
        if (O.comboIndex > 1)
            fault = nextObstacle >= 1 && obstacleResults[nextObstacle - 1].faults >= 1;
    }
    else
        fault = false;
    if (fault)
        jumpOpinion = false;
}

void eOde_horse::pureJumpDrive(float dt, float vz)
{
    const eQuat q = getRot();
    const eQuat qi = q.inverse();
    const ePoint3 v = getVelocity();
    // Only the sideways part of the forces so far stays.
    const dReal* acc = dBodyGetForce(body);
    // Copied out first, because dBodyGetForce returns a pointer to the sum that the next call
    // changes. Adding side - total then leaves just the sideways part in it.
    const ePoint3 total{float(acc[0]), float(acc[1]), float(acc[2])};
    const ePoint3 side = q * ePoint3((qi * total).x, 0.0f, 0.0f);
    dBodyAddForce(body, side.x - total.x, side.y - total.y, side.z - total.z);

    // The vertical speed is put in while still in world axes and the result is turned into the
    // horse's frame, where y is then overwritten by the jump's forward speed. The factor 30 turns
    // units per frame into units per second: 25 becomes -750.
    ePoint3 j = qi * ePoint3(v.x, v.y, vz);
    j.y = -30.0f * maxVelocityXY;
    // Late in the animation the speed no longer comes from the take-off. The hero's horse gets 540
    // plus 1.25 for each unit of spread, so 615 for a spread of 60; other horses, which have a
    // heroActor, get 600.
    if (activeAnimTime() > 36.0f && !skokGalop)
        j.y = heroActor ? -600.0f : -540.0f + (-15.0f * jumpSpread) / 12.0f;
    // enterJump clears pureJumpStarted, so the latch is reset once, at the first drive of a jump.
    if (!pureJumpStarted)
    {
        pureJumpLatch = false;
        pureJumpStarted = true;
    }
    const ePoint3 force = impulseToForce(q * j - v, dt);
    dBodyAddForce(body, force.x, force.y, force.z);
}

// ---------------------------------------------------------------------------
// Take-off recognition

void eOde_horse::freeRecognition(float)
{
    // findObstacle must have run before this in the step: it sets touchedObstacle and, on a hit,
    // nextObstacle.
    if (touchedObstacle < 0)
    {
        jumpZone = false;
        return;
    }
    syncObstacleResults();
    const ePoint3 p = getPos();
    const eQuat q = getRot();
    const ePoint3 F = p + q * ePoint3(0.0f, -farHoofDist, 0.0f);
    const ePoint3 bk = q * ePoint3(0.0f, 1.0f, 0.0f);
    const unsigned int ahead = sensorBits(kAhead), front = sensorBits(kFront);
    const eSensorContact& near = sensorContact(kAhead);
    const eSensorSecondContact& second =
        theOdeWorld.sensorSecondContacts[(unsigned(playerIndex) * SENSOR_SLOTS + kAhead) &
                                         (eOdeWorld::SENSOR_TABLE_SIZE - 1)];
    const bool rayHits = (ahead & (kBitObstacle | kBitGhost)) != 0;
    for (int i = 0; i < _obstacleInfos.length(); ++i)
    {
        const eObstacleInfo& O = _obstacleInfos[i];
        float& d = obstacleResults[i].distance;
        if (i != nextObstacle || !nodeVisible(O))
        {
            // While a jump is armed the stored distance stays, since countObstacles needs it on
            // landing to choose the bar.
            if (!jumpArmed)
                d = 0.0f;
            continue;
        }
        const eSRP of = obstacleFrame(O);
        ePoint3 a = of.rotation * ePoint3(0.0f, 1.0f, 0.0f);
        // Turns the axis towards the horse, so a free obstacle can be jumped from either side.
        // orderRecognition leaves it unturned and accepts one side.
        if (a % unit(of.position - p) > 0.0f)
            a = a * -1.0f;
        const float facing = bk % a;
        const ePoint3 B = of.position + a * O.postRadius;
        const float side = unit(F - B) % a;

        bool seen = (ahead & kBitObstacle) != 0;
        if (!O.invisible)
        {
            for (dxGeom* g : {near.geom1, near.geom2, second.geom1, second.geom2})
                if (g && (g == O.leftPost || g == O.rightPost))
                    seen = false;
        }
        else
        {
            // checkObstacleGeoms makes such a box a ghost, so the obstacle bit cannot show it. Its
            // material is asked for instead.
            if (!O.isHole)
                seen = O.box && eOdeWorld::getMaterialBits(O.box) == kBitGhost;
            const ePoint3 m = second.normal;
            // A second contact with a steep surface within 1500 hides an invisible obstacle,
            // unless the ray also reports a horse.
            if (rayHits && std::fabs(m.z) < 0.7f && m.length() > 0.1f && length2D(second.position - p) < 1500.0f &&
                !(ahead & kBitHorse))
                seen = false;
        }

        bool inZone = false;
        if (length2D(F - B) < 2300.0f && side > 0.0f && rayHits)
        {
            const float h = (near.position - F).length();
            if (O.zoneStart < h && h < O.zoneEnd)
                inZone = true;
            // Too near to take off and too fast to stop by itself: the horse starts to brake.
            // Ghost contacts do not cause this.
            if (0.0f < h && h < O.zoneStart && !braking && (front & kBitObstacle) &&
                maxVelocityXY > 18.0f * maxVelocityFactor && !jumpArmed && !(ahead & kBitGhost))
                braking = true;
        }
        inTakeoffZone = inZone;

        bool kept = false;
        const float m = (O.zoneStartActual + O.zoneEndActual) * 0.5f;
        if (O.comboIndex > 1 && d < m)
        {
            d = m;
            if (!pureJump && !jumpInFlight)
            {
                canJumpNow = true;
                kept = true;
            }
        }
        d = rayHits ? (near.position - p).length() : 0.0f;

        const float t = O.invisible ? 0.5f : 0.7f;
        // The faster the horse, the sooner a zone opens: a speed of 20 gives 800, and from 40
        // upwards the limit is 1600. The facing limit t allows about 60 degrees for an invisible
        // obstacle and 45 for others.
        const float reach = std::min(40.0f * maxVelocityXY, 1600.0f);
        if (!braking && facing > t && side > 0.0f && seen && d > 0.1f && d < reach)
        {
            jumpZone = true;
            // With counted zones from 366.25 to 568.75 the jump is released below about 297.
            if (d < (O.zoneStartActual + 0.4f * O.zoneEndActual) * 0.5f)
            {
                canJumpNow = true;
                if (theGlobalSettings.isDebugHorse())
                    dprintf("_canJump_canJump_canJump ");
            }
        }
        else
        {
            // kept protects the release that the later parts of a combination got above, so they
            // can be jumped even when the zone test fails.
            jumpZone = false;
            if (!kept)
                canJumpNow = false;
        }
        if (!jumpZone && !canJumpNow)
            d = 0.0f;
    }
}

void eOde_horse::orderRecognition(float dt)
{
    if (!competitionStarted)
    {
        jumpZone = false;
        return;
    }
    syncObstacleResults();
    const int N = _obstacleInfos.length();
    bool done = false;
    if (N > 0)
    {
        const eObstacleInfo& last = _obstacleInfos[N - 1];
        if (nextObstacle == N && courseEndTimer == 0.0f)
            turnSpringOn = false;
        // Reaching N means that the horse has taken off for the last obstacle, or has left it.
        // "timeStop" goes out once, and from the same call the end timer starts to run.
        if (nextObstacle == N && !timeStopSent &&
            ((jumpArmed && !pureJump && !jumpInFlight) || (!jumpArmed && !last.passed)))
        {
            timeStopSent = true;
            if (actor)
                sendv(actor, "timeStop");
        }
        if (nextObstacle == N && timeStopSent)
        {
            courseEndTimer += dt;
            // dt is in frames, so "koniec" follows after more than 45 frames.
            if (courseEndTimer > 45.0f && !koniecSent)
            {
                koniecSent = true;
                if (actor)
                    sendv(actor, "koniec");
            }
            done = true;
        }
        if (!isBrakeOut && !isPlane)
        {
            // The horse's own spline time has passed that of an obstacle it has not jumped, so it
            // has ridden round it.
            if (nextObstacle >= 0 && nextObstacle < N && _obstacleInfos[nextObstacle].splineTime < splineTime)
            {
                if (actor)
                {
                    sendv(actor, "avoidanceObstacle");
                    sendv(actor, "koniec");
                }
            }
            else if (nextObstacle >= N && last.splineTime < splineTime && _obstacleInfos[N - 1].passed)
            {
                courseEndTimer += dt;
                if (courseEndTimer > 15.0f && !koniecSent)
                {
                    koniecSent = true;
                    if (actor)
                    {
                        sendv(actor, "timeStop");
                        sendv(actor, "koniec");
                    }
                }
                done = true;
            }
        }
    }
    if (nextObstacle == N)
        jumpZone = false;

    const ePoint3 p = getPos();
    const eQuat q = getRot();
    const ePoint3 F = p + q * ePoint3(0.0f, -farHoofDist, 0.0f);
    const ePoint3 fw = q * ePoint3(0.0f, -1.0f, 0.0f);
    const ePoint3 bk = q * ePoint3(0.0f, 1.0f, 0.0f);
    const bool hit = (sensorBits(kFront) & kBitObstacle) != 0;
    const float cos30 = std::cos(30.0f * kDegree);
    const bool fast = maxVelocityXY > 18.0f * maxVelocityFactor;
    for (int i = 0; i < N; ++i)
    {
        const eObstacleInfo& O = _obstacleInfos[i];
        float& d = obstacleResults[i].distance;
        if (i != nextObstacle || done || !nodeVisible(O))
        {
            if (!jumpArmed)
                d = 0.0f;
            continue;
        }
        const eSRP of = obstacleFrame(O);
        const eQuat& Oq = of.rotation;
        const ePoint3 a = Oq * ePoint3(0.0f, 1.0f, 0.0f);
        const float facing = bk % a;
        const ePoint3 B = of.position + a * O.postRadius;
        const ePoint3 D = F - B;
        const float side = unit(D) % a;

        const ePoint3 R = B + Oq * ePoint3(O.halfWidth - 40.0f, 0.0f, 0.0f);
        const ePoint3 L = B + Oq * ePoint3(40.0f - O.halfWidth, 0.0f, 0.0f);
        // The two cross products have opposite signs when one edge lies to the left of the line of
        // travel and the other to the right, so the line runs between them. Facing directly away
        // would pass as well; the facing test further down rules that out.
        const bool aiming = cross(fw, unit(R - F)).z * cross(fw, unit(L - F)).z < 0.0f;
        const float s0 = a % (F - B);
        const float sR = unit(Oq * ePoint3(-1.0f, 0.0f, 0.0f)) % (F - R);
        const float sL = unit(Oq * ePoint3(1.0f, 0.0f, 0.0f)) % (F - L);
        // Both are positive when the point F lies in the corridor between the two edges, where s0
        // is its distance from the obstacle's near face.
        const bool inside = sR > 0.0f && sL > 0.0f;

        if (length2D(D) >= 1300.0f || side <= 0.0f)
            turnSpringOn = false;
        else
        {
            // Steering help is for the later parts of a combination, within 1300 and in front of
            // the obstacle. The aim is the nearest of three points across the opening, so a horse
            // off the middle is not dragged all the way to it.
            turnSpringOn = O.comboIndex > 1;
            const ePoint3 R2 = B + Oq * ePoint3(O.halfWidth - 80.0f, 0.0f, 0.0f);
            const ePoint3 L2 = B + Oq * ePoint3(80.0f - O.halfWidth, 0.0f, 0.0f);
            ePoint3 target = B;
            float best = (F - B).length();
            for (const ePoint3& c : {R2, L2})
                if ((F - c).length() < best)
                {
                    best = (F - c).length();
                    target = c;
                }
            const ePoint3 v = unit(F - target);
            // The cross product gives the side to turn to and is 0 when the horse heads straight
            // for the target. The clamp is about 35 degrees either way.
            turnSpringTarget = std::clamp(-cross(fw, v).z * std::acos(std::clamp(fw % v, -1.0f, 1.0f)),
                                          -0.6108652353286743f, 0.6108652353286743f);
        }

        auto runOut = [&]() {
            braking = true;
            const float cosine = std::clamp(bk % a, -1.0f, 1.0f);
            angleHit = kDegrees * normalizeAngle(std::acos(cosine) * signOf(cross(bk, a).z));
        };
        bool inZone = false;
        if (inside)
        {
            if (O.zoneStart < s0 && s0 < O.zoneEnd)
            {
                if (!jumpArmed)
                    d = s0;
                // The distance is recorded only before the jump is armed, so the value at take-off
                // is still there for countObstacles.
                inZone = true;
            }
            if (0.0f < s0 && s0 < 0.5f * O.zoneStart && !braking && hit && fast && !jumpArmed)
                runOut();
        }
        for (int k = 0; k < 2; ++k)
        {
            // Negative means that F lies outside that edge. The zone goes on there as a fan round
            // the edge, up to 30 degrees from the axis, with the distance measured from the edge
            // itself.
            const float sk = k == 0 ? sR : sL;
            if (!(sk < 0.0f))
                continue;
            const ePoint3 E = F - (k == 0 ? R : L);
            const float h = length2D(E);
            const float along = unit(E) % a;
            if (O.zoneStart < h && h < O.zoneEnd && along > cos30)
            {
                inZone = true;
                if (!jumpArmed)
                    d = h;
            }
            if (0.0f < h && h < 0.5f * O.zoneStart && along > cos30 && !braking && hit && fast && !jumpArmed)
                runOut();
        }
        // jumpZone still holds the result of the previous call here: a horse that was allowed to
        // jump is not stopped by a run-out found now.
        if (jumpZone)
            braking = false;
        // Stored before braking clears the local flag, so checkObstacle keeps its short ray while
        // the horse brakes inside the zone.
        inTakeoffZone = inZone;
        if (braking)
        {
            inZone = false;
            d = 0.0f;
            turnSpringOn = false;
        }
        if (!inZone && !jumpArmed)
            d = 0.0f;
        if ((turnSpringOn && !jumpInFlight && !inZone && O.comboIndex < 2) ||
            maxVelocityXY < 10.0f * maxVelocityFactor)
            turnSpringOn = false;

        const float m = (O.zoneStartActual + O.zoneEndActual) * 0.5f;
        // Without a recorded distance the distance to the obstacle's face decides instead.
        const bool nearHalf = d <= 0.1f ? s0 < m : d < m;
        bool kept = false;
        if (O.comboIndex > 1 && nearHalf)
        {
            // A later part of a combination with no distance of its own counts as taken from the
            // middle of the zone.
            if (d < 0.1f)
                d = m;
            if (!pureJump && !jumpInFlight)
            {
                canJumpNow = true;
                kept = true;
            }
        }
        // About 30 degrees off the axis is allowed in a combination on the plane course, and about
        // 45 otherwise.
        const float t = (O.comboIndex > 0 && isPlane) ? 0.86f : 0.7f;
        if (length2D(D) < 1300.0f && facing > t && side > 0.0f && aiming && inZone && d > 0.1f)
        {
            jumpZone = true;
            // In easy mode the near half of the zone releases the jump by itself.
            if (easyMode && d < m)
                canJumpNow = true;
        }
        else
        {
            jumpZone = false;
            if (!kept)
                canJumpNow = false;
        }
        // Outside the zone and without a release the distance returns to 0, which the tests above
        // read as not measured.
        if (!jumpZone && !canJumpNow)
            d = 0.0f;
    }
}
