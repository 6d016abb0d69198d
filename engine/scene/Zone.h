// Zones: trigger volumes of the scene. A zone runs its table of enter actions
// when a script actor of a chosen class comes inside it and its table of leave
// actions when that actor goes out again.
//
// Candidates come from the broad phase: the zone's collision box is an
// eALZoneSensor, which records the actors of the chosen class whose boxes
// overlap it. Every update step the zone tests each recorded actor's position
// (raised by 50 units, about the height of a rider's middle) against its
// exact shape and keeps the list of actors inside. eZone holds the mechanism
// and leaves the shape to derived classes; eBoxZone is the oriented box.
//
// The zone holds the actors inside it and its last invoker by counted
// reference: an actor destroyed while inside stays valid until the zone's
// next step has run its leave actions.
#pragma once

#include "engine/core/EventSys.h"
#include "engine/scene/Node.h"

class eALZoneSensor : public eALBox
{
    E_TYPE(eALZoneSensor)
public:
    eALZoneSensor();
    eALZoneSensor(eALZoneSensor& source, eCloner& cloner);
    ~eALZoneSensor() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    void beginOverlap(eALBox* other) override;
    void endOverlap(eALBox* other) override;

    // The actors of the chosen class whose boxes overlap the sensor (not
    // counted: an actor's box leaving the lists takes it out). It hides the
    // base's list of colliders, which a sensor leaves empty.
    eArray<eNode*> colliders;
    eString actorClass;

    // What the sensor needs of the script runtime, which installs it: true
    // when the node is a script actor whose class is cls or derives from it.
    // Unset: no node is such an actor.
    struct Hooks
    {
        bool (*isActorOfClass)(eNode* node, const eString& cls) = nullptr;
    };
    static Hooks _Hooks;
};

class ePivot;

class eZone : public eNode
{
    E_TYPE(eZone)
    E_HANDLER(eZone)
public:
    enum : unsigned int
    {
        PLACE_SENSOR = 0x4 // the sensor is placed again in the next step
    };

    struct InsideEntry
    {
        eRef<eNode> actor;
        unsigned char marked;
    };

    static int _InstanceCount; // live zones

    eZone();
    eZone(eZone& source, eCloner& cloner);
    ~eZone() override;

    void serialize(eArchive& ar) override;
    void update(eAnimate* clock, float dt, float time, const eSRP* parentWorld, bool parentMoved) override;
    void end() override;
    void restart(eAnimate* clock) override;

    // --- In slot order after the node's ---
    // Places the sensor around the shape under the zone's world placement.
    virtual void updateALBox(const eSRP& zoneWorld) = 0;
    // The point is in the zone's frame.
    virtual bool pointInside(ePoint3& point) = 0;

    void addEnterAction(eRefCounter* target, eString message);
    void addLeaveAction(eRefCounter* target, eString message);
    eALBox* getSensor() const { return alBox; }
    eNode* getLastActionInvoker() const { return lastActionInvoker; }
    // The script's form: the invoker as a pivot (actors are pivots).
    ePivot* scriptGetLastActionInvoker();

    // The three steps of the inside test.
    void clearMarksInInsideList();
    void iterateCollidersAndMarkIfInside(const eSRP& zoneWorld);
    void removeFromInsideListIfNotMarked();

    int insideCount() const { return insideList.count; }
    eNode* insideActor(int i) const { return insideList[i].actor; }

    eActionTable enterActions;
    eActionTable leaveActions;
    eRef<eNode> lastActionInvoker;
    eArray<InsideEntry> insideList;

protected:
    eALZoneSensor* sensor() const;
};

class eBoxZone : public eZone
{
    E_TYPE(eBoxZone)
public:
    // Named "Zone", kept out of both draw passes, with a zero box and a new
    // sensor tracking "Hero".
    eBoxZone();
    eBoxZone(eBoxZone& source, eCloner& cloner);
    ~eBoxZone() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    void innerDebugDraw(eDrawContext*) override {}
    void updateALBox(const eSRP& zoneWorld) override;
    bool pointInside(ePoint3& point) override;

    eBox3 box; // in the frame of the zone's parent transform
};

extern unsigned int eALZoneSensor_ClassID;
extern unsigned int eZone_ClassID;
extern unsigned int eBoxZone_ClassID;
