/*
 * Keeps the swarm in one flat array: begin fills it with cloned actors, launch gives each entry a
 * heading, a phase, a ground height and a first state, and update then moves the clones by writing
 * their local transforms. An entry goes round from landed to taking off, flying and landing,
 * driven by its timer and by how near the avatar is. launch reads the placed actors, so it has to
 * follow begin. Script events are sent in the middle of these loops, which is why entries are
 * fetched again by index after a send.
 */
#include "game/riding/Butterflies.h"

#include "engine/app/Application.h"
#include "engine/collision/ClosestTracer.h"
#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/core/Quat.h"
#include "engine/core/Random.h"
#include "game/shell/GameApplication.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScenePasses.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/codegen/ScriptLoad.h"

#include <cmath>

E_TYPE_IMPL(eButterflies, Gadget, 0x7132E32, TYPE_CLASS, eButterflies::handler, nullptr, 0)

namespace
{
constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// The heading as a turn about +z (the model faces -y), at the resolution of
// the 16-bit angle units.
eQuat headingRotation(const ePoint3& dir)
{
    // For dir (0, -1) atan2 gives pi, so yaw comes to about a full turn, which is practically no
    // rotation for a model that faces -y. The 16-bit cast keeps the result within one turn.
    const float yaw = 3.14159f + std::atan2(dir.x, dir.y);
    const int units = int(uint16_t(uint32_t(eFloatToInt(yaw * E_RAD_TO_ANGLE))));
    return eQuat(eAxisAngle(ePoint3(0.0f, 0.0f, 1.0f), units, true));
}

// A horizontal unit direction from two draws, the first giving y.
ePoint3 drawDirection()
{
    // The draws are separate statements because C++ leaves the order of evaluating call arguments
    // open; drawn inside the constructor call, x and y could swap their random numbers.
    const float r1 = eRnd::ranf();
    const float r2 = eRnd::ranf();
    return ePoint3(r2 - 0.5f, r1 - 0.5f, 0.0f).normalize();
}

float sinDeg(float d)
{
    return std::sin(d * kDegToRad);
}

float cosDeg(float d)
{
    return std::cos(d * kDegToRad);
}
} // namespace

eButterflies::eButterflies()
    : liveZoneRadius(0.0f), numButterflies(0), refreshIndex(0), waiting(false), waitForEvent(false), scale(1.0f)
{
}

eButterflies::~eButterflies() = default;

int eButterflies::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        e->enumAutoFProp3("liveZoneRadius", E_OFFSETOF(eButterflies, liveZoneRadius), 2000.0f);
        e->enumAutoSProp3("actorName", E_OFFSETOF(eButterflies, actorName),
                          "gpObjects\\butterfly\\_scripts\\butterfly.def");
        e->enumAutoIProp3("numButterflies", E_OFFSETOF(eButterflies, numButterflies), 50);
        e->enumAutoBProp3("waitForEvent", E_OFFSETOF(eButterflies, waitForEvent), false);
        e->enumAutoFProp3("scale", E_OFFSETOF(eButterflies, scale), 1.0f);
        enumMethod<&eButterflies::setAvatarOverride>(e, "setAvatarOverride", t);
        enumMethod<&eButterflies::activate>(e, "activate", t);
        e->enumEvent("fly", nullptr);
        e->enumEvent("land", nullptr);
    }
    return Gadget::handler(self, msg);
}

void eButterflies::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    // The swarm is placed once: the gadget begins again with every entry of
    // its state, and each placing would add a further swarm under the zone.
    if (butterflies.isEmpty())
        placeSwarm();
    // A new begin drops an override set earlier. If no child transform is found either, avatar
    // stays null and update falls back on the hero.
    avatar = nullptr;
    if (eScene* scene = eScene::current())
        if (eNode* n = findNode(scene, eString("$child-1")); n && n->instanceOf(&eTransform::_TypeInfo))
            avatar = static_cast<eTransform*>(n);
}

void eButterflies::placeSwarm()
{
    if (!actor || numButterflies <= 0)
        return;
    eRef<Actor> butterfly = factoryActor(actorName.c_str());
    // Leaving here keeps the array empty, so the next begin tries to place the swarm again.
    if (!butterfly)
    {
        warn("eButterflies: no butterfly actor '%s'.", actorName.c_str());
        return;
    }
    turnCollisionOff(butterfly.get(), false, true);
    const ePoint3 centre = actor->getInitialPos();
    // numButterflies counts in fours: the default of 50 makes 200 clones.
    for (int i = 0; i < 4 * numButterflies; ++i)
    {
        eCloner cloner(eCloner::CLONE_DEFAULT);
        eRef<Actor> clone(static_cast<Actor*>(cloner.cloneObject(butterfly.get())));
        actor->attachChild(clone.get(), -1);
        const ePoint3 d = drawDirection();
        // With a radius of 2000 and a draw of 0.25 the clone lands 500 units from the centre, and
        // 128 above it.
        const ePoint3 offset = d * (liveZoneRadius * eRnd::ranf()) + ePoint3(0.0f, 0.0f, 128.0f);
        // The swarm places its butterflies in world coordinates itself.
        clone->setSRPCtrl(nullptr);
        clone->enableSRPInheritance(false);
        clone->localSRP.position = centre + offset;
        const float size = scale * (0.5f + 0.5f * eRnd::ranf());
        clone->setInitialSRP(eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), centre + offset, size));
        Butterfly b;
        b.actor = clone;
        butterflies.add(b);
    }
}

void eButterflies::launch()
{
    Gadget::launch();
    refreshIndex = 0;
    // Reloaded on every launch, so an earlier activate does not carry over.
    waiting = waitForEvent;
    for (int i = 0; i < butterflies.length(); ++i)
    {
        Butterfly& b = butterflies[i];
        Actor* a = b.actor.get();
        a->setEnable(true);
        b.phase = 1000.0f * eRnd::ranf();
        b.dir = drawDirection();
        // The full size is remembered here because update overwrites the actor's own scale with
        // the faded one.
        b.scale = a->worldSRP.scale;
        a->localSRP.rotation = headingRotation(b.dir);
        b.groundZ = getZ(a->worldSRP.position, 512.0f);
        // Left off until update finds the butterfly close enough to the camera to show.
        a->setEnable(false);
        if (eRnd::ranf() > 0.5f && !waiting)
        {
            b.state = FLYING;
            // A butterfly launched straight into flight keeps its timer; a
            // new one gets a first flight time of its own.
            if (!b.timed)
                b.timer = 80.0f + 200.0f * eRnd::ranf();
        }
        else
        {
            sendv(a, "land");
            Butterfly& c = butterflies[i]; // a script answering may have run
            c.state = LANDED;
            // While waiting, these timers stand still. After activate they run out 1 to 5 time
            // units later, so the swarm rises in five staggered groups instead of all at once.
            c.timer = waiting ? float(1 + i % 5) : 30.0f + 60.0f * eRnd::ranf();
        }
        butterflies[i].timed = true;
    }
}

float eButterflies::getZ(const ePoint3& p, float h)
{
    const ePoint3 from(p.x, p.y, p.z + h), to(p.x, p.y, p.z - h);
    eALBox* box = actor ? actor->getALBox() : nullptr;
    if (!box)
        return p.z - h;
    eClosestDistanceTracer tracer(GROUND_NO_COLLIDE);
    // perform gives the distance travelled from the upper end. With p.z = 100 and h = 512 the
    // trace starts at 612, and a hit after 600 puts the ground at 12.
    return (p.z + h) - tracer.perform(box, from, to);
}

void eButterflies::setAvatarOverride(eTransform* node)
{
    avatar = node;
}

void eButterflies::activate()
{
    waiting = false;
    dprintf(" eButterflies::activate  \n");
}

// Repeats the script event that fits the current state; taking off and landing both count as
// "fly". The ground trace itself is done by the caller.
void eButterflies::refreshGround(Butterfly& b)
{
    sendv(b.actor.get(), b.state == LANDED ? "land" : "fly");
}

void eButterflies::update(eAnimate* anim)
{
    if (!actor)
        return;
    const float dt = anim ? anim->getDelta() : 0.0f;
    eApplication* app = eApplication::_Current;
    eTransform* av = avatar.get();
    if (!av)
    {
        eGameApplication* game = dynamic_cast<eGameApplication*>(app);
        av = game ? game->getHero() : nullptr;
    }
    // Without an avatar, or a camera to measure the distances from, there
    // is nothing to fly by.
    eObserver* observer = app ? app->getObserver() : nullptr;
    if (!av || !observer)
        return;
    const ePoint3 camera = observer->localSRP.position;
    const ePoint3 zone = actor->worldSRP.position;
    // With a radius of 2000 the swarm rests once the camera is more than 10000 from the centre.
    // Timers and phases stop too, so it resumes where it was.
    if ((camera - zone).length() - liveZoneRadius > REST_DISTANCE)
        return;
    const ePoint3 avatarPos = av->worldSRP.position;

    for (int i = 0; i < butterflies.length(); ++i)
    {
        Actor* a = butterflies[i].actor.get();
        if (!a)
            continue;
        ePoint3 p = a->worldSRP.position;

        // Distance fade.
        const float dc = (p - camera).length();
        if (dc > FADE_START)
        {
            // At 6500 from the camera the factor is 0.5, and at 8000 it reaches zero. The cut-off
            // tests the scaled size, so small butterflies switch off earlier: size 1 at about
            // 7700, size 0.5 at about 7400.
            const float s = butterflies[i].scale * (1.0f - (dc - FADE_START) / FADE_LENGTH);
            a->setEnable(s >= 0.1f);
            a->localSRP.scale = s;
        }
        else
        {
            a->setEnable(true);
            a->localSRP.scale = butterflies[i].scale;
        }

        // Shyness: a push away from the avatar that grows as it comes near.
        const ePoint3 away(p.x - avatarPos.x, p.y - avatarPos.y, 0.0f);
        // At a distance of 1499 the push is 60 / 1500 = 0.04, exactly NEAR_FORCE.
        const ePoint3 F = away.normalize() * (60.0f / (1.0f + away.length()));
        const float fear = F.length();

        Butterfly* e = &butterflies[i];
        if (e->state == LANDED)
        {
            // The same height that the flight formula gives at lift 0, so landing and taking off
            // show no jump.
            a->localSRP.position = ePoint3(p.x, p.y, e->groundZ + 24.0f);
            // Nearness alone is enough, so a waiting butterfly still flees from the avatar.
            if (fear > NEAR_FORCE || (fear < NEAR_FORCE && e->timer <= 0.0f))
            {
                e->timer = 20.0f;
                e->state = TAKING_OFF;
                sendv(a, "fly");
                e = &butterflies[i];
            }
            else if (!waiting)
                e->timer -= dt;
        }
        else
        {
            // Lift runs from 0 on the ground to 1 in full flight and scales height, speed and
            // steering together. Half way through a take-off (timer 10 of 20) it is sin 45 = 0.71;
            // half way through a landing it is 0.29.
            float lift = 1.0f;
            if (e->state == TAKING_OFF)
                lift = sinDeg(90.0f * (1.0f - e->timer / 20.0f));
            else if (e->state == LANDING)
                lift = 1.0f - sinDeg(90.0f * (1.0f - e->timer / 25.0f));

            // Steering: home to the zone's centre, kept off its very middle,
            // away from the avatar.
            const ePoint3 h = zone - p;
            const ePoint3 H = h * (0.25f / liveZoneRadius);
            // The pull home grows with distance while this push fades. They balance at about a
            // fifth of the radius, near 400 for a radius of 2000, so the swarm circles the centre
            // instead of piling up on it.
            const ePoint3 K = -h.normalize() * (liveZoneRadius * 0.01f / (1.0f + h.length()));
            ePoint3 W = H + K + F;
            W.z = 0.0f;
            const ePoint3 d = (e->dir + W * lift).normalize();
            // The blend is not normalized, so a sharp turn also slows the butterfly: an opposite d
            // shortens a unit dir to 0.8.
            e->dir = e->dir * 0.9f + d * 0.1f;

            p.x += e->dir.x * lift * 8.0f * dt;
            p.y += e->dir.y * lift * 8.0f * dt;
            const float ph = e->phase;
            // The index spreads the swarm over ten layers. Entry 13 flies 24 + 128 + 120 = 272
            // above the ground, give or take the flutter of 24.
            p.z = e->groundZ + 24.0f +
                  lift * (128.0f + 40.0f * float(i % 10) + 24.0f * sinDeg(20.0f * ph) * cosDeg(39.0f * ph));
            const ePoint3 n = e->dir.normalize();
            const ePoint3 side(n.y, -n.x, 0.0f);
            p += side * (5.0f * lift * sinDeg(7.0f * ph) * cosDeg(3.0f * ph) * dt);

            a->localSRP.position = p;
            a->localSRP.rotation.slerp(a->worldSRP.rotation, headingRotation(e->dir), 0.1f);

            if (e->state == TAKING_OFF)
            {
                e->timer -= dt;
                if (e->timer < 0.0f)
                {
                    e->timer = 80.0f + 200.0f * eRnd::ranf();
                    e->state = FLYING;
                }
            }
            else if (e->state == LANDING)
            {
                e->timer -= dt;
                if (e->timer < 0.0f)
                {
                    e->timer = 60.0f + 200.0f * eRnd::ranf();
                    e->state = LANDED;
                    sendv(a, "land");
                    e = &butterflies[i];
                }
            }
            else if (fear < NEAR_FORCE)
            {
                // The flight time runs only while the avatar is far, so no butterfly starts to
                // land beside it.
                e->timer -= dt;
                if (e->timer <= 0.0f)
                {
                    e->timer = 25.0f;
                    e->state = LANDING;
                }
            }
        }
        e->phase += dt;
    }

    // Ground refresh: a slice of the swarm in turn. An empty swarm has none.
    const int count = butterflies.length();
    if (count == 0)
        return;
    // 200 butterflies give 7 per update, so a full round takes 29 updates.
    for (int k = count / 30 + 1; k > 0; --k)
    {
        const int i = refreshIndex % count;
        refreshGround(butterflies[i]);
        // The script event just sent may have changed the array, so index and actor are tested
        // again.
        if (i < butterflies.length() && butterflies[i].actor)
            butterflies[i].groundZ = getZ(butterflies[i].actor->worldSRP.position, 512.0f);
        refreshIndex = (i + 1) % count;
    }
}
