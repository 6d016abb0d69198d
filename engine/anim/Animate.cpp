/*
 * Plays up to four overlapping animation states held in a ring of slots, and archives and prints
 * them. Starting a track takes a slot through allocateAnimState and fills it with
 * eAnimState::play; eAnimate::update then advances the slots from the newest backwards and drops
 * those older than the first finished blend. newestIndex and activeCount together say which slots
 * are live, so they must change together. update does not test paused, so holding a paused player
 * still is up to whoever calls it.
 */
#include "engine/anim/Animate.h"

#include "engine/core/MathFuncs.h"
#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"

#include <cmath>
#include <iomanip>
#include <ostream>

E_TYPE_IMPL(eTrack, eRefCounter, 0xac000000, TYPE_CLASS, &eObject::handler, nullptr, 0)

namespace {
// The interval of a free-running state.
const eInterval kClockInterval(0.0f, 1e30f);
} // namespace

// ---------------------------------------------------------------------------
// Tracks

eTrack::eTrack() : interval(0.0f, 0.0f), loopType(ANIM_CLOCK), clipFlag(false) {}

eTrack::eTrack(const eString& n, float first, float last, eAnimLoopType loop)
    : name(n), interval(first, last), loopType(loop), clipFlag(false)
{
}

eTrack::eTrack(eTrack& s, eCloner& c)
    : eRefCounter(s, c), name(s.name), interval(s.interval), loopType(s.loopType), clipFlag(s.clipFlag)
{
}

eObject* eTrack::clone(eCloner& cloner)
{
    return new eTrack(*this, cloner);
}

void eTrack::serialize(eArchive& ar)
{
    eObject::serialize(ar);
    ar << name << interval.min << interval.max;
    // The enum passes through an int for the archive; when saving, the assignment back changes
    // nothing.
    int loop = loopType;
    ar << loop;
    loopType = eAnimLoopType(loop);
}

static char loopLetter(eAnimLoopType t)
{
    return t == ANIM_ONCE ? 'S' : t == ANIM_REPEAT ? 'R' : 'Q';
}

// ---------------------------------------------------------------------------
// States

float inRangeTime(float t, float length)
{
    // fmod keeps the sign of t, so t = -3 with length 10 gives -3 and then 7. The length must not
    // be 0, which would give NaN; eAnimState::update tests for that first.
    float r = std::fmod(t, length);
    if (r < 0.0f)
        r += length;
    return r;
}

void eAnimState::play(int track, float bt, float startTime, eAnimLoopType loop, const eInterval& iv, float bs,
                      float step)
{
    trackIndex = track;
    blendTime = bt;
    blendStart = bs;
    loopType = loop;
    interval = iv;
    easeIn = easeOut = 0.0f;
    stateFactor = 1.0f;
    time = startTime;
    if (bt <= 0.0f)
        weight = 1.0f;
    else
    {
        // A start time past blendStart begins part-way through the fade: start 5, blendStart 0 and
        // blendTime 10 give weight 0.5.
        weight = (startTime - bs) / bt;
        if (weight > 1.0f)
            weight = 1.0f;
    }
    outerTrackTime = startTime + iv.min;
    // Set one step back, so the first frame already spans a stretch of track time instead of an
    // empty one.
    prevOuterTrackTime = outerTrackTime - step;
    float p = startTime;
    float length = iv.max - iv.min;
    // A repeating track over 10..30 started at 25 gets p = 5, so innerTime is 15 while
    // outerTrackTime is 35. A zero length is caught because fmod by 0 gives NaN.
    if (loop != ANIM_CLOCK && startTime >= length)
        p = length == 0.0f ? 0.0f : std::fmod(startTime, length);
    innerTime = prevInnerTime = p + iv.min;
}

// The return value tells the player whether this state now covers the older ones completely, so
// that they can be dropped.
bool eAnimState::update(float step)
{
    // Both previous positions must be saved before the new ones are computed, as they mark where
    // this step began.
    prevInnerTime = innerTime;
    prevOuterTrackTime = outerTrackTime;
    time += step;
    bool complete = true;
    if (blendTime > 0.0f)
    {
        float f = std::fabs(time - blendStart) / blendTime;
        if (f >= 1.0f)
            weight = 1.0f;
        else
        {
            weight = ease(f, easeIn, easeOut);
            complete = false;
        }
    }
    else
        weight = 1.0f;
    float start = interval.min, length = interval.max - interval.min;
    if (loopType == ANIM_ONCE)
    {
        // time runs on past the end while innerTime holds: over 10..30 at time 25, outerTrackTime
        // is 35 and innerTime 30. isAtEndOfTrack relies on time not being clamped.
        outerTrackTime = time + start;
        innerTime = (time < length ? time : length) + start;
    }
    else if (loopType == ANIM_REPEAT)
    {
        if (length == 0.0f)
            innerTime = outerTrackTime = start;
        else
        {
            innerTime = start + inRangeTime(time, length);
            outerTrackTime = time + start;
        }
    }
    else
        innerTime = outerTrackTime = time;
    return complete;
}

// The track index, interval and loop type are kept; only the clock and the blend are reset.
void eAnimState::restart()
{
    blendStart = 0.0f;
    time = 0.0f;
    blendTime = 0.0f;
    weight = 1.0f;
    innerTime = prevInnerTime = outerTrackTime = prevOuterTrackTime = interval.min;
}

// Numbers of the state line: fixed, one decimal, width 5, padded with '.'.
namespace {
struct Num
{
    float v;
    int width, decimals;
};
std::ostream& operator<<(std::ostream& os, Num n)
{
    // setw lasts for one output only, so each number has to set its own width.
    return os << std::setw(n.width) << std::setprecision(n.decimals) << double(n.v);
}
Num f1(float v)
{
    return {v, 5, 1};
}
} // namespace

void eAnimState::dump(std::ostream& os, eAnimate* player)
{
    eString name;
    // trackIndex may lie outside the list, for example in a player without tracks; the name then
    // stays empty and the column is filled with dots.
    if (player && player->tracks.count > 0 && trackIndex >= 0 && trackIndex < player->tracks.count &&
        player->tracks[trackIndex])
        name = player->tracks[trackIndex]->getName();
    os << std::setfill('.') << std::left << std::setw(15) << name.c_str() << std::right << std::fixed;
    os << " t=" << f1(time) << " itt=(" << f1(prevInnerTime) << ", " << f1(innerTime) << ")"
       << " ott=(" << f1(prevOuterTrackTime) << ", " << f1(outerTrackTime) << ")"
       << " bt=" << f1(blendTime) << " bs=" << f1(blendStart) << " bef=" << f1(easeIn) << " bet=" << f1(easeOut)
       << " w=" << Num{weight, 5, 3} << " id=" << std::setw(3) << trackIndex << '\n';
    // Puts back the default float format and precision, so that later output on the same stream is
    // not affected.
    os.unsetf(std::ios::fixed);
    os.precision(6);
}

// ---------------------------------------------------------------------------
// The player

eAnimate::eAnimate()
    : paused(false), delta(1.0f), outerTime(0.0f), rateFrom(1.0f), rateTo(1.0f), rateElapsed(0.0f),
      rateDuration(0.0f), startFrame(0.0f), playOnRestart(true), outerClockRunning(false), activeCount(1),
      newestIndex(0)
{
    for (eAnimState& s : states)
    {
        // The struct gives its members no initial values, so this assignment is what clears the
        // slots.
        s = eAnimState();
        s.interval = eInterval(0.0f, 0.0f);
        s.loopType = ANIM_CLOCK;
    }
    resetPlayedAnimsToDefaultState();
}

eAnimate::~eAnimate()
{
    tracks.empty();
}

eAnimState& eAnimate::allocateAnimState(bool noBlend)
{
    // A count of 1 makes the slot chosen below the only live one, which drops the older states
    // without touching them.
    if (noBlend)
        activeCount = 1;
    else if (activeCount == NUM_STATES)
    {
        // The state that survives as the oldest once the oldest slot is
        // reused plays alone under the newer ones.
        eAnimState& survivor = states[(newestIndex + 2) & (NUM_STATES - 1)];
        // With newestIndex 3 and four live states, slot 0 is the oldest and is about to be reused,
        // so slot 1 becomes the bottom layer. It gets full weight because nothing is left beneath
        // it to fade from.
        survivor.weight = 1.0f;
        survivor.blendTime = 0.0f;
    }
    else
        ++activeCount;
    // The mask wraps 3 back to 0 and works because NUM_STATES is a power of two. The returned slot
    // still holds its old values until the caller fills it.
    newestIndex = (newestIndex + 1) & (NUM_STATES - 1);
    return states[newestIndex];
}

void eAnimate::play(int track, float blendTime, float startTime, float blendStart)
{
    paused = false;
    eAnimState& s = allocateAnimState(blendTime == 0.0f);
    // A missing track (an archive may hold null ones) plays as a clock.
    const eTrack* t = track >= 0 && track < tracks.count ? tracks[track].get() : nullptr;
    s.play(track, blendTime, startTime, t ? t->loopType : ANIM_CLOCK, t ? t->interval : kClockInterval, blendStart,
           computeRate() * delta);
}

void eAnimate::play(int track, float blendTime, float startTime, float blendStart, const eInterval& interval,
                    float easeIn, float easeOut, eAnimLoopType loop)
{
    paused = false;
    eAnimState& s = allocateAnimState(blendTime == 0.0f);
    s.play(track, blendTime, startTime, loop, interval, blendStart, computeRate() * delta);
    // These must follow s.play, which resets both to 0.
    s.easeIn = easeIn;
    s.easeOut = easeOut;
}

void eAnimate::quartz(int track, float blendTime)
{
    paused = false;
    eAnimState& s = allocateAnimState(true);
    // The step of 0 makes the previous and current track times equal at the start.
    s.play(track, blendTime, 0.0f, ANIM_CLOCK, kClockInterval, 0.0f, 0.0f);
}

void eAnimate::update(float step, float, eAnimate*)
{
    // The ramp is timed in unscaled steps, so its length does not depend on the rate it is
    // changing. It advances before computeRate, so this step already uses the new rate.
    rateElapsed += step;
    float s = step * computeRate();
    if (outerClockRunning)
        outerTime += s;
    delta = s;
    int index = newestIndex;
    for (int i = 0; i < activeCount; ++i)
    {
        // A finished state hides those below it, so the search stops there and the older ones are
        // not advanced. With three live states, if the middle one is the first to finish,
        // activeCount becomes 2.
        if (states[index].update(s))
        {
            activeCount = i + 1;
            break;
        }
        // Adding NUM_STATES - 1 steps back by one slot without going negative: 0 becomes 3.
        index = (index + NUM_STATES - 1) & (NUM_STATES - 1);
    }
}

// Interpolates linearly: a ramp from 1 to 2 over 10 frames gives 1.5 after 5. The call that finds
// the ramp finished also clears rateDuration, so it can change the player even when made just to
// print the rate.
float eAnimate::computeRate()
{
    if (rateDuration > 0.0f)
    {
        float f = rateElapsed / rateDuration;
        if (f >= 1.0f)
        {
            rateDuration = 0.0f;
            return rateTo;
        }
        return rateFrom + f * (rateTo - rateFrom);
    }
    return rateTo;
}

void eAnimate::setRate(float rate, float time)
{
    if (time == 0.0f)
    {
        rateFrom = rateTo = rate;
        rateElapsed = rateDuration = 0.0f;
        return;
    }
    // Read before the fields are overwritten, so a change in the middle of a ramp continues from
    // the current rate without a jump.
    rateFrom = computeRate();
    rateTo = rate;
    rateElapsed = 0.0f;
    rateDuration = time;
}

void eAnimate::restart()
{
    restartOuterAnim();
    setRate(1.0f, 0.0f);
    // Without a usable first track the player falls back to a free-running clock.
    if (tracks.count == 0 || !tracks[0])
    {
        resetPlayedAnimsToDefaultState();
        return;
    }
    paused = false;
    activeCount = 1;
    newestIndex = (newestIndex + 1) & (NUM_STATES - 1);
    const eTrack* t = tracks[0];
    states[newestIndex].play(0, 0.0f, startFrame, t->loopType, t->interval, 0.0f, computeRate() * delta);
    // The pause comes after the start, so the state is already placed at startFrame while it
    // waits.
    if (!playOnRestart)
        paused = true;
}

void eAnimate::resetPlayedAnimsToDefaultState()
{
    paused = false;
    activeCount = 1;
    // With one live state, slot 1 is both the newest and the oldest.
    newestIndex = 1;
    states[1].play(0, 0.0f, 0.0f, ANIM_CLOCK, kClockInterval, 0.0f, 0.0f);
}

bool eAnimate::isAtEndOfTrack() const
{
    const eAnimState& s = newest();
    if (s.loopType == ANIM_CLOCK)
        return false;
    // Compares the state's own clock with the length, not with the end frame: a track over 10..30
    // ends when time reaches 20. A repeating track stays at its end after the first pass, since
    // time is not wrapped.
    return s.time >= s.interval.max - s.interval.min;
}

bool eAnimate::wasStateChanged()
{
    if (playOnRestart)
        return false;
    if (computeRate() != 1.0f)
        return false;
    if (activeCount > 1)
        return true;
    const eAnimState& s = newest();
    // The exact comparison works because play copies the start time unchanged, so an untouched
    // state still equals startFrame.
    return !(s.trackIndex == 0 && s.time == startFrame);
}

int eAnimate::getAnimByName(const eString& name) const
{
    const int n = name.length();
    for (int i = 0; i < tracks.count; ++i)
    {
        if (!tracks[i])
            continue;
        const eString& t = tracks[i]->getName();
        // "walk" matches "walk" and "walk-2" but not "walker". The length test must come before
        // t[n] is read.
        if (t == name || (t.length() > n && t.startsWith(name) && t[n] == '-'))
            return i;
    }
    return -1;
}

void eAnimate::setTime(float t)
{
    outerTime = t;
    // Only the oldest live state is moved; newer ones blending over it keep their times.
    eAnimState& s = states[oldestIndex()];
    s.time = s.innerTime = s.prevInnerTime = s.outerTrackTime = s.prevOuterTrackTime = t;
}

// ---------------------------------------------------------------------------
// Archive form

void eAnimate::serialize(eArchive& ar)
{
    int active = activeCount;
    ar << active;
    if (ar.isLoading())
    {
        // The count is checked before it is used to index the four slots.
        if (active < 1 || active > NUM_STATES)
            ar.failed();
        activeCount = active;
        // Loaded states fill the slots from 0 upwards, oldest first. Saving writes the same order
        // from wherever the ring stands: newestIndex 1 with three live states writes slots 3, 0
        // and 1.
        newestIndex = active - 1;
    }
    const int version = ar.getVersion();
    for (int k = 0; k < activeCount; ++k)
    {
        eAnimState& s = states[ar.isLoading() ? k : (oldestIndex() + k) & (NUM_STATES - 1)];
        int loop = s.loopType;
        ar << s.trackIndex << s.stateFactor << s.time << s.innerTime << s.prevInnerTime << s.blendTime
           << s.blendStart << s.weight << loop << s.interval.min << s.interval.max;
        s.loopType = eAnimLoopType(loop);
        if (version >= 38)
        {
            // A placeholder that keeps the stream aligned: written as 0, and discarded when read.
            float unused = 0.0f;
            ar << unused;
        }
        // Written only where a reader of that version looks for them, so
        // that an archive saved at an older version reads back.
        if (version >= 111)
            ar << s.outerTrackTime << s.prevOuterTrackTime << s.easeIn << s.easeOut;
        else if (ar.isLoading())
        {
            s.outerTrackTime = s.innerTime;
            s.easeIn = s.easeOut = 0.0f;
        }
    }
    if (!ar.isQuickSave())
        ar << tracks;
    if (ar.isLoading() && !ar.isQuickSave())
    {
        // A state plays one of the tracks that came with it (a player without
        // tracks runs its states as clocks on index 0). A quick save refers
        // to the live player's own tracks, and whatever evaluates a state
        // copes with an index beyond them.
        for (int k = 0; k < activeCount; ++k)
        {
            const int t = states[k].trackIndex;
            if (t < 0 || (tracks.count > 0 && t >= tracks.count))
                ar.failed();
        }
    }
    // The rate ramp, delta and the outer clock are not stored here, so loading leaves them as they
    // were.
    ar << paused << startFrame << playOnRestart;
}

// ---------------------------------------------------------------------------
// Debug text

void eAnimate::dumpState(std::ostream& os)
{
    os << "Animate: [rate: " << computeRate() << ", startFrame: " << startFrame << "]\n";
    for (int k = 0; k < activeCount; ++k)
    {
        os << " - ";
        states[(oldestIndex() + k) & (NUM_STATES - 1)].dump(os, this);
    }
    os << '\n';
}

void eAnimate::dumpTracks(std::ostream& os)
{
    os << "Tracks: \n";
    for (int i = 0; i < tracks.count; ++i)
    {
        os << std::setw(2) << i << ": ";
        // A null entry prints only its index, so the numbers still match the track indices.
        if (eTrack* t = tracks[i])
            os << "(name: " << t->getName().c_str() << ", interval: " << t->interval
               << ", LT: " << loopLetter(t->loopType) << ") ";
        os << '\n';
    }
    os << '\n';
}
