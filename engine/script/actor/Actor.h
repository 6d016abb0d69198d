// Actor: the script-driven game object. A pivot node bound to one compiled
// Script; the per-instance data of that script that the interpreter and the
// class model use (fields, gadgets, nodes, the active path, the stacks,
// listeners and signals) is its ScriptInstance base. The actor adds its
// model, drawing, collision gadgets, saves and message routing.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/core/WeakHandle.h"
#include "engine/script/vm/ScriptInstance.h"

class Actor;
class Fnct;
class Gadget;
class Script;
class State;
class eCollision;
class eModelCache;
class eIsectAction;

class Actor : public ScriptInstance
{
    E_TYPE(Actor)
    E_HANDLER(Actor)
public:
    // Node flag bits the actor uses.
    enum : unsigned int
    {
        BEGUN = 0x200,
        AWAKE = 0x400,
        NEED_ATTACK_MSG = 0x1000000,
        NO_ACTIVATE = 0x8000000
    };

    Actor();
    Actor(Actor& source, eCloner& cloner);
    ~Actor() override;

    eObject* clone(eCloner& cloner) override;
    void serialize(eArchive& ar) override;
    bool isReplicable() override;
    void begin() override;
    void end() override;
    void restart(eAnimate* clock) override;
    void updatePivot(float dt) override;
    void commitPivot() override;
    int isect(eIsectAction& action) override;
    // Drawn with the statistics block of lightEnvIndex, faded by distance
    // when degradationDist > 0, two-sided while translucent when it is -1.
    void outerDraw(eDrawContext* dc) override;
    void innerDraw(eDrawContext* dc) override;
    void innerDebugDraw(eDrawContext* dc) override;
    void notifyChildDrawPassChanged() override;

    // A node made from a ".def" script path or an inline script ("?...").
    static eRef<eNode> load(const char* path);
    // The script's message handlers ("when" blocks), installed by the state
    // machine; -1 when none took the message.
    static int (*_RouteMsg)(Script* script, eMsg* msg, Actor* actor);
    // The network manager's answer: this actor is the local player's.
    static bool (*_IsLocalPlayerActor)(Actor* actor);

    // The compiled archive path of a scene or object folder.
    static eString getActorFilePath(const eString& name);
    // A path relative to the folder of the actor's first script file: an
    // inline script (its source begins with '?') looks to its base scripts;
    // with no file in the chain the path stays relative to the disc's root.
    eString expandRelativePath(const eString& rel, const eString& middle) const;
    // The first model name equal to name ignoring case, or -1.
    int findModel(const eString& name) const;

    Actor* asActor() override { return this; }
    void setScript(Script* s) override;
    bool isLocalPlayerActor() override;
    // Holds one reference to the cache (null releases it).
    void setModelCache(eModelCache* cache);
    void reloadScript();
    void launch() override;
    void postRestart();
    void setupFields(bool initial);
    void disposeFields();
    void resetActivePathAndStacks(bool destroyStack);

    // Some state of the active path carries the terminal modifier.
    bool isActivePathTerminal() const;
    eString getSimplifiedScriptName(bool cutEditables) const;

    // Messages, listeners, signals, collisions and lookups.
    void handleSignal(int handler) override;
    void addCollision(eCollision* c) { collisions.add(c); }
    // The active collision gadgets against a query; 0, 1 or 2.
    int isectCollisions(eIsectAction& a);
    // The axis-list box from the script's misc sizes.
    void setupCollision();
    unsigned int getChildrenCollisionFlags() override;
    Gadget* findGadget(const eTypeInfo* type) const;
    bool isInState(const char* path) const;

    // Save-game cells: the persistent fields as 32-bit cells from pos on;
    // the position after them. A layout that does not fit is fatal.
    unsigned int computeSaveGameCrc(unsigned int crc) const;
    int copyFieldsToSaveGame(unsigned int* cells, int pos, int capacity);
    int copySaveGameToFields(const unsigned int* cells, int pos, int capacity);
    // Applies the editable values written after the script path.
    void parseEditables(bool first);
    float getFloatFieldValueByName(const char* name, float dflt);
    bool getBoolFieldValueByName(const char* name, bool dflt);

    // The private two-light environment from the shared light file, and
    // its ambient share corrected for the current scene.
    void loadActorLightEnv();
    void initActorLightEnvAmbient();
    static eRef<eRefCounter> loadLightEnvArchive(const char* name);

    // A text dump of the actor: its node, clock and active path.
    void dump(std::ostream& out, int indent) override;
    static bool _IsDumpSubtreeEnabled;
    static bool _IsDumpScriptEnabled;

    void setSelected(bool on);
    bool isSelected() const { return (actorFlags & SELECTED) != 0; }
    // The actor that holds or threw this one (a thrower's actor, see
    // takeHold), or none; an owner that has ended or gone reads as none.
    Actor* getOwner() const { return owner.get(); }
    // A thrower takes hold of this actor: the thrower's actor becomes its
    // owner and the thrower's registry slot its thrower index. The owner
    // stays after the throw (the enemy a factory threw keeps the factory's
    // box); restart clears both, and the end clears the owner.
    void takeHold(Actor* by, int throwerSlot)
    {
        owner = by;
        throwerIndex = short(throwerSlot);
    }
    // Each redoes the draw-pass mask: a degrading actor is visited in both
    // passes.
    void setDegradationDist(float d);
    void setNoDegradation();
    void enableTwoSidedAlphaDrawing();
    float getDegradationDist() const { return degradationDist; }
    // The actor wants the attack messages of combat.
    void setNeedAttackMsg(bool on)
    {
        flags = on ? (flags | unsigned(NEED_ATTACK_MSG)) : (flags & ~unsigned(NEED_ATTACK_MSG));
    }
    bool needsAttackMsg() const { return (flags & NEED_ATTACK_MSG) != 0; }
    // Kept out of (or back in) the activation of nearby actors.
    void enableActivateMode() { flags &= ~unsigned(NO_ACTIVATE); }
    void disableActivateMode() { flags |= NO_ACTIVATE; }
    bool isActivateModeEnabled() const { return (flags & NO_ACTIVATE) == 0; }
    void setAttackMultiplier(float m) { attackMultiplier = m; }
    float getAttackMultiplier() const { return attackMultiplier; }

    float degradationDist;
    // The registry slot of the thrower that holds or threw this actor; -1
    // none, -2 released to its pool. Replicated to network clients.
    short throwerIndex;
    short lightEnvIndex;
    eModelCache* modelCache;
    eArray<eCollision*> collisions;
    // Not counted: a thrower's actor may end or go while what it threw
    // lives on, and such an owner must read as none rather than dangle.
    eWeakHandle<Actor> owner;
    float attackMultiplier;
    eArray<eString> editableStrings;
    float velocity[4];
    eArray<eString> modelNames;
    int modelIndex;

    static int _InstanceCount;
};

extern unsigned int Actor_ClassID;
// The shared light environment that actors copy. It lives as long as the
// program; each load of an actor's light environment refills it from the
// shared light file.
struct ActorLightEnvState
{
    float _Actor_lightEnv_ambient[4] = {};
    float _Actor_lightEnv_lightsDirection[2][3] = {};
    float _Actor_lightEnv_lightsDiffuse[2][4] = {};
    float _Actor_lightEnv_lightsSpecular[2][4] = {};
};
extern ActorLightEnvState g_actorLightEnv;

// Runs the root state's function of method-table slot `slot` with one int
// argument pushed on the actor's data stack.
int calli(Actor* actor, int slot, int value);
// Whether actors load their cross-referenced parts ("-noxrefs" turns it
// off for the rest of the run).
struct ActorXRefState
{
    bool off = false;
};
extern ActorXRefState g_actorXRefs;
