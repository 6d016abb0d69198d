// eHorseBoids: a herd of foals roaming a fenced meadow. Every foal carries
// one; so does the horse that drives them, with "predator" set. Foals flock
// (separation, cohesion, alignment), keep inside the meadow, flee the
// predator, are drawn to a gathering point before the gate while it is
// near, and pass the fence line through the gate while the drive is on. A
// foal that reaches the paddock (y at or below the fence line) is completed,
// tells its actor "foalCompleted" and stays inside.
//
// The simulation runs in fixed half-frame steps, at most four per update;
// the meadow's layout comes from the level's misc.ini.
#pragma once

#include "engine/core/Point.h"
#include "engine/core/Quat.h"
#include "game/riding/BoidsBase.h"

#include <vector>

class eHorseBoids : public eBoidsBase
{
    E_TYPE(eHorseBoids)
    E_HANDLER(eHorseBoids)
public:
    static constexpr float STEP = 0.5f;       // animation frames per step
    static constexpr float MAX_DELTA = 2.0f;  // animation frames per update
    static constexpr float SETTLE_TIME = 15.0f;
    static constexpr float FACING_COS = 0.7f, FACING_DIST = 250.0f;
    static constexpr float SPHERE_RADIUS = 80.0f, SPHERE_LIFT = 100.0f;

    eHorseBoids();

    void restart() override;
    void update(eAnimate* clock) override;

    // Script-callable.
    void setInitialState(int s);
    void setInitialVelocity(float v);
    bool isFoalCompleted();
    // Foals of this class still outside, and all of them; never the predator.
    int getNumFoals();
    int getMaxNumFoals();
    void notifyStopped(bool b);

    // The vector that moves a sphere of radius round pos + rot(offset) clear
    // of the world's colliders near the actor.
    ePoint3 computeSphereResponse(const ePoint3& pos, const ePoint3& offset, float radius, const ePoint3& velocity,
                                  const eQuat& rot);

    // The steps of update.
    struct Survey
    {
        ePoint3 P{0.0f}, Q{0.0f}; // the way away from the predator, and where it stands
        bool hasPredator = false;
        std::vector<int> mates; // the boids near enough to flock with
    };
    void surveyHerd(const ePoint3& q, Survey& out) const;
    void targetSpeed(const eBoidInfo& own, bool afraid, float pd, float& target, float& factor) const;
    eBoidInfo* changeGait(eBoidInfo* own, float s);
    void place(const ePoint3& pos, const ePoint3& N);

    float insideTime; // time spent at or below the fence line
    float height;     // the z the actor keeps

    // The gathering point before the gate.
    static const ePoint2 kGather;
    static ePoint2 _Fence1, _Fence2; // the gate's posts; the fence is y = _Fence1.y
    static eBox2 _AutoArea;
    static float _InsideFenceDist;
    static bool _Stopped; // the gate stays closed while set
};

extern unsigned int eHorseBoids_ClassID;
