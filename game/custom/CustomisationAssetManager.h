// eCustomisationAssetManager: the one global gadget "theCustomisationManager"
// that answers which live actor plays a customisable character or an extra
// cut-scene actor. Cut-scenes find their actors through it by the node-name
// prefix their header gives: first among the customisable characters'
// records, then among the extra actors a level script registered.
//
// No customisation banks are loaded on this platform yet, so the record
// list stays empty and every cut-scene actor is an extra one.
#pragma once

#include "core/Array.h"
#include "core/Gadget.h"
#include "core/Ref.h"
#include "core/String.h"
#include "script/actor/Actor.h"

#include <vector>

// One customisable character of a bank: the name scripts ask for, the
// prefix of its nodes in combined assets and the actor now playing it.
struct eCustomizationActor
{
    eString name;
    eString prefix;
    Actor* registeredActor = nullptr;
};

class eCustomisationAssetManager : public Gadget
{
    E_TYPE(eCustomisationAssetManager)
    E_HANDLER(eCustomisationAssetManager)
public:
    eCustomisationAssetManager();
    ~eCustomisationAssetManager() override;

    // The first record whose prefix equals exactly, actor registered or not.
    const eCustomizationActor* getRegisteredActorByPrefix(const eString& prefix) const;
    // An entry with exactly this prefix gets the actor; otherwise one is
    // appended.
    void registerExtraRtcActor(const eString& prefix, Actor* actor);
    // Removes the first entry holding the actor, keeping the others' order.
    void unregisterExtraRtcActor(Actor* actor);
    // The actor of the first entry with exactly this prefix, or null.
    Actor* getRegisteredExtraRtcActorByPrefix(const eString& prefix) const;

    struct RtcExtraObject
    {
        // Counted, so that an entry a level left behind never points at a
        // freed actor; the next registration under the prefix replaces it.
        eRef<Actor> actor;
        eString prefix;
    };
    std::vector<RtcExtraObject> extraRtcActors;
    std::vector<eCustomizationActor> records;
};

extern eCustomisationAssetManager theCustomisationManager;
extern unsigned int eCustomisationAssetManager_ClassID;
