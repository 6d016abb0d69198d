// eTouchSensor: a group that turns contact messages into actions. Contact
// code sends "touch", "untouch", "tavik_stepped_onto" and "tavik_stepped_out"
// to the node that was touched, and every node passes these on to its parent,
// so they climb the tree until a node answers them. A touch sensor placed
// above touchable geometry answers them by running one action table per
// event, with the sender of the message as the invoker.
#pragma once

#include "engine/core/EventSys.h"
#include "engine/scene/Group.h"

class eTouchSensor : public eGroup
{
    E_TYPE(eTouchSensor)
    E_HANDLER(eTouchSensor)
public:
    enum EventTypeEnum
    {
        TOUCH = 0,
        UNTOUCH = 1,
        STEPPED_ONTO = 2,
        STEPPED_OUT = 3,
        NUM_EVENTS = 4
    };
    static const char* const _EventsName[NUM_EVENTS];

    eTouchSensor();
    eTouchSensor(eTouchSensor& source, eCloner& cloner);
    ~eTouchSensor() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    void restart(eAnimate* clock) override;

    // Runs the event's table with the message's sender as the invoker.
    int exec(int eventType, eMsg* msg);

    unsigned char active; // 0: the four events pass by; not archived
    eActionTable actions[NUM_EVENTS];
};

extern unsigned int eTouchSensor_ClassID;
