// eGroupInfo: an enemy's tuning for the group manager, held as script
// properties: whether it may receive attack and goto coins, its attack
// range, the attack quota of its group and the zones of the position
// search. It does nothing itself; the manager reads the fields directly
// (finding the gadget by the index it resolved on the first enemy), and
// copies canAttack, canGoto and attackRng once, when the enemy registers.
#pragma once

#include "engine/core/Gadget.h"

class eGroupInfo : public Gadget
{
    E_TYPE(eGroupInfo)
    E_HANDLER(eGroupInfo)
public:
    eGroupInfo();
    ~eGroupInfo() override;

    void update(eAnimate*) override {}
    // Every property back to its default, whatever the script set.
    void restart() override;

    bool canAttack;
    bool canGoto;
    float attackRng;
    int32_t maxToAttack;
    int32_t maxToGoto; // a script value; nothing native reads it
    bool findGoodShotPos;
    float surroundZone;
    float closeZone;
    float minDistToNextPos;
    float maxDistToNextPos;
};

extern unsigned int eGroupInfo_ClassID;
