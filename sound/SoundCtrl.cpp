/*
 * Stores sound keys per track and reads or writes them through one serialize routine for both
 * directions. The archive's version decides which fields a key has. The functions on
 * eMultiSoundCtrl size the per-track array and fill its gaps, so that a track can be given its
 * controller by index.
 */
#include "sound/SoundCtrl.h"

#include "core/Archive.h"
#include "core/Log.h"

#include <ostream>
#include <string>

E_TYPE_IMPL(eSoundCtrl, eCtrlBase, 0x44444555, TYPE_CLASS, &eObject::handler, nullptr, 0)

eString eSoundKey::getExpandedSampleName(const eString& folder) const
{
    return folder + "/_sound/" + sampleName;
}

eSoundCtrl::eSoundCtrl() : oortBefore(OORT_NONE), oortAfter(OORT_NONE), start(0.0f), end(0.0f) {}

eSoundCtrl::~eSoundCtrl() = default;

const char* eSoundCtrl::oortToString(int oort)
{
    switch (oort)
    {
    case OORT_NONE:
        return "OORT_NONE";
    case OORT_LOOP:
        return "OORT_LOOP";
    case OORT_PINGPONG:
        return "OORT_PINGPONG";
    default:
        return "OORT_<invalid>";
    }
}

void eSoundCtrl::dump(std::ostream& os, int indent)
{
    // A negative indent counts as 0; converted directly to size_t it would become an enormous
    // length.
    os << std::string(size_t(indent > 0 ? indent : 0), ' ') << "SoundCtrl: " << oortToString(oortBefore)
       << oortToString(oortAfter) << "(" << start << ", " << end << ")\n";
}

void eSoundCtrl::serialize(eArchive& ar)
{
    eObject::serialize(ar);
    ar << oortBefore << oortAfter << start << end;
    // When saving, n is the number of keys held; when loading, the archive overwrites it.
    int n = keys.count;
    ar << n;
    const bool old = ar.getVersion() < 91;
    if (ar.isLoading())
    {
        // A key is at least its time, an empty name and its volume.
        ar.checkCount(n, 12);
        keys.empty();
        keys.grow(n);
    }
    for (int i = 0; i < n; ++i)
    {
        eSoundKey loaded;
        // Loading reads into a temporary that is added afterwards, because keys has just been
        // emptied; saving works on the stored key itself.
        eSoundKey& k = ar.isLoading() ? loaded : keys[i];
        if (old)
        {
            // Archives before version 91 hold two more integers ahead of each key. They are read
            // only to keep the position right, and their values are dropped.
            int skipped[2] = {0, 0};
            ar << skipped[0] << skipped[1];
        }
        ar << k.time << k.sampleName << k.volume;
        // Keys from versions below 96 keep the default randomize of 0.
        if (ar.getVersion() >= 96)
            ar << k.randomize;
        if (ar.isLoading())
        {
            loaded.looped = 0;
            keys.add(loaded);
        }
        // Old archives gave every key a place in the reference table; later
        // references count it.
        if (old)
        {
            static const char keyRecord = 0;
            ar.addRefRecord(&keys[i], &keyRecord);
        }
    }
}

// ---------------------------------------------------------------------------
// Per-track controllers

void eMultiSoundCtrl::setTrack(int track, eSoundCtrl* ctrl)
{
    if (track < 0 || track >= tracks.count)
        errorf("eMultiSoundCtrl::setTrack(): track %i of %i.", track, tracks.count);
    tracks[track] = ctrl;
}

// Never shrinks: asking for 3 entries when there are 5 leaves all 5.
void eMultiSoundCtrl::grow(int count)
{
    while (tracks.count < count)
        tracks.add(eRef<eSoundCtrl>());
}

void fixMultiSoundCtrl(eMultiSoundCtrl* ctrl, int count)
{
    if (!ctrl)
        return;
    ctrl->grow(count);
    eRef<eSoundCtrl> empty;
    for (int i = 0; i < ctrl->tracks.count; ++i)
        if (!ctrl->tracks[i])
        {
            // Created at the first gap and then reused. With only track 0 set and a count of 4,
            // tracks 1 to 3 share one controller, so editing it through one track changes the
            // others; use setTrack to give a track its own.
            if (!empty)
                empty = new eSoundCtrl();
            ctrl->setTrack(i, empty.get());
        }
}
