/*
 * Runs a crawling creature that hunts players as part of a pack. Script messages reach start() and
 * stop() through handler(), and update() then does the work of each frame: move, push out of
 * walls, test for deadly ground, turn the actor, look for a target and steer. The heading computed
 * at the end of one update is the one the next update moves along. start() has to come first, as
 * it enters the actor in the shared list and sets the heading, anchor and speed factor that
 * update() builds on. The "eagle" listener should have supplied the side before that, since
 * findTarget() uses it to leave out allies.
 */
#include "game/combat/mp/ScorpionAttack.h"

#include "game/ai/enemies/ActorHelpers.h"
#include "engine/anim/Animate.h"
#include "engine/collision/ALBox.h"
#include "engine/collision/ClosestTracer.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "game/physics/SphereResponse.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"

#include <cmath>

E_TYPE_IMPL(eScorpionAttack, Gadget, 0xfabff7, TYPE_CLASS, eScorpionAttack::handler, nullptr, 0)

eArray<Actor*> eScorpionAttack::scorpionsOnScene;

namespace
{
// The surfaces a scorpion dies on: lava, both waters, hurting ground and
// hurting objects.
const unsigned int kDeadly[] = {eMaterialService::HURT_LAVA, 0x30000009u /* kill water */,
                                0x1000000Au /* giraffe water */, eMaterialService::HURT_GROUND,
                                eMaterialService::HURT_OBJECT};

const float kSearchRange = 1500.0f;
const float kTooHigh = 400.0f;
const float kSightLength = 400.0f;
const float kSightClear = 390.0f;
const float kRadius = 48.0f;

// Radians as whole 1/65536 turns, truncated towards zero and saturated by
// the engine's own conversion before the integer could wrap.
int turnUnits(float radians)
{
    // The factor is 65536 / (2 * pi), about 10430.4: 3.14159 radians gives 32768.04, cut to 32768,
    // which is half a turn.
    return eFloatToInt(radians * 10430.4f);
}

// An actor faces along its local negative y axis; the yaw built in update() relies on the same
// convention.
ePoint3 forwardOf(const eTransform* t)
{
    return t->worldSRP.rotation * ePoint3(0.0f, -1.0f, 0.0f);
}

eScorpionAttack* self(eObject* o)
{
    return static_cast<eScorpionAttack*>(static_cast<Gadget*>(o));
}

// A message that carries no actor leaves the previous side in place. The owner is stored rather
// than the actor itself, because findTarget() compares it with the players.
int onEagle(eObject* o, eMsg* msg)
{
    eRefCounter* v = msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->getParam() : nullptr;
    if (v && v->instanceOf(&Actor::_TypeInfo))
        self(o)->sideOwner = static_cast<Actor*>(v)->getOwner();
    return -1;
}
} // namespace

eScorpionAttack::eScorpionAttack()
    : running(false), heading(0.0f), speed(0.0f), speedFactor(0.0f), sideOwner(nullptr), anchor(0.0f),
      targetSeen(false), _warnedNoOwner(false)
{
}

eScorpionAttack::~eScorpionAttack() = default;

// The query is built on the first call and then reused, so it still holds what the last scorpion
// left in it; update() has to initialize it before setting anything else.
eSphereResponseIA& eScorpionAttack::_ia()
{
    static eSphereResponseIA query;
    return query;
}

int eScorpionAttack::handler(eObject* o, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumMsg("start", nullptr);
            e->enumMsg("stop", nullptr);
            e->enumEvent("die", nullptr);
            e->enumStatus("isTarget", nullptr);
            e->enumAutoFProp3("speed", E_OFFSETOF(eScorpionAttack, speed), 20.0f);
        }
        return eObject::handler(o, msg);
    }
    if (o && msg->equals("start"))
    {
        self(o)->start();
        return 1;
    }
    if (o && msg->equals("stop"))
    {
        self(o)->stop();
        return 1;
    }
    return eObject::handler(o, msg);
}

void eScorpionAttack::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    if (actor)
        actor->addListener(this, &onEagle, "eagle", &Actor::_TypeInfo);
}

// Removal looks entries up by actor, so it runs before control passes to the base class.
void eScorpionAttack::end(Actor* a, State* s)
{
    // The class-wide list would otherwise keep this actor into the next
    // level, where another scorpion reads its position.
    removeFromScene(true);
    running = false;
    Gadget::end(a, s);
}

int eScorpionAttack::getStatus(const eString& name, eObject* argument)
{
    if (name == "isTarget")
        return targetSeen ? 1 : 0;
    return Gadget::getStatus(name, argument);
}

// Empties the shared list as a whole instead of taking out this actor's entry; an actor gets back
// onto it through start().
void eScorpionAttack::restart()
{
    running = false;
    scorpionsOnScene.empty();
}

// start() adds an entry on every call, so one actor can be listed several times: false cuts the
// first entry, true cuts them all. The index stays put after a cut because the next entry has
// moved into its place. Removing A from [A, B, A] visits indices 0, 0 and 1 and leaves [B].
void eScorpionAttack::removeFromScene(bool all)
{
    for (int i = 0; i < scorpionsOnScene.length();)
    {
        if (scorpionsOnScene[i] == actor)
        {
            scorpionsOnScene.cutByIndex(i);
            if (!all)
                return;
        }
        else
            ++i;
    }
}

void eScorpionAttack::stop()
{
    running = false;
    removeFromScene(false);
}

void eScorpionAttack::start()
{
    if (!actor)
        return;
    running = true;
    scorpionsOnScene.add(actor);
    ePoint3 T;
    if (findTarget(T))
        heading = (T - actor->worldSRP.position).normalize();
    else if (sideOwner)
        heading = forwardOf(sideOwner);
    else
    {
        // Without a side there is no facing to start from: it stands still
        // for this frame and then steers like any other scorpion.
        if (!_warnedNoOwner)
            warn("\"start\" before \"eagle\": the scorpion has no side and no first heading");
        _warnedNoOwner = true;
        heading = ePoint3(0.0f);
    }
    // Set even when no target was found, so that the first update() without one treats it as just
    // lost and lays a fresh anchor.
    targetSeen = true;
    anchor = actor->worldSRP.position;
    speedFactor = 0.5f;
}

// Each accepted player lowers best, so later ones must be strictly nearer, and of two equally near
// the lower index wins. The out parameter is written only when a player is accepted.
bool eScorpionAttack::findTarget(ePoint3& out)
{
    if (!actor)
        return false;
    const ePoint3 P = actor->worldSRP.position;
    Actor* A = sideOwner;
    float best = kSearchRange;
    bool found = false;
    for (int i = 0; i < theMPGame.numViewports && i < eMPGame::MAX_VIEWPORTS; ++i)
    {
        Actor* a = theMPGame.getPlayer(i);
        if (!a || !a->isEnabled() || a == A || isActorPair(a, A))
            continue;
        const ePoint3 at = a->worldSRP.position;
        const float d = (at - P).length();
        // The height limit works one way: a player 400 or more above is skipped, while one below
        // is limited by distance alone.
        if (d >= best || at.z - P.z >= kTooHigh)
            continue;
        // The sight segment is always 400 long, whatever the distance of the
        // player: anything within 390 along it, behind the player too, hides.
        const ePoint3 from = P + ePoint3(0.0f, 0.0f, 4.0f);
        const ePoint3 u = (at + ePoint3(0.0f, 0.0f, 64.0f) - P).normalize();
        const ePoint3 to = from + u * kSightLength;
        // Without a collision box there is nothing to trace with, and the player counts as
        // visible.
        if (eALBox* box = actor->getALBox())
        {
            eClosestDistanceTracer sight(0x38);
            if (sight.perform(box, from, to) < kSightClear)
                continue;
        }
        best = d;
        found = true;
        out = at;
    }
    return found;
}

void eScorpionAttack::update(eAnimate*)
{
    if (!running || !actor)
        return;
    eScene* scene = eScene::current();
    // Without a current scene delta is 0, so the step is zero and the steering at the end keeps
    // the heading's direction.
    const float delta = scene ? scene->getAnimate()->getDelta() : 0.0f;
    float k = speedFactor;

    // 1. Move.
    const ePoint3 P = actor->worldSRP.position;
    const ePoint3 step = heading * (delta * speed * k);
    ePoint3 q = P + step;

    // 2. Sideways push-out: the height changes only with the heading.
    eSphereResponseIA& ia = _ia();
    // The centre is raised by the radius so that the sphere rests on q instead of being half sunk
    // below it.
    ia.initialize(kRadius, q + ePoint3(0.0f, 0.0f, kRadius));
    ia.setNotifier(actor);
    ia._direction = step.normalize();
    // The deadly materials are registered ahead of the collision pass and read back after it
    // through ifTouchMaterial().
    for (unsigned int s : kDeadly)
        ia._materials.setIfCheckMaterial(int(s), true);
    if (eALBox* box = actor->getALBox())
        ia.iterateColliders(box);
    ia.computeResponse();
    const ePoint3 r = ia.getResponse();
    q.x += r.x;
    q.y += r.y;

    // 3. Deadly ground: told on every frame of contact.
    bool deadly = false;
    for (unsigned int s : kDeadly)
        deadly = deadly || ia._materials.ifTouchMaterial(int(s));
    if (deadly)
    {
        eMsg die{eString("die")};
        send(actor, &die);
        // The script may answer "die" by stopping this gadget, so its state is checked again
        // before the actor is touched.
        if (!running || !actor)
            return;
    }

    // 4. Facing: yaw from the heading, then its elevation about the turned
    // pitch axis.
    const float h = std::sqrt(heading.x * heading.x + heading.y * heading.y);
    // An unrotated actor faces (0, -1, 0). For that heading atan2(0, -1) is pi and the sum is a
    // full turn, which changes nothing; for (0, 1, 0) it is half a turn.
    const eQuat Q1(eAxisAngle(ePoint3(0.0f, 0.0f, 1.0f), turnUnits(3.14159f + std::atan2(heading.x, heading.y)), true));
    eQuat Q = Q1;
    // A zero or nearly vertical heading has too little horizontal length for a useful pitch, so
    // yaw alone is used.
    if (h > 0.001f)
    {
        const float e = std::atan2(heading.z, h);
        const ePoint3 axis = (Q1 * ePoint3(1.0f, 0.0f, 0.0f)).normalize();
        const eQuat Q2(eAxisAngle(axis, turnUnits(e), true));
        Q = Q1 * Q2;
    }
    eQuat turned;
    // Each update covers 0.15 of the remaining turn whatever delta is, so the body trails the
    // heading and sudden changes are smoothed.
    turned.slerp(actor->worldSRP.rotation, Q, 0.15f);
    actor->localSRP.rotation = turned;
    actor->dirtySphBound();
    actor->localSRP.position = q;
    actor->dirtySphBound();

    // 5. Target.
    ePoint3 T;
    if (findTarget(T))
    {
        targetSeen = true;
        k *= 1.02f;
    }
    else
    {
        // Only the first update after losing sight sets the anchor. It lies 64 * (1 - k) behind
        // the actor: 32 at k = 0.5, nothing at full speed.
        if (targetSeen)
        {
            targetSeen = false;
            anchor = q - actor->worldSRP.rotation * ePoint3(0.0f, -64.0f * (1.0f - k), 0.0f);
        }
        // T lies a tenth of the way from q to the anchor; normalizing T - q below keeps just the
        // direction, so the scorpion is drawn back to the anchor.
        T = q * 0.9f + anchor * 0.1f;
        k *= 0.985f;
    }

    // 6. Speed and the pace of its legs.
    k = k < 0.35f ? 0.35f : (k > 1.0f ? 1.0f : k);
    // Gaining 2 percent per update takes k from 0.5 to full speed in about 35 updates; losing 1.5
    // percent takes it from 1 to the floor of 0.35 in about 70.
    speedFactor = k;
    actor->getAnimate()->setRate(0.8f + 0.2f * k, 0.0f);

    // 7. Towards the goal, in the plane.
    const ePoint3 G = ePoint3(T.x - q.x, T.y - q.y, 0.0f).normalize();

    // 8. The other scorpions: apart, together, in step.
    ePoint3 S(0.0f), C(0.0f), F(0.0f);
    const int n = scorpionsOnScene.length();
    // The divisor n - 1 leaves out this scorpion's own entry, and the test keeps it above zero.
    if (n > 1)
    {
        for (int i = 0; i < n; ++i)
        {
            Actor* o = scorpionsOnScene[i];
            if (o == actor || !o)
                continue;
            const ePoint3 d = P - o->worldSRP.position;
            const float d2 = d.norm();
            // Below 1 the plain offset is used, since dividing by a value near zero would let one
            // neighbour swamp the sum.
            S = S + (d2 < 1.0f ? d : d / d2);
            C = C + (o->worldSRP.position - P);
            F = F + forwardOf(o);
        }
        C = (C / float(n - 1)).normalize();
        F = (F / float(n - 1)).normalize();
    }

    // 9.-10. Steering eases the heading towards the wanted direction; the
    // vertical part is only diluted.
    ePoint3 W = S * 100.0f + C * 0.9f + F * 0.5f + G;
    W.z = 0.0f;
    // With delta = 1, e is about 0.577, so the old heading weighs 2.31 and W 0.42. A larger delta
    // shifts the weight towards W, and a zero heading takes W's direction at once.
    const float e = std::exp(-0.55f * delta);
    heading = (heading * (4.0f * e) + W * (1.0f - e)).normalize();
}
