/*
 * Moves an actor down by a speed that grows with gravity and stops it on the floor found below. At
 * begin, makeShadow may hang a shadow mesh under the actor; update then pins it in place, fades it
 * and enlarges it while the actor moves on. Speed and gravity come either from the properties or
 * from the last messages, as useProps chooses. The accumulated fallSpeed and the onTheFloor flag
 * carry the fall from one update to the next, and restart clears both.
 */
#include "game/combat/thrown/Gravitation.h"

#include "engine/anim/Animate.h"
#include "engine/collision/ALBox.h"
#include "engine/collision/Probes.h"
#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Factory.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "game/combat/thrown/SphereBasedPhysics.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/ScenePasses.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <cmath>

E_TYPE_IMPL(eGravitation, Gadget, 0x3bd892f0, TYPE_CLASS, eGravitation::handler, nullptr, 0)

namespace
{
const unsigned int kNoEnemy = 0x40;

eQuat quatFromRadians(const ePoint3& axis, float radians)
{
    // Converts to 65536 steps per turn (10430.4 is 65536 / (2 pi)); a value that is not finite or
    // does not fit an int becomes no turn.
    const float f = radians * 10430.4f;
    const int a = std::isfinite(f) && std::fabs(f) < 2.0e9f ? int(f) : 0;
    return eQuat(eAxisAngle(axis, a, true));
}
} // namespace

eGravitation::eGravitation()
    : fallSpeed(0.0f), useGravitation(false), startSpeed(0.0f), gravityFactor(0.0f), onTheFloor(false),
      useWorldSRP(false), castShadow(false), shadowScale(0.0f), shadowSRP(eCtorIDENTITY), useProps(false),
      msgSpeed(0.0f), msgGravity(0.0f), shadowAlpha(1.0f), shadow(nullptr), ignoreFloor(false)
{
}

eGravitation::~eGravitation() = default;

int eGravitation::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            typedef eGravitation G;
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumStatus("isOnTheFloor", nullptr);
            e->enumAutoFProp3("gravityFactor", E_OFFSETOF(G, gravityFactor), 5.0f);
            e->enumAutoBProp3("useGravitation", E_OFFSETOF(G, useGravitation), true);
            e->enumAutoBProp3("castShadow", E_OFFSETOF(G, castShadow), false);
            e->enumAutoSProp3("shadowMesh", E_OFFSETOF(G, shadowMesh), "");
            e->enumAutoFProp3("shadowScale", E_OFFSETOF(G, shadowScale), 1.0f);
            e->enumAutoBProp3("useWorldSRP", E_OFFSETOF(G, useWorldSRP), false);
            e->enumAutoFProp3("startSpeed", E_OFFSETOF(G, startSpeed), 0.0f);
            e->enumAutoBProp3("useProps", E_OFFSETOF(G, useProps), true);
            e->enumAutoBProp3("ignoreFloor", E_OFFSETOF(G, ignoreFloor), false);
            e->enumMsg("setStartSpeed", &eFloat::_TypeInfo);
            e->enumMsg("setGravityFactor", &eFloat::_TypeInfo);
        }
        return eObject::handler(self, msg);
    }
    if (self && msg->equals("setStartSpeed"))
    {
        eGravitation* g = static_cast<eGravitation*>(static_cast<Gadget*>(self));
        float v = 0.0f;
        eGetMessageNumber(msg, v);
        // The message also begins a new fall, dropping the speed gathered so far. The stored value
        // takes effect while useProps is off.
        g->msgSpeed = v;
        g->fallSpeed = 0.0f;
        g->onTheFloor = false;
        return 1;
    }
    if (self && msg->equals("setGravityFactor"))
    {
        float v = 0.0f;
        eGetMessageNumber(msg, v);
        // Unlike the start speed, a new gravity leaves a running fall and its gathered speed as
        // they are.
        static_cast<eGravitation*>(static_cast<Gadget*>(self))->msgGravity = v;
        return 1;
    }
    return eObject::handler(self, msg);
}

int eGravitation::getStatus(const eString& name, eObject* argument)
{
    if (name == "isOnTheFloor")
        return onTheFloor ? 1 : 0;
    return Gadget::getStatus(name, argument);
}

void eGravitation::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    eGroundTest::checkALBox(actor);
    fallSpeed = 0.0f;
    onTheFloor = false;
    if (castShadow && actor)
        makeShadow();
}

void eGravitation::makeShadow()
{
    // On a repeated begin the old shadow goes first. The plain mesh pointer has to be cleared
    // along with the pivot, because the pivot is what keeps the mesh alive.
    if (shadowPivot)
    {
        shadowPivot->detach();
        shadowPivot = nullptr;
        shadow = nullptr;
    }
    eRef<eRefCounter> loaded = theFactory.clone(shadowMesh, &loadObjectProxy);
    eNode* mesh = nullptr;
    if (loaded && loaded->instanceOf(&eNode::_TypeInfo))
    {
        // The mesh is taken from a copy, so detaching and flagging it does not alter the loaded
        // object.
        eCloner cloner;
        eRef<eNode> copy(static_cast<eNode*>(cloner.cloneObject(loaded.get())));
        eNode* found = copy ? findNode(copy.get(), &eTriMesh::_TypeInfo) : nullptr;
        if (found)
        {
            // This reference holds the mesh between leaving its old parent and joining the pivot;
            // without it, detaching could free the mesh.
            eRef<eNode> keep(found);
            if (found->getParent())
                found->detach();
            mesh = found;
            shadowPivot = new ePivot();
            shadowPivot->name = eString("shadowPivot");
            shadowPivot->attachChild(mesh, -1);
        }
    }
    if (!mesh)
    {
        // A falling prop without its shadow is still a falling prop.
        static bool warned = false;
        // The flag is static, so a single warning covers all objects of this class, whatever mesh
        // each of them names.
        if (!warned)
            warn("shadow resource '%s' holds no triangle mesh: no shadow", shadowMesh.c_str());
        warned = true;
        return;
    }
    shadow = static_cast<eTriMesh*>(mesh);
    shadowPivot->enableSRPInheritance(true);
    mesh->setALBox(nullptr);
    mesh->setVisible(true);
    mesh->flags |= kShadowFlag;
    compileScene(shadowPivot.get());
    actor->attachChild(shadowPivot.get(), -1);

    eVerticalTrace trace;
    const ePoint3 at = actor->worldSRP.position;
    trace.setPtFromToRef(at, 2.0f, -1024.0f, 2.0f);
    if (eALBox* box = actor->getALBox())
        trace.iterateColliders(box);
    if (trace.floorSurface != -1)
    {
        ePoint3 N = trace.floorNormal;
        // The normal is turned to point upwards, so a floor triangle facing the other way gives
        // the same tilt.
        if (N.z < 0.0f)
            N = N * -1.0f;
        // The two angles tilt the shadow onto the slope. A level floor gives 0 for both; a normal
        // of (0.6, 0, 0.8) gives a1 of about -36.9 degrees and a2 of 0.
        const float a1 = -std::atan2(N.x, N.z);
        const float a2 = std::atan2(N.y, std::fabs(N.z));
        const eQuat pitch = quatFromRadians(ePoint3(0.0f, 1.0f, 0.0f), a1);
        const eQuat roll = quatFromRadians(ePoint3(1.0f, 0.0f, 0.0f), a2);
        shadowSRP = eSRP(actor->worldSRP.rotation * pitch * roll, trace.floorPoint, shadowScale);
    }
    else
        shadowSRP = eSRP(eQuat::identityQuat, at, 0.0f);
    // The pivot is a child of the actor, so the world placement is made relative to it.
    shadowPivot->localSRP = shadowSRP - actor->worldSRP;
    shadowPivot->setInitialSRP(shadowPivot->localSRP);
}

void eGravitation::restart()
{
    fallSpeed = 0.0f;
    onTheFloor = false;
    // With useProps off the actor then stays in place until new messages bring a speed or a
    // gravity.
    msgSpeed = msgGravity = 0.0f;
    if (castShadow)
    {
        shadowAlpha = 1.0f;
        if (shadow)
            shadow->setAlpha(1.0f);
        // The pivot follows the actor again until the next update that applies gravitation pins
        // it.
        if (shadowPivot)
            shadowPivot->enableSRPInheritance(true);
    }
}

void eGravitation::update(eAnimate* clock)
{
    if (!useGravitation || !actor)
        return;
    if (castShadow && shadowPivot)
    {
        // The last world position becomes the local one as inheritance goes off, so the shadow
        // keeps its place while the actor falls away from it.
        shadowPivot->localSRP.position = shadowPivot->worldSRP.position;
        shadowPivot->enableSRPInheritance(false);
    }
    ePoint3 p = useWorldSRP ? actor->worldSRP.position : actor->localSRP.position;
    ePoint3 floor(0.0f);
    // With ignoreFloor no floor is ever reported, so the actor falls on without landing.
    const bool found = !ignoreFloor && eGroundTest::findFloor(floor, p, 32.0f, actor, kNoEnemy);
    const float v = useProps ? startSpeed : msgSpeed;
    const float g = useProps ? gravityFactor : msgGravity;
    // The fall runs on the actor's own delta; the clock passed in times the shadow's fade.
    const float D = actor->getAnimate()->getDelta();
    if (!found)
    {
        // The step uses the speed from before this update's gain. With gravity 5, a delta of 1 and
        // no start speed, three updates move the actor by 0, 5 and 10. The start speed is added
        // each time and never gathered into fallSpeed.
        p.z -= (v + fallSpeed) * D;
        fallSpeed += g * D * D;
        onTheFloor = false;
    }
    else
    {
        // A negative gravityFactor lets the actor leave a floor it stands on or is under, and also
        // keeps the landing test below from holding it there.
        if (floor.z < p.z || gravityFactor < 0.0f)
        {
            p.z -= (fallSpeed + v) * D;
            fallSpeed += g * D * D;
        }
        // A step that overshoots is put back onto the floor: from 3 above it, a move of 10 ends at
        // -7 and is raised to 0. An actor that was already lower skipped the move above and is
        // lifted here.
        if (p.z <= floor.z && gravityFactor >= 0.0f)
        {
            p.z = floor.z;
            fallSpeed = 0.0f;
            onTheFloor = true;
        }
        else
            onTheFloor = false;
    }
    if (useWorldSRP)
    {
        const eSRP w(actor->worldSRP.rotation, p, actor->worldSRP.scale);
        eTransform* parent = actor->getParentTransform();
        // The new world placement is turned back into one relative to the parent; without a parent
        // the two are the same.
        actor->localSRP = parent ? w - parent->worldSRP : w;
        actor->worldSRP = w;
    }
    else
    {
        actor->localSRP.position = p;
        actor->worldSRP.position = p;
    }
    actor->dirtySphBound();
    if (castShadow && shadow && shadowPivot)
    {
        // Alpha falls by 0.05 per unit of delta and stops at 0. The scale grows with it: 1.15
        // times shadowScale at half alpha, 1.3 times when fully faded.
        shadowAlpha -= 0.05f * (clock ? clock->getDelta() : 0.0f);
        if (shadowAlpha < 0.0f)
            shadowAlpha = 0.0f;
        shadow->setAlpha(shadowAlpha);
        shadowPivot->localSRP.scale = shadowScale * (1.0f + 0.3f * (1.0f - shadowAlpha));
    }
}
