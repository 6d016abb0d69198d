// eDirectionCtrl: answers an actor's script where the hero, the camera, the
// players or a given actor stand relative to the actor. Space is split by
// the actor's own axes (left or right along x, front or back along y, its
// forward being -y, above or below along z), with distances along those
// axes and distance, height, view-cone and attack-range tests. The hero can
// be replaced by the last attacker of the actor's eZunKiller. It does not
// move anything.
#pragma once

#include "engine/core/Gadget.h"

class eTransform;
class eZunKiller;

class eDirectionCtrl : public Gadget
{
    E_TYPE(eDirectionCtrl)
    E_HANDLER(eDirectionCtrl)
public:
    enum : int
    {
        SIDE_LEFT = 1,
        SIDE_RIGHT = 2,
        SIDE_FRONT = 4,
        SIDE_BACK = 8,
        SIDE_TOP = 16,
        SIDE_BOTTOM = 32
    };

    eDirectionCtrl();
    ~eDirectionCtrl() override;

    void begin(Actor* actor, State* state) override;
    void enter(State* state) override;
    int getStatus(const eString& name, eObject* argument) override;

    // The side mask of target (null: the hero, or the last attacker), its
    // distance across the actor's x axis in dist; 0 without a target.
    int checkSide(float& dist, eTransform* target);
    bool isLeaderInDistant(float a);

    float frontDist;
    float topDist;
    bool useLocalSRP;
    eZunKiller* killer;
    bool useLastAttackerInsteadOfHero;

private:
    // The hero of the tests: the last attacker when asked for and a killer
    // exists (possibly null), else the application's hero.
    Actor* target() const;
};

extern unsigned int eDirectionCtrl_ClassID;
