#include "game/sound/Services.h"

#include "engine/anim/SortTracks.h"
#include "game/physics/History.h"
#include "engine/app/Application.h"
#include "engine/app/Registration.h"
#include "engine/core/DiscHooks.h"
#include "game/shell/Autosaver.h"
#include "game/shell/Gamelet.h"
#include "game/shell/ScreenShower.h"
#include "engine/scene/Scene.h"
#include "engine/script/models/Model.h"
#include "engine/script/models/ModelCache.h"
#include "engine/script/actor/Actor.h"
#include "game/sound/SampleGCN.h"
#include "game/sound/SndEmiter.h"
#include "game/sound/SoundDeviceWii.h"
#include "game/sound/VirtualSoundWii.h"
#include "game/sound/ScriptSnd.h"
#include "game/sound/musicDriverWii.h"
#include "game/sound/musicManager.h"

namespace
{
// A model's emitter follows its model's track sort: new entry k is the old
// entry map[k], or the old entry 0 for a track the model lacks (or one the
// controller holds no entry for).
void sortSoundKeys(eObject* emitter, const short* map, int n)
{
    if (!emitter->instanceOf(&eSndEmiter::_TypeInfo))
        return;
    eMultiSoundCtrl* keys = static_cast<eSndEmiter*>(emitter)->getMultiSoundCtrl();
    eArray<eRef<eSoundCtrl>> old;
    old.swap(keys->tracks);
    keys->tracks.grow(n);
    for (int k = 0; k < n; ++k)
    {
        const int from = map[k] >= 0 && map[k] < old.count ? map[k] : 0;
        keys->tracks.add(from < old.count ? old[from] : eRef<eSoundCtrl>());
    }
}

// After the frame: the sounds of emitters that did not run, on the scene's
// clock (animation frames).
void updatePausedEmitters(eScene* scene)
{
    if (!scene)
        return;
    eVirtualSound::updateSoundsFromPausedEmiters(scene->anim.getDelta(), scene->anim.getOuterTime());
}

// The contact history's landing and splash sounds.
eTransform* modelEmitter(Actor* actor)
{
    eModel* m = actor->modelCache ? actor->modelCache->model : nullptr;
    eNode* e = m ? m->sndEmiter.get() : nullptr;
    return e && e->instanceOf(&eSndEmiter::_TypeInfo) ? static_cast<eSndEmiter*>(e) : nullptr;
}

eTransform* findEmitter(Actor* actor)
{
    eNode* e = actor->findNode(&eSndEmiter::_TypeInfo);
    return e ? static_cast<eSndEmiter*>(e) : nullptr;
}

void playAt(eTransform* emitter, const eString& sample, float volume, float pitch)
{
    if (eSample* s = createSmpl(sample, false, false))
        static_cast<eSndEmiter*>(emitter)->play(s, volume, pitch, 0.0f, nullptr, nullptr);
}

void removeSmplsAndTerminate()
{
    eSoundDevice::removeSmpls();
    eSoundDevice::terminate();
}
} // namespace

// Each installer lives beside what it installs, in the file named.
void installActorSounds(); // ActorSounds.cpp: actor assembly merges and registers sounds
void installProxySamples(); // SndEmiterProxy.cpp: proxy uploads stop at sound emitters
void installMenuSounds(); // MenuSounds.cpp: the UI screens' select and accept sounds

namespace
{
// The HOME menu, message boxes, disc errors and the game's menus mute the
// music through the music manager, in nested pairs.
int muteMusic() { return theMusicManager.mute(); }
void turnOnMusic(int mask) { theMusicManager.turnOn(mask); }
} // namespace

void registerSoundServices()
{
    installActorSounds();
    installProxySamples();
    installMenuSounds();
    eSortTracksInModel::_ProcessSoundCtrl = &sortSoundKeys;
    eApplication::_SoundHooks.setDirtyFlagForSounds = &eVirtualSound::setDirtyFlagForSounds;
    eApplication::_SoundHooks.updateSoundsFromPausedEmiters = &updatePausedEmitters;
    eApplication::_SoundHooks.removeSmplsAndTerminate = &removeSmplsAndTerminate;
    // A model's emitter plays where the model is and is not recomputed per
    // frame; a model without one gets an omni emitter.
    eModel::_PrepareSndEmiter = [](eRef<eNode>& emitter) {
        if (eSndEmiter* e = dynamic_cast<eSndEmiter*>(emitter.get()))
            e->_isPositional = false;
        else if (!emitter)
        {
            eSndEmiterOmni* omni = new eSndEmiterOmni();
            omni->setRadiuses(500.0f, 2000.0f);
            emitter = omni;
        }
    };
    eModelCache::_SetEmiterState = [](eNode* emitter, eMultiSoundCtrlHistory* history, float attenuation) {
        if (!emitter->instanceOf(&eSndEmiter::_TypeInfo))
            return;
        eSndEmiter* e = static_cast<eSndEmiter*>(emitter);
        // Set every step, none included: the emitter is shared, and a record
        // left from an actor that has gone would dangle.
        e->getMultiSoundCtrl()->history = history;
        e->setAttenuation(attenuation);
    };
    eApplication::_SoundHooks.levelFreed = [] {
        eSoundDevice::removeSmpls();
        eSoundDevice::purgeCache();
    };
    eApplication::_SoundHooks.initialize = [] { eSoundDevice::initialize(nullptr); };
    eApplication::_SoundHooks.setNoSound = [] { eSoundDevice::isNoSound = true; };
    eHistory::_Hooks.modelEmitter = &modelEmitter;
    eHistory::_Hooks.findEmitter = &findEmitter;
    eHistory::_Hooks.loadSample = [](const eString& name) { createSmpl(name, false, false); };
    eHistory::_Hooks.play = &playAt;
    eHistory::_Hooks.setEmitterHistory = [](eTransform* e, eMultiSoundCtrlHistory* history) {
        if (e->instanceOf(&eSndEmiter::_TypeInfo))
            static_cast<eSndEmiter*>(e)->getMultiSoundCtrl()->history = history;
    };
    eHistory::_Hooks.setMaterialType = [](eTransform* e, int code) { static_cast<eSndEmiter*>(e)->setMaterialType(code); };
    eMusicMuteHooks music;
    music.mute = &muteMusic;
    music.turnOn = &turnOnMusic;
    setMusicMuteHooks(&music);
    eDod2Gamelet::_Hooks.muteMusic = &muteMusic;
    eDod2Gamelet::_Hooks.turnOnMusic = &turnOnMusic;
    eDod2Gamelet::_Hooks.stopMusicDriver = [] { theMusicDriver.stop(); };
    eDod2Gamelet::_Hooks.updateMusic = [] { theMusicManager.postUpdate(); };
    thePackageHooks.soundRegistration = [] { soundRegistration(); };
    eApplication::_SoundHooks.uploadSpeeches = &eSpeechUploader::uploadAllSpeeches;
    // The start-up pictures hold the main loop: the streamed music is fed
    // from their frames meanwhile.
    eScreenShower::_UpdateMusic = [] { theMusicDriver.update(); };
    // The player's sound options travel in the save through the autosaver.
    eAutosaver::_MusicHooks.getStereoMode = [] { return theMusicManager.getStereoMode(); };
    eAutosaver::_MusicHooks.setSteroMode = [](bool stereo) { theMusicManager.setSteroMode(stereo); };
    eAutosaver::_MusicHooks.getMasterSFXVolume = [] { return theMusicManager.getMasterSFXVolume(); };
    eAutosaver::_MusicHooks.setMasterSFXVolume = [](float v) { theMusicManager.setMasterSFXVolume(v); };
    eAutosaver::_MusicHooks.getMasterMusicVolume = [] { return theMusicManager.getMasterMusicVolume(); };
    eAutosaver::_MusicHooks.setMasterMusicVolume = [](float v) { theMusicManager.setMasterMusicVolume(v); };
}
