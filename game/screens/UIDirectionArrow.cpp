/*
 * Turns a HUD arrow model towards a target and draws it through a proxy. begin() clones the model,
 * registers for the post-update callback and hangs the proxy in the actor's UI group; postUpdate()
 * then turns the model and draw() renders it. The 16-bit currentUnits carries the heading from
 * step to step, and both currentAngle and the rotation of rotNode are computed from it. rotNode is
 * a bare pointer into model, so it is valid only while that copy is held.
 */
#include "game/screens/UIDirectionArrow.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Factory.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Quat.h"
#include "engine/core/SRP.h"
#include "game/camera/Camera.h"
#include "engine/render/DrawModel.h"
#include "engine/scene/Group.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScenePasses.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"
#include "engine/ui/UIManager.h"

#include <cmath>
#include <cstddef>

E_TYPE_IMPL(eUIDirectionArrow, Gadget, 0x582f8b0, TYPE_CLASS, eUIDirectionArrow::handler, nullptr, 0)

namespace
{
constexpr float kRadToUnits = 10430.378f;
constexpr float kPi = 3.14159265358979f;

// A node's position in the space of the model's root's parent, from the
// local transforms alone (the model is not in a scene when it is read).
ePoint3 positionInModel(eNode* node)
{
    // Starting at the origin makes the first transform met yield its own position; each parent
    // transform then carries the point one level up. A node moved by (0, 0, 5) under a parent
    // moved by (0, 10, 0) gives (0, 10, 5). Nodes that are no transforms are passed over.
    ePoint3 p(0.0f, 0.0f, 0.0f);
    for (eNode* n = node; n; n = n->parent)
        if (n->instanceOf(&eTransform::_TypeInfo))
            p = static_cast<eTransform*>(n)->localSRP * p;
    return p;
}

bool hasChildren(eNode* n)
{
    return n && n->instanceOf(&eGroup::_TypeInfo) && static_cast<eGroup*>(n)->numChildren() > 0;
}
} // namespace

eUIDirectionArrow::eUIDirectionArrow()
    : rotName("+rot"), fxName("Direction_Arrow"), currentAngle(kPi), eye(0.0f, -1000.0f, 300.0f),
      lookAt(0.0f, 0.0f, 0.0f), currentUnits(toUnits(kPi))
{
}

eUIDirectionArrow::~eUIDirectionArrow()
{
    // Covers a gadget destroyed without end(). After end() the registered flag is already clear,
    // so the callback is not removed twice.
    unregister();
    removeProxy();
}

int eUIDirectionArrow::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        e->enumAutoSProp3("fxName", int(offsetof(eUIDirectionArrow, fxName)), "Direction_Arrow");
        e->enumAutoSProp3("rotName", int(offsetof(eUIDirectionArrow, rotName)), "+rot");
        e->enumAutoFProp3("clipMin", int(offsetof(eUIDirectionArrow, clipMin)), 300.0f);
        e->enumAutoFProp3("clipMax", int(offsetof(eUIDirectionArrow, clipMax)), 10000000.0f);
        e->enumAutoBProp3("lookForward", int(offsetof(eUIDirectionArrow, lookForward)), false);
        enumMethod<&eUIDirectionArrow::setTarget>(e, "setTarget", t);
        enumMethod<&eUIDirectionArrow::hide>(e, "hide", t);
        enumMethod<&eUIDirectionArrow::show>(e, "show", t);
        return eObject::handler(self, msg);
    }
    if (msg->equals("traverse") && self)
    {
        eUIDirectionArrow* g = static_cast<eUIDirectionArrow*>(static_cast<Gadget*>(self));
        eTraverseAction* action =
            msg->instanceOf(&eTraverseMsg::_TypeInfo) ? static_cast<eTraverseMsg*>(msg)->action : nullptr;
        // The model hangs in no scene group, so a traversal reaches it by being passed on here.
        // Without a model the message still counts as handled.
        if (action && g->model)
            g->model->traverse(*action);
        return 1;
    }
    return eObject::handler(self, msg);
}

// --- Angles ---------------------------------------------------------------------------

int16_t eUIDirectionArrow::toUnits(float radians)
{
    // Through int32, then wrapped: half a turn is 32768.0 in single
    // precision, which wraps to -32768.
    return int16_t(uint16_t(uint32_t(eFloatToInt(radians * kRadToUnits))));
}

int16_t eUIDirectionArrow::turn(int16_t current, int16_t desired)
{
    // The difference wraps to 16 bits, which picks the shorter arc. From 32000 to -32000 it is
    // 1536, not -64000: the step gives 32910, stored as -32626, and the next call, 626 away, lands
    // on -32000. Exactly half a turn wraps to -32768 and so turns downwards.
    const int16_t d = int16_t(uint16_t(uint32_t(desired) - uint32_t(current)));
    if (d > -MAX_STEP && d < MAX_STEP)
        return desired;
    const int step = d >= 0 ? MAX_STEP : -MAX_STEP;
    return int16_t(uint16_t(uint32_t(current) + uint32_t(step)));
}

// --- Lifecycle ----------------------------------------------------------------------------

void eUIDirectionArrow::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    loadAndAttach();
    // The flag keeps a second begin() from adding the callback twice.
    if (eApplication::_Current && !registered)
    {
        eApplication::_Current->addPostUpdateCallback(this);
        registered = true;
    }
    removeProxy();
    drawProxy = new eDrawProxy(this, false, true);
    drawProxy->setName(eString("eUIDirectionArrow drawProxy"));
    proxy = drawProxy.get();
    if (eGroup* group = theUIManager.getUIGroup(a, false))
        group->attachChild(drawProxy.get(), -1);
}

void eUIDirectionArrow::loadAndAttach()
{
    eRef<eRefCounter> loaded = theFactory.clone(fxName, &loadFxObjectProxy);
    if (!loaded || !loaded->instanceOf(&eNode::_TypeInfo))
        error("effect object '%s' not found.", fxName.c_str());
    model = static_cast<eNode*>(loaded.get());
    turnCollisionOff(model.get(), false, false);
    eNode* rot = findNodeByNameAndType(model.get(), rotName, &eTransform::_TypeInfo);
    if (!rot)
        error("eTransform '%s' not found.", rotName.c_str());
    rotNode = static_cast<eTransform*>(rot);

    eNode* cam = findNodeByNameAndType(model.get(), eString("Camera01"), &eCamera::_TypeInfo);
    eCamera* camera = cam ? static_cast<eCamera*>(cam) : nullptr;
    if (camera && camera->getTarget())
    {
        eTransform* target = camera->getTarget();
        eye = camera->getLocalPos();
        lookAt = positionInModel(target);
        fovY = camera->getCurrentFovY() * 57.29578f;
        // Detaching comes after the reads above, because positionInModel() needs the target's
        // parents. Both nodes stay if either has children, which would otherwise leave the model
        // with them.
        if (!hasChildren(camera) && !hasChildren(target))
        {
            if (camera->parent)
                camera->detach();
            if (target->parent)
                target->detach();
        }
    }
    else
    {
        eye = ePoint3(0.0f, -1000.0f, 300.0f);
        lookAt = ePoint3(0.0f, 0.0f, 0.0f);
        fovY = 60.0f;
    }
    model->setName(eString("eUIDirectionArrow.root"));
    updateModel();
}

void eUIDirectionArrow::restart()
{
    shown = true;
    targetActor = nullptr;
    // Wraps to -32768, which postUpdate() turns into a rotation of 0. The model itself takes this
    // pose at the next postUpdate().
    currentUnits = toUnits(kPi);
    currentAngle = kPi;
}

void eUIDirectionArrow::end(Actor* a, State* s)
{
    unregister();
    removeProxy();
    Gadget::end(a, s);
}

void eUIDirectionArrow::unregister()
{
    if (registered && eApplication::_Current)
        eApplication::_Current->removePostUpdateCallback(this);
    registered = false;
}

void eUIDirectionArrow::removeProxy()
{
    eDrawProxy::discard(drawProxy);
    proxy = nullptr;
}

// --- Turning and drawing ------------------------------------------------------------------

void eUIDirectionArrow::setTarget(Actor* target)
{
    targetActor = target;
}

Actor* eUIDirectionArrow::getTarget() const
{
    // The reference is kept while the actor has no parent, so the target counts again if it is put
    // back.
    Actor* t = targetActor.get();
    return t && t->parent ? t : nullptr;
}

void eUIDirectionArrow::postUpdate()
{
    // Without a usable target, or with lookForward set, the arrow heads back to pi, its rest pose,
    // by the same limited steps. This goes on while the arrow is hidden.
    float desired = kPi;
    Actor* target = getTarget();
    if (target && !lookForward && actor)
    {
        const ePoint3 p = actor->getSRP().inverse() * target->getPos();
        // x comes first, so the bearing is measured from the y axis: a target at (0, 5) gives 0,
        // one at (5, 0) gives pi / 2, or 16384 units.
        desired = std::atan2(p.x, p.y);
    }
    currentUnits = turn(currentUnits, toUnits(desired));
    currentAngle = float(currentUnits) * kPi / 32768.0f;
    // The sum below lies in 0 to 65535: -32768 gives 0, and a bearing of 0 gives 32768, half a
    // turn.
    if (rotNode)
    {
        // pi + currentAngle, in whole units.
        const int units = int(currentUnits) + 32768;
        rotNode->setRot(eQuat(eAxisAngle(ePoint3(0.0f, 0.0f, 1.0f), units, true)));
    }
    updateModel();
}

// The model is drawn outside the scene, which would carry its transforms
// into world space: it is brought up to date here.
void eUIDirectionArrow::updateModel()
{
    if (!model)
        return;
    eScene* scene = eScene::current();
    model->update(scene ? scene->getAnimate() : nullptr, 0.0f, 0.0f, nullptr, false);
}

void eUIDirectionArrow::draw(eDrawContext* dc)
{
    // The depth buffer holds the scene's depths, from another camera and
    // projection: left in place it cuts the arrow wherever the scene behind
    // it is nearer to its own camera, so it is cleared for the arrow.
    if (shown && model)
        drawModel(dc, model.get(), fovY, eye, lookAt, clipMin, clipMax, true);
}
