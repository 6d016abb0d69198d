// Track sorting: the models of one model set share one track numbering, so
// that a script can play track i on whichever model is shown. A model cached
// after the first one (the base) has its tracks, and the children of its
// multi-track controllers, put into the base's track order.
#pragma once

#include "engine/anim/Animate.h"
#include "engine/anim/Ctrl.h"
#include "engine/core/Array.h"
#include "engine/core/String.h"

// What the sort needs of a model: its name, its track array and the
// controllers of its transform and mesh entries.
struct eSortableModel
{
    eString name;
    eArray<eRef<eTrack>>* tracks = nullptr;
    eArray<eCtrl<eSRP>*> xformCtrls; // the transform entries' SRP controllers
    eArray<eCtrl<float>*> floatCtrls; // the transform and mesh entries' float controllers

    // The model's sound emitter, or null: the emitter (for its sound keys,
    // one controller per track) and its visibility and SRP controllers.
    eObject* sndEmiter = nullptr;
    eCtrl<float>* emitterVisCtrl = nullptr;
    eCtrl<eSRP>* emitterSRPCtrl = nullptr;
};

// The working state of one sort.
class eSortTracksInModel
{
public:
    enum
    {
        MAX_TRACKS = 256
    };

    // Multi-track controllers reorder their children: new child k is the old
    // child map[k], or the old child 0 where map[k] is -1 (or names no
    // child). A controller shared by several entries is reordered once.
    void processXformCtrl(eCtrl<eSRP>* ctrl, short* map, int baseCount, int unused = 0);
    void processFloatCtrl(eCtrl<float>* ctrl, short* map, int baseCount, int unused = 0);
    // The same remapping of a sound emitter's per-track sound controllers,
    // without the type test and the processed list: the sound module
    // installs it (_ProcessSoundCtrl); unset, the keys stay as they are.
    void processSoundCtrl(eObject* emitter, short* map, int baseCount, int unused = 0);
    static void (*_ProcessSoundCtrl)(eObject* emitter, const short* map, int baseCount);

    // The model's tracks in the base's order: the base's own track where the
    // model has one of that name, else one shared placeholder (an empty clock
    // track). Fills map (one entry per base track). More than MAX_TRACKS base
    // tracks is fatal.
    void sortTracks(eArray<eRef<eTrack>>& tracks, const eArray<eRef<eTrack>>& base, const eString& baseName,
                    short* map);

    eArray<eCtrlBase*> processed; // not counted
    eRef<eTrack> placeholder;
};

// Reorders model to base's track order (tracks and multi-track controllers).
void sortTracksInModel(eSortableModel& model, const eSortableModel& base);
