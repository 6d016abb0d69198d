#include "game/combat/throwers/PowerArrowGadget.h"

#include "engine/anim/Animate.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Factory.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Group.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"

#include <cmath>

E_TYPE_IMPL(ePowerArrowGadget, Gadget, 0xfab13333, TYPE_CLASS, ePowerArrowGadget::handler, nullptr, 0)

ePowerArrowGadget::ePowerArrowGadget() : timer(0.0f), registered(false) {}

ePowerArrowGadget::~ePowerArrowGadget()
{
    if (registered && eApplication::_Current)
        eApplication::_Current->removePostUpdateCallback(this);
}

int ePowerArrowGadget::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumMsg("showPowerArrow", nullptr);
            e->enumMsg("hidePowerArrow", nullptr);
        }
        return eObject::handler(self, msg);
    }
    if (self && msg->equals("showPowerArrow"))
    {
        static_cast<ePowerArrowGadget*>(static_cast<Gadget*>(self))->showPowerArrow();
        return 1;
    }
    if (self && msg->equals("hidePowerArrow"))
    {
        static_cast<ePowerArrowGadget*>(static_cast<Gadget*>(self))->hidePowerArrow();
        return 1;
    }
    return eObject::handler(self, msg);
}

void ePowerArrowGadget::showPowerArrow()
{
    if (!arrow)
        return;
    // Restarted first: a restart applies the enable-on-restart flag, which
    // the pointer does not carry.
    arrow->restart(nullptr);
    arrow->setEnable(true);
    arrow->setUpdatable(true);
    arrow->setVisible(true);
    arrow->getAnimate()->play(0, 0.0f, 0.0f, 0.0f);
    // A pointer that stood still has become terminal, which its restart
    // skips: its track is set going here.
    arrow->resume();
    timer = 0.0f;
}

void ePowerArrowGadget::hidePowerArrow()
{
    if (arrow)
        arrow->setEnable(false);
}

void ePowerArrowGadget::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    eScene* scene = eScene::current();

    // The pointer lives in the current scene; without one there is none.
    if (!scene)
        return;
    // One switch per gadget name holds the pointer in the scene.
    const eString switchName = eString("#eMultiTargetThrower_PowerArrowStaticSwitch_") + name;
    eNode* found = findNodeByNameAndType(scene, switchName, &eStaticSwitch::_TypeInfo);
    eGroup* holder = found ? static_cast<eGroup*>(found) : new eStaticSwitch(switchName, nullptr);
    if (!found)
        scene->attachChild(holder, -1);

    eRef<eRefCounter> model = theFactory.clone(eString("pointer.ar"), &loadObjectProxy);
    eRef<eNode> made = Actor::load("?simulated actor powerArrow {} ");
    arrow = made && made->instanceOf(&Actor::_TypeInfo) ? static_cast<Actor*>(made.get()) : nullptr;
    if (!arrow)
        return;
    if (model && model->instanceOf(&eNode::_TypeInfo))
    {
        eNode* m = static_cast<eNode*>(model.get());
        m->setName(eString("powerArrow"));
        arrow->attachChild(m, -1);
    }
    eEnvironment* env = new eEnvironment(eString("UntitledEnvironment"));
    holder->attachChild(env, -1);
    env->attachChild(arrow.get(), -1);

    // One still-held track of 30 frames, played from its start and paused
    // until the pointer is shown.
    eAnimate* clock = arrow->getAnimate();
    clock->tracks.empty();
    clock->tracks.add(eRef<eTrack>(new eTrack(eString("default"), 0.0f, 30.0f, ANIM_ONCE)));
    clock->play(0, 0.0f, 0.0f, 0.0f);
    arrow->pause();

    arrow->setInitialSRP(eSRP(eCtorIDENTITY));
    arrow->enableSRPInheritance(false);
    arrow->setVisible(false);
    arrow->setEnable(false);
    // A level restart enables every node that asks for it; the pointer
    // stays off until it is shown, or it would stand at the origin.
    arrow->flags &= ~unsigned(eNode::ENABLED_ON_RESTART);

    if (eApplication::_Current && !registered)
    {
        eApplication::_Current->addPostUpdateCallback(this);
        registered = true;
    }
}

void ePowerArrowGadget::end(Actor* a, State* s)
{
    if (arrow)
    {
        arrow->detach();
        arrow = nullptr;
    }
    if (registered && eApplication::_Current)
        eApplication::_Current->removePostUpdateCallback(this);
    registered = false;
    Gadget::end(a, s);
}

void ePowerArrowGadget::restart()
{
    Gadget::restart();
    timer = 0.0f;
    if (arrow)
        arrow->setVisible(false);
}

void ePowerArrowGadget::postUpdate()
{
    if (!arrow || !arrow->isEnabled() || !actor)
        return;
    // Half of the remaining turn towards the owner each frame, along the
    // shorter way: the owner's rotation is negated when the two are stored
    // in opposite hemispheres.
    const eQuat a = arrow->worldSRP.rotation;
    const eQuat o = actor->worldSRP.rotation;
    const float dot = a.x * o.x + a.y * o.y + a.z * o.z + a.w * o.w;
    const float s = dot >= 0.0f ? 0.5f : -0.5f;
    eQuat q(0.5f * a.x + s * o.x, 0.5f * a.y + s * o.y, 0.5f * a.z + s * o.z, 0.5f * a.w + s * o.w);
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (len != 0.0f)
        q = eQuat(q.x / len, q.y / len, q.z / len, q.w / len);
    arrow->localSRP = eSRP(q, actor->worldSRP.position, actor->worldSRP.scale);
    arrow->dirtySphBound();
    eScene* scene = eScene::current();
    timer += scene ? scene->getAnimate()->getDelta() : 0.0f;
}
