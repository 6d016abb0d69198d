/*
 * Steers a flock of actors in a box placed relative to the gadget's actor. begin places the box,
 * clones the mesh template, then collects and scatters the actor's script-instance children;
 * update caps the time step and passes it to step. For each boid, step has getNearestMate fill the
 * shared mates list, sums the steering terms into one vector, and derives speed factor, heading,
 * position and facing from it. Results are written in place, so later boids react to the new state
 * of earlier ones. enter records the anchor from which step measures the actor's movement.
 */
#include "game/ai/enemies/Boids.h"

#include "game/ai/enemies/BaseCtrl.h"
#include "engine/anim/Animate.h"
#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Factory.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/core/Quat.h"
#include "engine/core/Random.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/ScenePasses.h"
#include "engine/scene/XRef.h"
#include "engine/script/actor/Actor.h"

#include <cmath>

E_TYPE_IMPL(eBoids, Gadget, 0x3B061261, TYPE_CLASS, eBoids::handler, nullptr, 0)

namespace
{
// Rewraps the loaded actor as a reference to the base type, the form of loader that the factory's
// clone is given here.
eRef<eRefCounter> loadActorFile(const char* path)
{
    return eRef<eRefCounter>(Actor::load(path).get());
}

// v / |v|, or v itself when it is zero.
ePoint3 unit(const ePoint3& v)
{
    const float l = v.length();
    return l > 0.0f ? v / l : v;
}

// 1 / d, or 0 where that is no finite number: a boid on a wall gets no push
// from it.
float inverse(float d)
{
    const float r = 1.0f / d;
    return std::isfinite(r) ? r : 0.0f;
}

// A rotation of the angle in radians about the axis, through the 16-bit
// angle units as every boid's facing is quantised.
eQuat unitRotation(const ePoint3& axis, float radians)
{
    return eQuat(eAxisAngle(axis, eFloatToInt(radians * E_RAD_TO_ANGLE), true));
}
} // namespace

// These defaults appear again in handler's property declarations, so a change to one belongs in
// both places.
eBoids::eBoids()
    : boidsNeighbourhood(512.0f), separation(200.0f), coehesion(0.9f), alignment(0.36f), dirInterpolation(0.1f),
      boundInfluence(1024.0f), heroRadius(256.0f), heroInfluence(512.0f), heroVelocityInfluence(32.0f),
      hardTurnSpeedIncrease(0.04f), easyTurnSpeedDecrease(0.3f), maxVelocityFactor(2.0f), minVelocityFactor(0.5f),
      velocity(20.0f), animRateFactor(1.0f), zDirectionDumper(0.9f), animUp(0), animDown(0),
      directionUpAlignFactor(1.0f), directionDownAlignFactor(1.0f), zDirectionSpeedChange(1.0f), minX(0.0f),
      minY(0.0f), minZ(0.0f), maxX(0.0f), maxY(0.0f), maxZ(0.0f), numBoids(8), boidsScale(1.0f), useXrefProxy(true),
      run2D(false), wrap(true), beginBlendRange(150.0f), mates{}, mateCount(0)
{
}

eBoids::~eBoids() = default;

int eBoids::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        struct FProp
        {
            const char* name;
            int offset;
            float def;
        };
        // The float properties sit in two tables because the integers animUp and animDown are
        // declared between them; the loops keep that order.
        static const FProp first[] = {
            {"boidsNeighbourhood", E_OFFSETOF(eBoids, boidsNeighbourhood), 512.0f},
            {"separation", E_OFFSETOF(eBoids, separation), 200.0f},
            {"coehesion", E_OFFSETOF(eBoids, coehesion), 0.9f},
            {"alignment", E_OFFSETOF(eBoids, alignment), 0.36f},
            {"dirInterpolation", E_OFFSETOF(eBoids, dirInterpolation), 0.1f},
            {"boundInfluence", E_OFFSETOF(eBoids, boundInfluence), 1024.0f},
            {"heroRadius", E_OFFSETOF(eBoids, heroRadius), 256.0f},
            {"heroInfluence", E_OFFSETOF(eBoids, heroInfluence), 512.0f},
            {"heroVelocityInfluence", E_OFFSETOF(eBoids, heroVelocityInfluence), 32.0f},
            {"hardTurnSpeedIncrease", E_OFFSETOF(eBoids, hardTurnSpeedIncrease), 0.04f},
            {"easyTurnSpeedDecrease", E_OFFSETOF(eBoids, easyTurnSpeedDecrease), 0.3f},
            {"maxVelocityFactor", E_OFFSETOF(eBoids, maxVelocityFactor), 2.0f},
            {"minVelocityFactor", E_OFFSETOF(eBoids, minVelocityFactor), 0.5f},
            {"velocity", E_OFFSETOF(eBoids, velocity), 20.0f},
            {"animRateFactor", E_OFFSETOF(eBoids, animRateFactor), 1.0f},
            {"zDirectionDumper", E_OFFSETOF(eBoids, zDirectionDumper), 0.9f},
        };
        static const FProp second[] = {
            {"directionUpAlignFactor", E_OFFSETOF(eBoids, directionUpAlignFactor), 1.0f},
            {"directionDownAlignFactor", E_OFFSETOF(eBoids, directionDownAlignFactor), 1.0f},
            {"zDirectionSpeedChange", E_OFFSETOF(eBoids, zDirectionSpeedChange), 1.0f},
            {"minX", E_OFFSETOF(eBoids, minX), 0.0f},
            {"minY", E_OFFSETOF(eBoids, minY), 0.0f},
            {"minZ", E_OFFSETOF(eBoids, minZ), 0.0f},
            {"maxX", E_OFFSETOF(eBoids, maxX), 0.0f},
            {"maxY", E_OFFSETOF(eBoids, maxY), 0.0f},
            {"maxZ", E_OFFSETOF(eBoids, maxZ), 0.0f},
        };
        for (const FProp& p : first)
            e->enumAutoFProp3(p.name, p.offset, p.def);
        e->enumAutoIProp3("animUp", E_OFFSETOF(eBoids, animUp), 0);
        e->enumAutoIProp3("animDown", E_OFFSETOF(eBoids, animDown), 0);
        for (const FProp& p : second)
            e->enumAutoFProp3(p.name, p.offset, p.def);
        e->enumAutoIProp3("numBoids", E_OFFSETOF(eBoids, numBoids), 8);
        e->enumAutoSProp3("boidName", E_OFFSETOF(eBoids, boidName), "");
        e->enumAutoFProp3("boidsScale", E_OFFSETOF(eBoids, boidsScale), 1.0f);
        e->enumAutoBProp3("useXrefProxy", E_OFFSETOF(eBoids, useXrefProxy), true);
        e->enumAutoBProp3("run2D", E_OFFSETOF(eBoids, run2D), false);
        e->enumAutoBProp3("wrap", E_OFFSETOF(eBoids, wrap), true);
        e->enumAutoFProp3("beginBlendRange", E_OFFSETOF(eBoids, beginBlendRange), 150.0f);
    }
    return eObject::handler(self, msg);
}

// The name is pasted between quotes into a one-line actor script, which is why characters that
// would end the string or the block are reported. For the name fish, the text declares an actor
// whose misc.mesh is "fish" and whose misc.xref is true.
eString eBoids::meshTemplateSource(const eString& name)
{
    for (int i = 0; i < name.length(); ++i)
    {
        const char c = name.c_str()[i];
        if (c == '"' || c == '\\' || c == '{' || c == '}' || c == '\n' || c == '\r')
            error("boidName: the mesh name '%s' holds a character a script name cannot take (\" \\ { } or a line break).",
                  name.c_str());
    }
    return eString("?simulated actor rybeczka { prop misc.mesh = \"") + name + "\" prop misc.xref = true }";
}

// Actor mode clones the named actor itself. Mesh mode clones a generated script instead, through
// the proxy loader or, with useXrefProxy, through the actor loader. out can be null afterwards, so
// the caller has to test it.
void eBoids::loadARFile(eRef<eRefCounter>& out, const eString& name, eFlockLoadMode mode)
{
    if (mode == FLOCK_LOAD_ACTOR)
    {
        out = theFactory.clone(name, &loadActorFile);
        return;
    }
    const eString text = meshTemplateSource(name);
    if (!useXrefProxy)
    {
        out = theFactory.clone(text, &loadObjectProxy);
        return;
    }
    out = theFactory.clone(text, &loadActorFile);
    // The boid is a bare actor showing the mesh: no script runs on it.
    if (out && ScriptInstance::isInstanceType(out->getType()))
        static_cast<Actor*>(static_cast<eNode*>(out.get()))->setScript(nullptr);
}

void eBoids::cloneBoids()
{
    // No copies asked for, or no template named: the flock is made of the
    // actors the level placed under the gadget's actor alone.
    if (numBoids <= 0 || boidName.length() == 0)
        return;
    eRef<eRefCounter> templ;
    loadARFile(templ, boidName, FLOCK_LOAD_MESH);
    // A template that did not load or is no node leaves the flock with just the actors already
    // placed.
    if (!templ || !templ->instanceOf(&eNode::_TypeInfo) || !actor)
        return;
    eNode* node = static_cast<eNode*>(templ.get());
    // begin switches collision off for the actor's children before the copies exist, so the
    // template needs its own call.
    turnCollisionOff(node, false, true);
    // The level was compiled before its gadgets began: the template, and
    // the shared scenes of the meshes, are compiled here so that the copies
    // join the draw passes.
    compileScene(node);
    eXRefManager::compileMgr();
    for (int i = 0; i < numBoids; ++i)
    {
        eCloner cloner(eCloner::CLONE_DEFAULT);
        // The local reference owns the copy until it has been attached to the actor.
        eRef<eNode> copy(static_cast<eNode*>(cloner.cloneObject(node)));
        actor->attachChild(copy.get(), -1);
    }
}

// The min and max properties are offsets from the actor: with the actor at x = 1000, minX -200 and
// maxX 200 give a box from 800 to 1200. Without an actor they are taken as world coordinates.
void eBoids::placeWorldBox()
{
    const ePoint3 at = actor ? actor->getPos() : ePoint3(0.0f, 0.0f, 0.0f);
    boxLow = ePoint3(minX, minY, minZ) + at;
    boxHigh = ePoint3(maxX, maxY, maxZ) + at;
}

// The starting anchor keeps the first step from reading the actor's whole distance from the origin
// as movement.
void eBoids::enter(State* s)
{
    Gadget::enter(s);
    if (actor)
        anchorPos = actor->getPos();
}

void eBoids::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    boids.empty();
    if (!actor)
        return;
    turnCollisionOff(actor, false, true);
    // The box must be in place before the scatter below reads it, and the copies must be attached
    // before the loop over the children, which gathers them together with the actors placed by the
    // level.
    placeWorldBox();
    const ePoint3 low = boxLow, high = boxHigh, size = high - low;
    cloneBoids();
    for (int c = 0; c < actor->numChildren(); ++c)
    {
        eNode* child = actor->getIthChild(c);
        // Children that are not script instances, such as plain nodes, are left out; the cast
        // below depends on this test.
        if (!child || !ScriptInstance::isInstanceType(child->getType()))
            continue;
        Actor* b = static_cast<Actor*>(child);
        // The draw order is part of the flock's layout: z, then y, then x.
        ePoint3 p;
        p.z = low.z + eRnd::ranf() * size.z;
        p.y = low.y + eRnd::ranf() * size.y;
        p.x = low.x + eRnd::ranf() * size.x;
        // A boid drawn within 32 units of a side is moved in by the separation distance: in a box
        // from 0 to 1000 with separation 200, x = 10 becomes 200 and x = 990 becomes 800.
        if (p.x < low.x + 32.0f)
            p.x = low.x + separation;
        if (p.x > high.x - 32.0f)
            p.x = high.x - separation;
        if (p.y < low.y + 32.0f)
            p.y = low.y + separation;
        if (p.y > high.y - 32.0f)
            p.y = high.y - separation;
        if (run2D)
            p.z = low.z;
        else
        {
            // Within 16 units of the floor or the ceiling, the boid starts at mid-height instead.
            if (p.z < low.z + 16.0f)
                p.z = (low.z + high.z) / 2.0f;
            if (p.z > high.z - 16.0f)
                p.z = (low.z + high.z) / 2.0f;
        }
        // With no controller and no inherited pose, the local position serves as the world
        // position. step relies on this when it compares getLocalPos with the world box and the
        // hero.
        b->setSRPCtrl(nullptr);
        b->flags &= ~ePivot::SRP_INHERITANCE;
        b->localSRP.position = p;
        b->dirtySphBound();
        b->localSRP.scale = boidsScale;
        b->dirtySphBound();
        b->setInitialSRP(eSRP(eQuat::identityQuat, p, boidsScale));
        b->dirtySphBound();
        eBoid boid;
        boid.actor = b;
        boids.add(boid);
    }
}

// Collects the first boids in list order that lie within boidsNeighbourhood, up to MAX_MATES; they
// are not sorted by distance, so a nearer one further down the list can be left out. The result
// lives in members and lasts only until the next call.
void eBoids::getNearestMate(int i)
{
    mateCount = 0;
    const ePoint3 p = boids[i].actor->getLocalPos();
    for (int j = 0; j < boids.length() && mateCount < MAX_MATES; ++j)
        if (j != i && (boids[j].actor->getLocalPos() - p).length() < boidsNeighbourhood)
            mates[mateCount++] = j;
}

void eBoids::update(eAnimate* clock)
{
    float dt = clock ? clock->getDelta() : 0.0f;
    // A long frame is cut to 1.1, so a delta of 3 does not throw the boids far across the box.
    if (dt > 1.1f)
        dt = 1.1f;
    step(dt);
}

void eBoids::step(float dt)
{
    if (!actor)
        return;
    ePoint3 carry(0.0f, 0.0f, 0.0f);
    // Only a flock with a named template follows its actor. This runs before the hero test so that
    // the anchor keeps up while the flock is idle; otherwise the first active step would get all
    // the missed movement at once.
    if (boidName.length() > 0)
    {
        placeWorldBox();
        carry = actor->getPos() - anchorPos;
        anchorPos = actor->getPos();
    }
    Actor* hero = eCurrentHero();
    // Without a hero, or with fewer than two boids, the flock stands still.
    if (!hero || boids.length() < 2)
        return;
    const ePoint3 heroPos = hero->getPos();
    const ePoint3 low = boxLow, high = boxHigh, size = high - low;
    const ePoint3 zero(0.0f, 0.0f, 0.0f);

    for (int i = 0; i < boids.length(); ++i)
    {
        eBoid& boid = boids[i];
        if (boid.skip || !boid.actor)
            continue;
        Actor* b = boid.actor.get();
        ePoint3 p = b->getLocalPos();

        getNearestMate(i);
        const int n = mateCount;
        ePoint3 sep = zero, coh = zero, ali = zero, walls = zero, flight = zero;
        if (n > 0)
        {
            for (int k = 0; k < n; ++k)
            {
                const eBoid& mate = boids[mates[k]];
                const ePoint3 pj = mate.actor->getLocalPos();
                const ePoint3 d = p - pj;
                const float d2 = d % d;
                // % is the dot product, so d / d2 has length 1 / distance: a mate 10 units away
                // pushes with 0.1. Below one unit the plain offset is used, which keeps the push
                // small and avoids dividing by zero when two boids coincide.
                sep += d2 < 1.0f ? d : d / d2;
                coh += pj - p;
                ali += mate.dir;
            }
            // Only the direction of the average counts for cohesion and alignment; their strength
            // comes from the weights applied later.
            coh = unit(coh / float(n));
            ali = unit(ali / float(n));
        }

        if (!wrap)
        {
            // Each wall pushes inwards with 1 / distance. Between 0 and 1000 a boid at 100 gets
            // 1/100 - 1/900 = 0.0089 towards the middle, where the two pushes cancel. A sum over
            // 0.5 means a wall about two units away, and the boid slows down.
            walls = ePoint3(inverse(p.x - low.x) + inverse(p.x - high.x), inverse(p.y - low.y) + inverse(p.y - high.y),
                            inverse(p.z - low.z) + inverse(p.z - high.z));
            if (walls.length() > 0.5f)
                boid.speedFactor -= 0.01f;
            else if (boid.speedFactor < 1.0f)
                boid.speedFactor += 0.01f;
        }

        const ePoint3 away = p - heroPos;
        const float h = away.length();
        if (h < heroRadius)
        {
            // A boid on the hero's position is scared but not pushed.
            const float h2 = h * h;
            if (h2 > 0.0f && std::isfinite(h2))
                flight = away / h2;
            // At 128 units the default 32 gives a gain of 0.25. On the hero's exact position the
            // division gives infinity, which is cut to 1, or not a number when the influence is 0
            // too, which becomes 0.01. The gain is added on every step spent inside the radius,
            // until the clamp below stops it.
            float gain = heroVelocityInfluence / h;
            if (gain != gain)
                gain = 0.01f;
            gain = gain < 0.01f ? 0.01f : (gain > 1.0f ? 1.0f : gain);
            boid.speedFactor += gain;
        }
        else if (boid.speedFactor > 1.0f)
            boid.speedFactor -= 0.01f;

        ePoint3 v = walls * boundInfluence + sep * separation + coh * coehesion + ali * alignment +
                    flight * heroInfluence + carry;
        if (run2D)
            v.z = 0.0f;
        v = v * dt;

        const ePoint3 u = unit(v);
        // u % boid.dir is the cosine between the wanted and the current heading. With dt 1 and the
        // default factors, a full reversal gives +0.04 and speeds the boid up, while a heading
        // already right gives -0.3 and slows it down.
        float t = -dt * (u % boid.dir);
        if (t > 0.0f)
            t *= hardTurnSpeedIncrease;
        if (t < 0.0f)
            t *= easyTurnSpeedDecrease;
        // A climbing boid loses speed and a diving one gains it. The result is then held between
        // the minimum and maximum velocity factors.
        const float s = boid.speedFactor + t - dt * zDirectionSpeedChange * boid.dir.z;
        boid.speedFactor = s < minVelocityFactor ? minVelocityFactor : (s > maxVelocityFactor ? maxVelocityFactor : s);

        // The small share by index makes the animations drift apart: boid 5 plays 0.05 faster than
        // boid 0 at equal speed.
        b->getAnimate()->setRate(animRateFactor * boid.speedFactor + float(i) / 100.0f, 0.0f);

        // v is not normalised here, so strong steering turns the boid faster than weak steering.
        // The damping of z then flattens the path before the heading is brought to unit length.
        ePoint3 nd = boid.dir * (1.0f - dirInterpolation) + v * dirInterpolation;
        nd.z *= zDirectionDumper;
        if (run2D)
            nd.z = 0.0f;
        nd = unit(nd);

        if (wrap)
        {
            // Only x and y carry over to the opposite side: between 0 and 1000, x = 1010 becomes
            // 10. The test looks at the position before this step's move, so a boid that crosses
            // the edge now is carried over on the next step.
            if (p.x < low.x)
                p.x += size.x;
            if (p.x > high.x)
                p.x -= size.x;
            if (p.y < low.y)
                p.y += size.y;
            if (p.y > high.y)
                p.y -= size.y;
        }
        p += nd * (dt * velocity * boid.speedFactor);
        if (!wrap)
        {
            // Walks x, y and z as an array, which needs them to be consecutive floats in ePoint3.
            // Staying one unit off the walls also limits each wall's push in the next step to 1.
            float* c = &p.x;
            const float* lo = &low.x;
            const float* hi = &high.x;
            for (int k = 0; k < 3; ++k)
            {
                if (c[k] < lo[k] + 1.0f)
                    c[k] = lo[k] + 1.0f;
                else if (c[k] > hi[k] - 1.0f)
                    c[k] = hi[k] - 1.0f;
            }
        }
        b->localSRP.position = p;
        b->dirtySphBound();
        boid.dir = nd;

        // Facing: the heading, then the pitch about the turned side axis.
        eQuat q = unitRotation(ePoint3(0.0f, 0.0f, 1.0f), E_PI + std::atan2(nd.x, nd.y));
        const float zp = nd.z > 0.0f ? nd.z * directionUpAlignFactor
                                     : (nd.z < 0.0f ? nd.z * directionDownAlignFactor : 0.0f);
        const float r = std::sqrt(nd.x * nd.x + nd.y * nd.y);
        // A heading that is almost vertical has no usable horizontal part, so the pitch is left
        // out.
        if (r > 0.0001f)
        {
            // Level flight gives 0, since atan2(-r, 0) is minus a quarter turn; a climb with zp
            // equal to r gives +45 degrees.
            const float pitch = E_PI / 2.0f + std::atan2(-r, zp);
            const ePoint3 axis = unit(q * ePoint3(1.0f, 0.0f, 0.0f));
            q = q * unitRotation(axis, pitch);
        }
        eQuat turned;
        // Keeps a fifth of the old rotation to smooth the turn. The share does not depend on dt,
        // so the smoothing goes by steps, not by time.
        turned.slerp(q, b->getRot(), 0.2f);
        b->localSRP.rotation = turned;
        b->dirtySphBound();
    }
}
