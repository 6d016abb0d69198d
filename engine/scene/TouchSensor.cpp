/*
 * Runs one of four action tables when a contact message reaches the sensor. The handler finds the
 * message's name in the name table and passes its index to exec, so names, enum values and tables
 * must keep the same order. Messages that match no event, and all messages to an inactive sensor,
 * go on to the group's handler.
 */
#include "engine/scene/TouchSensor.h"

#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/Msg.h"

E_TYPE_IMPL(eTouchSensor, eGroup, 0xFF01, TYPE_CLASS, &eTouchSensor::handler, nullptr, 0)

const char* const eTouchSensor::_EventsName[NUM_EVENTS] = {"touch", "untouch", "tavik_stepped_onto",
                                                            "tavik_stepped_out"};

eTouchSensor::eTouchSensor() : active(1) {}

eTouchSensor::eTouchSensor(eTouchSensor& source, eCloner& cloner) : eGroup(source, cloner), active(source.active)
{
    for (int i = 0; i < NUM_EVENTS; ++i)
        actions[i].cloneFrom(source.actions[i], cloner);
}

eTouchSensor::~eTouchSensor() = default;

eObject* eTouchSensor::clone(eCloner& cloner)
{
    return new eTouchSensor(*this, cloner);
}

void eTouchSensor::restart(eAnimate* clock)
{
    eGroup::restart(clock);
    for (eActionTable& t : actions)
        t.restart();
}

int eTouchSensor::exec(int eventType, eMsg* msg)
{
    actions[eventType].exec(this, msg->sender);
    return 1;
}

int eTouchSensor::handler(eObject* self, eMsg* msg)
{
    eTouchSensor* sensor = static_cast<eTouchSensor*>(self);
    // The index found here is used directly as the table number: "tavik_stepped_onto" is entry 2
    // and runs actions[2].
    if (sensor && sensor->active && !msg->equals("enum"))
        for (int i = 0; i < NUM_EVENTS; ++i)
            if (msg->equals(_EventsName[i]))
                return sensor->exec(i, msg);
    return eGroup::handler(self, msg);
}

void eTouchSensor::serialize(eArchive& ar)
{
    eGroup::serialize(ar);
    // The count is stored ahead of the tables, so a shorter list still loads: with n = 2, tables 0
    // and 1 are read and 2 and 3 are cleared.
    int n = NUM_EVENTS;
    ar << n;
    // Four tables are all there is room for: a longer list is a damaged
    // archive, not one to read past the sensor.
    if (ar.isLoading() && (n < 0 || n > NUM_EVENTS))
        ar.failed();
    for (int i = 0; i < n; ++i)
        actions[i].serialize(ar);
    if (ar.isLoading())
        for (int i = n; i < NUM_EVENTS; ++i)
            actions[i].clear();
}
