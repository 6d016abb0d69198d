/*
 * Picks the actor under the pad's pointer on each update and keeps it as the selection. update
 * gets a segment from pickSegment, runs a tracer along it through a collision box, filters the hit
 * with isSelectable and hands the actor, or null, to setSelection, which notifies actors only when
 * the selection changes. begin leaves picking off and restart turns it on, so restart or setActive
 * has to run before anything can be selected.
 */
#include "game/gadgets/attach/MouseInteraction.h"

#include "engine/app/Application.h"
#include "engine/app/FrameGlue.h"
#include "engine/app/InputManager.h"
#include "engine/collision/ALBox.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "game/input/PadGadget.h"
#include "game/physics/ExtraAlbox.h"
#include "engine/render/Shader.h"
#include "engine/scene/Geometry.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"

#include <cmath>
#include <cstddef>

E_TYPE_IMPL(eMouseInteraction, Gadget, 0xbd4266c, TYPE_CLASS, eMouseInteraction::handler, nullptr, 0)

namespace
{
// Nodes with these no-collide bits are never picked.
constexpr int kPickNoCollideMask = 0xA0;
// The script field cell that marks an actor as selectable.
constexpr int kSelectableCell = 6;

// The search starts at the node itself, so an actor passed in is its own answer; null in gives
// null out.
Actor* actorAbove(eNode* n)
{
    for (; n; n = n->getParent())
        if (n->instanceOf(&Actor::_TypeInfo))
            return static_cast<Actor*>(n);
    return nullptr;
}
} // namespace

eMouseInteractionTracer::eMouseInteractionTracer(int mask) : eClosestDistanceTracer(mask), hitPoint(0.0f), hitActor(nullptr)
{
}

// With geometry the actor is found by climbing from it; without, the object under test must itself
// be an actor. hitActor is overwritten even with null, so a hit that belongs to no actor does not
// leave an earlier actor recorded.
int eMouseInteractionTracer::hitAccepted(const ePoint3& point, eGeometry* geo, int, ePlane&)
{
    hitPoint = objectTransform * point;
    if (geo)
        hitActor = actorAbove(geo);
    else
        hitActor = currentActor && currentActor->instanceOf(&Actor::_TypeInfo) ? static_cast<Actor*>(currentActor)
                                                                               : nullptr;
    return GO_ON; // the last record is the closest hit
}

eMouseInteraction::eMouseInteraction()
    : padGadget(nullptr), range(1000.0f), extraAlbox(nullptr), active(false), forceActive(false)
{
}

int eMouseInteraction::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoFProp3("r", E_OFFSETOF(eMouseInteraction, range), 1000.0f);
        e->enumAutoGProp3("extraAlbox", E_OFFSETOF(eMouseInteraction, extraAlbox), &eExtraAlbox::_TypeInfo);
        e->enumAutoBProp3("forceActive", E_OFFSETOF(eMouseInteraction, forceActive), false);
        enumMethod<&eMouseInteraction::setForceActive>(e, "setForceActive", &_TypeInfo);
        enumMethod<&eMouseInteraction::setActive>(e, "setActive", &_TypeInfo);
    }
    return Gadget::handler(self, msg);
}

void eMouseInteraction::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    // The pad gadget is looked up in the same state as this one. Both update and pickSegment test
    // the pointer, so without it nothing is picked.
    padGadget = static_cast<ePadGadget*>(findGadget(s, &ePadGadget::_TypeInfo));
    if (!padGadget)
        error("Need ePadGadget...");
    selected = nullptr;
    active = false;
}

void eMouseInteraction::restart()
{
    Gadget::restart();
    // Drops the selection without telling the actor, and turns the selection colour red until the
    // next update sets it to green.
    setSelection(nullptr, false, false);
    active = true;
}

void eMouseInteraction::setSelection(Actor* a, bool sendEvents, bool accept)
{
    Actor* previous = selected.get();
    if (a != previous)
    {
        dprintf("eMouseInteraction::setSelection: %s\n", a ? a->name.c_str() : "<null>");
        if (previous)
        {
            previous->setSelected(false);
            if (sendEvents)
                sendv(previous, "mouseDeselected");
        }
        selected = a;
        // The handler of "mouseDeselected" may have freed the new one.
        a = selected.get();
        if (a)
        {
            a->setSelected(true);
            if (sendEvents)
                sendv(a, "mouseSelected");
        }
    }
    // Runs even when the selection is unchanged, so the latest caller decides the colour.
    if (theShaderFactory)
        theShaderFactory->setSelectionColor(accept ? ePoint3(0.0f, 1.0f, 0.0f) : ePoint3(1.0f, 0.0f, 0.0f));
}

bool eMouseInteraction::isSelectable(Actor* a)
{
    // The length test comes first: a script with fewer than seven cells has no cell 6 and counts
    // as not selectable.
    return a && a->fields.length() > kSelectableCell && a->fields[kSelectableCell].i != 0;
}

// On false neither end point has been written, so the caller must not use them.
bool eMouseInteraction::pickSegment(ePoint3& from, ePoint3& to) const
{
    eObserver* cam = eApplication::_Current ? eApplication::_Current->getObserver() : nullptr;
    if (!cam || !padGadget || !actor)
        return false;
    const float aspect = gleWindowAspect() * eMPGame::getAspect();
    // f is the distance at which a view plane of height 1 fills the vertical field of view. At 90
    // degrees it is 0.5, so a centred pointer with range 1000 gives an offset of 500 times dir:
    // range scales this plane and is not the segment's length.
    const float f = 0.5f / std::tan(cam->fovY * (3.14159265358979f / 180.0f) * 0.5f);
    const ePoint2 c = padGadget->cursorPos;
    // (0.5, 0.5) is the centre of the view. The vertical term is subtracted because y grows
    // downwards: 0 gives half a unit up.
    const ePoint3 offset =
        (cam->dir * f - cam->up * (c.y - 0.5f) + cam->right * (aspect * (c.x - 0.5f))) * range;
    eScene* s = eScene::current();
    const float step = s ? s->anim.getDelta() : 0.0f;
    // Both ends shift by the actor's movement over one step, so the pick's direction stays the
    // same.
    const ePoint3 motion = ePoint3(actor->velocity[0], actor->velocity[1], actor->velocity[2]) * step;
    from = cam->localSRP.position + motion;
    to = cam->localSRP.position + offset + motion;
    return true;
}

void eMouseInteraction::update(eAnimate*)
{
    const bool pressed = eInputManager::isDown(0);
    Actor* candidate = nullptr;
    if (active && padGadget && (!padGadget->steeringDisabled || forceActive))
    {
        ePoint3 from, to;
        // An extra box replaces the actor's own entirely; if it yields none, there is no pick.
        eALBox* box = extraAlbox ? extraAlbox->getBox() : (actor ? actor->getALBox() : nullptr);
        if (box && pickSegment(from, to))
        {
            eMouseInteractionTracer tracer(kPickNoCollideMask);
            tracer.test(box, from, to);
            if (isSelectable(tracer.hitActor))
                candidate = tracer.hitActor;
        }
    }
    // Also reached while picking is off, where the null candidate clears the selection.
    setSelection(candidate, true, true);
    // Read again through the weak handle, because the event handlers just run may have freed the
    // actor.
    candidate = selected.get();
    if (pressed && candidate)
        sendv(candidate, "MouseInteractionPressed");
}
