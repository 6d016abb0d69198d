// eBoids: a small flock of ambient animals (fish, birds) kept moving inside
// an axis-aligned box around the gadget's actor. At begin it attaches
// `numBoids` copies of one template actor to its actor and scatters every
// child actor over the box; each update steers every boid with the classic
// flocking rules (separation from near mates, cohesion, alignment), a push
// off the box walls or a wrap from wall to wall, a flight from the hero and a
// per-boid speed factor that also drives the boid's animation rate. It has
// no statuses, events or messages: a level sets it up through its
// properties alone. Not to be confused with the riding herds' eBoidsBase,
// with which it shares nothing.
//
// The template named by "boidName" is shown through an inline simulated
// actor whose mesh is that name; since the name becomes script text, a name
// holding a quote, a backslash, a brace or a line break is refused with a
// gadget error instead of being pasted.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

class eRefCounter;

struct eBoid
{
    ePoint3 dir{0.0f, -1.0f, 0.0f}; // unit direction of travel
    float speedFactor = 1.0f;
    bool skip = false; // the update passes over the boid
    eRef<Actor> actor;
};

// How loadARFile reads its name: an actor file by path, or a mesh shown by an
// inline simulated actor.
enum eFlockLoadMode
{
    FLOCK_LOAD_ACTOR = 0,
    FLOCK_LOAD_MESH = 1
};

class eBoids : public Gadget
{
    E_TYPE(eBoids)
    E_HANDLER(eBoids)
public:
    enum
    {
        MAX_MATES = 8
    };

    eBoids();
    ~eBoids() override;

    void begin(Actor* actor, State* state) override;
    void enter(State* state) override;
    void update(eAnimate* clock) override;

    // Loads the template and attaches numBoids copies of it to the actor.
    virtual void cloneBoids();
    // Fills mates and mateCount for boid i: the first MAX_MATES other boids
    // nearer than boidsNeighbourhood, in index order.
    virtual void getNearestMate(int i);

    // Loads a template into out (null when the loaders give nothing).
    void loadARFile(eRef<eRefCounter>& out, const eString& name, eFlockLoadMode mode);
    // The inline script text that shows the mesh name; stops with a gadget
    // error when the name could change the script.
    eString meshTemplateSource(const eString& name);

    // One step of every boid with the time step dt (already limited).
    void step(float dt);

    float boidsNeighbourhood, separation, coehesion, alignment, dirInterpolation, boundInfluence;
    float heroRadius, heroInfluence, heroVelocityInfluence, hardTurnSpeedIncrease, easyTurnSpeedDecrease;
    float maxVelocityFactor, minVelocityFactor, velocity, animRateFactor, zDirectionDumper;
    int animUp, animDown;
    float directionUpAlignFactor, directionDownAlignFactor, zDirectionSpeedChange;
    float minX, minY, minZ, maxX, maxY, maxZ;
    int numBoids;
    eString boidName;
    float boidsScale;
    bool useXrefProxy, run2D, wrap;
    float beginBlendRange;

    eArray<eBoid> boids;
    ePoint3 boxLow{0.0f, 0.0f, 0.0f}, boxHigh{0.0f, 0.0f, 0.0f}; // the box in world coordinates
    int mates[MAX_MATES];
    int mateCount;
    ePoint3 anchorPos{0.0f, 0.0f, 0.0f}; // the actor's world position at the last step

private:
    void placeWorldBox();
};
