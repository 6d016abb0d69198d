#include "sound/Services.h"

#include "anim/SortTracks.h"
#include "app/Application.h"
#include "scene/Scene.h"
#include "script/models/Model.h"
#include "sound/SndEmiter.h"
#include "sound/SoundDeviceWii.h"
#include "sound/VirtualSoundWii.h"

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
    eApplication::_SoundHooks.levelFreed = [] {
        eSoundDevice::removeSmpls();
        eSoundDevice::purgeCache();
    };
    eApplication::_SoundHooks.initialize = [] { eSoundDevice::initialize(nullptr); };
    eApplication::_SoundHooks.setNoSound = [] { eSoundDevice::isNoSound = true; };
}
