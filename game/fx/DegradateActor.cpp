/*
 * Shows or hides, or enables or disables, an actor by its distance from the observer. begin
 * registers the gadget for the application's post-update callback and end removes it; in between,
 * postUpdate repeats the test at each call while checking is on. checking starts off, and restart
 * turns it on.
 */
#include "game/fx/DegradateActor.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/scene/Observer.h"
#include "engine/script/actor/Actor.h"

E_TYPE_IMPL(eDegradateActor, Gadget, 0xfab1234, TYPE_CLASS, &eDegradateActor::handler, nullptr, 0)

eDegradateActor::eDegradateActor() : distant(5000.0f), checking(false), useVisible(false) {}

eDegradateActor::~eDegradateActor()
{
    // Covers a gadget destroyed without end. The comparison with the current application avoids a
    // call through a pointer to one that has been replaced.
    if (registeredWith && registeredWith == eApplication::_Current)
        registeredWith->removePostUpdateCallback(this);
}

int eDegradateActor::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumAutoFProp3("distant", E_OFFSETOF(eDegradateActor, distant), 5000.0f);
            e->enumMsg("disableDegradation", nullptr);
            e->enumMsg("enableDegradation", nullptr);
            e->enumAutoBProp3("useVisible", E_OFFSETOF(eDegradateActor, useVisible), false);
        }
        return eObject::handler(self, msg);
    }
    // The two commands need an object, so a null self falls through to the base handler; the enum
    // branch above does not read self.
    if (self)
    {
        eDegradateActor* d = static_cast<eDegradateActor*>(self);
        if (msg->equals("disableDegradation"))
        {
            d->disableDegradation();
            return 1;
        }
        if (msg->equals("enableDegradation"))
        {
            d->enableDegradation();
            return 1;
        }
    }
    return eObject::handler(self, msg);
}

void eDegradateActor::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    if (eApplication::_Current && !registeredWith)
    {
        registeredWith = eApplication::_Current;
        registeredWith->addPostUpdateCallback(this);
    }
}

void eDegradateActor::end(Actor* a, State* s)
{
    if (registeredWith && registeredWith == eApplication::_Current)
        registeredWith->removePostUpdateCallback(this);
    registeredWith = nullptr;
    Gadget::end(a, s);
}

void eDegradateActor::restart()
{
    checking = true;
}

void eDegradateActor::postUpdate()
{
    if (!checking || !actor || !eApplication::_Current)
        return;
    eObserver* observer = eApplication::_Current->getObserver();
    if (!observer)
        return;
    // A distance equal to distant still counts as near: with the default, 5000 keeps the actor on
    // and 5001 turns it off.
    const bool near = (actor->getPos() - observer->getPos()).length() <= distant;
    if (useVisible)
        actor->setVisible(near);
    else
        actor->setEnable(near);
}
