// eAttackSphere: the hero's hit detector. While the hero's eEnemyKiller
// attacks inside its window, a sphere on one bone is swept from the bone's
// place of the previous step to its current one (up to four tests) and met
// with the scene through eZunAttackIsectAction. Enemies reached hear
// "attacked_by_tavik" (their eZunKiller decides whether the hit lands),
// destructible objects "destroy"; the hero's script gets "enemyContact" at
// most once per state visit and "breakAttack" when the swing struck a wall
// in front of the hero.
//
// The forest nodes of the scene are kept class-wide from the first begun
// sphere to the last ended one, so that a tree contact can be replayed on
// network clients by its code (tree + 128 x forest).
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/String.h"

#include <vector>

class eEnemyKiller;
class eForest;
class eTransform;

class eAttackSphere : public Gadget
{
    E_TYPE(eAttackSphere)
    E_HANDLER(eAttackSphere)
public:
    eAttackSphere();
    ~eAttackSphere() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void enter(State* state) override;
    void update(eAnimate* clock) override;
    // A replicated tree contact (network clients): code = tree + 128 x the
    // forest's index, the value the contact point. Anything out of range is
    // ignored; the answer is 1.
    int dispatch(int code, eObject* value) override;

    // The sample points of a sweep from p1 (now) back to p0 (the previous
    // step) for radius r: n + 1 points, n = ceil(|p0 - p1| / r) clamped to
    // 1..3 by the console's saturating conversion.
    static std::vector<ePoint3> sweepSamples(const ePoint3& p0, const ePoint3& p1, float r);
    // The sweep test of one update.
    void sweep();
    // A tree hit: the forest is told, and on a network server the contact
    // is recorded for the clients.
    void notifyForestContact(eForest* forest, int tree, const ePoint3& p);

    eEnemyKiller* heroKiller;
    eTransform* boneNode;
    float sphereR;
    bool contactReported;
    bool scale;
    float localOffsetX, localOffsetY, localOffsetZ;
    bool allowBreakMsg;
    eString bone;

    static int _BeginCount;
    static eArray<eForest*> _Forests;
};

extern unsigned int eAttackSphere_ClassID;
