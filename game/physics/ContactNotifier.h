// eContactNotifier: turns a character controller's wall contacts on the
// left, on the right and in front into script events and statuses, and can
// turn the character a little away from a side wall on every step. The
// controller that was handed it ("setContactNotifier") clears the step's
// contacts before its collision response, reports each wall push of the
// response, and lets the notifier raise the changes after it.
//
// A wall push is classed in the character's own frame (forward is -y): a
// push straight back, within "frontAngleThreshold" degrees, is a wall in
// front; otherwise a push toward the character's right (-x) is a wall on
// its left, a push toward its left (+x) one on its right.
//
// eHeroContactCheck: a controller that does not move its actor; each update
// runs the hero shape query once at the actor's position, so that an actor
// moved by scripts or animation still touches pick-ups, collision checkers
// and other actors the way a walking hero does.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Quat.h"
#include "game/physics/BasePhysics.h"

class eContactNotifier : public Gadget
{
    E_TYPE(eContactNotifier)
    E_HANDLER(eContactNotifier)
public:
    enum
    {
        CONTACT_LEFT = 0x01,
        CONTACT_RIGHT = 0x02,
        CONTACT_FRONT = 0x10
    };

    eContactNotifier();
    ~eContactNotifier() override;

    int getStatus(const eString& name, eObject* argument) override;
    void restart() override;

    // The notifier a controller was handed, when the gadget is one.
    static eContactNotifier* of(Gadget* g);

    void beginContact();
    // Raises the step's rising and falling edges and may turn the rotation
    // away from a side wall.
    void endContact(eQuat& rotation);
    // A wall pushed the character by `push` while it faced `facing`.
    void addWallContact(const ePoint3& push, const eQuat& facing);
    // The contact bit of a push (0 for none).
    static unsigned int classify(const ePoint3& push, const eQuat& facing, float frontAngle);
    // The turn of `degrees` in whole units of 1/65536 of a turn, as a
    // rotation about +z.
    static eQuat turnOf(float degrees);

    unsigned int contacts;
    unsigned int lastContacts;
    float frontAngleThreshold;
    bool allowRotationModification;
    float rotationStep;
};

class eHeroContactCheck : public eBasePhysics
{
    E_TYPE(eHeroContactCheck)
    E_HANDLER(eHeroContactCheck)
public:
    eHeroContactCheck();
    ~eHeroContactCheck() override;

    void update(eAnimate* clock) override;
    void collisionResponse() override {}
    ePoint3 padResponse() override { return ePoint3(0.0f); }

    bool isectAlways;
    // The query runs made so far.
    int queryRuns;
};

extern unsigned int eContactNotifier_ClassID;
extern unsigned int eHeroContactCheck_ClassID;
