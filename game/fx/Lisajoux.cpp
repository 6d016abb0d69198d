/*
 * Flies particle emitters along trigonometric curves from an anchor to a goal. begin clones the
 * effect into a ring of instances and registers for the post-update callback. attachTo takes the
 * instance at next, sets its weight to 1 and shows its carriers; postUpdate moves them from then
 * on and sets the weight back to 0 when the flight is over, which is the value it tests to skip a
 * resting instance. begin has to run before attachTo finds anything to start, and end drops both
 * the instances and the registration.
 */
#include "game/fx/Lisajoux.h"

#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Factory.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/core/Random.h"
#include "game/fx/ParticleEmiter.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScenePasses.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"

#include <cmath>

E_TYPE_IMPL(eLisajoux, Gadget, 0x3bebd8fa, TYPE_CLASS, &eLisajoux::handler, nullptr, 0)

namespace
{
const float kPi = 3.14159265f;

// The world position of a node that may not be a transform.
bool worldPosition(eNode* n, ePoint3& out)
{
    // A null node and a node of another type both give false and leave out untouched, so
    // postUpdate can try a second candidate with the same variable.
    if (!n || !n->instanceOf(&eTransform::_TypeInfo))
        return false;
    out = static_cast<eTransform*>(n)->getPos();
    return true;
}
} // namespace

// handler repeats these defaults when it lists the properties, so a change here has to be made
// there as well.
eLisajoux::eLisajoux()
    : particleName("eLisajoux particle name is invalid"), numCurveXforms(2), numCurves(3), rx(48.0f), ry(48.0f),
      rz(48.0f), goUp(0.0f), timeScale(4.0f), scale(1.0f), timeBase(TIME_SQUARE), next(0)
{
}

eLisajoux::~eLisajoux()
{
    // The application holds this gadget as a callback, so the entry must go before the object
    // does. An application that is no longer the current one is left alone.
    if (registeredWith && registeredWith == eApplication::_Current)
        registeredWith->removePostUpdateCallback(this);
}

int eLisajoux::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumMsg("attachTo", &eTransform::_TypeInfo);
            e->enumMsg("setTarget", &Actor::_TypeInfo);
            e->enumAutoSProp3("particleName", E_OFFSETOF(eLisajoux, particleName),
                              "eLisajoux particle name is invalid");
            e->enumAutoIProp3("numCurveXforms", E_OFFSETOF(eLisajoux, numCurveXforms), 2);
            e->enumAutoIProp3("numCurves", E_OFFSETOF(eLisajoux, numCurves), 3);
            e->enumAutoFProp3("rx", E_OFFSETOF(eLisajoux, rx), 48.0f);
            e->enumAutoFProp3("ry", E_OFFSETOF(eLisajoux, ry), 48.0f);
            e->enumAutoFProp3("rz", E_OFFSETOF(eLisajoux, rz), 48.0f);
            e->enumAutoFProp3("goUp", E_OFFSETOF(eLisajoux, goUp), 0.0f);
            e->enumAutoFProp3("timeScale", E_OFFSETOF(eLisajoux, timeScale), 4.0f);
            e->enumAutoFProp3("scale", E_OFFSETOF(eLisajoux, scale), 1.0f);
            e->enumAutoIProp3("timeBase", E_OFFSETOF(eLisajoux, timeBase), TIME_SQUARE);
            e->enumIConst("TIME_LINEAR", TIME_LINEAR);
            e->enumIConst("TIME_SQUARE", TIME_SQUARE);
            e->enumIConst("TIME_SINF", TIME_SINF);
        }
        return eObject::handler(self, msg);
    }
    if (self && msg->instanceOf(&eRefMsg::_TypeInfo))
    {
        eLisajoux* l = static_cast<eLisajoux*>(self);
        eRefCounter* v = static_cast<eRefMsg*>(msg)->getParam();
        if (msg->equals("attachTo"))
        {
            if (v && v->instanceOf(&eTransform::_TypeInfo))
                l->attachTo(static_cast<eTransform*>(v));
            // The message counts as handled even when the parameter is null or no transform; no
            // curve is started then.
            return 1;
        }
        if (msg->equals("setTarget"))
        {
            // Anything but an Actor clears the target, and postUpdate then falls back to
            // theMPGame.leader.
            l->setTarget(v && v->instanceOf(&Actor::_TypeInfo) ? static_cast<Actor*>(v) : nullptr);
            return 1;
        }
    }
    return eObject::handler(self, msg);
}

eParticleEmiter* eLisajoux::emiterOf(eTransform* carrier)
{
    // Looking at index 0 is enough because begin attaches the particle copy as the template's only
    // child. Callers must expect null: the asset may be absent or a node of another kind.
    eNode* first = carrier && carrier->children.count > 0 ? carrier->children[0].get() : nullptr;
    return first && first->instanceOf(&eParticleEmiter::_TypeInfo) ? static_cast<eParticleEmiter*>(first) : nullptr;
}

void eLisajoux::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    target = nullptr;
    // A second begin without an end keeps the pool; building it again would hang another set of
    // carriers in the group.
    if (instances.count > 0)
        return;
    // The pool's size is the divisor that picks the next instance: an empty
    // pool could never start one.
    if (numCurves < 1)
        error("numCurves is %i; at least one curve is needed", numCurves);

    eScene* scene = eScene::current();
    const eString groupName = eString("lisajoux: ") + a->getName() + " / " + getName();
    eNode* found = scene ? findNode(scene, groupName) : nullptr;
    if (found && found->instanceOf(&eGroup::_TypeInfo))
        group = static_cast<eGroup*>(found);
    else
    {
        group = new eGroup();
        group->setName(groupName);
        if (scene)
            scene->attachChild(group.get(), -1);
    }

    // The asset stays private to this gadget; every carrier gets its own copy.
    eRef<eRefCounter> asset = theFactory.clone(particleName, &loadArchive);
    eRef<eTransform> carrierTemplate = new eTransform();
    carrierTemplate->setName(eString("Lisajous"));
    // If the asset does not load or is not a node, the template stays childless: the carriers
    // still exist and move, but emiterOf gives null for them.
    if (asset && asset->instanceOf(&eNode::_TypeInfo))
    {
        eCloner cloner;
        eRef<eNode> particle = static_cast<eNode*>(cloner.cloneObject(asset.get()));
        carrierTemplate->attachChild(particle.get(), -1);
    }

    const ePoint3 at = a->getPos();
    for (int i = 0; i < numCurves; ++i)
    {
        eRef<eLisajouxInstace> inst = new eLisajouxInstace();
        instances.add(inst);
        // The defaults give 3 instances of 2 carriers, so six clones of the template. The index k
        // matters later: lisajouxFunction uses it to set the carriers of one instance apart.
        for (int k = 0; k < numCurveXforms; ++k)
        {
            eCloner cloner;
            eRef<eTransform> carrier = static_cast<eTransform*>(cloner.cloneObject(carrierTemplate.get()));
            carrier->localSRP.position = at;
            carrier->localSRP.scale = scale;
            compileScene(carrier.get());
            inst->transforms.add(carrier);
            group->attachChild(carrier.get(), -1);
        }
        inst->weight = 0.0f;
    }
    if (eApplication::_Current && !registeredWith)
    {
        registeredWith = eApplication::_Current;
        registeredWith->addPostUpdateCallback(this);
    }
}

void eLisajoux::end(Actor* a, State* s)
{
    instances.empty();
    if (registeredWith && registeredWith == eApplication::_Current)
        registeredWith->removePostUpdateCallback(this);
    // Clearing the pointer lets a later begin register again and leaves the destructor nothing to
    // remove.
    registeredWith = nullptr;
    Gadget::end(a, s);
}

void eLisajoux::restart()
{
    next = 0;
    eAnimate* clock = actor ? actor->getAnimate() : nullptr;
    for (eRef<eLisajouxInstace>& inst : instances)
    {
        for (eRef<eTransform>& c : inst->transforms)
        {
            if (eParticleEmiter* e = emiterOf(c.get()))
                e->restart(clock);
            // Both bits are cleared on the node itself; attachTo switches the carriers on again
            // with setEnable.
            c->flags &= ~(eNode::ENABLED | eNode::ENABLED_ON_RESTART);
        }
        inst->weight = 0.0f;
    }
}

void eLisajoux::attachTo(eTransform* t)
{
    if (instances.count == 0 || !t)
        return;
    // With three instances the calls take 0, 1, 2, 0: the fourth call takes over the first
    // instance even if it is still running.
    eLisajouxInstace* inst = instances[next].get();
    next = (next + 1) % instances.count;
    inst->anchor = t;
    const ePoint3 at = computeWorldSRP(t).position;
    for (eRef<eTransform>& c : inst->transforms)
    {
        if (eParticleEmiter* e = emiterOf(c.get()))
            e->restartThenPlay();
        // Weight, time and phase belong to the instance, not to the carrier. Each pass writes them
        // again, so the phase drawn last is the one all its carriers share.
        inst->weight = 1.0f;
        inst->time = 0.0f;
        inst->phase = 360.0f * eRnd::ranf();
        c->localSRP.position = at;
    }
    // Enabled in a second loop, when every carrier already stands at the new anchor; otherwise one
    // could show up where its last flight ended.
    for (eRef<eTransform>& c : inst->transforms)
        c->setEnable(true);
}

// Each component is a sine, a cosine or a product of two, so it stays within -1 to 1 and the
// caller scales it by rx, ry and rz. For t, k and q all 0 the result is (0, 1, 0), so a curve need
// not start at its centre.
ePoint3 eLisajoux::lisajouxFunction(float t, float k, float q)
{
    const float qr = q * kPi / 180.0f;
    const float x = std::cos(t * 3.14f / 95.0f) * std::sin(t * 3.14f / 30.0f + k * kPi + q);
    const float y = std::cos(t * 3.14f / 80.0f - k * (k * kPi + qr)) * std::cos(t * 3.14f / 70.0f + k * kPi + qr);
    const float z = std::sin(t * 3.14f / 200.0f + k * kPi / 12.0f);
    return ePoint3(x, y, z);
}

void eLisajoux::postUpdate()
{
    ePoint3 goal;
    // With neither a target nor a leader nothing advances, not even flights that use goUp; they go
    // on from the same curve time once a position is found.
    if (!worldPosition(target.get(), goal) && !worldPosition(theMPGame.leader, goal))
        return;
    goal.z += 30.0f;
    eScene* scene = eScene::current();
    const float dt = scene ? scene->getAnimate()->getDelta() : 1.0f;
    for (eRef<eLisajouxInstace>& ref : instances)
    {
        eLisajouxInstace* inst = ref.get();
        if (inst->weight == 0.0f)
            continue;
        // With timeScale 4 and a delta of 1, time reaches 52 in the 13th frame, where p first
        // passes 1, and 204 in the 51st, where p first passes 4.
        inst->time += timeScale * dt;
        float p = inst->time / 50.0f;
        if (inst->finishing)
        {
            // After arrival the carriers are no longer moved. Time only counts on, which leaves
            // particles already emitted a while to live before the carriers are switched off.
            if (p > 4.0f)
            {
                for (eRef<eTransform>& c : inst->transforms)
                    c->setEnable(false);
                inst->weight = 0.0f;
            }
            continue;
        }
        ePoint3 g = goal;
        const ePoint3 anchorAt = inst->anchor ? inst->anchor->getPos() : ePoint3(0.0f);
        // A positive goUp replaces the goal by a point straight above the anchor, so the sparks
        // rise instead of flying to the target.
        if (goUp > 0.0f)
            g = anchorAt + ePoint3(0.0f, 0.0f, goUp);
        if (p >= 1.0f)
        {
            for (eRef<eTransform>& c : inst->transforms)
                if (eParticleEmiter* e = emiterOf(c.get()))
                    e->finishEmit();
            inst->finishing = true;
            // Cutting p to 1 makes b equal 1 in every mode, so the carriers land on g; an uncut
            // 1.04 squared would overshoot to about 1.08.
            p = 1.0f;
        }
        else
            inst->finishing = false;
        // Halfway, at p = 0.5, b is 0.5 linear, 0.25 squared (slow start) and about 0.71 with the
        // sine (fast start). An unknown timeBase acts as linear.
        float b = p;
        if (timeBase == TIME_SQUARE)
            b = p * p;
        else if (timeBase == TIME_SINF)
            b = std::sin(p * 90.0f * kPi / 180.0f);
        for (int k = 0; k < inst->transforms.count; ++k)
        {
            const ePoint3 l = lisajouxFunction(inst->time, float(k), inst->phase);
            // The swing is centred 32 above the anchor and loses its share as b grows, while the
            // goal gains the same share.
            const ePoint3 c = anchorAt + ePoint3(rx * l.x, ry * l.y, 32.0f + rz * l.z);
            inst->transforms[k]->localSRP.position = c * (1.0f - b) + g * b;
        }
    }
}
