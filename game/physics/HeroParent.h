// eHeroParent: the gadget of an actor that carries another actor, its child
// (as a rule the hero): a mount, a vehicle, a carrier. It finds the child
// and the child's parent listener, links the child to one of its bones and
// releases it, forwards the script's commands about the rider (kill, energy
// loss, forced jump, targets, navigation jumps, immortality, any message),
// starts the walk to the mount and the dismount point search, keeps the
// child's animation rate equal to its own and, through a translation table
// built once after the level has begun, makes the child play the clip of the
// same name whenever the parent's state starts one of its own. A child
// linked when the game last committed is linked again after a restart.
#pragma once

#include "engine/app/Application.h"
#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"

class Anim;
class eParentListener;
class eTransform;
class eNode;

class eHeroParent : public Gadget, public eCommitable
{
    E_TYPE(eHeroParent)
    E_HANDLER(eHeroParent)
public:
    eHeroParent();
    ~eHeroParent() override;

    void begin(Actor* actor, State* state) override;
    // Leaves the application's commits; lets go of the child, the listener
    // and the waiting zone.
    void end(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void enter(State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;
    bool isSimulated() override { return true; }
    void commit() override;

    void forceReattach();
    void sendLinkMsgs();
    void detachListener();
    void reactivateZone();
    void findDismountPt();
    void findOtherDismountPt();
    void enterPreMounting();
    void enterPreMountingRight();
    bool isActive();
    // The actor becomes the carried child (counted); null lets it go.
    void setChild(Actor* actor);
    Actor* getChild() const { return child.get(); }
    void putParentInListenerForTranslationTableBuilding(State* s);
    void buildTranslationTable();
    void checkIfCheckIsAfterParentIsSceneTree();
    // Builds the tables of every registered parent, once after the level's
    // begin, and empties the registry.
    static void postBegin();
    // The death type of a name ("DEATH_SNOWBOARD" 7); -1 for an unknown one.
    static int deathTypeOf(const eString& name);

    eRef<eTransform> linkNode;
    eRef<Actor> child;
    eParentListener* listener; // a gadget of the child, which is counted
    State* state;
    Anim* anim; // a gadget of the same actor
    eArray<int> translationTable;
    bool checkRanges;
    eString childName;
    eString linkBone;
    bool checkPowerUps;
    bool playAnims;
    bool useAnim0;
    int deathType;
    bool wasLinked;
    bool reattachPending;
    bool skipSRPSetupWhenReataching;
    ePoint3 naviPointPos;
    bool hasNaviPoint;
    bool isHeroInvisibleForEnemies;
    eRef<eNode> waitingZone;
    bool enableNoCollide;
    int expect;
    bool warnIfNoAnims;
    bool lnkInterpEnabled;
    bool autoLink;
    bool committing; // registered with the application's commits

    static eArray<eHeroParent*> _Parents;
};

extern unsigned int eHeroParent_ClassID;
