// eSndEmiter: a positioned sound emitter, a transform node that owns the
// sounds it plays. The sound subsystem derives the emitter kinds (ambient,
// box, omnidirectional, directional) with their sounds and archive forms;
// this is the base the scene graph holds: pivots keep counted references to
// their registered emitters and update them while their own subtree is too
// far away to be updated. An emitter of an assembled actor keeps one sound
// controller per track of the actor's player.
#pragma once

#include "scene/Transform.h"
#include "sound/SoundCtrl.h"

class eSndEmiter : public eTransform
{
    E_TYPE(eSndEmiter)
public:
    eSndEmiter() = default;
    eSndEmiter(eSndEmiter& source, eCloner& cloner)
        : eTransform(source, cloner), soundKeys(source.soundKeys), assetName(source.assetName)
    {
        soundKeys.history = nullptr; // the clone's owner sets its own
    }

    eMultiSoundCtrl* getMultiSoundCtrl() { return &soundKeys; }

    eMultiSoundCtrl soundKeys;
    eString assetName; // the asset the actor was assembled from
};

extern unsigned int eSndEmiter_ClassID;
