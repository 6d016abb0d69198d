/*
 * Splits the owner's mesh path at launch and runs one shared controller over its "@" entries in
 * turn. For each entry the bank record supplies a default selection, which a saved one may
 * replace, and the controller is then pointed at that entry's bank and node prefix before it
 * customises the meshes.
 */
#include "game/custom/MultiCustomizator.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "game/custom/CustomisationAssetManager.h"
#include "game/custom/Customizator.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Script.h"

#include <cstddef>

E_TYPE_IMPL(eMultiCustomizator, Gadget, 0x10010813, TYPE_CLASS, &eMultiCustomizator::handler, nullptr, 0)

eMultiCustomizator::eMultiCustomizator() : launched(false), forceFast(false) {}

eMultiCustomizator::~eMultiCustomizator() = default;

int eMultiCustomizator::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        static_cast<eEnumMsg*>(msg)->enumAutoBProp3("forceFast", int(offsetof(eMultiCustomizator, forceFast)), false);
    }
    return Gadget::_TypeInfo.handler(self, msg);
}

void eMultiCustomizator::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
}

void eMultiCustomizator::launch()
{
    // Without an actor the flag stays unset, so a later launch can still do the work; once set,
    // further launches do nothing.
    if (launched || !actor)
        return;
    launched = true;
    if (Script* script = actor->getScript())
        dressEntries(script->getActorMeshPath());
}

void eMultiCustomizator::dressEntries(const eString& meshPath)
{
    const eArray<eString> entries = splitByToken(meshPath, ',');
    for (int i = 0; i < entries.count; ++i)
    {
        const eString& entry = entries[i];
        // Plain model assets are passed over. From "@My_Horse,saddle" only the first entry is
        // handled, under the name "My_Horse".
        if (entry.isEmpty() || entry[0] != '@')
            continue;
        const eString name = entry.mid(1, entry.length() - 1);
        eCustomisationAssetManager::BankAndActor r = theCustomisationManager.translateActorNameToBankAndActor(name);
        if (!r.bank || !r.actor)
        {
            cerrorf("GameActor '@%s' not found in theCustomisationManager.", name.c_str());
            continue;
        }
        // Filled from the record first, so the defaults stand for names that are not saved and for
        // a buffer that did not exist yet.
        int selection[CUSTOMIZATION_SELECTION_SIZE];
        for (int k = 0; k < CUSTOMIZATION_SELECTION_SIZE; ++k)
            selection[k] = r.actor->defaultSelection[k];
        // The player's own characters come from the save game; a new game
        // starts them from the record's default.
        if (name.istartsWith("My_"))
        {
            if (eCustomizator::loadSelection(name, selection))
                eCustomizator::warnDamagedSelection(name, r.bank, selection, nullptr);
            eCustomizator::storeSelection(name, selection);
        }
        // The controller still carries the previous entry's settings, so path, prefix and mesh
        // list are all set again before customize.
        controller.setProjectPath(r.bank->name);
        controller.meshNamePrefix = r.actor->prefix;
        controller.makeMeshesList(actor);
        controller.customize(r.bank, actor, selection, CUSTOMIZATION_SELECTION_SIZE, forceFast, true);
        // The next entry gets textures of its own.
        controller.detachAllBitmapsFromCache();
    }
}
