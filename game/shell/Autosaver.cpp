/*
 * Writes the running game into a memory-card slot and carries the player's options in and out of
 * that save. beginAutosave checks that saving is switched on and a slot is chosen, then saveGame
 * works in a fixed order: options into the persistent floats, the game serialised into
 * theSaveGame, the slot file written through theMC, and last the commit. The game's dirty flag is
 * cleared only after a commit that reports STATUS_NORMAL. storeSettings and restoreSettings mirror
 * each other, so a new option needs a line in both.
 */
#include "game/shell/Autosaver.h"

#include "engine/app/FrameGlue.h"
#include "engine/app/GlobalSettings.h"
#include "engine/app/Registration.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "game/shell/HOF.h"
#include "game/shell/LevelList.h"
#include "engine/script/gadgets/Vibrate.h"

#include <chrono>

E_TYPE_IMPL(eAutosaver, Gadget, 0x07071616, TYPE_CLASS, eAutosaver::handler, nullptr, 0)

// Lives from static initialisation to exit.
eAutosaver theAutosaver;

namespace
{
// The high scores count as saved once their last write went through; one
// that failed is tried again first.
void settleHighScores()
{
    // A failed last write gets one more try. If the failure flag is still set afterwards, the
    // table stays dirty and the next save or endAutosave tries again.
    if (theHOF.isDirty() && theHOF.isSaveFailed())
        theHOF.save();
    if (!theHOF.isSaveFailed())
        theHOF.clearDirtyFlag();
}

// The music manager's values while the sound layer has installed none.
struct MusicDefaultsState
{
    bool stereo = true;
    float sfxVolume = 1.0f;
    float musicVolume = 1.0f;
};
MusicDefaultsState g_music;
} // namespace

// Captureless lambdas convert to the plain function pointers of MusicHooks. The initialiser goes
// by position, so the pairs must keep the order of the struct's members.
eAutosaver::MusicHooks eAutosaver::_MusicHooks = {
    [] { return g_music.stereo; },           [](bool v) { g_music.stereo = v; },
    [] { return g_music.sfxVolume; },        [](float v) { g_music.sfxVolume = v; },
    [] { return g_music.musicVolume; },      [](float v) { g_music.musicVolume = v; },
};

eAutosaver::eAutosaver() { setName("theAutosaver"); }

// Scripts reach the autosaver by name.
void installAutosaver()
{
    thePackageHooks.autosaver = &theAutosaver;
}

eAutosaver::~eAutosaver() = default;

// Switches are stored as exactly 1.0 or 0.0, because restoreSettings compares with 1.0 and reads
// any other value as off.
void eAutosaver::storeSettings()
{
    theGame.setPersistentFloat(PF_RUMBLE, eVibrate::_isVibrationEnabled ? 1.0f : 0.0f);
    theGame.setPersistentFloat(PF_STEREO, _MusicHooks.getStereoMode() ? 1.0f : 0.0f);
    theGame.setPersistentFloat(PF_SFX_VOLUME, _MusicHooks.getMasterSFXVolume());
    theGame.setPersistentFloat(PF_MUSIC_VOLUME, _MusicHooks.getMasterMusicVolume());
    theGame.setPersistentFloat(PF_X_OFFSET, float(g_frameGlue.___xofs));
    theGame.setPersistentFloat(PF_Y_OFFSET, float(g_frameGlue.___yofs));
}

void eAutosaver::restoreSettings()
{
    // On the Wii or its simulation the stored rumble value is left unused and the current setting
    // stays.
    if (!theGlobalSettings.isWiiOrSim())
        eVibrate::_isVibrationEnabled = theGame.getPersistentFloat(PF_RUMBLE) == 1.0f ? 1 : 0;
    _MusicHooks.setSteroMode(theGame.getPersistentFloat(PF_STEREO) == 1.0f);
    _MusicHooks.setMasterSFXVolume(theGame.getPersistentFloat(PF_SFX_VOLUME));
    _MusicHooks.setMasterMusicVolume(theGame.getPersistentFloat(PF_MUSIC_VOLUME));
    // Saturating: a stored value out of the int range stays at its end,
    // NaN counts as 0.
    g_frameGlue.___xofs = eStoredFloatToInt(theGame.getPersistentFloat(PF_X_OFFSET));
    g_frameGlue.___yofs = eStoredFloatToInt(theGame.getPersistentFloat(PF_Y_OFFSET));
}

void eAutosaver::beginAutosave(bool canSave)
{
    // Rumble stops on each call, also when the save is then skipped. A skipped save leaves
    // lastStatus and lastSaveOK as the previous save set them.
    eVibrate::killVibrations();
    canSaveProfile = canSave;
    dcolorYellow();
    if (!theMC || !theMC->isAutosaveEnabled())
        dprintf("theAutosaver.beginAutosave(): SKIPPING --- autosave is OFF, canSaveProfile=%i\n", canSave ? 1 : 0);
    else if (theMC->getActiveProfile() < 0)
        dprintf("theAutosaver.beginAutosave(): SKIPPING --- no slot, canSaveProfile=%i\n", canSave ? 1 : 0);
    else
    {
        const int slot = theMC->getActiveProfile();
        dprintf("theAutosaver.beginAutosave(): canSaveProfile=%i, slot=%i\n", canSave ? 1 : 0, slot);
        const auto start = std::chrono::steady_clock::now();
        lastStatus = saveGame(unsigned(slot), canSave);
        // The duration is in seconds as a double, so 0.25 s prints as 250.0.
        const double ms = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 1000.0;
        dcolorYellow();
        dprintf(" - saveGame took %.1f milisecond(s)\n", ms);
    }
    dcolorNormal();
}

void eAutosaver::endAutosave()
{
    dcolorYellow();
    dprintf("theAutosaver.endAutosave()\n");
    dcolorNormal();
    settleHighScores();
}

emc::DeviceStatusEnum eAutosaver::saveGame(unsigned slot, bool canSave)
{
    lastSaveOK = true;
    if (canSave)
    {
        // Slot 6 is the high-score file's place: only the six slots save.
        if (slot >= unsigned(eMemoryCard::NUM_SLOTS))
        {
            warningf("WARNING: theAutosaver.saveGame: no slot %u [0..%i].\n", slot, eMemoryCard::NUM_SLOTS - 1);
            lastSaveOK = false;
            return emc::STATUS_MEMORY_DAMAGED;
        }
        const eString key = eMemoryCard::slotKey(int(slot));
        dcolorYellow();
        dprintf("BGN: saveGame( %u / %s )\n", slot, key.c_str());
        dcolorNormal();
        // The options must be in the persistent floats before theGame is serialised, or the slot
        // would get the values of an earlier save.
        storeSettings();
        theGame.syncSession();
        const eSaveGame::GameProgress progress = theGame.getGameProgress();
        theSaveGame.beginSave();
        theSaveGame.setProgress(progress);
        // A game that cannot be serialised writes nothing.
        if (theGame.serialize(theSaveGame))
        {
            theSaveGame.endSave();
            theGame.dumpItems("save");
            lastSaveOK = theMC && theMC->saveFile(key.c_str(), u"", theSaveGame);
        }
        else
            lastSaveOK = false;
        dcolorYellow();
        dprintf("END: saveGame( %u )\n", slot);
        dcolorNormal();
        // Leaving here skips the commit and keeps the game's dirty flag, so the progress still
        // counts as unsaved.
        if (!lastSaveOK)
            return emc::STATUS_MEMORY_DAMAGED;
    }
    // The commit also runs when canSave is false. Without a memory card object the result is
    // STATUS_FAILED and no flag is cleared.
    const emc::DeviceStatusEnum status = theMC ? theMC->commitSave() : emc::STATUS_FAILED;
    // The progress counts as saved only once it is on the device.
    if (status == emc::STATUS_NORMAL)
    {
        settleHighScores();
        // With canSave false no progress was written, so the game stays dirty even though the
        // commit went through.
        if (canSave)
            theGame.clearDirtyFlag();
    }
    return status;
}

int eAutosaver::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        enumMethod<&eAutosaver::beginAutosave>(e, "beginAutosave", t);
        enumMethod<&eAutosaver::endAutosave>(e, "endAutosave", t);
        enumMethod<&eAutosaver::isAutosave>(e, "isAutosave", t);
        enumMethod<&eAutosaver::isAutosaveFailed>(e, "isAutosaveFailed", t);
    }
    // The "enum" message goes on to Gadget as well, so the base class can add its own methods to
    // the list.
    return Gadget::_TypeInfo.handler(self, msg);
}
