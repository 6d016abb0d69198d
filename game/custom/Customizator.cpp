/*
 * Holds the selection of one actor and carries it between the save buffer, scripts, editable
 * fields and the controller that changes the meshes. begin() finds the bank, fills the selection
 * from defaults and lets a stored one replace them. Changed selections reach the meshes through
 * performCustomization, which first brings linked parts into line and replaces unknown uids, then
 * stores the result. The game generation noted when a selection is read or stored decides whether
 * it may be written back later. While a look is borrowed from another customizator, storing is
 * off, so the actor's own selection survives in the buffer.
 */
#include "game/custom/Customizator.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryTracker.h"
#include "engine/core/CRand.h"
#include "game/camera/Camera.h"
#include "game/custom/CustomisationAssetManager.h"
#include "game/shell/LevelList.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Script.h"
#include "platform/os/ByteOrder.h"

#include <cstddef>
#include <cstring>

eTypeInfo eCustomizator::_TypeInfo("eCustomizator", 0x847a4a18, &Gadget::_TypeInfo, &eCustomizator::newObject,
                                   &eCustomizator::handler, TYPE_CLASS, nullptr, 0);
unsigned int eCustomizator_ClassID = eTypeInfo::registerTypeInfo(&eCustomizator::_TypeInfo);

eObject* eCustomizator::newObject()
{
    return new eCustomizator();
}

eCustomizationState::eCustomizationState() : groupCount(0)
{
    for (int& v : selection)
        v = -1;
}

eCustomizator::eCustomizator()
    : customized(false), isRandom(false), cameras{}, backupValid(false), canRegister(true), bank(nullptr),
      forceFast(false), customizedFromOther(false)
{
    // Each object carries its own type description, because its editable fields depend on its
    // bank. It has none until publishEditableFields fills it.
    extendedType.init(&_TypeInfo);
    extendedType.setNumProps(0);
}

eCustomizator::~eCustomizator() = default;

// Lists the properties by their byte offsets in the object, then hands the message to Gadget in
// either case, so that the base's properties are listed as well. The flag defaults given here
// repeat the constructor's and must change together with them.
int eCustomizator::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoBProp3("isRandom", int(offsetof(eCustomizator, isRandom)), false);
        e->enumAutoBProp3("forceFast", int(offsetof(eCustomizator, forceFast)), false);
        e->enumAutoSProp3("savegameId", int(offsetof(eCustomizator, savegameId)), "");
        e->enumAutoSProp3("bankName", int(offsetof(eCustomizator, bankName)), "");
        e->enumAutoSProp3("actorName", int(offsetof(eCustomizator, actorName)), "");
        e->enumAutoBProp3("canRegister", int(offsetof(eCustomizator, canRegister)), true);
        enumMethod<&eCustomizator::hidePartByName>(e, "hidePartByName", &_TypeInfo);
        enumMethod<&eCustomizator::showPartByName>(e, "showPartByName", &_TypeInfo);
        enumMethod<&eCustomizator::setDefaultValue>(e, "setDefaultValue", &_TypeInfo);
        enumMethod<&eCustomizator::customizeFromOther>(e, "customizeFromOther", &_TypeInfo);
        enumMethod<&eCustomizator::uncustomizeFromOther>(e, "uncustomizeFromOther", &_TypeInfo);
        enumMethod<&eCustomizator::customizeByActorName>(e, "customizeByActorName", &_TypeInfo);
        enumMethod<&eCustomizator::random>(e, "random", &_TypeInfo);
        e->enumEvent("avatarCustomized", nullptr);
        return Gadget::_TypeInfo.handler(self, msg);
    }
    return Gadget::_TypeInfo.handler(self, msg);
}

// ---------------------------------------------------------------------------
// The save game

void eCustomizator::encodeSelection(const int* selection, unsigned char* bytes)
{
    // Slot i takes bytes 4i to 4i + 3, high byte first, so the buffer does not depend on the
    // machine's byte order. 258 becomes 00 00 01 02, and -1 becomes four FF bytes.
    for (int i = 0; i < CUSTOMIZATION_SELECTION_SIZE; ++i)
        putBE32(bytes + 4 * i, uint32_t(selection[i]));
}

void eCustomizator::decodeSelection(const unsigned char* bytes, int* selection)
{
    // The cast back to a signed type turns FF FF FF FF into -1 again.
    for (int i = 0; i < CUSTOMIZATION_SELECTION_SIZE; ++i)
        selection[i] = int32_t(getBE32(bytes + 4 * i));
}

// Writes to the selection only on success. A buffer created by this very call holds no stored
// choice and counts as a failure, which makes callers fall back to defaults and store those.
bool eCustomizator::loadSelection(const eString& id, int* selection)
{
    unsigned char bytes[SAVE_BYTES];
    bool created = false;
    if (!theGame.buffers.getBufferExact(id.c_str(), bytes, SAVE_BYTES, &created) || created)
        return false;
    decodeSelection(bytes, selection);
    return true;
}

// Only counts and reports; the selection stays as it is. Without links, -1 is accepted as nothing
// chosen. With links, -1 counts as damage in an unlinked part that has choices, while linked parts
// are passed over. Returns 0 for a null bank.
int eCustomizator::warnDamagedSelection(const eString& id, const eCustomizationBank* bank, const int* selection,
                                        const eConnectedPartSlave* links)
{
    if (!bank)
        return 0;
    const int parts = bank->parts.count < CUSTOMIZATION_SELECTION_SIZE ? bank->parts.count : CUSTOMIZATION_SELECTION_SIZE;
    int damaged = 0, first = -1;
    for (int n = 0; n < parts; ++n)
    {
        const eCustomizationPart* part = bank->getPart(n);
        // A connected part follows its group's choice, whatever it held.
        if (!part || part->getNumValues() <= 0 || (links && links[n].group >= 0) ||
            (!links && selection[n] == -1) || part->getPredefByUid(selection[n]))
            continue;
        if (first < 0)
            first = n;
        ++damaged;
    }
    if (damaged)
        warningf("WARNING: buffer \"%s\": %d of %d choices name nothing of bank '%s' (the first, part %d: %d); "
                 "they read as the part's first choice.\n",
                 id.c_str(), damaged, parts, bank->name.c_str(), first, selection[first]);
    return damaged;
}

void eCustomizator::storeSelection(const eString& id, const int* selection)
{
    unsigned char bytes[SAVE_BYTES];
    encodeSelection(selection, bytes);
    if (theGame.buffers.setBufferExact(id.c_str(), bytes, SAVE_BYTES))
        theGame.setDirtyFlag();
}

// The placeholder works only as the whole id, not inside a longer one. It lets actors with the
// same setting keep separate buffers under their node names. Without an actor the text comes back
// unexpanded.
eString eCustomizator::getExpandedSavegameId() const
{
    if (savegameId == "$(Name)" && actor)
        return static_cast<eNode*>(actor)->getName();
    return savegameId;
}

// A borrowed look must not overwrite the actor's own stored selection, which uncustomizeFromOther
// reads back.
bool eCustomizator::isPersistentToSavegame()
{
    return !savegameId.isEmpty() && !customizedFromOther;
}

void eCustomizator::savePersistentData()
{
    if (!isPersistentToSavegame())
        return;
    storeSelection(getExpandedSavegameId(), state.selection);
    // The buffer now matches the game in play, so a later keepPersistentData may write again.
    savedGeneration = theGame.getGameGeneration();
}

void eCustomizator::keepPersistentData()
{
    // A load or a new game since the selection was read replaced the game
    // it belongs to: written back, it would undo the load. The buffer keeps
    // what the game in play holds; only a customisation since (the player's
    // choice) writes over it.
    if (savedGeneration == theGame.getGameGeneration())
        savePersistentData();
}

// ---------------------------------------------------------------------------
// Set-up

void eCustomizator::begin(Actor* a, State* s)
{
    // There are two ways to a bank. A set actorName picks a bank and a record together; otherwise
    // an asset path picks the bank alone and the default comes from setDefaultValue. In both cases
    // a stored selection, if the object has a savegame id, replaces the default afterwards, while
    // scales already applied stay.
    Gadget::begin(a, s);
    if (!actorName.isEmpty())
    {
        eCustomisationAssetManager::BankAndActor r = theCustomisationManager.translateActorNameToBankAndActor(actorName);
        if (!r.bank)
            error("Customization Actor '%s' not found in any bank.", actorName.c_str());
        setBank(r.bank, r.actor);
        if (canRegister)
            theCustomisationManager.registerActor(actorName, actor);
    }
    else
    {
        Script* script = actor ? actor->getScript() : nullptr;
        eString path = script ? script->getActorMeshPath() : eString();
        if (!bankName.isEmpty())
        {
            // bankName replaces the path taken from the script. In "horses/$(Model)_bank" the
            // placeholder starts at 7 and is 8 characters long, so the tail starts at 15; with the
            // model "pony" the path becomes "horses/pony_bank".
            path = bankName;
            const int at = path.findSubString("$(Model)");
            if (at >= 0)
                path = path.left(at) + (script ? script->getActorModel() : eString()) +
                       path.mid(at + 8, path.length() - at - 8);
        }
        eCustomizationBank* found = theCustomisationManager.lookup(path);
        if (!found)
            error("Customization Bank for asset '%s' not found.", path.c_str());
        setBank(found, nullptr);
        // On this route the actor is registered under its savegame id, as there is no actorName to
        // use.
        const eString id = getExpandedSavegameId();
        if (!id.isEmpty() && canRegister)
            theCustomisationManager.registerActor(id, actor);
    }
    // Cleared on each begin, because launch does nothing once customized is set, and a backup from
    // an earlier run does not belong to this one.
    backupValid = false;
    customized = false;
    if (isPersistentToSavegame())
    {
        if (!loadSelection(getExpandedSavegameId(), state.selection))
        {
            // Storing the default at once gives the next begin a selection to read, so a random
            // default is not drawn anew each time.
            setDefaultValue();
            savePersistentData();
        }
        // A damaged one is said; the customisation mends it and stores it
        // back, so it is said once.
        else
            warnDamagedSelection(getExpandedSavegameId(), bank, state.selection, state.partLinks);
        savedGeneration = theGame.getGameGeneration();
    }
}

// Needs a bank that is not null. With a record, the selection and scales come straight from it,
// and neither editable fields nor cameras are set up.
void eCustomizator::setBank(eCustomizationBank* b, const eCustomizationActor* record)
{
    bank = b;
    controller.setProjectPath(bank->name);
    controller.makeMeshesList(actor);
    if (record)
    {
        copySelectionAndApplyScaleFromActor(record);
        return;
    }
    // Fields come first: setDefaultValue and the camera loop run over the published property
    // count, which this call sets.
    publishEditableFields();
    setDefaultValue();
    for (int i = 0; i < extendedType.type.propertyCount && i < CUSTOMIZATION_SELECTION_SIZE; ++i)
    {
        cameras[i] = nullptr;
        eCustomizationPart* part = bank->getPart(i);
        if (!part || !part->hasCamera)
            continue;
        // The part "mane" looks for a camera node named "C_mane" below the actor. If it is
        // missing, that is reported and the slot stays null.
        const eString cameraName = eString("C_") + part->name;
        cameras[i] = static_cast<eCamera*>(findNodeByNameAndType(actor, cameraName, &eCamera::_TypeInfo));
        if (!cameras[i])
            cerror("Camera '%s' not found.", cameraName.c_str());
    }
}

// Exposes each selection slot as an editable field and links parts whose names share the text up
// to the first dot. "outfit.top" and "outfit.boots" form one linked set, while "mane" stays
// unlinked with group -1. The sets are what performCustomization uses to keep such parts in
// matching groups.
void eCustomizator::publishEditableFields()
{
    const int n = bank->parts.count < CUSTOMIZATION_SELECTION_SIZE ? bank->parts.count : CUSTOMIZATION_SELECTION_SIZE;
    extendedType.setNumProps(n);
    state.groupCount = 0;
    for (eConnectedPartSlave& l : state.partLinks)
        l.group = -1;
    bool marked[CUSTOMIZATION_SELECTION_SIZE] = {};
    for (int i = 0; i < n; ++i)
    {
        eCustomizationPart* part = bank->getPart(i);
        // The field is addressed by its distance from this object, so edits write directly into
        // state.selection.
        const int offset = int(reinterpret_cast<unsigned char*>(&state.selection[i]) -
                               reinterpret_cast<unsigned char*>(this));
        if (!part)
        {
            extendedType.setField(i, "undefined", PT_INT, offset);
            continue;
        }
        extendedType.setField(i, part->name.c_str(), PT_ENUM, offset, part);
        // A part already linked by an earlier one must not open a second set with the same prefix.
        if (marked[i])
            continue;
        marked[i] = true;
        // A name without a dot, or with the dot in front, has no prefix to share.
        const int a = part->name.findChar('.');
        if (a <= 0)
            continue;
        const int g = state.groupCount++;
        state.connectedGroups[g] = eConnectedPartMaster();
        state.partLinks[i].group = g;
        for (int j = 0; j < n; ++j)
        {
            eCustomizationPart* other = bank->getPart(j);
            // Looking only at later parts is enough, since an earlier one with the same prefix
            // would have marked this part. The comparison takes a + 1 characters to include the
            // dot, so "outfit." does not match "outfits.top".
            if (j > i && !marked[j] && other && other->name.length() > a &&
                std::strncmp(other->name.c_str(), part->name.c_str(), size_t(a) + 1) == 0)
            {
                state.partLinks[j].group = g;
                marked[j] = true;
            }
        }
    }
}

int eCustomizator::getNumValues() const
{
    return extendedType.type.propertyCount;
}

eString eCustomizator::getIthName(unsigned long i) const
{
    return getIthElementName(int(i));
}

eString eCustomizator::getIthElementName(int i) const
{
    eCustomizationPart* part = getIthElementDesc(i);
    return part ? part->name : eString();
}

// Null outside the published fields or without a bank; getIthElementName turns that into an empty
// name.
eCustomizationPart* eCustomizator::getIthElementDesc(int i) const
{
    return bank && i >= 0 && i < extendedType.type.propertyCount ? bank->getPart(i) : nullptr;
}

// Copies all 20 slots without checking them against the bank, which is left to
// performCustomization. The scales act on the actor at once.
void eCustomizator::copySelectionAndApplyScaleFromActor(const eCustomizationActor* record)
{
    for (int i = 0; i < CUSTOMIZATION_SELECTION_SIZE; ++i)
        state.selection[i] = record->defaultSelection[i];
    controller.applyScales(actor, record->bodyScale, record->headScale);
}

// Prefers the bank's record named like the savegame id, and otherwise takes random or first
// choices as isRandom says.
void eCustomizator::setDefaultValue()
{
    const eString id = getExpandedSavegameId();
    if (bank && !id.isEmpty())
        for (int i = 0; i < bank->actors.count; ++i)
        {
            const eString& name = bank->actors[i].name;
            // Equal length and a matching start together make a whole-name comparison that ignores
            // letter case: "Pony" matches "pony" but not "Pony2".
            if (name.length() == id.length() && stristarts(name.c_str(), id.c_str()))
            {
                copySelectionAndApplyScaleFromActor(&bank->actors[i]);
                return;
            }
        }
    setRandomOrZeroState(isRandom);
}

void eCustomizator::setRandomOrZeroState(bool random)
{
    for (int i = 0; i < extendedType.type.propertyCount && i < CUSTOMIZATION_SELECTION_SIZE; ++i)
    {
        eCustomizationPart* part = getIthElementDesc(i);
        const int n = part ? part->getNumValues() : 0;
        if (n == 0)
        {
            state.selection[i] = -1;
            continue;
        }
        // Without random the first choice is taken, private or not.
        int k = 0;
        if (random)
        {
            k = eCRand::rand() % n;
            // Steps past private choices, wrapping at the end. With 4 choices, a draw of 2, and 2
            // and 3 private, it settles on 0. The limit of n steps ends the search when all are
            // private; k is then back at the draw and that private choice is used.
            for (int step = 0; step < n; ++step)
            {
                eCustomizationPredef* p = part->getGroupPredefPairByIdx((unsigned long)k).predef;
                if (!p || !p->isPrivate)
                    break;
                k = (k + 1) % n;
            }
        }
        state.selection[i] = part->getIthValue((unsigned long)k);
    }
}

// ---------------------------------------------------------------------------
// Customising

eString eCustomizator::groupNameOf(int p, int v) const
{
    // Gives an empty name when the uid fits no choice of the part. The bank is used unchecked, so
    // callers must have one.
    eCustomizationPart* part = bank->getPart(p);
    eCustomizationGroup* g = part ? part->getGroupByPredefUid(v) : nullptr;
    return g ? g->name : eString();
}

void eCustomizator::performCustomization(bool fast, bool final)
{
    if (!bank || !actor)
        return;
    E_MEMORY_SCOPE("eCustomizator::performCustomization");
    customized = true;
    // Each linked set can be led by one part per pass; clearing the flags opens them for this one.
    for (int g = 0; g < state.groupCount; ++g)
        state.connectedGroups[g].applied = false;
    const int parts = bank->parts.count < CUSTOMIZATION_SELECTION_SIZE ? bank->parts.count : CUSTOMIZATION_SELECTION_SIZE;
    for (int n = 0; n < parts; ++n)
    {
        eCustomizationPart* part = bank->getPart(n);
        if (!part)
            continue;
        const int c = state.partLinks[n].group;
        if (c >= 0 && c < state.groupCount && !state.connectedGroups[c].applied)
        {
            eConnectedPartMaster& group = state.connectedGroups[c];
            const eString g = groupNameOf(n, state.selection[n]);
            // Only a part whose group differs from the one remembered for the set may lead it. If
            // the set stands at "Red" and the boots now hold a choice from "Blue", the top, still
            // "Red", is passed over and the boots take the lead.
            if (g.isEmpty() || g == group.groupName)
                continue;
            group.applied = true;
            group.groupName = g;
            for (int p = 0; p < parts; ++p)
            {
                eCustomizationPart* other = bank->getPart(p);
                // A part already in a group of that name keeps its exact choice.
                if (p == n || !other || state.partLinks[p].group != c || groupNameOf(p, state.selection[p]) == g)
                    continue;
                // The others take the first choice of their own group with the leader's group
                // name, or -1 if they have no such group or its first entry is null.
                int value = -1;
                for (int k = 0; k < other->groups.count; ++k)
                    if (other->groups[k] && other->groups[k]->name == g)
                    {
                        if (other->groups[k]->predefs.count > 0 && other->groups[k]->predefs[0])
                            value = other->groups[k]->predefs[0]->uid;
                        break;
                    }
                state.selection[p] = value;
            }
        }
        else if (!part->getPredefByUid(state.selection[n]))
            state.selection[n] = part->getNumValues() > 0 ? part->getIthValue(0) : -1;
    }
    // Runs after the selection has been brought into line, and before storing, so the buffer
    // receives the corrected values.
    controller.customize(bank, actor, state.selection, CUSTOMIZATION_SELECTION_SIZE, fast || forceFast, final);
    savePersistentData();
    // Launch, edits and the script calls pass final as true and send no event; a caller that
    // passes false gets it.
    if (!final)
        sendv(actor, "avatarCustomized");
}

// A look already applied since begin, for instance by a script call, is not applied a second time.
void eCustomizator::launch()
{
    if (customized)
        return;
    controller.hiddenMeshes.empty();
    performCustomization(false, true);
}

// An edited field has already changed state.selection directly; this brings linked parts, meshes
// and the save buffer into line with it.
bool eCustomizator::postEdit()
{
    performCustomization(false, true);
    return Gadget::postEdit();
}

void eCustomizator::update(eAnimate*) {}

void eCustomizator::end(Actor* a, State* s)
{
    // Has to run while the actor is still set, because a "$(Name)" id is expanded from it.
    keepPersistentData();
    theCustomisationManager.unregisterActor(actor);
    Gadget::end(a, s);
}

void eCustomizator::restart()
{
    customizedFromOther = false;
    Gadget::restart();
}

// ---------------------------------------------------------------------------
// Scripts and screens

void eCustomizator::getSelection(eCustomizationState& out) const
{
    out = state;
}

// Takes over the links and sets along with the choices. groupCount serves as the bound for
// indexing connectedGroups, so a value out of range drops to 0, and performCustomization then
// treats the parts as unlinked.
void eCustomizator::setSelection(const eCustomizationState& in)
{
    state = in;
    if (state.groupCount < 0 || state.groupCount > CUSTOMIZATION_SELECTION_SIZE)
        state.groupCount = 0;
}

void eCustomizator::hidePartByName(eString name)
{
    controller.enablePart(actor, bank, name, false);
}

void eCustomizator::showPartByName(eString name)
{
    controller.enablePart(actor, bank, name, true);
}

// Does nothing while a look is already borrowed, so the selection in the buffer remains the
// actor's own.
void eCustomizator::customizeFromOther(eCustomizator* other)
{
    if (customizedFromOther || !other)
        return;
    // Must come before the flag is set, since the flag turns storing off, and before setSelection
    // overwrites the selection to be kept.
    keepPersistentData();
    customizedFromOther = true;
    setSelection(other->state);
    performCustomization(false, true);
}

void eCustomizator::uncustomizeFromOther()
{
    if (!customizedFromOther)
        return;
    // Cleared first, so that the default stored below and the customisation after it reach the
    // buffer again.
    customizedFromOther = false;
    if (!loadSelection(getExpandedSavegameId(), state.selection))
    {
        setDefaultValue();
        savePersistentData();
    }
    performCustomization(false, true);
}

// Unlike setDefaultValue, this lookup respects letter case. An unknown name gives a warning and
// leaves the look as it was.
void eCustomizator::customizeByActorName(eString name)
{
    eCustomizationActor* record = bank ? bank->getCustomizationActorByName(name) : nullptr;
    if (!record)
    {
        warn("Customization actor '%s' not found.", name.c_str());
        return;
    }
    copySelectionAndApplyScaleFromActor(record);
    performCustomization(false, true);
}

// Draws at random whatever isRandom says; the result is applied and stored like any other choice.
void eCustomizator::random()
{
    setRandomOrZeroState(true);
    performCustomization(false, true);
}

eBitmap* eCustomizator::getBitmapForMesh(eString name)
{
    eNode* node = actor ? findNodeByNameAndType(actor, name, &eTriMesh::_TypeInfo) : nullptr;
    // Inside the pre-upload callback the mesh's texture may still be the
    // previous look (it is packed after the callback): the merged image is
    // the current one.
    if (eBitmap* merged = node ? controller.getPreUploadImage(static_cast<eTriMesh*>(node)) : nullptr)
        return merged;
    // Otherwise the image comes from the material's first map. The result is null without an
    // actor, a mesh of that name or a material.
    eMaterial* m = node ? static_cast<eTriMesh*>(node)->getMaterial() : nullptr;
    return m ? m->getMapBitmap(0) : nullptr;
}

// ---------------------------------------------------------------------------
// Backup of the look around live previews

void eCustomizator::backupState()
{
    // The look consists of the selection, the controller's list of shown meshes, and each mesh's
    // image and enabled flag. The images are held by counted references, so they outlive being
    // replaced on the mesh during a preview.
    backup = state;
    shownMeshesBackup = controller.shownMeshes;
    meshBackup.empty();
    eArray<eNode*> meshes;
    eCustomisationController::collectCustomisableTriMeshes(meshes, actor, eString());
    for (int i = 0; i < meshes.count; ++i)
    {
        eMaterial* m = static_cast<eTriMesh*>(meshes[i])->getMaterial();
        // Every mesh gets an entry, even with a null image, because restoreState pairs meshes and
        // entries by position.
        meshBackup.add(MeshBackup{eRef<eBitmap>(m ? m->getMapBitmap(0) : nullptr), meshes[i]->isEnabled()});
    }
    backupValid = true;
}

// Expects an earlier backupState and uses that backup up. The meshes are collected again with the
// same call, so the pairing relies on the actor's mesh order being unchanged in between.
void eCustomizator::restoreState()
{
    state = backup;
    controller.shownMeshes = shownMeshesBackup;
    eArray<eNode*> meshes;
    eCustomisationController::collectCustomisableTriMeshes(meshes, actor, eString());
    for (int i = 0; i < meshes.count && i < meshBackup.count; ++i)
    {
        eTriMesh* mesh = static_cast<eTriMesh*>(meshes[i]);
        eMaterial* m = mesh->getMaterial();
        // A mesh saved without an image keeps its present one; its enabled flag is restored all
        // the same.
        if (meshBackup[i].bitmap && m && m->getMap(0))
            m->getMap(0)->setBitmap(meshBackup[i].bitmap);
        mesh->setEnable(meshBackup[i].enabled);
        mesh->commit();
    }
    // Releases the references that kept the old images alive.
    meshBackup.empty();
    backupValid = false;
}
