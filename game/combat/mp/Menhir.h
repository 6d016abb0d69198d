// The menhir: a huge standing stone a hero throws as a special power.
//
// eMenhir (multiplayer): the hero's thrower hands the stone its thrower,
// start position and throw distance; on "start" the stone stands upright on
// the start and flies a high arc towards the point at the throw distance in
// front of the thrower, then falls on past it until it hits the world. The
// machine that decides the match moves it (a network match's server, or the
// one machine of a local game); a network client's stone waits for the
// server's placement through replication.
//
// eMenhirSP (local play): on "start" the stone hangs at a random point 800
// above a square round the thrower, then drops with a small drift until it
// hits the world; with two players an electric arc joins the second
// player's torso to the drop point while it falls.
//
// Both keep the stone's hurt cylinder ("+wybuch") upright in the world when
// asked, turn the stone along its motion, sweep a sphere for collisions and
// raise "worldCollision" on the stone's actor when it hits. What the impact
// does is the stone script's business.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Quat.h"
#include "engine/core/Ref.h"

class eExtraRotMultiCtrl;
class eGroup;
class eOneShaft;
class eTransform;

// The rotation that points a stone along the unit vector d (its yaw, then
// its pitch about the turned x axis), in whole 1/65536 turns.
eQuat computeFollowRotation(const ePoint3& d);

class eMenhir : public Gadget
{
    E_TYPE(eMenhir)
    E_HANDLER(eMenhir)
public:
    eMenhir();
    ~eMenhir() override;

    void begin(Actor* actor, State* state) override;
    void enter(State*) override {}
    void update(eAnimate* clock) override;
    void restart() override;

    void start();
    void setHurtCylinderRotation();
    // The local player's camera shakes by its distance to the stone;
    // nothing at 1350 or more, or when this machine has no player.
    void shakeTheCamera();

    bool flying;
    ePoint3 flightTarget;
    ePoint3 flightStart;
    ePoint3 flightDirection; // horizontal, shrinks during the fall
    float travelled;
    float arcHeight;
    float fallSpeed;
    float throwDistance;
    Actor* thrower;   // not counted
    Actor* aimTarget; // the egg target's actor; stored, never used by the flight; not counted
    eExtraRotMultiCtrl* hurtCylinderCtrl; // on the hurt cylinder; not counted
    eTransform* hurtCylinder;             // the stone's "+wybuch"; not counted

    static const float kSweepRadius;
    static const float kSweepStep;
};

class eMenhirSP : public Gadget
{
    E_TYPE(eMenhirSP)
    E_HANDLER(eMenhirSP)
public:
    eMenhirSP();
    ~eMenhirSP() override;

    void begin(Actor* actor, State* state) override;
    void enter(State*) override {}
    void update(eAnimate* clock) override;
    void restart() override;

    void start();
    void setHurtCylinderRotation();

    bool flying;
    ePoint3 flightTarget;
    ePoint3 fallJitter;
    float flightTime;
    Actor* thrower; // not counted
    eArray<eRef<eOneShaft>> electricArcs;
    eRef<eGroup> arcGroup;
    eTransform* arcSource; // not counted
    eExtraRotMultiCtrl* hurtCylinderCtrl;
    eTransform* hurtCylinder;
};

extern unsigned int eMenhir_ClassID;
extern unsigned int eMenhirSP_ClassID;
