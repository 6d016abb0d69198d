// ePadGadget: how one actor reads one player's controller. Once per
// simulation sub-step it selects the player's pad in the input manager,
// folds the pad's buttons into a 32-bit word of logical buttons, shapes the
// two sticks (dead zone, then a response curve on the left stick), copies
// the accelerations, the pointer and the axes of the player's camera, and
// sends its actor a named event for each press and release of a button that
// one of the actor's handlers listens to. Scripts read the same state
// through statuses; the actor's other gadgets (character controllers, the
// ridden horse, aiming, gestures) through the getters and public fields.
//
// The state word (also in the replicated record):
//   bit 0      left stick idle          bit 1   stick out of the dead zone
//   bits 2..5  stick left, right, up, down (y < 0 is up)
//   bit 6, 7   input buttons 24 and 23 (no status or event)
//   bit 8      "select" (input button 26)
//   bit n + 9  input button n, 0 to 22: "accept" ... "R1"
//
// In network play the word travels to the other machines as a 5-byte
// record: the word big-endian, then the reverse-stick flag.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Quat.h"
#include "engine/script/actor/ReplicationClient.h"

class eNode;
class eMsg;
class Property;

class ePadGadget : public Gadget, public eReplicationClient
{
    E_TYPE(ePadGadget)
    E_HANDLER(ePadGadget)
public:
    enum : unsigned int
    {
        BIT_IDLE = 1u << 0,
        BIT_STICK = 1u << 1,
        BIT_STICK_LEFT = 1u << 2,
        BIT_STICK_RIGHT = 1u << 3,
        BIT_STICK_UP = 1u << 4,
        BIT_STICK_DOWN = 1u << 5,
        BIT_SELECT = 1u << 8,
        FIRST_BUTTON_BIT = 9,
        LOGICAL_BUTTONS = 23, // "accept" (input 0) to "R1" (input 22)
        BIT_JUMP_CONTINUOUS = 1u << 15,
        BIT_PUNCH_CONTINUOUS = 1u << 16,
        MAX_CROSS_STATES = 3,
        STICK_HISTORY = 5,
        RECORD_SIZE = 5
    };

    ePadGadget();
    ~ePadGadget() override;

    void begin(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void enter(State* state) override;
    void leave(State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;
    bool isSimulated() override { return true; }

    virtual void propertyChanged(const eString& name, const Property* property, Actor* actor);
    int packBytes(unsigned char* out) override;
    // Fewer than 5 bytes leave both fields as they are; more are ignored.
    void unpackBytes(const unsigned char* in, int size) override;
    // Two lines, "pad.padState      = <hex>" and "pad.reverseXStick = T|F";
    // the stream is left decimal. Fewer than 5 bytes print nothing.
    void dumpBytes(std::ostream& out, const unsigned char* in, int size) override;

    // Script-callable.
    void globalEnable(bool on);
    float getCursorPosX();
    float getCursorPosY();
    float getCursorPosInPixelsX();
    float getCursorPosInPixelsY();
    void clearAndWaitForReleaseOfAllButtons();
    bool hasAnyActivity();

    // Native getters: the values of the last update.
    bool isAButtonPressed(unsigned int n) const { return n < LOGICAL_BUTTONS && (padState >> (n + FIRST_BUTTON_BIT)) & 1u; }
    const ePoint3& getLeftStick() const { return leftStick; }
    float getLeftLength() const { return leftLength; }
    const ePoint3& getRightStick() const { return rightStick; }
    float getDeadZone() const { return deadZone; }
    bool isIdle() const { return leftLength <= 0.0f; }
    bool isOutSideDeadZone() const { return !isIdle(); }
    // The heading that the stick means relative to the player's camera: a
    // rotation about +z (identity for a zero stick).
    eQuat getOrientation(ePoint3 stick) const;
    // The smoothed stick heading in degrees; push records the stick in the
    // history the smoothing reads.
    float computeStickYaw(ePoint3 stick, bool push);
    void computeMoveDir(eQuat& out);

    // The player index from the actor's viewport (network play: through the
    // player the avatar belongs to).
    void bindActivePadIndex();

    // A rotation about +z through an angle in degrees, quantised to the
    // 16-bit angle units (2 units a step) and wrapped to a turn.
    static eQuat rotationZ16(float degrees);

    // While false, every pad gadget suppresses its input.
    static bool EnableAllPadGadgets;

    // What the pad gadget needs of the network manager, which lies above it.
    // Unset: no network game (no local player actor; the avatar index is the
    // player index).
    struct NetHooks
    {
        Actor* (*getLocalPlayerActor)() = nullptr;
        int (*convertAvatarToPlayer)(unsigned char avatar) = nullptr;
    };
    static NetHooks _NetHooks;

    // Read and written directly by the actor's other gadgets.
    bool reverseXStick;
    float movementRate;
    bool steeringDisabled;
    bool subjectiveView;
    unsigned int continuousMask;
    unsigned int prevPadState;
    unsigned int padState;
    unsigned int listenedMask;
    float deadZone;
    ePoint3 leftStick;
    float leftLength;
    float firstRangeZone;
    ePoint3 rightStick;
    bool remapActionKeysToArrows;
    bool stickUpIsCross;
    float deadZoneTime;
    eArray<State*> crossStates; // not counted: states of the actor's script
    bool crossOnly;
    bool inCrossState;
    eNode* uiNode; // not counted: a node of the current scene
    int padIndex;
    ePoint3 cameraPos;
    ePoint3 cameraUp;
    ePoint3 cameraDir;
    ePoint3 wiimoteAcc;
    ePoint3 nunchuckAcc;
    ePoint2 cursorPos;
    ePoint3 stickHistory[STICK_HISTORY];

private:
    bool isLocalPlayerActor() const;
    bool isNetworkClient() const;
    void setSteering(bool enabled);
};

// The names of the logical buttons by state-word bit (8 to 31).
const char* ePadGadget_buttonName(int bit);

extern unsigned int ePadGadget_ClassID;
