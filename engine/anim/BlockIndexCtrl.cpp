/*
 * Finds which two numbered items apply at a given time and how far the first has faded into the
 * second, and archives the tables behind that answer. The multi-track controller takes the track
 * index and inner time from the newest state of its owner's player and passes that time to the
 * track's own search. The search walks neighbouring blocks and relies on their ascending time
 * order.
 */
#include "engine/anim/BlockIndexCtrl.h"

#include "engine/anim/Animate.h"
#include "engine/core/Archive.h"
#include "engine/scene/Pivot.h"

E_TYPE_IMPL(eBlockIndexCtrl, eRefCounter, 0x7007, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eMultiBlockIndexCtrl, eRefCounter, 0xFFFFFFFF, TYPE_CLASS, &eObject::handler, nullptr, 0)

// ---------------------------------------------------------------------------
// One track

bool eBlockIndexCtrl::update(int& from, int& to, float& blend, float t) const
{
    const int n = blocks.count;
    if (n == 0)
        return false;
    if (t < blocks[0].interval.min)
    {
        from = to = 0;
        blend = 0.0f;
        return true;
    }
    // The last item stays on past the end of its interval. This also settles a single block, so
    // the loop below starts with at least one pair.
    if (t >= blocks[n - 1].interval.min)
    {
        from = to = blocks[n - 1].targetID;
        blend = 0.0f;
        return true;
    }
    for (int i = 1; i < n; ++i)
    {
        const Block& a = blocks[i - 1];
        const Block& b = blocks[i];
        if (t < a.interval.max)
        {
            from = to = a.targetID;
            blend = 0.0f;
            return true;
        }
        // Here t is at or past a's end and before b's start, so the divisor is above zero. With a
        // ending at 10 and b starting at 20, t = 15 gives blend 0.5.
        if (t < b.interval.min)
        {
            from = a.targetID;
            to = b.targetID;
            blend = (t - a.interval.max) / (b.interval.min - a.interval.max);
            return true;
        }
    }
    // With blocks in time order only a NaN time gets here, since it fails every comparison above.
    return false;
}

void eBlockIndexCtrl::serialize(eArchive& ar)
{
    eObject::serialize(ar);
    int n = blocks.count;
    ar << n;
    if (ar.isLoading())
    {
        // The count comes from the archive, so it is checked before the array is grown by it.
        ar.checkCount(n, 20);
        blocks.empty();
        blocks.grow(n);
        for (int i = 0; i < n; ++i)
        {
            Block b{0, 0, eInterval(0.0f, 0.0f), 0};
            ar << b.targetID << b.aux1 << b.interval << b.aux2;
            blocks.add(b);
        }
        return;
    }
    for (Block& b : blocks)
        ar << b.targetID << b.aux1 << b.interval << b.aux2;
}

// ---------------------------------------------------------------------------
// One track per animation track

eMultiBlockIndexCtrl::eMultiBlockIndexCtrl() : owner(nullptr) {}

eMultiBlockIndexCtrl::~eMultiBlockIndexCtrl()
{
    trackCtrls.empty();
}

bool eMultiBlockIndexCtrl::update(int& from, int& to, float& blend) const
{
    if (!owner)
        return false;
    const eAnimState& s = owner->getAnimate()->newest();
    if (s.trackIndex < 0 || s.trackIndex >= trackCtrls.count)
        return false;
    const eBlockIndexCtrl* c = trackCtrls[s.trackIndex];
    if (!c)
        return false;
    return c->update(from, to, blend, s.innerTime);
}

void eMultiBlockIndexCtrl::serialize(eArchive& ar)
{
    eObject::serialize(ar);
    ar << trackCtrls;
    ar.serializeObject(owner);
}
