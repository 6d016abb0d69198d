/*
 * Turns stretches of animation track time into played sounds. eMultiSoundCtrl::emit takes the
 * track and stretch from the clock, trims the stretch against the one in the history, and hands
 * the rest to that track's eSoundCtrl, whose emit starts at the key given by find and calls play
 * on the emitter. Keys come from serialize with their looped marks cleared. uploadSamples sets
 * those marks and may rewrite a controller's types and interval, so it belongs after loading and
 * before emission.
 */
#include "game/sound/SoundCtrl.h"

#include "engine/core/Archive.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/anim/Animate.h"
#include "game/sound/SampleGCN.h"
#include "game/sound/SndEmiter.h"

#include <cmath>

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
    os << std::string(size_t(indent > 0 ? indent : 0), ' ') << "SoundCtrl: " << oortToString(oortBefore)
       << oortToString(oortAfter) << "(" << start << ", " << end << ")\n";
}

void eSoundCtrl::serialize(eArchive& ar)
{
    eObject::serialize(ar);
    ar << oortBefore << oortAfter << start << end;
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
        // Loading fills a local key and appends it, because the array has no element i yet; saving
        // works on the element in place.
        eSoundKey loaded;
        eSoundKey& k = ar.isLoading() ? loaded : keys[i];
        if (old)
        {
            // Archives before version 91 hold two more ints per key. Reading them keeps the stream
            // in step; the values are dropped.
            int skipped[2] = {0, 0};
            ar << skipped[0] << skipped[1];
        }
        ar << k.time << k.sampleName << k.volume;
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
    // The filler is created at the first gap only and then shared, so a key added to it through
    // one track would sound on every track filled here. Having no keys, it emits nothing.
    eRef<eSoundCtrl> empty;
    for (int i = 0; i < ctrl->tracks.count; ++i)
        if (!ctrl->tracks[i])
        {
            if (!empty)
                empty = new eSoundCtrl();
            ctrl->setTrack(i, empty.get());
        }
}

// ---------------------------------------------------------------------------
// Emission

void eSoundCtrl::uploadSamples(const eString& folder)
{
    int looped = 0;
    for (eSoundKey& k : keys)
    {
        eSample* s = createSmpl(k.getExpandedSampleName(folder), false, false);
        k.looped = s && s->isLooped() ? 1 : 0;
        looped += k.looped;
    }
    // A lone looped key at frame 12 gets the interval [12, 42] and so comes up again every 30
    // frames: at 12, 42, 72 and so on. A controller that already repeats on both sides keeps its
    // own interval.
    if (keys.count == 1 && looped == 1 && (oortBefore == OORT_NONE || oortAfter == OORT_NONE))
    {
        oortBefore = oortAfter = OORT_LOOP;
        start = keys[0].time;
        end = keys[0].time + 30.0f;
    }
}

// Needs at least one key, which emit checks first. The caller's cycle is raised when the answer
// lies in the next repetition.
int eSoundCtrl::find(int& cycle, float t, int mode)
{
    const int n = keys.count;
    if (t <= keys[0].time)
        return 0;
    if (t > keys[n - 1].time)
    {
        cycle += 1;
        return (mode == OORT_PINGPONG && (cycle & 1)) ? n - 1 : 0;
    }
    if (mode == OORT_PINGPONG && (cycle & 1))
        t = (end - start) - t;
    // Lower bounds are exclusive and upper ones inclusive, so a key exactly at t is found. With
    // keys at 5, 10 and 20, t = 10 gives 1; t = 12 matches nothing here and falls through to the
    // last index, 2.
    for (int i = 1; i <= n - 2; ++i)
        if (keys[i - 1].time < t && t <= keys[i].time)
            return i;
    return n - 1;
}

void eSoundCtrl::emit(float from, float to, eSndEmiter* emitter)
{
    const int n = keys.count;
    if (n == 0)
        return;
    // The edges differ: a window ending exactly at start holds nothing, since its end is
    // exclusive, while one beginning exactly at end may still hold a key there.
    if (oortBefore == OORT_NONE && to <= start)
        return;
    if (oortAfter == OORT_NONE && from > end)
        return;
    const float len = end - start;
    // Folding a time into an empty interval divides by zero: a looping
    // controller without an interval emits nothing.
    const bool loopsBefore = oortBefore != OORT_NONE, loopsAfter = oortAfter != OORT_NONE;
    if (!(len > 0.0f) && (loopsBefore || loopsAfter))
        return;
    int cycle = 0, index = 0;
    if (from < start)
    {
        if (!loopsBefore)
            index = 0;
        else
        {
            // d is negative here and fmod keeps its sign, hence the added len. With the interval
            // [0, 30] and from = -5, cycle is -1 and the folded time 25.
            const float d = from - start;
            cycle = eFloatToInt(std::floor(d / len));
            index = find(cycle, start + len + std::fmod(d, len), oortBefore);
        }
    }
    else if (from > end)
    {
        // With the interval [0, 30] and from = 70, cycle is 2 and the folded time 10.
        const float d = from - start;
        cycle = eFloatToInt(std::floor(d / len));
        index = find(cycle, start + std::fmod(d, len), oortAfter);
    }
    else
        index = find(cycle, from, oortAfter);

    // A window spans few repetitions; the bound only stops a hostile one.
    for (int guard = 0; guard < 1 << 20; ++guard)
    {
        // Chosen anew for each key, because a window that begins before the interval can run on
        // into cycle 0, where the other side's type takes over.
        const int mode = cycle < 0 ? oortBefore : oortAfter;
        const bool backwards = mode == OORT_PINGPONG && (cycle & 1);
        const float kt = keys[index].time;
        // The key's time on the unfolded track. In ping-pong over [0, 30], a key at 10 comes up at
        // 10, then mirrored at 0 + 20 + 30 = 50, then at 70.
        const float at = backwards ? start + (end - kt) + float(cycle) * len : kt + float(cycle) * len;
        // A key exactly at the window's end is left to the next window, which begins there, so
        // adjoining windows don't both play it.
        if (at >= to)
            return;
        // Keys outside the interval are stepped over in silence.
        if (start <= kt && kt <= end && emitter)
            emitter->play(nullptr, &keys[index]);
        if (backwards)
        {
            // The index stays at 0, where the following forward pass begins.
            if (index == 0)
                cycle += 1;
            else
                --index;
        }
        else if (++index >= n)
        {
            if (mode == OORT_NONE)
                return;
            cycle += 1;
            index = (mode == OORT_PINGPONG) ? n - 1 : 0;
        }
    }
}

void eMultiSoundCtrl::uploadSamples(const eString& folder)
{
    for (eRef<eSoundCtrl>& c : tracks)
        if (c)
            c->uploadSamples(folder);
}

void eMultiSoundCtrl::emit(float, float, eAnimate* clock, eSndEmiter* emitter)
{
    if (!clock)
        return;
    const eAnimState& slot = clock->newest();
    const int track = slot.trackIndex;
    // A clock on a track this emitter has no controller for emits nothing.
    if (track < 0 || track >= tracks.count || !tracks[track])
        return;
    eSoundCtrl* ctrl = tracks[track].get();
    float P = slot.prevInnerTime, C = slot.innerTime;
    if (!history)
    {
        ctrl->emit(P, C, emitter);
        return;
    }
    const float s = slot.interval.min, e = slot.interval.max, len = e - s;
    eMultiSoundCtrlHistory::Entry* entry = history->findEntry(track);
    // An entry holding another track number says nothing about this track, so the whole window is
    // taken.
    if (entry->track != track)
        entry->track = track;
    else
    {
        // Windows that wrapped are unrolled to run forwards: over [0, 30], 28 to 2 becomes 28 to
        // 32.
        if (P > C)
            C += len;
        float F = entry->from, T = entry->to;
        if (T < F)
            F -= len;
        // Windows more than half an interval apart are taken to lie in neighbouring repetitions,
        // and the earlier one is moved up. Over [0, 30], an entry of 26 to 29 and a window of 1 to
        // 3 compare as 26 to 29 and 31 to 33.
        if (T + len / 2 < P)
        {
            F += len;
            T += len;
        }
        else if (C + len / 2 < F)
        {
            P += len;
            C += len;
        }
        // Only time after T is new. After an entry of 10 to 14, a window of 12 to 16 shrinks to 14
        // to 16, and one of 16 to 18 grows to 14 to 18 to close the gap. The same window again, as
        // from a second emitter, has F equal to P and is dropped.
        if (F < P)
        {
            if (T < P)
                P = T;
            else if (C < T)
                return;
            else
                P = T;
        }
        else
            return;
        // Both ends are folded back into the interval, since the entry is compared with clock
        // times next time.
        if (P > e)
            P -= len;
        else if (P < s)
            P += len;
        if (C > e)
            C -= len;
        else if (C < s)
            C += len;
    }
    entry->from = P;
    entry->to = C;
    ctrl->emit(P, C, emitter);
}
