// eExtraAlbox: gives an actor a second, large axis-list box, a tall column
// round it (350 each way and 20,000 up and down by default) carried by a
// child group. The character controller asks it whether a PRECIPICE surface
// lies around the actor (checkPrecipice), to tell a drop-off from plain
// ground. The group is disabled and collides with nothing, so no query
// finds the column itself; the box follows the actor every frame.
#pragma once

#include "engine/core/Gadget.h"

class eGroup;
class eALBox;
class ePoint3;

class eExtraAlbox : public Gadget
{
    E_TYPE(eExtraAlbox)
    E_HANDLER(eExtraAlbox)
public:
    eExtraAlbox();
    ~eExtraAlbox() override;

    bool isSimulated() override { return true; }
    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;

    // 2: a PRECIPICE surface within 100 below the feet or above them; 0: one
    // only farther below, or something else met; 1: nothing at all. The
    // column narrows as elapsed grows at the given speed (60 / |speed|
    // seconds to its narrowest, a 70th of its radius).
    int checkPrecipice(float elapsed, float speed);

    eALBox* getBox() const;
    eGroup* getGroup() const { return _group; }

    eGroup* _group; // held by the actor as its child
    float r;        // half width in x and y
    float h;        // half height

private:
    ePoint3 actorPosition() const;
};

extern unsigned int eExtraAlbox_ClassID;
