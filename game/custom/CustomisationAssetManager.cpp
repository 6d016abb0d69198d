/*
 * Keeps the loaded customisation banks in one list and searches it bank by bank and record by
 * record, so the first match in load order wins. loadBank reads a bank and passes it to addBank,
 * which names it by its standardised folder; lookup compares against that name. The translate
 * methods turn an actor's name into its bank and record, and registerActor builds on them to note
 * which live actor plays a record. Extra cut-scene actors sit in a separate list under their
 * prefix. installCustomisationBanks hands the loading and the name translation to the game shell
 * and the actor assembly.
 */
#include "game/custom/CustomisationAssetManager.h"

#include "engine/app/GlobalSettings.h"
#include "engine/core/Archive.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/FS.h"
#include "engine/core/Log.h"
#include "game/shell/Gamelet.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/ActorAssembly.h"

#include <cstdio>

E_TYPE_IMPL(eCustomisationAssetManager, Gadget, 0x9032414, TYPE_CLASS, &eCustomisationAssetManager::handler,
            nullptr, 0)

eCustomisationAssetManager theCustomisationManager;

namespace {

// Equal lengths turn the starts-with test into a test of the whole string: "Girl" and "girl"
// match, while "Girl" and "Girls" differ in length and fail.
bool equalsNoCase(const eString& a, const eString& b)
{
    return a.length() == b.length() && stristarts(a.c_str(), b.c_str());
}

// Bank names are stored and looked up in this lower-case form, so a plain == on them is enough and
// the letter case of a folder does not matter.
eString standardFolder(const eString& path)
{
    return eFS::standardizeFilePath(path, eFS::LCO_LOWER);
}

} // namespace

eCustomisationAssetManager::eCustomisationAssetManager()
{
    setName(eString("theCustomisationManager"));
}

eCustomisationAssetManager::~eCustomisationAssetManager() = default;

int eCustomisationAssetManager::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        // The message's name alone does not prove its type, so the cast waits for the type test.
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            enumMethod<&eCustomisationAssetManager::registerExtraRtcActor>(e, "registerExtraRtcActor", &_TypeInfo);
            enumMethod<&eCustomisationAssetManager::unregisterExtraRtcActor>(e, "unregisterExtraRtcActor",
                                                                              &_TypeInfo);
        }
        return Gadget::_TypeInfo.handler(self, msg);
    }
    return eObject::handler(self, msg);
}

// ---------------------------------------------------------------------------
// Banks

eString eCustomisationAssetManager::bankPath(const eString& folder)
{
    return folder + (theGlobalSettings.isWiiOrSim() ? "\\_customization\\bank_low.car" : "\\_customization\\bank.car");
}

eCustomizationBank* eCustomisationAssetManager::loadBank(eString folder)
{
    const eString path = bankPath(folder);
    informationf(" LOAD CUSTOMISATION BANK %s", path.c_str());
    eArchive ar;
    eObject* root = ar.load(path.c_str(), CUSTOMIZATION_BANK_MIN_VERSION, CUSTOMIZATION_BANK_VERSION, false);
    if (!root || !root->instanceOf(&eCustomizationBank::_TypeInfo))
    {
        // Hold whatever came so that it is released.
        eRef<eRefCounter> drop(root && root->instanceOf(&eRefCounter::_TypeInfo) ? static_cast<eRefCounter*>(root)
                                                                                   : nullptr);
        errorf("Customization bank '%s' holds no eCustomizationBank.", path.c_str());
    }
    eCustomizationBank* bank = static_cast<eCustomizationBank*>(root);
    addBank(bank, folder);
    return bank;
}

// A name the bank had is overwritten, since lookup goes by folder. Adding the same folder twice is
// not refused; lookup then returns the earlier bank. The counted reference in banks keeps the bank
// alive for the plain pointers given out by lookup.
void eCustomisationAssetManager::addBank(eCustomizationBank* bank, const eString& folder)
{
    bank->name = standardFolder(folder);
    banks.add(eRef<eCustomizationBank>(bank));
}

// Flattens the records of all banks into one list, so pairs inside one bank are checked as well as
// pairs across banks.
void eCustomisationAssetManager::checkDuplicates()
{
    struct Rec
    {
        const eCustomizationBank* bank;
        const eCustomizationActor* actor;
    };
    eArray<Rec> all;
    for (int b = 0; b < banks.count; ++b)
        for (int i = 0; i < banks[b]->actors.count; ++i)
            all.add(Rec{banks[b], &banks[b]->actors[i]});
    // j starts after i, so a pair is compared once and a record never with itself: 4 records give
    // 6 comparisons, and a name used by 3 records is reported 3 times.
    for (int i = 0; i < all.count; ++i)
        for (int j = i + 1; j < all.count; ++j)
        {
            const Rec& a = all[i];
            const Rec& c = all[j];
            if (equalsNoCase(a.actor->name, c.actor->name))
                cerrorf("Customization Actor '%s' already in use. (In bank '%s' and bank '%s').",
                        a.actor->name.c_str(), a.bank->name.c_str(), c.bank->name.c_str());
            if (equalsNoCase(a.actor->prefix, c.actor->prefix))
                cerrorf("Customization Prefix '%s' already in use. (In bank '%s' and bank '%s').",
                        a.actor->prefix.c_str(), a.bank->name.c_str(), c.bank->name.c_str());
        }
}

eCustomizationBank* eCustomisationAssetManager::lookup(eString path) const
{
    const eString wanted = standardFolder(path);
    for (int b = 0; b < banks.count; ++b)
        if (banks[b]->name == wanted)
            return banks[b];
    return nullptr;
}

// ---------------------------------------------------------------------------
// Actor records

eCustomisationAssetManager::BankAndActor
eCustomisationAssetManager::translateActorNameToBankAndActor(const eString& actorName) const
{
    // The pointers lead into the bank's own records, so registerActor can write through them; they
    // hold only while that bank's actors array stays unchanged.
    for (int b = 0; b < banks.count; ++b)
        for (int i = 0; i < banks[b]->actors.count; ++i)
            if (equalsNoCase(banks[b]->actors[i].name, actorName))
                return BankAndActor{banks[b], &banks[b]->actors[i]};
    return BankAndActor{nullptr, nullptr};
}

void eCustomisationAssetManager::translateActorNameToAssetNameAndPrefix(const eString& actorName, eString& asset,
                                                                        eString& prefix) const
{
    BankAndActor r = translateActorNameToBankAndActor(actorName);
    asset = r.bank ? r.bank->assetName : eString();
    prefix = r.actor ? r.actor->prefix : eString();
}

void eCustomisationAssetManager::registerActor(const eString& actorName, Actor* a)
{
    // Replaces an actor registered before. With a name used twice, only the first record is
    // reached.
    if (eCustomizationActor* r = translateActorNameToBankAndActor(actorName).actor)
        r->registeredActor = a;
}

void eCustomisationAssetManager::unregisterActor(Actor* a)
{
    for (int b = 0; b < banks.count; ++b)
        for (int i = 0; i < banks[b]->actors.count; ++i)
            if (banks[b]->actors[i].registeredActor == a)
            {
                banks[b]->actors[i].registeredActor = nullptr;
                // One record is cleared per call; an actor registered under two names needs two
                // calls.
                return;
            }
}

// A match says nothing about a live actor: registeredActor may be null in the record returned, and
// the caller has to test it.
const eCustomizationActor* eCustomisationAssetManager::getRegisteredActorByPrefix(const eString& prefix) const
{
    for (int b = 0; b < banks.count; ++b)
        for (int i = 0; i < banks[b]->actors.count; ++i)
            if (banks[b]->actors[i].prefix == prefix)
                return &banks[b]->actors[i];
    return nullptr;
}

// ---------------------------------------------------------------------------
// Extra cut-scene actors

void eCustomisationAssetManager::registerExtraRtcActor(const eString& prefix, Actor* actor)
{
    for (RtcExtraObject& o : extraRtcActors)
        if (o.prefix == prefix)
        {
            o.actor = actor;
            return;
        }
    extraRtcActors.push_back(RtcExtraObject{eRef<Actor>(actor), prefix});
}

void eCustomisationAssetManager::unregisterExtraRtcActor(Actor* actor)
{
    for (auto it = extraRtcActors.begin(); it != extraRtcActors.end(); ++it)
        if (it->actor == actor)
        {
            extraRtcActors.erase(it);
            // erase makes the iterator invalid, so the loop ends here.
            return;
        }
}

Actor* eCustomisationAssetManager::getRegisteredExtraRtcActorByPrefix(const eString& prefix) const
{
    for (const RtcExtraObject& o : extraRtcActors)
        if (o.prefix == prefix)
            return o.actor;
    return nullptr;
}

// ---------------------------------------------------------------------------
// What the game shell and the actor assembly ask of the banks

namespace {

// Banks stay for the whole run: a second game started in the same process
// finds them loaded.
void loadCharacterBanks()
{
    // The duplicate check compares all pairs of records and would repeat its earlier reports, so
    // it runs only when a bank was added.
    bool loaded = false;
    for (const char* folder : {"characters\\Girl_avatar", "characters\\Boy_avatar", "characters\\Rivuz"})
        if (!theCustomisationManager.lookup(eString(folder)))
        {
            theCustomisationManager.loadBank(eString(folder));
            loaded = true;
        }
    if (loaded)
        theCustomisationManager.checkDuplicates();
}

void translateCharacter(const eString& name, eString& asset, eString& prefix)
{
    theCustomisationManager.translateActorNameToAssetNameAndPrefix(name, asset, prefix);
}

} // namespace

void installCustomisationBanks()
{
    // The shell and the assembly call through these pointers, so this has to run before either
    // needs a bank.
    eDod2Gamelet::_Hooks.loadCustomisationBanks = &loadCharacterBanks;
    theActorAssemblyHooks.translateCharacter = &translateCharacter;
}
