// eCustomisationAssetManager: the one global gadget "theCustomisationManager"
// that keeps every customisation bank loaded at start-up for the whole run
// and answers the questions the game asks of them: which bank belongs to a
// model folder, which bank and record stand for a customisable actor name,
// which asset and node prefix such an actor is assembled from, and which
// live actor plays a customisable character or an extra cut-scene actor.
// Cut-scenes find their actors through it by the node-name prefix their
// header gives: first among the banks' records, then among the extra actors
// a level script registered.
//
// Banks are only added, never removed. Actor names are compared without
// regard to letter case, prefixes exactly. The actors it keeps are counted:
// a record or entry never points at a freed actor, and the customiser or
// script that registered one unregisters it at its end.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "game/custom/CustomizationBank.h"
#include "engine/script/actor/Actor.h"

#include <vector>

class eCustomisationAssetManager : public Gadget
{
    E_TYPE(eCustomisationAssetManager)
    E_HANDLER(eCustomisationAssetManager)
public:
    eCustomisationAssetManager();
    ~eCustomisationAssetManager() override;

    // The bank file of a character folder: "\_customization\bank_low.car"
    // on the console platform, "\_customization\bank.car" otherwise.
    static eString bankPath(const eString& folder);
    // Loads folder's bank (announcing it on standard output), names it by
    // the standardised folder and appends it. A missing or bad file is the
    // archive reader's fatal error.
    eCustomizationBank* loadBank(eString folder);
    // Appends a bank already read (named by its standardised folder).
    void addBank(eCustomizationBank* bank, const eString& folder);
    // Reports every pair of records, over all banks, that share a name or a
    // prefix (ignoring letter case); loading goes on.
    void checkDuplicates();
    // The first bank whose name equals the standardised path, or null.
    eCustomizationBank* lookup(eString path) const;

    struct BankAndActor
    {
        eCustomizationBank* bank;
        eCustomizationActor* actor;
    };
    // The first record, banks and records in order, named so ignoring case.
    BankAndActor translateActorNameToBankAndActor(const eString& name) const;
    // The bank's asset name and the record's prefix; two empty strings when
    // no record matches.
    void translateActorNameToAssetNameAndPrefix(const eString& name, eString& asset, eString& prefix) const;
    // The first record named so gets the actor; nothing when none matches.
    void registerActor(const eString& name, Actor* actor);
    // Clears the first record holding the actor.
    void unregisterActor(Actor* actor);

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
    eArray<eRef<eCustomizationBank>> banks;
};

extern eCustomisationAssetManager theCustomisationManager;
extern unsigned int eCustomisationAssetManager_ClassID;

// Installs the start-up loading of the characters' banks and the
// translation of "@" entries of actors' base assets.
void installCustomisationBanks();
