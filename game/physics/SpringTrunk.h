// Spring trunks: level objects that launch the hero along a fixed curve to
// a landing point when it touches them or steps onto them.
//
// The hand-over is by messages: the trunk (eSpringTrunk2) offers itself
// with "on_spring_trunk_2"; the hero's holder (eSpringTrunkHolder) keeps it
// and raises "springTrunk2"; the hero's script enters its flight state and
// sends "startFlyUp"; the flight controller (eSpringPhysics2) takes the
// holder's trunk as its master and flies the hero from the take-off point
// toward the landing point, blending the straight line from the hero with
// the one from the trunk, at a speed falling linearly from the start to the
// end speed; at the end it raises "reachedEnd" every step until the script
// answers "startFlyDown". Without a master it is the plain jump controller.
//
// Trunks are held by the holder and the controller as counted references
// and dropped at restart and end, so a trunk removed during a level leaves
// nothing dangling. The flight is replicated in the contact history's
// record: a master's index in the actor list and the flight's progress (3
// bytes when the flight is over, 63 in flight). A received record is
// untrusted: its length and the actor index are checked, an index without a
// trunk gives no master, and a flight of zero length or speed ends at once.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"
#include "engine/anim/Ctrl.h"
#include "game/physics/JumpPhysics.h"
#include "engine/script/actor/ReplicationClient.h"
#include "engine/script/models/ModelCache.h"

// A rotation controller that always yields the same rotation.
class eExactRotCtrl : public eCtrl<eQuat>
{
    E_TYPE(eExactRotCtrl)
public:
    eExactRotCtrl();
    explicit eExactRotCtrl(const eQuat& q);
    ~eExactRotCtrl() override;

    eQuat getValue(float t) override;
    using eCtrl<eQuat>::getValue;

    eQuat fixedRot;
};

class eSpringTrunk2 : public Gadget
{
    E_TYPE(eSpringTrunk2)
    E_HANDLER(eSpringTrunk2)
public:
    eSpringTrunk2();
    ~eSpringTrunk2() override;

    void begin(Actor* actor, State* state) override;
    void restart() override;

    // Offers the launch to `to` while enabled; "tavikOnMe" when taken.
    void activateIfEnabled(eObject* to);
    // The landing point in the world for the current range.
    ePoint3 landingPoint() const;

    ePoint3 destination;
    float initialVelocity;
    float endVelocity;
    float gravity;
    bool enabled;
    bool notByTouch;
    bool extendedRange;
    float jumpAttackRangeScale;
};

class eSpringTrunkHolder : public Gadget
{
    E_TYPE(eSpringTrunkHolder)
    E_HANDLER(eSpringTrunkHolder)
public:
    eSpringTrunkHolder();
    ~eSpringTrunkHolder() override;

    void end(Actor* actor, State* state) override;
    void restart() override;
    // Keeps the trunk and raises "springTrunk2" (not on a network client).
    void takeTrunk(eSpringTrunk2* t);

    eRef<eSpringTrunk2> trunk;
};

class eSpringPhysics2 : public eJumpPhysics, public eXformOp, public eReplicationClient
{
    E_TYPE(eSpringPhysics2)
    E_HANDLER(eSpringPhysics2)
public:
    enum
    {
        PACKET_END = 3,
        PACKET_FLIGHT = 63
    };

    eSpringPhysics2();
    ~eSpringPhysics2() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void enter(State* state) override;
    void restart() override;
    void collisionResponse() override;
    void sendEvents() override;
    ePoint3 padResponse() override;

    // The bone modifier: the flight changes no bone.
    void apply(eMatrix4&) override {}
    int packBytes(unsigned char* out) override;
    // Fewer than 3 bytes, or a flight record shorter than 63, change nothing.
    void unpackBytes(const unsigned char* in, int size) override;
    void dumpBytes(std::ostream& out, const unsigned char* in, int size) override;

    // Starts a flight on trunk t (null: none).
    void setMaster(eSpringTrunk2* t);

    eRef<eSpringTrunk2> master;
    bool reachedEnd;
    ePoint3 startPos;
    eRef<eExactRotCtrl> exactRot;
    bool aligning;
    ePoint3 trunkDir;
    ePoint3 flightDir;
    float flightDist;
    ePoint3 flightPos;
    float elapsed;
    float duration;
    bool verticalTrajectory;
    eString alignBoneName;
    eSpringTrunkHolder* holder; // a gadget of the same actor
};

extern unsigned int eExactRotCtrl_ClassID;
extern unsigned int eSpringTrunk2_ClassID;
extern unsigned int eSpringTrunkHolder_ClassID;
extern unsigned int eSpringPhysics2_ClassID;
