/*
 * Puts a model's tracks, and the children of its multi-track controllers, into the order of a base
 * model. sortTracksInModel() has the tracks sorted first, which fills one map: entry k holds the
 * model's old index for base track k, or -1. The controllers are then rebuilt from that same map,
 * so they end up numbered like the tracks. One eSortTracksInModel object lives for one call and
 * carries the list of controllers already done and the placeholder track.
 */
#include "engine/anim/SortTracks.h"

#include "engine/anim/MultiCtrl.h"
#include "engine/core/Log.h"

namespace
{
// The first track named exactly so, or -1.
int findTrack(const eArray<eRef<eTrack>>& tracks, const eString& name)
{
    for (int i = 0; i < tracks.count; ++i)
        if (tracks[i] && tracks[i]->getName() == name)
            return i;
    return -1;
}

template <class M>
void reorder(M* m, const short* map, int n)
{
    // The old children are held here while the list is rebuilt, so one child can be taken several
    // times or not at all. With children A, B, C and the map 2, -1, 0 the new list is C, A, A.
    eArray<eRef<typename M::ChildType>> old;
    old.swap(m->children);
    m->children.grow(n);
    for (int k = 0; k < n; ++k)
    {
        const int from = map[k];
        // A map entry naming no child (a model whose controller is shorter
        // than its track list) takes child 0 like a missing track.
        const int pick = from >= 0 && from < old.count ? from : 0;
        // With no old children even pick 0 is out of range, and the list gets n null references.
        m->children.add(pick < old.count ? old[pick] : eRef<typename M::ChildType>());
    }
}
} // namespace

void eSortTracksInModel::processXformCtrl(eCtrl<eSRP>* ctrl, short* map, int n, int)
{
    // A second pass over a shared controller would apply the map to children already moved.
    if (!ctrl || !ctrl->instanceOf(&eMultiSRPCtrl::_TypeInfo) || processed.find(ctrl) >= 0)
        return;
    processed.add(ctrl);
    reorder(static_cast<eMultiSRPCtrl*>(ctrl), map, n);
}

void eSortTracksInModel::processFloatCtrl(eCtrl<float>* ctrl, short* map, int n, int)
{
    if (!ctrl || !ctrl->instanceOf(&eMultiFloatCtrl::_TypeInfo) || processed.find(ctrl) >= 0)
        return;
    processed.add(ctrl);
    reorder(static_cast<eMultiFloatCtrl*>(ctrl), map, n);
}

void (*eSortTracksInModel::_ProcessSoundCtrl)(eObject*, const short*, int) = nullptr;

void eSortTracksInModel::processSoundCtrl(eObject* emitter, short* map, int n, int)
{
    if (emitter && _ProcessSoundCtrl)
        _ProcessSoundCtrl(emitter, map, n);
}

void eSortTracksInModel::sortTracks(eArray<eRef<eTrack>>& tracks, const eArray<eRef<eTrack>>& base,
                                    const eString& baseName, short* map)
{
    const int n = base.count;
    // Tested before the loop below, as the caller's map has room for MAX_TRACKS entries.
    if (n > MAX_TRACKS)
        errorf("sortAnimsInModel: using %s: %i is too many tracks (max %i)", baseName.c_str(), n, int(MAX_TRACKS));
    for (int i = 0; i < n; ++i)
        map[i] = short(base[i] ? findTrack(tracks, base[i]->getName()) : -1);
    // The names were looked up in this list, so it is emptied after the map is complete.
    tracks.empty();
    tracks.grow(n);
    for (int i = 0; i < n; ++i)
    {
        if (map[i] >= 0)
        {
            tracks.add(base[i]);
            continue;
        }
        if (!placeholder)
            placeholder = new eTrack();
        tracks.add(placeholder);
    }
}

void sortTracksInModel(eSortableModel& model, const eSortableModel& base)
{
    if (!model.tracks || !base.tracks)
        return;
    short map[eSortTracksInModel::MAX_TRACKS];
    eSortTracksInModel sort;
    // An emitter's visibility controller one child short of the model's
    // tracks gets its child 0 once more before the remapping.
    if (model.sndEmiter && model.emitterVisCtrl && model.emitterVisCtrl->instanceOf(&eMultiFloatCtrl::_TypeInfo))
    {
        eMultiFloatCtrl* vis = static_cast<eMultiFloatCtrl*>(model.emitterVisCtrl);
        if (vis->children.count > 0 && vis->children.count < model.tracks->count)
            vis->addTrack(vis->children[0].get());
    }
    sort.sortTracks(*model.tracks, *base.tracks, base.name, map);
    const int n = base.tracks->count;
    for (eCtrl<float>* c : model.floatCtrls)
        sort.processFloatCtrl(c, map, n);
    for (eCtrl<eSRP>* c : model.xformCtrls)
        sort.processXformCtrl(c, map, n);
    if (model.sndEmiter)
    {
        // The emitter's controllers share the processed list with the entries above, so one that
        // appears in both is not reordered twice.
        sort.processXformCtrl(model.emitterSRPCtrl, map, n);
        sort.processFloatCtrl(model.emitterVisCtrl, map, n);
        sort.processSoundCtrl(model.sndEmiter, map, n);
    }
}
