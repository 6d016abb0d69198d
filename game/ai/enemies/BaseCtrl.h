// The enemy controllers' base and its two small controllers.
//
// eBaseCtrl gives an enemy's script yes/no tests of where the hero stands
// relative to the actor (distance in space or in the plane, height, the
// view cone both ways), a turning-speed limit (`maxTurnAngle`, degrees per
// second) that its subclasses apply through calculateETargetingRotation, an
// optional eye node for the view-cone tests, and messages that turn the
// actor about the up axis ("rotate") or put it back at its initial pose.
// eEmptyCtrl walks the actor straight ahead at `speed`; eTargeting, derived
// from it, also turns the actor towards the hero each update, at most
// `maxTurnAngle` per second and by half the remaining gap, optionally
// pitching it towards the hero by `pitchInterpolationFactor`.
//
// The world is z-up; an actor's forward vector is its rotation applied to
// (0, -1, 0). The hero is the game application's current hero (none: every
// hero test answers 0).
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Quat.h"
#include "engine/core/Ref.h"

class eSRP;
class eTransform;

class eBaseCtrl : public Gadget
{
    E_TYPE(eBaseCtrl)
    E_HANDLER(eBaseCtrl)
public:
    eBaseCtrl();
    ~eBaseCtrl() override;

    void begin(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void restart() override;

    // The change of the actor's animation SRP controller over the last
    // step; the identity without one.
    eSRP getRelativeCtrlDelta();
    // A rotation about the up axis whose heading moves from the actor's
    // towards atan2(d.x, d.y) by at most maxTurnAngle x dt degrees (at once
    // when that is 179 or more); its forward vector points along -d.
    eQuat calculateETargetingRotation(const ePoint3& d, float dt);

    // "rotate": turns the actor about the up axis by degrees, through the
    // 16-bit angle units.
    void rotate(float degrees);
    void restartPosition();
    void setEyeSource(eTransform* eye);
    eTransform* getEyeSource() const;

    // The view-cone test of "heroInsight" and "meInsight": the direction D
    // lies within a degrees of F in the plane. The angles are compared
    // unwrapped, so the test also passes beyond 360 - a.
    static bool angleTest(const ePoint3& f, const ePoint3& d, float a);

    float maxTurnAngle;

private:
    // Counted, so a node the scene drops while it is the eye stays readable
    // until the next "setEyeSource" or restart lets it go.
    eRef<eTransform> _eye;
};

class eEmptyCtrl : public eBaseCtrl
{
    E_TYPE(eEmptyCtrl)
    E_HANDLER(eEmptyCtrl)
public:
    eEmptyCtrl();
    ~eEmptyCtrl() override;
    void update(eAnimate* clock) override;

    float speed; // world units per second; 0 or less: no motion
};

class eTargeting : public eEmptyCtrl
{
    E_TYPE(eTargeting)
    E_HANDLER(eTargeting)
public:
    eTargeting();
    ~eTargeting() override;
    void update(eAnimate* clock) override;

    float pitchInterpolationFactor; // share (0..1) of the pitch towards the hero
};

// The hero of the running game application; null without one.
Actor* eCurrentHero();
