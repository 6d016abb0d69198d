/*
 * Shows the save slots as actors in a scene and lets the player pick, start or erase one.
 * loadStates loads each slot in turn into the one shared game object, copies what the screen needs
 * into an entry, and finally resets that game. Entry i stands for slot i, so the selection serves
 * both as array index and as slot number. Pad buttons, pointer picks and script calls end in
 * processAction or applySelection, and while the erase confirmation is up only "yes" and "no" are
 * acted on. begin must run before loadStates, because applySelection uses the nodes found there.
 */
#include "game/screens/UISlotSelection.h"

#include "engine/app/InputManager.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "game/career/MissionManager.h"
#include "game/custom/CustomisationAssetManager.h"
#include "game/custom/Customizator.h"
#include "game/input/PadGadget.h"
#include "game/shell/LevelChanger.h"
#include "game/shell/LevelList.h"
#include "game/shell/MemoryCard.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UITextArea.h"

#include <chrono>
#include <cstdio>

E_TYPE_IMPL(eUISlotSelection, eUIRoot, 0xB9B07D4, TYPE_CLASS, eUISlotSelection::handler, nullptr, 0)

namespace
{
const char* const kMyAvatar = "My_Avatar";

// The prefix is matched from the start of the name, so "slot0" does not find "empty_slot0". Null
// without a scene or a match.
Actor* findSceneActor(const eString& prefix)
{
    eScene* scene = eScene::current();
    return scene ? static_cast<Actor*>(findNodeByNameStartsWith(scene, prefix, &Actor::_TypeInfo)) : nullptr;
}

void showActor(Actor* a, bool on)
{
    if (!a)
        return;
    a->setEnable(on);
    a->setVisible(on);
}

// numbered("slot", 2, ".text") gives "slot2.text". Text beyond the 63 characters that fit is cut
// off.
eString numbered(const char* prefix, int n, const char* suffix = "")
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%d%s", prefix, n, suffix);
    return eString(buf);
}
} // namespace

eUISlotSelection::eUISlotSelection() = default;
eUISlotSelection::~eUISlotSelection() = default;

int eUISlotSelection::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        enumMethod<&eUISlotSelection::loadStates>(e, "loadStates", t);
        enumMethod<&eUISlotSelection::setAvatar>(e, "setAvatar", t);
        enumMethod<&eUISlotSelection::noSaves>(e, "noSaves", t);
        enumMethod<&eUISlotSelection::hideAll>(e, "hideAll", t);
        enumMethod<&eUISlotSelection::showAll>(e, "showAll", t);
        enumMethod<&eUISlotSelection::processEraseCurrent>(e, "processEraseCurrent", t);
    }
    return eUIRoot::handler(self, msg);
}

void eUISlotSelection::send(const char* event)
{
    if (actor)
        sendv(actor, event);
}

void eUISlotSelection::playRootEffect(const eString& name, bool forward)
{
    if (eUIAsset* a = getRootAsset())
        a->playEffectByName(name, forward, false);
}

void eUISlotSelection::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
    selection = 0;
    playRootEffect("show_right", true);
    playRootEffect("show_left", false);
    arrow = findNode("arrow");
    timeNode = findNode("time");
    leftHeld = rightHeld = confirmHeld = false;
    padGadget = a ? static_cast<ePadGadget*>(a->findGadget(&ePadGadget::_TypeInfo)) : nullptr;
    if (!padGadget)
        error("Need ePadGadget...");
    beam = findSceneActor("+slot_selection_beam");
    // The beam stays hidden until applySelection has a slot to put it on and sends "showMe".
    if (beam)
        sendv(beam.get(), "hideMe");
}

void eUISlotSelection::restart()
{
    eUIRoot::restart();
    selection = 0;
    playRootEffect("arrow_resize", true);
    leftHeld = rightHeld = confirmHeld = false;
    confirmationShown = false;
}

void eUISlotSelection::update(eAnimate* clock)
{
    eUIRoot::update(clock);
    // Each flag is the button as last seen; its release gives the action.
    const bool left = eInputManager::isDown(BUTTON_LEFT);
    const bool right = eInputManager::isDown(BUTTON_RIGHT);
    const bool confirm = eInputManager::isDown(BUTTON_A);
    // Compared before the flags are overwritten: a button down in one update and up in the next
    // acts once, in the second, however long it was held.
    const bool leftReleased = leftHeld && !left, rightReleased = rightHeld && !right,
               confirmReleased = confirmHeld && !confirm;
    leftHeld = left;
    rightHeld = right;
    confirmHeld = confirm;
    if (leftReleased)
        processAction("left");
    if (rightReleased)
        processAction("right");
    if (confirmReleased)
        pointerPick();
}

void eUISlotSelection::pointerPick()
{
    // applySelection does not look at confirmationShown itself, so the check is needed here;
    // otherwise the pointer could change which slot a "yes" erases.
    if (entries.count == 0 || confirmationShown)
        return;
    int picked = -1;
    for (int k = 0; k < entries.count; ++k)
    {
        const SlotEntry& e = entries[k];
        // Either stand of a slot counts, since only one of the two is shown at a time. The loop
        // runs to the end, so the highest selected slot wins.
        if ((e.slotActor && e.slotActor->isSelected()) || (e.emptySlotActor && e.emptySlotActor->isSelected()))
            picked = k;
    }
    if (picked >= 0)
        applySelection(picked);
}

void eUISlotSelection::applySelection(int i)
{
    if (entries.count == 0)
        return;
    // Clamped rather than wrapped: "left" on slot 0 stays at 0, and "right" on the last slot stays
    // there. This also lets callers pass selection - 1 or + 1 unchecked.
    if (i < 0)
        i = 0;
    if (i >= entries.count)
        i = entries.count - 1;
    selection = i;
    // Slots lie 113 units apart: slot 0 puts the arrow at x = -230, slot 1 at -117 and slot 2 at
    // -4.
    arrow->setLocalPosition(ePoint2(113.0f * float(i) - 230.0f, 117.0f));
    // All erase buttons are put away first, so only the chosen slot can show one, and only if it
    // is not empty.
    for (int k = 0; k < NUM_SLOTS; ++k)
        playRootEffect(numbered("show_erase", k), false);
    const SlotEntry& e = entries[i];
    eUINode* start = findNode("start");
    eUIButton* startButton = start->instanceOf(&eUIButton::_TypeInfo) ? static_cast<eUIButton*>(start) : nullptr;
    if (!e.empty)
        playRootEffect(numbered("show_erase", i), true);
    if (timeNode->instanceOf(&eUITextArea::_TypeInfo))
        static_cast<eUITextArea*>(timeNode.get())->setText(eStringW(e.timeText));
    if (startButton)
        startButton->setTag(e.empty ? "startmenu_new_game" : "button_load");
    if (beam)
    {
        sendv(beam.get(), "showMe");
        if (e.slotActor)
            beam->setPos(e.slotActor->getPos());
        // Comes after the move, because the beam's bounds depend on its position.
        beam->dirtySphBound();
    }
}

eString eUISlotSelection::formatPlayTime(int minutes)
{
    char buf[32];
    // 125 minutes gives "2:05"; the minutes are padded to two digits and the hours are not.
    std::snprintf(buf, sizeof buf, "%d:%02d", minutes / 60, minutes % 60);
    return eString(buf);
}

bool eUISlotSelection::dressAsSavedRider(Actor* a)
{
    eCustomizator* c = a ? static_cast<eCustomizator*>(a->findGadget(&eCustomizator::_TypeInfo)) : nullptr;
    return dressAsSavedRider(c);
}

// Reads the rider from the shared game, so the wanted slot must be the one loaded last. The steps
// build on each other: the bank, then the selection of the "My_Avatar" actor as a base, then the
// saved selection over it, then the rebuild. The answer is whether the rider is the girl, not
// whether the dressing worked.
bool eUISlotSelection::dressAsSavedRider(eCustomizator* c)
{
    const bool girl = theGame.getPersistentFloat(8) != 0.0f;
    if (!c)
        return girl;
    const eString folder = eString("characters\\") + (girl ? "Girl_avatar" : "Boy_avatar");
    eCustomizationBank* bank = theCustomisationManager.lookup(folder);
    if (!bank)
    {
        warningf("WARNING: Customization Bank for asset '%s' not found.\n", folder.c_str());
        return girl;
    }
    c->setBank(bank, nullptr);
    const eCustomisationAssetManager::BankAndActor record =
        theCustomisationManager.translateActorNameToBankAndActor(eString(kMyAvatar));
    if (!record.actor)
        warningf("WARNING: Customization actor '%s' not found in theCustomisationManager.\n", kMyAvatar);
    else
        c->copySelectionAndApplyScaleFromActor(record.actor);
    // The saved selection reaches the actor only through the customiser,
    // which replaces values that are no choice of their part.
    eCustomizationState state;
    // The state is filled from the customiser first, so replacing its selection leaves the rest of
    // it as it was.
    c->getSelection(state);
    if (eCustomizator::loadSelection(eString(kMyAvatar), state.selection))
        c->setSelection(state);
    c->performCustomization(false, true);
    return girl;
}

void eUISlotSelection::loadStates()
{
    const auto started = std::chrono::steady_clock::now();
    // Empties the array, since every slot is added anew below; a reload after an erase would
    // otherwise double the entries.
    entries.empty();
    const bool disabled = theGame.isDisabled();
    if (!disabled && theMC)
        theMC->beginSearch();
    int active = 0;
    for (int n = 0; n < NUM_SLOTS; ++n)
    {
        SlotEntry e;
        // Existence and loading are asked separately to tell an empty slot from one whose save is
        // there but does not load. With the game disabled or no memory card object both are false,
        // and every slot appears empty.
        const bool exists = !disabled && theMC && theMC->isSlotExist(n);
        const bool loaded = !disabled && theMC && theMC->loadSlotAndDeserialize(n);
        e.slotActor = findSceneActor(numbered("slot", n));
        e.emptySlotActor = findSceneActor(numbered("empty_slot", n));
        if (loaded)
        {
            ++active;
            // The time, the rider and the profile name must be taken now, as the next pass loads
            // another slot over the same game.
            e.timeText = formatPlayTime(theGame.getGameTotalTime());
            e.empty = false;
            showActor(e.emptySlotActor.get(), false);
            showActor(e.slotActor.get(), true);
            e.girlAvatar = dressAsSavedRider(e.slotActor.get());
            e.textNode = findNode(numbered("slot", n, ".text"));
            // The stand names its rider.
            if (e.textNode->instanceOf(&eUITextArea::_TypeInfo))
                static_cast<eUITextArea*>(e.textNode.get())->setText(theGame.getProfileName());
        }
        else if (exists)
        {
            // A save that does not load still counts as filled: it can be erased, and it is not
            // offered for a new game.
            e.timeText = "?:??";
            e.empty = false;
            showActor(e.emptySlotActor.get(), false);
            showActor(e.slotActor.get(), true);
        }
        else
        {
            e.timeText = "------";
            e.empty = true;
            e.textNode = findNode(numbered("slot", n, ".text"));
            if (e.textNode->instanceOf(&eUITextArea::_TypeInfo))
                static_cast<eUITextArea*>(e.textNode.get())->setText(eStringW());
            showActor(e.emptySlotActor.get(), true);
            showActor(e.slotActor.get(), false);
        }
        // Added in every case, which keeps the entry index equal to the slot number.
        entries.add(e);
    }
    // The selection outlives a reload, so after an erase the same slot is chosen again and its
    // time, button and beam are refreshed.
    applySelection(selection);
    if (theMC)
        theMC->setActiveProfile(-1);
    // Drops what the last loaded slot left in the shared game. That is why "start" has to load the
    // chosen slot again.
    theGame.newGame();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    informationf("INFO: eUISlotSelection::loadStates(): %.3f seconds, %i active slots\n", seconds, active);
}

void eUISlotSelection::setAvatar(Actor* a)
{
    avatar = a;
}

// An unreadable save counts as a save. Before loadStates there are no entries and the answer is
// true.
bool eUISlotSelection::noSaves()
{
    for (int i = 0; i < entries.count; ++i)
        if (!entries[i].empty)
            return false;
    return true;
}

void eUISlotSelection::hideAll()
{
    for (int i = 0; i < entries.count; ++i)
    {
        showActor(entries[i].slotActor.get(), false);
        showActor(entries[i].emptySlotActor.get(), false);
    }
}

// Brings back what loadStates set up, using each entry's empty flag: the empty stand for a free
// slot, the rider for a filled one.
void eUISlotSelection::showAll()
{
    for (int i = 0; i < entries.count; ++i)
    {
        showActor(entries[i].emptySlotActor.get(), entries[i].empty);
        showActor(entries[i].slotActor.get(), !entries[i].empty);
    }
}

void eUISlotSelection::processEraseCurrent()
{
    // Takes the same path as the layout's erase button, so it only opens the confirmation; nothing
    // is deleted until "yes".
    processAction(numbered("erase", selection));
}

void eUISlotSelection::closeConfirmation()
{
    playRootEffect("show_confirmation", false);
    confirmationShown = false;
    // Pairs with the "disableSelection" sent when the confirmation opens.
    send("enableSelection");
}

void eUISlotSelection::processAction(const eString& name)
{
    // Handled ahead of the confirmation check below, which would otherwise swallow it and leave
    // the question open.
    if (name == "no")
    {
        closeConfirmation();
        eUIRoot::processAction(name);
        return;
    }
    if (name == "yes" && confirmationShown)
    {
        if (theMC && selection >= 0 && selection < entries.count)
        {
            char key[32];
            // The memory card supplies the file's name for the slot, and that name is what
            // removeFile takes.
            theMC->getSlotName(selection, key, int(sizeof key));
            theMC->removeFile(key);
        }
        // Reads the slots again while the confirmation still stands, so the erased slot is already
        // shown as empty when selection is enabled.
        loadStates();
        closeConfirmation();
        eUIRoot::processAction(name);
        return;
    }
    // From here on the actions are for the open screen; with the question up they are dropped and
    // do not reach the base class.
    if (confirmationShown)
        return;
    if (name == "left" || name == "right")
    {
        applySelection(selection + (name == "left" ? -1 : 1));
        eUIRoot::processAction(name);
        return;
    }
    if (name == "start")
    {
        if (entries.count == 0)
            return;
        theMissionManager.reset();
        // From here the game in play is the player's, in this slot: level
        // scripts that keep a demo save of their own leave it alone.
        if (entries[selection].empty)
        {
            if (theMC)
            {
                // An empty slot has nothing to load. It becomes the active profile, and the action
                // is passed on for the rest of the start to be handled.
                theMC->setActiveProfile(selection);
                theMC->setIsSlotSet(true);
            }
            eUIRoot::processAction(name);
            return;
        }
        // On success the avatar is dressed from the game just loaded, before the level change. On
        // failure the screen stays and the actor hears "failedToLoad". Neither case passes "start"
        // to the base class.
        if (theMC && theMC->loadSlotAndDeserialize(selection))
        {
            theMC->setIsSlotSet(true);
            if (avatar)
                dressAsSavedRider(avatar.get());
            theLevelChanger.loadLevelByName("hub");
        }
        else
            send("failedToLoad");
        return;
    }
    // The number after "erase" is not read: "yes" deletes the slot selected at that moment, which
    // cannot move while the question is up.
    if (name.startsWith("erase"))
    {
        if (entries.count == 0)
            return;
        playRootEffect("show_confirmation", true);
        confirmationShown = true;
        send("disableSelection");
        return;
    }
    eUIRoot::processAction(name);
}
