// eCameraDeflector: a gadget on an actor (a building, a tree) around which
// the follow camera behaves specially. The game camera lists every
// deflector; each update the follow camera tells each one whether its
// target is inside the deflector's zone and asks how much extra height to
// give the eye. While the target is inside, the actor's two invisible
// collision faces stop counting for the camera's collision query.
//
// eCameraResponder: the follow camera's second collision hook; it leaves
// the eye alone.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Point.h"

class eALBox;
class eNode;

class eCameraDeflector : public Gadget
{
    E_TYPE(eCameraDeflector)
    E_HANDLER(eCameraDeflector)
public:
    static constexpr float OUTSIDE = -3.37e38f;
    // The no-collision bit the camera's query skips.
    static constexpr unsigned int CAMERA_NO_COLLIDE = 0x08;

    eCameraDeflector();
    ~eCameraDeflector() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate*) override {}
    void restart() override;
    void debugDraw() {}

    void targetIsInside(float dt, float height);
    void targetIsOutside(bool restoreFaces);
    float getExtraHeight() const;
    bool isInside() const { return _insideTime != OUTSIDE; }

    float r1;
    float h1;
    float h12;
    float r2;
    float h2;
    float _insideTime; // frames since the target entered; OUTSIDE while outside
    float _insideHeight;
    float _easeTime;
    eNode* _invisibleFaceWood; // under the actor, which keeps it
    eNode* _invisibleFace;

private:
    void unlist();
};

class eCameraResponder
{
public:
    void process(eALBox*, float, ePoint3&, const ePoint3&, const ePoint3&, const ePoint3&, float) {}
    void restart() { state = 0.0f; }
    float state = 0.0f;
};

extern unsigned int eCameraDeflector_ClassID;
