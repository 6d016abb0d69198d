/*
 * Stands in front of up to MAX_FACTORIES egg factories and passes requests on to them. Handing out
 * eggs goes through the one chosen by setIndex, while taking eggs back and anything about
 * collision boxes goes to all the filled slots, since eggs of a factory chosen earlier may still
 * be in flight.
 */
#include "game/combat/projectiles/MultiEggsFactory.h"

#include "engine/core/Box.h"
#include "engine/core/MathUtil.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"

#include <cstdio>

E_TYPE_IMPL(eMultiEggsFactory, eEggsNotStatic, 0x3EF00000, TYPE_CLASS, eMultiEggsFactory::handler, nullptr, 0)

eMultiEggsFactory::eMultiEggsFactory() : _current(nullptr), _index(0)
{
    for (eEggsFactory*& f : _factories)
        f = nullptr;
}

int eMultiEggsFactory::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            for (int i = 0; i < MAX_FACTORIES; ++i)
            {
                // The names live as long as the class: the enumeration
                // keeps them.
                static char names[MAX_FACTORIES][20];
                std::snprintf(names[i], sizeof names[i], "factory%02i", i + 1);
                // Each array slot is offered as a property of its own by computing its offset.
                // Names count from 1 but setIndex counts from 0, so index 0 selects "factory01".
                e->enumAutoGProp3(names[i], int(E_OFFSETOF(eMultiEggsFactory, _factories) + i * sizeof(eEggsFactory*)),
                                  &eEggsFactory::_TypeInfo);
            }
            e->enumMsg("setIndex", &eFloat::_TypeInfo);
        }
        return eEggsFactory::handler(self, msg);
    }
    eMultiEggsFactory* f = self ? static_cast<eMultiEggsFactory*>(static_cast<Gadget*>(self)) : nullptr;
    if (f && msg->equals("setIndex"))
    {
        float v = 0.0f;
        eGetMessageNumber(msg, v);
        f->setIndex(eFloatToInt(v));
        return 1;
    }
    return eEggsFactory::handler(self, msg);
}

void eMultiEggsFactory::begin(Actor* a, State* s)
{
    eEggsNotStatic::begin(a, s);
    // No factory is chosen until setIndex or restart runs; until then getNextEgg gives null and
    // hasFreeSlot false.
    _current = nullptr;
}

void eMultiEggsFactory::end(Actor* a, State* s)
{
    eEggsNotStatic::end(a, s);
}

int eMultiEggsFactory::getStatus(const eString& name, eObject* argument)
{
    if (name == "isFreeEgg")
        return _current && _current->hasFreeSlot() ? 1 : 0;
    return eEggsNotStatic::getStatus(name, argument);
}

void eMultiEggsFactory::restart()
{
    eEggsNotStatic::restart();
    setIndex(0);
}

void eMultiEggsFactory::setIndex(int i)
{
    // The index may come from a script or a peer: one outside the members
    // would read past them.
    if (i < 0 || i >= MAX_FACTORIES)
        return;
    _index = i;
    // An empty slot is a valid choice and leaves _current null, so no eggs are handed out. An
    // index out of range keeps the previous choice.
    _current = _factories[i];
}

void eMultiEggsFactory::loadEggs(State*)
{
    // This factory has no eggs of its own; they belong to the members.
    maxEggs = 0;
}

Actor* eMultiEggsFactory::getNextEgg()
{
    return _current ? _current->getNextEgg() : nullptr;
}

bool eMultiEggsFactory::hasFreeSlot()
{
    return _current && _current->hasFreeSlot();
}

bool eMultiEggsFactory::markEggAsFree(Actor* egg, bool isFree)
{
    // Asks the members in turn and stops at the first that accepts the egg, because _current may
    // have changed since it was handed out.
    for (eEggsFactory* f : _factories)
        if (f && f->markEggAsFree(egg, isFree))
            return true;
    return false;
}

void eMultiEggsFactory::createBulletALBoxes(AxisListEntryRequest* request)
{
    for (eEggsFactory* f : _factories)
        if (f)
            f->createBulletALBoxes(request);
}

bool eMultiEggsFactory::getEggALBoxBoxTo(eBox3& box)
{
    // The caller's box is overwritten even when no member has one, so it means something only if
    // the result is true.
    box = eBox3(ePoint3(1.0f, 0.0f, 0.0f), ePoint3(0.0f));
    bool any = false;
    for (eEggsFactory* f : _factories)
    {
        eBox3 b;
        if (f && f->getEggALBoxBoxTo(b))
        {
            box.extendBy(b);
            any = true;
        }
    }
    return any;
}
