/*
 * Turns two action names into a change of customisation bank on one actor of the scene. begin
 * finds that actor, and each choice goes through chooseBank, which gives up quietly if the
 * customiser is absent and with a warning if the bank is.
 */
#include "game/screens/UISexSelection.h"

#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "game/custom/CustomisationAssetManager.h"
#include "game/custom/Customizator.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"

E_TYPE_IMPL(eUISexSelection, eUIRoot, 0x0B9B6604, TYPE_CLASS, eUISexSelection::handler, nullptr, 0)

eUISexSelection::eUISexSelection() = default;
eUISexSelection::~eUISexSelection() = default;

int eUISexSelection::handler(eObject* self, eMsg* msg)
{
    return eUIRoot::handler(self, msg);
}

void eUISexSelection::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
    eScene* scene = eScene::current();
    // The type filter limits the search to actors, which is what makes the cast below valid;
    // without a scene the slot stays null.
    eNode* n = scene ? findNodeByNameStartsWith(scene, eString("sex_selection_slot"), &Actor::_TypeInfo) : nullptr;
    slotActor = static_cast<Actor*>(n);
}

eCustomizator* eUISexSelection::getCustomizator() const
{
    if (!slotActor)
        return nullptr;
    return static_cast<eCustomizator*>(slotActor->findGadget(&eCustomizator::_TypeInfo));
}

void eUISexSelection::chooseBank(const char* folder)
{
    eCustomizator* c = getCustomizator();
    if (!c)
        return;
    // The customiser cannot stand without a bank: an unknown one leaves the
    // model as it is.
    eCustomizationBank* bank = theCustomisationManager.lookup(eString(folder));
    if (!bank)
    {
        warningf("WARNING: Customization Bank for asset '%s' not found.\n", folder);
        return;
    }
    c->setBank(bank, nullptr);
    // Follows setBank, so that the edit is applied with the new bank in place.
    c->postEdit();
}

void eUISexSelection::processAction(const eString& name)
{
    if (name == "chooseGirl")
        chooseBank("characters\\Girl_avatar");
    else if (name == "chooseBoy")
        chooseBank("characters\\Boy_avatar");
    // Every name is passed on, the two choices included, whether or not the bank could be
    // switched.
    eUIRoot::processAction(name);
}
