// ePowerUpManagerMP: the power-up manager of a hero in the multiplayer party
// game. On top of the single-player manager it keeps 20 item slots with a
// count each (255: unlimited), a cursor on the selected slot, weapons drawn
// from a multi-egg factory (slots 9 to 19, one per sub-factory), the use of
// the selected item with the controller (press and release; the hero's
// script turns the events into actions), timed item effects, a shield that
// weighs hits, the frag count, and the network side of all of it.
//
// Slots: 0 empty (nothing selected), 1 binoculars, 2 magnet, 3 the goal,
// 4 fire flamer, 5 camera, 6 electric shaft, 7 chariot wheels, 8 chariot
// speed-up, 9-19 the factory's weapons.
//
// Network: the frag count (2 bytes, big-endian), a reserved 4-byte block and
// the 20 counts are public net data; the counts merge through
// updateNetData. canChangeWeapon travels as one byte of the hero's history
// replication. Energy, shield and frag changes made on the server are
// replayed on the clients through dispatch. Everything from the network
// (weapon bytes, net data, replication bytes, replayed calls) is checked
// before it is used: a slot outside 0..19 or a sub-factory outside the
// factory's weapon kinds changes nothing.
//
// The network manager lies above: what the manager asks of it comes
// through _NetHooks, which net installs.
//
// Times are animation frames (30 to a second of game time).
#pragma once

#include "engine/app/NetDataMutator.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "game/powerup/PowerUpManager.h"
#include "engine/script/actor/ReplicationClient.h"
#include "platform/os/ByteOrder.h"

#include <cstdint>

class eHistory;
class eMultiEggsFactory;
class eMultiTargetThrower;
class eNode;
class ePadGadget;
class eSample;

// What the manager needs of its multi-egg factory: the sub-factories by
// index (0..10, null where there is none), whether one of them (or the
// factory's selected one) has a free egg, and the selection.
class eWeaponFactoryView
{
public:
    virtual ~eWeaponFactoryView() = default;
    virtual Gadget* getSubFactory(int i) = 0;
    virtual bool subFactoryHasFreeSlot(int i) = 0;
    virtual bool hasFreeSlot() = 0;
    virtual void setIndex(int i) = 0;
};

class ePowerUpManagerMP : public ePowerUpManager, public eNetDataMutator, public eReplicationClient
{
    E_TYPE(ePowerUpManagerMP)
    E_HANDLER(ePowerUpManagerMP)
public:
    enum
    {
        NUM_SLOTS = 20,
        FIRST_WEAPON_SLOT = 9,
        MAX_WEAPON_KINDS = 11,
        UNLIMITED = 255,
        SLOT_EMPTY = 0,
        SLOT_BINOCULARS = 1,
        SLOT_MAGNET = 2,
        SLOT_GOAL = 3,
        SLOT_FIRE_FLAMER = 4,
        SLOT_CAMERA = 5,
        SLOT_SHAFT = 6,
        SLOT_CHARIOT_WHEELS = 7,
        SLOT_CHARIOT_SPEEDUP = 8,
        // Replayed calls.
        CALL_SET_FRAGS = 3,
        CALL_SET_ENERGY = 4,
        CALL_SET_SHIELD = 5
    };

    ePowerUpManagerMP();
    ~ePowerUpManagerMP() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void update(eAnimate* clock) override;
    void restart() override;
    bool isSimulated() override { return true; }
    int dispatch(int call, eObject* parameter) override;
    bool eatPowerUp(ePowerUp* item) override;
    using ePowerUpManager::eatPowerUp;
    void decreaseEnergy(int amount, bool hit) override;
    void notifyGuestAboutEnergyChange() override;
    void setEnergyAndUpdateUI(int energy) override;
    void kill() override;

    void updateNetData(void* block, const void* data, int size) override;
    int packBytes(unsigned char* out) override;
    void unpackBytes(const unsigned char* data, int size) override;
    void dumpBytes(std::ostream& os, const unsigned char* data, int size) override;

    // --- inventory and cursor ---
    eString getItemName(int slot);
    bool hasGoal() const;
    bool isMagnetActive() const { return magnetActive; }
    void giveWeapon(Gadget* weapon);
    void selectBestWeapon();
    void selectWeapon(int slot);
    void selectWeapon(Gadget* weapon);
    bool hasWeapon(Gadget* weapon);
    int getNumOwnedWeapons();
    bool isDynamite(int i);
    // Slots outside 0..19 are ignored.
    void setCursor(int slot, bool silent);
    void setCursorAsIthFactory(int i);
    // The slot of a weapon gadget: 9 + the index of the sub-factory of its
    // name, 6 for "shaft", otherwise -1.
    int slotOf(Gadget* weapon);
    void setupDefaultWeapon();
    void resetWeapons();
    void resetChariotWeapons();
    void reincarnateMP();

    // --- use ---
    void handlePadUse(bool pressed);
    // One unit of the selected item is used (nothing on a network client).
    void decreaseGloveNum();
    void explodeDynamite();
    void sendEvent(const char* name);
    void chooseStartPoint();
    void throwOneCoin(ePoint3 v) { throwCoins(v, 1); }
    // The coins are thrown by the coin thrower's script: nothing here.
    void throwCoins(ePoint3, int) {}
    eNode* getSndEmiter();

    // --- damage, frags, network ---
    void setShield(int n) { shield = n; }
    int getShield() const { return shield; }
    // 0 for a slot outside 0..19.
    int getItemCount(int slot) const { return slot >= 0 && slot < NUM_SLOTS ? itemCounts[slot] : 0; }
    // A hit as the energy would take it: scaled by the multiplier of the
    // actor that last touched the hero (clamped to 0..100), then softened by
    // the shield, which wears down by about half the hit.
    int weighHit(int amount);
    void setLastTouchSender(Actor* a);
    // Ignored in warm-up and outside the 16-bit range.
    void setNumFrags(int n);
    int getFrags() const { return int16_t(getBE16(frags)); }
    void updatePanelAndMaybeAutoSwitch(int slot);
    // The three public net data blocks, in their order: frags, the reserved
    // block, the counts.
    void attachNetBlocks();

    // What the manager asks of the network manager. Unset: no network game
    // (no public net data, the weapon bytes read 0, a player is its own
    // avatar, this machine is client 0, no local player actor, no warm-up).
    struct NetHooks
    {
        void (*attachPublicNetData)(eNetDataMutator* mutator, void* buffer, int size) = nullptr;
        // The weapon byte of a client record (players 0..7).
        unsigned char (*getWeapon)(int player) = nullptr;
        void (*setWeapon)(int player, unsigned char weapon) = nullptr;
        int (*convertAvatarToPlayer)(int avatar) = nullptr;
        int (*getClientIndex)() = nullptr;
        Actor* (*getLocalPlayerActor)() = nullptr;
        // The match's warm-up mode.
        bool (*isWarmup)() = nullptr;
    };
    static NetHooks _NetHooks;

    uint8_t itemCounts[NUM_SLOTS];
    int slotIncrementCounts[NUM_SLOTS];
    eMultiEggsFactory* factory; // a gadget of the scene; not counted
    // The frag count as a signed 16-bit number, high byte first, so its
    // bytes go over the network in that order whatever the host's.
    uint8_t frags[2];
    bool hurtGiveWeaponFeatureEnabled;
    int giveCount;
    int playerIndex;
    bool canChangeWeapon;
    int numWeaponKinds;
    int currentSlot;
    uint8_t reservedNetBlock[4];
    ePoint3 throwVector;
    int numCoinsToThrow;
    float quadTimer;
    bool magnetActive;
    bool fireFlamerActive;
    int ownGadgetIndex;
    float quadMultiplier;
    float hasteTimer;
    float mushroomTimer;
    int shield;
    float flamerTimer;
    float magnetTimer;
    bool electricityEnabled;
    eString backIconRootName;
    eMultiTargetThrower* coinThrower; // a gadget of the scene; not counted
    eRef<eSample> selectSamples[NUM_SLOTS];
    eRef<eNode> soundEmitter;
    eRef<Actor> lastTouchSender;
    eRef<ePadGadget> padGadget;
    eHistory* history; // a gadget of the actor; not counted
    int defaultSlot;
    int defaultCount;
    int lastRemoteSlot;
    eRef<Actor> goal;
    float countDown;
    bool powerArrowHidden;
    bool angryModeEnable;
    bool chariotWheelsActive;
    float wheelsTimer;
    bool chariotSpeedupActive;
    float speedupTimer;

    // The factory's sub-factories as the manager uses them; made at begin
    // from `factory` (null without one).
    eWeaponFactoryView* weapons;

    // Uses view for the weapons (owned when owned is set) and counts its
    // leading sub-factories again.
    void setWeaponFactoryView(eWeaponFactoryView* view, bool owned);

private:
    bool validWeaponIndex(int i) const { return i >= 0 && i < numWeaponKinds; }
    void recordCall(int call, float value);
    void dropWeaponFactoryView();
    bool ownsWeaponsView;
};

// The manager's view of a multi-egg factory (null without one).
eWeaponFactoryView* makeWeaponFactoryView(eMultiEggsFactory* factory);

// What the coin thrower's egg actor lacks of a coin ("no eSphereBasedPhysics",
// "no ePowerUp gadget in coin."), or null when it is a coin.
const char* checkCoinThrowerEggs(eMultiTargetThrower* thrower);

// Installs the shaft's view of partners and power-up managers.
void installShaftCombatServices();

extern unsigned int ePowerUpManagerMP_ClassID;
