#include "game/camera/SlowMotionCtrl.h"

#include "engine/anim/Animate.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/Quat.h"
#include "game/shell/GameApplication.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"

#include <algorithm>
#include <cmath>

E_TYPE_IMPL(eSlowMotionCtrl, Gadget, 0x06082219, TYPE_CLASS, eSlowMotionCtrl::handler, nullptr, 0)

eSlowMotionCtrl theSlowMotionCtrl;

eSlowMotionCtrl::eSlowMotionCtrl() { setName("theSlowMotionCtrl"); }

eSlowMotionCtrl::~eSlowMotionCtrl()
{
    if (registered && eApplication::_Current)
        eApplication::_Current->removePostUpdateCallback(this);
}

int eSlowMotionCtrl::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        enumMethod<&eSlowMotionCtrl::leaderDied>(e, "leaderDied", t);
        enumMethod<&eSlowMotionCtrl::stopTrackingEnemy>(e, "stopTrackingEnemy", t);
        enumMethod<&eSlowMotionCtrl::showDeadFrames>(e, "showDeadFrames", t);
        enumMethod<&eSlowMotionCtrl::isTrackingEnemy>(e, "isTrackingEnemy", t);
        enumMethod<&eSlowMotionCtrl::setSlowDownFactor>(e, "setSlowDownFactor", t);
        e->enumMsg("startTrackingEnemy", &Actor::_TypeInfo);
    }
    else if (self && msg->equals("startTrackingEnemy") && msg->instanceOf(&eRefMsg::_TypeInfo))
    {
        eRefCounter* v = static_cast<eRefMsg*>(msg)->getParam();
        static_cast<eSlowMotionCtrl*>(self)->trackedEnemy =
            v && v->instanceOf(&Actor::_TypeInfo) ? static_cast<Actor*>(v) : nullptr;
        return 1;
    }
    return eObject::handler(self, msg);
}

void eSlowMotionCtrl::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    if (eApplication::_Current && !registered)
    {
        eApplication::_Current->addPostUpdateCallback(this);
        registered = true;
    }
}

void eSlowMotionCtrl::end(Actor* a, State* s)
{
    if (registered && eApplication::_Current)
        eApplication::_Current->removePostUpdateCallback(this);
    registered = false;
    Gadget::end(a, s);
}

void eSlowMotionCtrl::restart()
{
    leaderDead = false;
    timeSinceLeaderDied = 0.0f;
    trackedEnemy = nullptr;
    slowDownFactor = 1.0f;
}

void eSlowMotionCtrl::startTrackingEnemy(Actor* enemy) { trackedEnemy = enemy; }
void eSlowMotionCtrl::stopTrackingEnemy() { trackedEnemy = nullptr; }

bool eSlowMotionCtrl::isTrackingEnemy()
{
    if (trackedEnemy && trackedEnemy->getRefCount() == 1)
        trackedEnemy = nullptr;
    return trackedEnemy != nullptr;
}

void eSlowMotionCtrl::showDeadFrames(int n)
{
    if (eApplication::_Current)
        eApplication::_Current->setNumDeadFrames(n);
}

void eSlowMotionCtrl::postUpdate()
{
    eScene* scene = eScene::current();
    update(scene && scene->getAnimate() ? scene->getAnimate()->getDelta() : 1.0f);
}

void eSlowMotionCtrl::update(float dt)
{
    float rate = 1.0f;
    eGameApplication* game = dynamic_cast<eGameApplication*>(eApplication::_Current);
    Actor* hero = game ? game->getHero() : nullptr;
    // Without a hero there is no distance to measure.
    if (isTrackingEnemy() && hero)
    {
        // A point 170 units up in the enemy's own frame.
        const ePoint3 p = trackedEnemy->localSRP.position + trackedEnemy->localSRP.rotation * ePoint3(0.0f, 0.0f, 170.0f);
        const ePoint3& h = hero->localSRP.position;
        const float dx = p.x - h.x, dy = p.y - h.y;
        const float d = std::sqrt(dx * dx + dy * dy);
        if (d < 500.0f)
            rate *= std::max(d, 200.0f) / 500.0f;
    }
    if (leaderDead)
    {
        timeSinceLeaderDied += dt;
        rate *= std::exp(-timeSinceLeaderDied / 30.0f);
    }
    rate *= slowDownFactor;
    if (!(rate >= kMinSlowRate))
        rate = kMinSlowRate;
    if (eApplication::_Current)
        eApplication::_Current->setSlowRate(rate);
}
