/*
 * Carries out attach and release requests in two stages: messages only record what is wanted, and
 * update changes the scene graph. What the object had before, its parent, scale and collision
 * flags, is saved when the request arrives and restored on release. The state's end and a restart
 * release a carried object at once, without waiting for update.
 */
#include "game/physics/ObjectLinker.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/scene/Group.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Property.h"
#include "engine/script/classes/State.h"

#include <cstddef>

E_TYPE_IMPL(eObjectLinker, Gadget, 0x2ABF, TYPE_CLASS, eObjectLinker::handler, nullptr, 0)

eObjectLinker::eObjectLinker()
    : attached(false), detachRequested(false), savedScale(1.0f), savedNoCollide(0), envNode(nullptr)
{
}

eObjectLinker::~eObjectLinker() = default;

int eObjectLinker::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            // No member stands behind this property; begin asks the state for its value.
            e->enumAutoSProp3("boneName", Property::OFFSET_QUERIED, "");
            e->enumMsg("unlinkObject", nullptr);
            // The object's own request, sent to the carrier actor by the
            // object: a listener, so that it reaches this gadget with its
            // sender from any actor.
            e->enumListener3("attachAndHide", &eObjectLinker::handler, nullptr);
        }
        return Gadget::handler(self, msg);
    }
    if (!self)
        return Gadget::handler(self, msg);
    eObjectLinker* l = static_cast<eObjectLinker*>(static_cast<Gadget*>(self));
    if (msg->equals("unlinkObject"))
    {
        l->setDetachObject();
        return 1;
    }
    if (msg->equals("attachAndHide"))
    {
        eObject* s = msg->sender;
        // The type is checked before the cast because a message can come from an object that is
        // not an actor.
        if (!s || !s->instanceOf(&Actor::_TypeInfo))
            l->warn("attachAndHide without an actor sending it: ignored");
        else
            l->setAttachObject(static_cast<Actor*>(s));
        return 1;
    }
    return Gadget::handler(self, msg);
}

void eObjectLinker::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    attached = detachRequested = false;
    object = nullptr;
    const eString name = s ? s->getStringProp(this, "boneName", eString()) : eString();
    if (name.isEmpty())
        bone = a;
    else
        bone = a ? a->findNode(name) : nullptr;
    envNode = a ? a->findNode(eString("env")) : nullptr;
}

void eObjectLinker::end(Actor* a, State* s)
{
    // This must come before the references are dropped and before the base class ends, since the
    // release still uses the former parent, the hidden node and the carrier.
    if (attached && object)
        detachObject(true);
    object = nullptr;
    formerParent = nullptr;
    bone = nullptr;
    envNode = nullptr;
    Gadget::end(a, s);
}

void eObjectLinker::setAttachObject(Actor* a)
{
    if (!a)
        return;
    // The bone is later cast to a group, so one that cannot take children is refused here, before
    // anything is saved.
    if (!bone || !bone->instanceOf(&eGroup::_TypeInfo))
    {
        warn("attachAndHide: no bone to hang '%s' on: ignored", a->getName().c_str());
        return;
    }
    if (object && object.get() != a && attached)
        detachObject(true); // the one carried now goes back first
    if (object.get() == a && attached)
        return;
    attached = false;
    object = a;
    // Saved now because attachObject overwrites the scale and the collision flags and moves the
    // object to another parent. A repeated request for the object already carried returns above,
    // otherwise the carried values would be saved as the originals.
    savedScale = a->worldSRP.scale;
    savedNoCollide = a->noCollisionFlags;
    eGroup* p = a->getParent();
    formerParent = p;
}

void eObjectLinker::setDetachObject()
{
    detachRequested = true;
    if (object)
        sendv(object.get(), "detachFromActor");
}

void eObjectLinker::attachObject()
{
    if (!object || !bone || !bone->instanceOf(&eGroup::_TypeInfo))
        return;
    if (envNode)
        envNode->setVisible(false);
    Actor* o = object.get();
    o->setNoCollisionFlags(0xFF);
    const float carrierScale = actor ? actor->worldSRP.scale : 1.0f;
    // The inverse scale cancels the carrier's: under a carrier of scale 2 the object gets 0.5. A
    // carrier of scale zero has no inverse, so 1 is used.
    o->localSRP = eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(0.0f), carrierScale != 0.0f ? 1.0f / carrierScale : 1.0f);
    o->dirtySphBound();
    o->attachTo(static_cast<eGroup*>(bone.get()), -1);
    attached = true;
    // A release asked for before this update stays asked for: the object
    // was already told "detachFromActor".
}

void eObjectLinker::detachObject(bool placeInWorld)
{
    if (!object)
        return;
    if (envNode)
        envNode->setVisible(true);
    attached = false;
    // Holds a reference of its own, so the object stays alive until the method returns, even after
    // the member is cleared.
    eRef<Actor> o = object;
    o->setNoCollisionFlags(savedNoCollide);
    if (formerParent)
        o->attachTo(formerParent.get(), -1);
    if (placeInWorld && actor)
    {
        const eSRP W(o->worldSRP.rotation, actor->worldSRP.position, 1.0f);
        eTransform* P = nullptr;
        // The former parent may be a plain group without a pose; the nearest transform above it
        // then gives the frame for the local pose.
        if (formerParent && formerParent->instanceOf(&eTransform::_TypeInfo))
            P = static_cast<eTransform*>(formerParent.get());
        else if (formerParent)
            P = formerParent->getParentTransform();
        o->localSRP = P ? W - computeWorldSRP(P) : W;
        o->dirtySphBound();
    }
    // Set after the placing, which writes the whole local pose including its scale. It also
    // replaces the inverse scale given on attaching when no placing is done.
    o->localSRP.scale = savedScale;
    o->dirtySphBound();
    object = nullptr;
    formerParent = nullptr;
    detachRequested = false;
}

void eObjectLinker::update(eAnimate*)
{
    // Attaching and releasing exclude each other within one update, so a release requested early
    // takes effect one update after the attach.
    if (!attached && object)
        attachObject();
    else if (detachRequested && attached && object)
        detachObject(true);
}

void eObjectLinker::restart()
{
    // The object goes back under its former parent but is not placed at the carrier: its local
    // position and rotation stay as they are.
    if (attached)
        detachObject(false);
}
