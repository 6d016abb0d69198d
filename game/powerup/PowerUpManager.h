// ePowerUpManager: the hero-side gadget that receives power-ups and hits. It
// accepts eaten items, keeps the hero's death type, the direction of the last
// positioned attack and the blocking of attacks from in front, an immortality
// period with its blink schedule, a throw lock-out timer and the list of
// objects the hero may push, and answers the script's questions about them.
// The hero's physics gadgets call it (setImmortal, registerPushable,
// setPushPhysics); combat and AI ask it for the hero's energy.
//
// The hero has no energy store here: energy always reads 1 and the
// operations that would change it keep only their side effects. They are
// virtual where the multi-player manager, which derives from this one,
// gives them a body.
//
// Times are animation frames (30 to a second of game time).
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"

class eMsg;
class ePowerUp;
class ePushPhysics;
class ePushableObject;
class eNode;

class ePowerUpManager : public Gadget
{
    E_TYPE(ePowerUpManager)
    E_HANDLER(ePowerUpManager)
public:
    enum
    {
        DEATH_ENEMY = 0,
        DEATH_NORMAL = 1,
        DEATH_HURTGROUND = 2,
        DEATH_LAVA = 3,
        DEATH_WATER = 4,
        DEATH_PRECIPICE = 5,
        DEATH_BEAR = 6,
        DEATH_SNOWBOARD = 7,
        ATTACK_FRONT = 0,
        ATTACK_BACK = 1,
        // The debug key toggles: immortal hero, and the page of debug texts.
        KEY_IMMORTAL = 121,
        KEY_DEBUG_TEXT = 88
    };

    ePowerUpManager();
    ~ePowerUpManager() override;

    void begin(Actor* actor, State* state) override;
    // Lets go of the last attacker.
    void end(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void enter(State*) override {}
    void leave(State*) override {}
    void update(eAnimate* clock) override;
    void restart() override;
    // Call 1 (a replicated eat): the object must be an item; anything else
    // is refused with a warning.
    int dispatch(int call, eObject* parameter) override;

    // The item's target becomes this gadget's actor; the item is taken.
    virtual bool eatPowerUp(ePowerUp* item);
    virtual bool eatPowerUp(int type);
    virtual void decreaseEnergy(int amount, bool hit);
    virtual void notifyGuestAboutEnergyChange();
    virtual void setEnergyAndUpdateUI(int energy);
    virtual int parseExtraType(eString name);
    // Energy to 0, then "die" unless this machine is a network client.
    virtual void kill();

    int getEnergy() const { return 1; }
    void setEnergy(int) {}
    // Up to initialEnergyCount, then shown.
    void increaseEnergy(int n);
    // An immortality period of t frames begins, shown first.
    void setImmortal(float t);
    bool isImmortal() const;
    // The blink has nothing to show here: the hero's nodes stay as they are.
    void blink(bool) {}
    void findBlinkNodes() {}

    // The objects the hero may push, each once; removal moves the last one
    // into the gap.
    void registerPushable(ePushableObject* object);
    void unregisterPushable(ePushableObject* object);
    void setPushPhysics(ePushPhysics* physics) { pushPhysics = physics; }
    // The push physics takes the first registered object it accepts; false
    // without push physics.
    bool canPush();

    // A hit of n: with blocking on, an attacker in front of the hero (or
    // beside it) is blocked and raises "isHitInBlock"; otherwise
    // decreaseEnergy(n, true).
    void checkDirectionAndDecreaseEnergy(int n);
    // A hit from a world position: front or back of the hero.
    void positionedAttack(const ePoint3& position, Actor* sender);
    // Back to the checkpoint: a restart of the scene is asked for and the
    // hero turns the way the checkpoint faces.
    void reincarnate();
    // "DEATH_NORMAL" ... "DEATH_ENEMY" (the hurt ground spelled
    // "DEATH_HURT_GROUND"); any other name is a normal death.
    static int parseDeathType(const eString& name);

    // What the push physics, which lies above, answers for one object: it
    // may push it now. Unset: nothing can be pushed.
    static bool (*_AcceptPushable)(ePushPhysics* physics, ePushableObject* object);

    float initialEnergyCount;
    bool energyDecreaseDisabled;
    bool sendHurtButDoNotDecreaseEnergy;
    bool immortal;
    float immortalTime;
    float immortalElapsed;
    bool isStaticEnergy;
    int deathType;
    int attackDirection;
    ePoint3 attackPosition;
    eRef<Actor> attacker; // the sender of the last positioned attack; dropped at restart and end
    float throwDisabledTime;
    bool invisibleForEnemy;
    bool wasReincarnate;
    float periodShow;
    float periodHide;
    float blinkStamp;
    bool blinkHidden;
    eArray<eNode*> blinkNodes;
    bool unlimitedBoomerangs;
    bool enemyHurtDisabled;
    eArray<ePushableObject*> pushables; // not counted: they register and unregister themselves
    ePushPhysics* pushPhysics;          // not counted: a gadget of the same actor
    int energyIndex;
    bool isBlock;
};

extern unsigned int ePowerUpManager_ClassID;
