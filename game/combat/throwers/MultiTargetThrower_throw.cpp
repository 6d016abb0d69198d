// Carrying an egg at the bone, throwing it with its series of messages, and
// the network's replicated thrower indexes.
#include "game/combat/throwers/MultiTargetThrower.h"

#include "game/ai/enemies/ActorHelpers.h"
#include "engine/app/FrameGlue.h"
#include "engine/collision/ALBox.h"
#include "engine/collision/ClosestTracer.h"
#include "engine/collision/CollisionMgr.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Msg.h"
#include "game/combat/thrown/EggTarget.h"
#include "game/combat/throwers/EggsFactory.h"
#include "game/combat/projectiles/MultiEggsFactory.h"
#include "game/combat/throwers/PowerArrowGadget.h"
#include "game/input/PadGadget.h"
#include "game/physics/ParentListener.h"
#include "engine/scene/Group.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Pivot.h"
#include "engine/script/actor/Actor.h"

#include <cmath>

namespace
{
const eSRP kIdentity(eQuat::identityQuat, ePoint3(0.0f), 1.0f);

// The collision-list box bullets enter by: the carrier's own inside an
// egg, else the link bone's. A detached one is reported.
eALBox* entryBox(eMultiTargetThrower* g)
{
    eNode* n = g->insideEgg ? static_cast<eNode*>(g->actor) : static_cast<eNode*>(g->linkBone);
    eALBox* box = n ? n->getALBox() : nullptr;
    if (box && !box->isAttached())
        g->warn("attachObject(): Can't attach BULLET to detached ENTRY.");
    return box;
}

void setIdentity(Actor* egg)
{
    egg->initialSRP = kIdentity;
    egg->localSRP = kIdentity;
}

// A node of the egg's flight through a counted message.
int sendNode(eMultiTargetThrower* g, Actor* egg, const char* name, eRefCounter* v)
{
    return g->sendr(egg, name, v);
}
} // namespace

// With autoShow an egg already in hand is kept; otherwise each call takes the factory's next one.
// When the factory is absent or has none to give, carriedEgg ends up null and carrying is not
// changed.
void eMultiTargetThrower::showObjectAtBone()
{
    if (autoShow && carrying)
        return;
    carriedEgg = factory ? factory->getNextEgg() : nullptr;
    if (!carriedEgg)
        return;
    attachObject();
    sendv(carriedEgg.get(), "beLinked");
    carrying = true;
    throwTimer = 0.0f;
}

// Puts the carried egg under eggGroup and, except on a network client, sets its pose. Both showing
// an egg and a replicated throw come through here.
void eMultiTargetThrower::attachObject()
{
    Actor* egg = carriedEgg.get();
    if (!egg || !eggGroup)
        return;
    eggGroup->flags |= eNode::UPDATABLE;
    eALBox* box = entryBox(this);
    if (box && !box->isAttached())
        return;
    eCollisionMgr* mgr = eCollisionMgr::current();
    // The entry point is set for this one attachment and cleared straight after, so that later
    // attachments do not enter by the carrier's box.
    if (mgr)
        mgr->setActiveEntryPoint(box);
    eggGroup->attachChild(egg, -1);
    if (mgr)
        mgr->setActiveEntryPoint(nullptr);
    // Done before the client check, so the holder is recorded on clients too; only the pose below
    // is left out there.
    egg->takeHold(actor, registryIndex);
    if (isNetworkClient())
        return;
    egg->flags |= ePivot::SRP_INHERITANCE;
    setIdentity(egg);
    if (attachToSceneRoot)
    {
        // The identity pose would put the egg at the group's origin, so the pose is copied from
        // the actor or the link bone. The offset is turned by the actor's rotation in either case.
        eTransform* from = usePositionFromActor ? static_cast<eTransform*>(actor) : linkBone;
        if (from)
            egg->localSRP = from->worldSRP;
        if (actor)
            egg->localSRP.position += actor->worldSRP.rotation * linkedBoneLocalOffset;
    }
    eTransform* parent = eggGroup->getParentTransform();
    // The world pose and the collision box are brought up to date at once, so both match the new
    // parent without waiting for an update.
    egg->worldSRP = parent ? egg->localSRP + parent->worldSRP : egg->localSRP;
    if (eALBox* b = egg->getALBox())
        b->setPos(egg->worldSRP.position);
}

// Moves the visible eggs of the pool under eggGroup again and renews this thrower's hold on them.
// The entry point is set once around the whole loop.
void eMultiTargetThrower::reparentAll()
{
    if (isNetworkClient() || !factory || !eggGroup)
        return;
    factory->gc();
    eALBox* box = entryBox(this);
    eCollisionMgr* mgr = eCollisionMgr::current();
    if (mgr)
        mgr->setActiveEntryPoint(box);
    for (int i = 0; i < factory->numLoaded(); ++i)
    {
        Actor* egg = factory->eggs[i].get();
        if (!egg || !egg->isVisible())
            continue;
        if (egg->flags & ePivot::SRP_INHERITANCE)
        {
            // An egg that still inherits has a local pose relative to its old parent. Copying the
            // world pose before the flag is cleared keeps it in place.
            egg->localSRP = egg->worldSRP;
            egg->flags &= ~unsigned(ePivot::SRP_INHERITANCE);
        }
        eggGroup->attachChild(egg, -1);
        egg->takeHold(actor, registryIndex);
    }
    if (mgr)
        mgr->setActiveEntryPoint(nullptr);
}

// An egg is still out when its free flag is 0 and its owner is this actor; eggs held by other
// actors do not count.
bool eMultiTargetThrower::areMyEggsReleased()
{
    if (!factory)
        errorf(" No eggs factory in MutitargetThrower in Actor %s", actor ? actor->getName().c_str() : "");
    for (int i = 0; i < factory->numLoaded(); ++i)
        if (factory->freeFlags[i] == 0 && factory->eggs[i] && factory->eggs[i]->getOwner() == actor)
            return false;
    return true;
}

// Picks the target for one throw. With 2D projection it is the oldest acquired target, else the
// one under the cursor. Otherwise a held target comes before the automatic search. Null means a
// throw without a target.
eEggTarget* eMultiTargetThrower::chooseThrowTarget()
{
    if (findTargetUsing2DProjection)
    {
        if (acquired.length() > 0)
        {
            eEggTarget* t = acquired[0];
            // Each throw uses up one acquired target from the front, so a series hits them in the
            // order they were acquired.
            acquired.cutByIndex(0);
            if (acquired.length() > 0 && actor)
                sendv(actor, "thereAreStillTargets");
            return t;
        }
        return findTargetUnderCursor();
    }
    if (hasTarget)
    {
        eEggTarget* t = getCurrentTarget();
        // A held target that has left the list is let go, and this throw goes without one; the
        // automatic search is open again from the next throw.
        if (!t)
            discardTarget();
        return t;
    }
    return autoTargetSearching ? getBestTarget() : nullptr;
}

// Builds a node at the gun that points at whatever lies under the cursor. The ray starts at the
// camera, and the heading is then taken again from the gun, so both lines meet at the aim point.
// Null without an observer or a gun node that is a transform.
eTransform* eMultiTargetThrower::cameraAimNode()
{
    eObserver* o = getObserverFromActor(actor);
    if (!o || !gunNode || !gunNode->instanceOf(&eTransform::_TypeInfo))
        return nullptr;
    eTransform* gun = static_cast<eTransform*>(gunNode);
    // Cursor positions run from 0 to 1; without a pad gadget the screen centre is used.
    const float px = padGadget ? padGadget->getCursorPosX() : 0.5f;
    const float py = padGadget ? padGadget->getCursorPosY() : 0.5f;
    const float aspect = eMPGame::getAspect() * gleWindowAspect();
    const float halfFov = o->fovY * 0.5f * 0.0174533f;
    // The image plane is one unit high, so it lies 0.5 / tan(halfFov) ahead. With fovY 90 that is
    // 0.5, and a cursor at py 1 goes 0.5 down, which is 45 degrees, the lower edge of the view.
    const ePoint3 dir = o->dir * (0.5f / std::tan(halfFov)) - o->up * (py - 0.5f) + o->right * (aspect * (px - 0.5f));
    const ePoint3 start = o->worldSRP.position;
    const ePoint3 end = start + buildFullQuatFromHeadingVec3D(dir) * ePoint3(0.0f, -3000.0f, 0.0f);
    eClosestDistanceTracer tracer(0x38);
    const float hit = tracer.perform(actor ? actor->getALBox() : nullptr, start, end);
    // The hit is taken as a distance along the 3000-unit ray: 1500 puts the aim point halfway.
    const ePoint3 aim = start + (end - start) * (hit / 3000.0f);
    // Made on the first use and then reused; later throws only move it.
    if (!aimNode)
        aimNode = new eTransform(eString("#throwerAim"), nullptr);
    aimNode->localSRP = aimNode->worldSRP =
        eSRP(buildFullQuatFromHeadingVec3D(aim - gun->worldSRP.position), gun->worldSRP.position, 1.0f);
    return aimNode.get();
}

void eMultiTargetThrower::throwObject()
{
    // A counted reference of its own keeps the egg alive to the end, even after carriedEgg is
    // cleared.
    eRef<Actor> egg = carriedEgg;
    if (!egg)
        return;
    carrying = false;
    egg->takeHold(actor, registryIndex);
    // A client only records the hold and clears its hand; target, pose and flight messages are
    // left to the other side.
    if (!isNetworkClient())
    {
        egg->flags &= ~unsigned(ePivot::SRP_INHERITANCE);
        // Without inheritance the local pose is taken as it stands, so the world pose is copied
        // for the egg to leave from where it is seen.
        if (recalcWorldSRPDuringThrow)
            egg->localSRP = egg->worldSRP;
        eEggTarget* target = chooseThrowTarget();
        sendNode(this, egg.get(), "eagle", actor);

        eTransform* orientation = nullptr;
        if (useOrientationFromCamera)
        {
            orientation = cameraAimNode();
            if (gunNode && gunNode->instanceOf(&eTransform::_TypeInfo))
            {
                const ePoint3 p = static_cast<eTransform*>(gunNode)->worldSRP.position;
                // An egg aimed by camera starts at the gun, so it gets no "position" message
                // below.
                egg->worldSRP.position = egg->localSRP.position = p;
                if (eALBox* b = egg->getALBox())
                    b->setPos(p);
            }
        }
        else if (parentListenerGadget && parentListenerGadget->linked && parentListenerGadget->linkNode)
            orientation = parentListenerGadget->linkNode.get();
        else
            orientation = directionBone;
        sendNode(this, egg.get(), "orientation", orientation);
        if (!useOrientationFromCamera && linkBone)
            sendNode(this, egg.get(), "position", linkBone);
        // Does nothing for a plain egg target; a glove target remembers the egg.
        if (target)
            target->setBullet(egg.get());
        sendNode(this, egg.get(), "aim_to", target);
        if (powerArrowGadget)
        {
            const float charge = powerArrowGadget->timer;
            // The charge is counted in frames, 30 being full reach. With distances from 200 to
            // 1000, a timer of 15 gives 600.
            sendf(egg.get(), "powerL", minThrowDistant + (maxThrowDistant - minThrowDistant) * (charge / 30.0f));
            sendf(egg.get(), "powerZ", 0.0f);
        }
        sendf(egg.get(), "numThrowedEgss", float(numToThrow));
        // Sent last, so the egg has its orientation, target and power before it starts to fly.
        sendv(egg.get(), "startFly");
    }
    lastThrownEgg = egg.get();
    carriedEgg = nullptr;
    showTimer = 0.0f;
}

namespace
{
// Whether the pool holds a (a replicated index may name any actor). A
// multi-egg factory holds its members' eggs: the server may have thrown
// from another member than the one this machine has selected.
bool poolHolds(eEggsFactory* f, Actor* a)
{
    if (!f || !a)
        return false;
    if (f->instanceOf(&eMultiEggsFactory::_TypeInfo))
    {
        // Nested multi-egg factories are passed over, so the recursion goes one level down and
        // cannot loop.
        for (eEggsFactory* member : static_cast<eMultiEggsFactory*>(f)->_factories)
            if (member && member != f && !member->instanceOf(&eMultiEggsFactory::_TypeInfo) && poolHolds(member, a))
                return true;
        return false;
    }
    for (int i = 0; i < f->eggs.length(); ++i)
        if (f->eggs[i].get() == a)
            return true;
    return false;
}
} // namespace

// Takes a replicated egg along the same path as a local throw. The factory needs no check of its
// own, since poolHolds returns false for null.
void eMultiTargetThrower::throwActor(Actor* a)
{
    // The index arrived from the server: an egg this pool does not hold is
    // not ours to throw, and a bad index must not stop the client.
    if (!poolHolds(factory, a))
    {
        warn("throwActor(): actor <%s> not found in factory.", a ? a->getName().c_str() : "");
        return;
    }
    carriedEgg = a;
    attachObject();
    throwObject();
    factory->markEggAsFree(a, false);
}

// Gives a replicated egg back: off its parent first, then marked free in the pool. carriedEgg and
// carrying are left alone.
void eMultiTargetThrower::detachActor(Actor* a)
{
    if (!poolHolds(factory, a))
    {
        warn("detachActor(): actor <%s> not found in factory.", a ? a->getName().c_str() : "");
        return;
    }
    if (a->getParent())
        a->detach();
    a->throwerIndex = -2;
    factory->markEggAsFree(a, true);
}
