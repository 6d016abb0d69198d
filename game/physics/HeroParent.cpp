#include "game/physics/HeroParent.h"

#include "game/shell/GameApplication.h"
#include "script/actor/Actor.h"

E_TYPE_IMPL(eHeroParent, Gadget, 0x2cde, TYPE_CLASS, &eObject::handler, nullptr, 0)

// The game application hands a hero's declared child to its carrier.
void installHeroParent()
{
    eGameApplication::_Hooks.setHeroParentChild = [](Actor* hero, Actor* c) {
        Gadget* g = hero ? hero->findGadget(&eHeroParent::_TypeInfo) : nullptr;
        if (!g)
            return false;
        static_cast<eHeroParent*>(g)->setChild(c);
        return true;
    };
}

eHeroParent::eHeroParent() : child(nullptr) {}

eHeroParent::~eHeroParent()
{
    setChild(nullptr);
}

void eHeroParent::setChild(Actor* actor)
{
    if (actor == child)
        return;
    if (actor)
        actor->addRef();
    if (child)
        child->release();
    child = actor;
}
