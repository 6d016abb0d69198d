// An actor in collision: the axis-list box sized from its script's misc
// section, its collision gadgets tested by queries, and the collision word
// it reports to its parent.
#include "engine/script/actor/Actor.h"

#include "engine/collision/ALBox.h"
#include "engine/collision/CollisionGadgets.h"
#include "engine/collision/IsectAction.h"
#include "engine/collision/Probes.h"
#include "engine/scene/ScenePasses.h"
#include "engine/script/classes/Script.h"
#include "engine/script/classes/State.h"

namespace {

// The cast is unchecked, so the pivot handed in must be an Actor.
int isectCollisionsHook(ePivot* actor, eIsectAction& a)
{
    return static_cast<Actor*>(actor)->isectCollisions(a);
}

eString scriptPathOf(eNode* node)
{
    if (node && node->instanceOf(&Actor::_TypeInfo))
        return static_cast<Actor*>(node)->scriptPath;
    return eString("<none>");
}

void addCollision(Actor* actor, eCollision* gadget)
{
    actor->addCollision(gadget);
}

eString stateStringProp(State* state, Gadget* gadget, const char* key, const eString& def)
{
    return state->getStringProp(gadget, key, def);
}

} // namespace

// Has to run before queries can reach an actor's gadgets through these static hooks; a second call
// stores the same pointers.
void installActorCollision()
{
    eIsectAction::_IsectCollisions = isectCollisionsHook;
    eGroundTest::_ScriptPathOf = scriptPathOf;
    eCollision::_ActorHooks.addCollision = addCollision;
    eCollision::_ActorHooks.stringProp = stateStringProp;
}

int Actor::isect(eIsectAction& action)
{
    return action.isectActor(this);
}

int Actor::isectCollisions(eIsectAction& a)
{
    for (int i = 0; i < collisions.length(); ++i)
    {
        eCollision* c = collisions[i];
        // A gadget without heroResponse is tested only when the action asks for all primitives; an
        // inactive one is skipped even then.
        if (!c->isActive() || !(c->heroResponse || a.testAllPrimitives))
            continue;
        // FINISHED and STOP end the loop and go to the caller unchanged; other results, and an
        // empty list, end in GO_ON.
        const int r = c->isect(a);
        if (r == eIsectAction::FINISHED || r == eIsectAction::STOP)
            return r;
    }
    return eIsectAction::GO_ON;
}

void Actor::setupCollision()
{
    if (!script)
        return;
    const ePoint3 p = worldSRP.position;
    const float r = script->getMiscFloatProp("cylinder.radius", -1.0f);
    const float h = script->getMiscFloatProp("cylinder.height", -1.0f);
    const float s = script->getMiscFloatProp("sphere.radius", -1.0f);
    const float x = script->getMiscFloatProp("box.x", -1.0f);
    const float y = script->getMiscFloatProp("box.y", -1.0f);
    const float z = script->getMiscFloatProp("box.z", -1.0f);
    ePoint3 half;
    // The first complete shape wins: cylinder, sphere, box. A missing size reads as -1, so a
    // radius without a height falls through. Radius 10 and height 20 give half extents 25, 25, 40;
    // a sphere of 10 gives 15 each way; a box of 4, 6, 8 gives 2, 3, 4.
    if (r > 0.0f && h > 0.0f)
        half = ePoint3(2.5f * r, 2.5f * r, 2.0f * h);
    else if (s > 0.0f)
        half = ePoint3(1.5f * s);
    else if (x > 0.0f && y > 0.0f && z > 0.0f)
        half = ePoint3(x, y, z) * 0.5f;
    else
        half = ePoint3(-1.0f);
    // With no usable shape half is -1, and a box the actor already has is not replaced.
    if (half.x > 0.0f)
    {
        setALBox(nullptr);
        new eALBox(this, eBox3(p - half, p + half));
    }
    // Zones below the actor keep their boxes: they go on sensing.
    if (getALBox())
        removeALBoxes(this, true);
}

unsigned int Actor::getChildrenCollisionFlags()
{
    if (collisions.length() == 0)
        return ePivot::getChildrenCollisionFlags();
    // Only the low eight bits count: 0x103 gives 0x03, while 0x1FF masks to 0xFF, which is
    // reported as 0.
    const unsigned int own = noCollisionFlags & 0xFF;
    return own == 0xFF ? 0u : own;
}
