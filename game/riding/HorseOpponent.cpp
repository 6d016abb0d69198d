/*
 * Drives a computer rider along a row of checkpoint nodes and keeps the table of tracked horses
 * that its rivals read. begin enters the actor in the static _horses and looks up the access
 * control, while collectCheckpoints fills and sorts the course. From then on update measures
 * velocity against the stored position, turns the direction of the current checkpoint into a stick
 * value through steering, looks for horses ahead and moves on once a checkpoint is passed.
 * Positions are stored at the end of update, so that the next call has something to measure
 * against.
 */
#include "game/riding/HorseOpponent.h"

#include "engine/anim/Animate.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "game/riding/HorseAccessControl.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Spline.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

E_TYPE_IMPL(eHorseOpponent, Gadget, 0xAD322C0, TYPE_CLASS, eHorseOpponent::handler, nullptr, 0)

std::vector<eHorseOpponent::HorseData> eHorseOpponent::_horses;

namespace
{
constexpr float kPi = 3.14159265f;
constexpr float kSixty = 1.0471976f;  // how far 40 frames of steady steering turn the horse
constexpr float kThirty = 0.5235988f; // inside this the stick eases off
constexpr float kPassDistance = 750.0f;
constexpr float kLookAhead = 30.0f;  // frames the own path is predicted
constexpr float kOtherAhead = 24.0f; // frames another horse's position is predicted

ePoint3 positionOf(eNode* n)
{
    // A null node, or one that is not a transform, counts as standing at the origin.
    if (n && n->instanceOf(&eTransform::_TypeInfo))
        return static_cast<eTransform*>(n)->worldSRP.position;
    return ePoint3(0.0f);
}

float length(const ePoint3& p)
{
    return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
}

// Height is left out, so a checkpoint node may hang above or lie below the track and still be
// reached.
float horizontal(const ePoint3& a, const ePoint3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// x and y only: the three edge values are all <= 0 or all > 0.
bool insideTriangle(const ePoint3& x, const ePoint3& u, const ePoint3& v, const ePoint3& w)
{
    // Each value tells on which side of one edge x lies. Accepting either sign for all three makes
    // the test work for both windings, which the mirrored triangles built in update need.
    const float a = (x.x - u.x) * (u.y - v.y) - (x.y - u.y) * (u.x - v.x);
    const float b = (x.x - v.x) * (v.y - w.y) - (x.y - v.y) * (v.x - w.x);
    const float c = (x.x - w.x) * (w.y - u.y) - (x.y - w.y) * (w.x - u.x);
    return (a <= 0.0f && b <= 0.0f && c <= 0.0f) || (a > 0.0f && b > 0.0f && c > 0.0f);
}
} // namespace

eHorseOpponent::eHorseOpponent()
    : spline(nullptr), currentCheckpoint(0), checkpointOffset(0.0f), horseIndex(0), finishTime(0.0f),
      accessControl(nullptr), negativeSteerTime(0.0f), positiveSteerTime(0.0f)
{
}

eHorseOpponent::~eHorseOpponent()
{
    // A gadget destroyed without its end must not leave its actor tracked.
    if (actor)
        for (size_t i = 1; i < _horses.size(); ++i)
            if (_horses[i].actor == static_cast<eNode*>(actor))
            {
                _horses.erase(_horses.begin() + long(i));
                break;
            }
}

int eHorseOpponent::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        enumMethod<&eHorseOpponent::setSpline>(e, "setSpline", t);
        enumMethod<&eHorseOpponent::getCurrentCheckpoint>(e, "getCurrentCheckpoint", t);
        enumMethod<&eHorseOpponent::startRace>(e, "startRace", t);
        e->enumEvent("finished", nullptr);
        enumMethod<&eHorseOpponent::collectCheckpoints>(e, "collectCheckpoints", t);
    }
    return Gadget::handler(self, msg);
}

void eHorseOpponent::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    if (_horses.empty())
    {
        eScene* scene = eScene::current();
        eNode* hero = scene ? scene->findNode(eString("$hero")) : nullptr;
        if (!hero)
            warn("no \"$hero\" in the scene: the opponent stands still");
        // The hero takes index 0 even when null: opponents count from 1, and update gives up while
        // that entry has no actor. prevPos starts at the present position, so the first velocity
        // is not a leap from the origin.
        _horses.push_back({hero, ePoint3(0.0f), positionOf(hero)});
    }
    horseIndex = int(_horses.size());
    eNode* self = a;
    _horses.push_back({self, ePoint3(0.0f), positionOf(self)});
    accessControl = static_cast<eHorseAccessControl*>(findGadget(s, &eHorseAccessControl::_TypeInfo));
    if (!accessControl)
        warn("no eHorseAccessControl in the state: the opponent cannot steer");
}

void eHorseOpponent::end(Actor* a, State* s)
{
    // Only the own entry goes: other opponents of the scene may still run,
    // and they find their entries by actor. The hero's entry goes with the
    // last opponent.
    const int own = ownEntry();
    if (own > 0)
        _horses.erase(_horses.begin() + own);
    if (_horses.size() <= 1)
        _horses.clear();
    accessControl = nullptr;
    Gadget::end(a, s);
}

// horseIndex is only a first guess, because erasing an entry moves the later ones down. If the
// list was hero, A, B, C and A has gone, B still remembers 2 but finds C there, so the search
// returns 1. Index 0 is never returned, which protects the hero's entry in end; -1 means the actor
// is not tracked.
int eHorseOpponent::ownEntry() const
{
    eNode* self = actor;
    if (horseIndex > 0 && horseIndex < int(_horses.size()) && _horses[size_t(horseIndex)].actor == self)
        return horseIndex;
    for (size_t i = 1; i < _horses.size(); ++i)
        if (_horses[i].actor == self)
            return int(i);
    return -1;
}

void eHorseOpponent::restart()
{
    currentCheckpoint = 0;
    randomizeCheckpointOffset();
}

void eHorseOpponent::collectCheckpoints(eString prefix)
{
    checkpoints.empty();
    checkpoints.resize(0);
    if (eScene* scene = eScene::current())
        collectNodesByNameStartsWith(checkpoints, scene, prefix, &eTransform::_TypeInfo);
    // Byte-wise order, so "cp10" comes before "cp2"; equal names keep the
    // order in which the scene holds them.
    std::stable_sort(checkpoints.items, checkpoints.items + checkpoints.count,
                     [](eNode* a, eNode* b) { return std::strcmp(a->getName().c_str(), b->getName().c_str()) < 0; });
    restart();
}

float eHorseOpponent::steering(float a, float h)
{
    // Brings both angles onto the same turn, so the horse takes the short way round. For a = 3.0
    // and h = -3.0 the gap of 6.0 exceeds pi and h becomes 3.28; without this the result would be
    // full stick to the wrong side.
    if (std::fabs(a - h) > kPi)
    {
        if (h < 0.0f)
            h += 2.0f * kPi;
        else
            a += 2.0f * kPi;
    }
    float s = a > h ? -1.0f : (a < h ? 1.0f : 0.0f);
    const float d = std::fabs(a - h);
    // In the same example the gap is now 0.283, and (0.283 / 0.524) squared gives a stick of about
    // 0.29. The square keeps the horse from swinging to and fro around the right heading.
    if (d < kThirty)
        s *= (d / kThirty) * (d / kThirty);
    return s;
}

void eHorseOpponent::update(eAnimate* anim)
{
    const int own = ownEntry();
    if (!accessControl || own < 0 || _horses.empty() || !_horses[0].actor || !actor)
        return;
    const float dt = anim ? anim->getDelta() : 0.0f;
    eTransform* self = actor;
    const ePoint3 O = self->worldSRP.position;
    // A reference into the shared vector, valid only until entries are added or erased; it must
    // not be used after "finished" has been sent.
    HorseData& H = _horses[0];
    const ePoint3 heroPos = positionOf(H.actor);
    // A frame without time leaves the velocity as it was.
    if (dt > 0.0f)
        _horses[size_t(own)].velocity = (O - _horses[size_t(own)].prevPos) * (1.0f / dt);
    H.velocity = heroPos - H.prevPos;

    const int count = checkpoints.count;
    if (currentCheckpoint < count)
    {
        ePoint3 fwd;
        self->worldSRP.rotation.xform(fwd, ePoint3(0.0f, -1.0f, 0.0f));
        // Estimates where the horse will face once the steering already given takes effect.
        // Positive stick lowers the angle: held for 20 frames it takes 30 degrees off, and from 40
        // frames on the full 60. Steering by the present facing alone would keep the stick over
        // for too long.
        const float h = std::atan2(fwd.y, fwd.x) - kSixty * std::min(positiveSteerTime / 40.0f, 1.0f) +
                        kSixty * std::min(negativeSteerTime / 40.0f, 1.0f);
        const ePoint3 T = positionOf(checkpoints[currentCheckpoint]) + checkpointOffset;
        const float a = std::atan2(T.y - O.y, T.x - O.x);
        const float s = steering(a, h);

        const ePoint3 v = _horses[size_t(own)].velocity;
        const ePoint3 P = O + v * kLookAhead;
        const float L = length(v * kLookAhead);
        // A and B lie to either side of the predicted point P. A level horse moving 10 units a
        // frame the way it faces has P 300 units ahead and A and B 195 units to the sides, so the
        // two triangles fan out from O.
        const ePoint3 A = P + ePoint3(-fwd.y, fwd.x, fwd.z) * (0.65f * L);
        const ePoint3 B = P + ePoint3(fwd.y, -fwd.x, fwd.z) * (0.65f * L);
        const float ownToTarget = length(T - O);
        bool blocked = false, seen = false;
        for (const HorseData& other : _horses)
        {
            if (other.actor == static_cast<eNode*>(self) || !other.actor)
                continue;
            const ePoint3 Q = positionOf(other.actor);
            const ePoint3 R = Q + other.velocity * kOtherAhead;
            // The distance test is strict, so a horse standing still, whose triangles shrink to a
            // point, sees nobody.
            if (!seen)
                seen = (insideTriangle(R, O, P, A) && length(R - P) < length(P - A)) ||
                       (insideTriangle(R, O, P, B) && length(R - P) < length(P - B));
            if (seen && length(T - Q) < ownToTarget)
                blocked = true;
        }
        accessControl->stick = ePoint3(s, 0.0f, 0.0f);
        accessControl->brakeRequested = blocked;

        bool passed = horizontal(O, T) < kPassDistance;
        // Being nearer to the next checkpoint than the current one is also counts as passing, so a
        // horse that swung wide need not turn back. The last checkpoint has no successor and can
        // only be passed by distance. At most one checkpoint is passed in an update.
        if (!passed && currentCheckpoint < count - 1)
        {
            const ePoint3 N = positionOf(checkpoints[currentCheckpoint + 1]);
            passed = horizontal(O, N) < horizontal(T, N);
        }
        if (passed)
        {
            ++currentCheckpoint;
            randomizeCheckpointOffset();
        }
    }
    else
    {
        // An empty course also lands here at once. finishTime runs on from the value startRace
        // left; at 30 the y deflection is 0.5.
        finishTime += dt;
        accessControl->stick = ePoint3(0.0f, 1.0f - finishTime / 60.0f, 0.0f);
        accessControl->brakeRequested = true;
        sendv(actor, "finished");
    }

    const float x = accessControl->stickX();
    // Each counter holds how long the stick has stayed over to one side, and the next update bends
    // its heading estimate by it. Centring the stick or changing sides resets it to zero.
    negativeSteerTime = x < -0.1f ? negativeSteerTime + dt : 0.0f;
    positiveSteerTime = x > 0.1f ? positiveSteerTime + dt : 0.0f;
    // "finished" runs script code that may end opponents: look the own
    // entry up again before recording.
    const int again = ownEntry();
    if (again > 0)
        _horses[size_t(again)].prevPos = O;
    if (!_horses.empty())
        _horses[0].prevPos = positionOf(_horses[0].actor);
}
