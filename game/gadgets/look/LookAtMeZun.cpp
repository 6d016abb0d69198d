/*
 * Passes three script messages on to the hero under their own names, along with this gadget, so
 * that the receiver can ask for getLookPoint. begin resolves the node and end lets go of it;
 * between those two the point follows the node's position and rotation, and outside them it is the
 * bare offset.
 */
#include "game/gadgets/look/LookAtMeZun.h"

#include "engine/app/Application.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "game/shell/GameApplication.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"

#include <cstddef>

E_TYPE_IMPL(eLookAtMeZun, Gadget, 0xaff1affc, TYPE_CLASS, eLookAtMeZun::handler, nullptr, 0)

eLookAtMeZun::eLookAtMeZun() : offset(0.0f) {}

eLookAtMeZun::~eLookAtMeZun() = default;

int eLookAtMeZun::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumAutoSProp3("boneName", E_OFFSETOF(eLookAtMeZun, boneName), "");
            e->enumMsg("lookAtMePlease", nullptr);
            e->enumMsg("lookAtMe", nullptr);
            e->enumMsg("stopLooking", nullptr);
            e->enumAutoFProp3("x", E_OFFSETOF(eLookAtMeZun, offset.x), 0.0f);
            e->enumAutoFProp3("y", E_OFFSETOF(eLookAtMeZun, offset.y), 0.0f);
            e->enumAutoFProp3("z", E_OFFSETOF(eLookAtMeZun, offset.z), 0.0f);
        }
        return eObject::handler(self, msg);
    }
    if (self && (msg->equals("lookAtMePlease") || msg->equals("lookAtMe") || msg->equals("stopLooking")))
    {
        eLookAtMeZun* z = static_cast<eLookAtMeZun*>(static_cast<Gadget*>(self));
        eGameApplication* game = dynamic_cast<eGameApplication*>(eApplication::_Current);
        // Without a game application or a hero nothing is sent, but the message still goes on to
        // eObject::handler.
        if (Actor* hero = game ? game->getHero() : nullptr)
            z->sendr(hero, msg->name.c_str(), z);
    }
    return eObject::handler(self, msg);
}

void eLookAtMeZun::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    _node = nullptr;
    if (!a)
        return;
    if (boneName.isEmpty())
        _node = a;
    else
    {
        // The search is limited to eTransform nodes, which the cast below relies on.
        eNode* n = findNodeByNameAndType(a, boneName, &eTransform::_TypeInfo);
        if (!n)
            error("no bone named : '%s'", boneName.c_str());
        _node = static_cast<eTransform*>(n);
    }
}

void eLookAtMeZun::end(Actor* a, State* s)
{
    _node = nullptr;
    Gadget::end(a, s);
}

ePoint3 eLookAtMeZun::getLookPoint() const
{
    if (!_node)
        return offset;
    // A node at (10, 0, 0) turned half round about z with offset (2, 0, 0) gives (8, 0, 0).
    return _node->getPos() + _node->getRot() * offset;
}
