/*
 * Declares an enemy's group settings as script properties with their defaults and puts those
 * defaults back on restart.
 */
#include "game/ai/groups/GroupInfo.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Property.h"

E_TYPE_IMPL(eGroupInfo, Gadget, 0x6042840, TYPE_CLASS, &eGroupInfo::handler, nullptr, 0)

// Zero-filled until the script runtime applies the declared defaults.
eGroupInfo::eGroupInfo()
    : canAttack(false), canGoto(false), attackRng(0.0f), maxToAttack(0), maxToGoto(0), findGoodShotPos(false),
      surroundZone(0.0f), closeZone(0.0f), minDistToNextPos(0.0f), maxDistToNextPos(0.0f)
{
}

eGroupInfo::~eGroupInfo() = default;

int eGroupInfo::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        // Each property is bound by its offset in the object, and the last argument is its
        // default. The same values appear in restart, so a change to one must be made in both
        // places.
        e->enumAutoBProp3("canAttack", E_OFFSETOF(eGroupInfo, canAttack), true);
        e->enumAutoBProp3("canGoto", E_OFFSETOF(eGroupInfo, canGoto), true);
        e->enumAutoFProp3("attackRng", E_OFFSETOF(eGroupInfo, attackRng), 0.0f);
        e->enumAutoIProp3("maxToAttack", E_OFFSETOF(eGroupInfo, maxToAttack), 1);
        e->enumAutoIProp3("maxToGoto", E_OFFSETOF(eGroupInfo, maxToGoto), 10);
        e->enumAutoBProp3("findGoodShotPos", E_OFFSETOF(eGroupInfo, findGoodShotPos), false);
        e->enumAutoFProp3("surroundZone", E_OFFSETOF(eGroupInfo, surroundZone), 500.0f);
        e->enumAutoFProp3("closeZone", E_OFFSETOF(eGroupInfo, closeZone), 250.0f);
        e->enumAutoFProp3("minDistToNextPos", E_OFFSETOF(eGroupInfo, minDistToNextPos), 320.0f);
        e->enumAutoFProp3("maxDistToNextPos", E_OFFSETOF(eGroupInfo, maxDistToNextPos), 620.0f);
    }
    return eObject::handler(self, msg);
}

// Resets this gadget's fields only. The manager's copies of canAttack, canGoto and attackRng date
// from registration and do not follow a later change here. The assignments come after the base's
// restart, so they have the last word.
void eGroupInfo::restart()
{
    Gadget::restart();
    canAttack = true;
    canGoto = true;
    attackRng = 0.0f;
    maxToAttack = 1;
    maxToGoto = 10;
    findGoodShotPos = false;
    surroundZone = 500.0f;
    closeZone = 250.0f;
    minDistToNextPos = 320.0f;
    maxDistToNextPos = 620.0f;
}
