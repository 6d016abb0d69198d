/*
 * Turns slot numbers into file keys, brings a stored slot into the running game and publishes the
 * device's methods to scripts. The file access itself goes through virtual calls such as loadFile
 * and getFileLength, which a device class supplies. A slot load passes through the shared
 * theSaveGame: loadFile fills it, then theGame reads from it between beginLoad and endLoad. The
 * photo calls take no slot and work on that same image.
 */
#include "game/shell/MemoryCard.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "game/shell/Autosaver.h"
#include "game/shell/LevelList.h"
#include "engine/render/Bitmap.h"

#include <cstdio>

E_TYPE_IMPL(eMemoryCard, Gadget, 0x056B9F3C, 2, eMemoryCard::handler, nullptr, 0)

const char* const eMemoryCard::kSlotKeyFormat = "%d.ZirorIrudu";
// The leading 6 equals HIGHSCORE_INDEX, one past the last slot, so no valid slot's key starts with
// the same digit.
const char* const eMemoryCard::kHighScoreKey = "6highscore.DurirIvizIdedur";

// Made at start-up before the packages are registered (createMemoryCard);
// it lives until exit.
eRef<eMemoryCard> theMC;

// Named in the base class, so scripts find the object under one name whichever device class is
// made.
eMemoryCard::eMemoryCard() { setName("theMC"); }

eMemoryCard::~eMemoryCard() = default;

// Slot 3 gives "3.ZirorIrudu". The range is not checked here.
eString eMemoryCard::slotKey(int slot)
{
    eString key;
    key.printf(kSlotKeyFormat, slot);
    return key;
}

eString eMemoryCard::getSlotProfileNameA(int i)
{
    return getSlotProfileName(i).toString();
}

// Only fills the save image: nothing is checked or deserialised, and the length read is dropped.
bool eMemoryCard::loadSlotInfoTheBuffer(int slot)
{
    long long length = 0;
    return loadFile(slotKey(slot).c_str(), eSaveGame::TOTAL_SAVE_SIZE, length);
}

bool eMemoryCard::isSlotExist(int slot)
{
    if (slot < 0 || slot >= NUM_SLOTS)
        return false;
    // A negative length means absent, so an empty file (length 0) still counts as existing.
    return getFileLength(slotKey(slot).c_str()) >= 0;
}

bool eMemoryCard::loadSlotAndDeserialize(int slot)
{
    dcolorGreen();
    dprintf("eMemoryCard::loadSlotAndDeserialize(%i)\n", slot);
    dcolorNormal();
    // Comes before the range check and the read, so the choice of slot does not depend on their
    // outcome.
    setActiveProfile(slot);
    if (slot < 0 || slot >= NUM_SLOTS)
        return false;
    // The image is checked against the length just read, not the one the
    // device noted at start-up.
    long long length = 0;
    // A failed read returns before noteSlotLoad, which hears only about images that were read and
    // then judged.
    if (!loadFile(slotKey(slot).c_str(), eSaveGame::TOTAL_SAVE_SIZE, length))
        return false;
    // The order matters, and the first failure skips the rest. endLoad gives its verdict after
    // theGame has gone through the data, so a false result does not promise that theGame is
    // unchanged.
    if (!theSaveGame.beginLoad(length) || !theGame.serialize(theSaveGame) || !theSaveGame.endLoad())
    {
        // The image's warning says why; this one says which file, and that
        // what it may still hold is not saved over unasked.
        warningf("WARNING: eMemoryCard::loadSlotAndDeserialize: '%s' (slot %i) is refused; it is kept as it is "
                 "and not saved over without the player's word.\n",
                 slotFileName(slot).c_str(), slot);
        noteSlotLoad(slot, true);
        return false;
    }
    // Success is reported too, so a device can let go of a slot it had marked as refused.
    noteSlotLoad(slot, false);
    theAutosaver.restoreSettings();
    return true;
}

float eMemoryCard::getSlotProgressField(int slot, int k)
{
    // Guards the index into values; the 0 returned here looks the same as a field that really
    // holds 0.
    if (k < 0 || k >= eSaveGame::NUM_PROGRESS_FIELDS)
        return 0.0f;
    return getSlotProgress(slot).values[k];
}

eBitmap* eMemoryCard::loadPhoto(int i)
{
    return theSaveGame.loadPhoto(i);
}

bool eMemoryCard::isPhotoExist(int i)
{
    return theSaveGame.isPhotoExist(i);
}

void eMemoryCard::savePhoto(int i, eBitmap* b)
{
    theSaveGame.savePhoto(i, b);
}

int eMemoryCard::handler(eObject* self, eMsg* msg)
{
    // The type check is what makes the cast below valid.
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        // The quoted name is the one scripts use and may differ from the C++ one: scriptLoadSlot
        // is published as loadSlotAndDeserialize.
        enumMethod<&eMemoryCard::scriptGetSlotProfileNameW>(e, "getSlotProfileNameW", t);
        enumMethod<&eMemoryCard::scriptGetSlotProfileNameA>(e, "getSlotProfileNameA", t);
        enumMethod<&eMemoryCard::scriptGetSlotLength>(e, "getSlotLength", t);
        enumMethod<&eMemoryCard::scriptIsSlotUnreadable>(e, "isSlotUnreadable", t);
        enumMethod<&eMemoryCard::scriptAllowSlotOverwrite>(e, "allowSlotOverwrite", t);
        enumMethod<&eMemoryCard::scriptGetNumSlots>(e, "getNumSlots", t);
        enumMethod<&eMemoryCard::scriptSetActiveProfile>(e, "setActiveProfile", t);
        enumMethod<&eMemoryCard::scriptGetActiveProfile>(e, "getActiveProfile", t);
        enumMethod<&eMemoryCard::scriptBeginSearch>(e, "beginSearch", t);
        enumMethod<&eMemoryCard::scriptIsProcessingBeginSearch>(e, "isProcessingBeginSearch", t);
        enumMethod<&eMemoryCard::scriptLoadSlot>(e, "loadSlotAndDeserialize", t);
        enumMethod<&eMemoryCard::scriptTestDeviceStatus>(e, "testDeviceStatus", t);
        enumMethod<&eMemoryCard::scriptGetFreeSpace>(e, "getFreeSpace", t);
        enumMethod<&eMemoryCard::scriptInit>(e, "init", t);
        enumMethod<&eMemoryCard::scriptGetSlotProgressField>(e, "getSlotProgressField", t);
        enumMethod<&eMemoryCard::scriptDumpDirContents>(e, "dumpDirContents", t);
        enumMethod<&eMemoryCard::scriptCheckForSpace>(e, "checkForSpace", t);
        enumMethod<&eMemoryCard::scriptIsFormated>(e, "isFormated", t);
        enumMethod<&eMemoryCard::scriptFormat>(e, "format", t);
        enumMethod<&eMemoryCard::scriptSetCardID>(e, "setCardID", t);
        enumMethod<&eMemoryCard::scriptCardHasChanged>(e, "cardHasChanged", t);
        enumMethod<&eMemoryCard::scriptEnableAutosave>(e, "enableAutosave", t);
        enumMethod<&eMemoryCard::scriptDisableAutosave>(e, "disableAutosave", t);
        enumMethod<&eMemoryCard::scriptIsAutosaveEnabled>(e, "isAutosaveEnabled", t);
        enumMethod<&eMemoryCard::scriptIsCardSwaped>(e, "isCardSwaped", t);
        enumMethod<&eMemoryCard::scriptSetNewCard>(e, "setNewCard", t);
        enumMethod<&eMemoryCard::scriptGetNoSpaceReason>(e, "getNoSpaceReason", t);
        enumMethod<&eMemoryCard::scriptSpawnBrowser>(e, "spawnBrowser", t);
        enumMethod<&eMemoryCard::scriptSetIsSlotSet>(e, "setIsSlotSet", t);
        enumMethod<&eMemoryCard::scriptGetIsSlotSet>(e, "getIsSlotSet", t);
        // Gadget's handler gets the message as well, after this class's methods are listed.
        return Gadget::_TypeInfo.handler(self, msg);
    }
    return Gadget::_TypeInfo.handler(self, msg);
}
