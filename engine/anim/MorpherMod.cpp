#include "engine/anim/MorpherMod.h"

#include "engine/anim/Animate.h"
#include "engine/anim/BlockIndexCtrl.h"
#include "engine/core/Archive.h"
#include "engine/core/Random.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/MeshRecordWriter.h"
#include "engine/scene/Scene.h"

#include <cmath>
#include <cstring>
#include <utility>

E_TYPE_IMPL(eMorpherTarget, eRefCounter, 0x3017, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eMorpherMod, eModifier, 0x3018, TYPE_CLASS, &eObject::handler, nullptr, 0)

int eMorpherMod::_InstanceCount = 0;
int (*eMorpherMod::_FrameNumber)() = nullptr;

namespace
{
// The idle pulse: 5 frames from target 0 to target 1 and back.
const float kPulseLength = 5.0f;
} // namespace

// ---------------------------------------------------------------------------
// Targets

bool eMorpherTarget::equals(e3fXArray* a, e3fXArray* b)
{
    const int na = a ? a->count : 0, nb = b ? b->count : 0;
    if (na != nb)
        return false;
    for (int i = 0; i < na; ++i)
    {
        const ePoint3& p = a->items[i];
        const ePoint3& q = b->items[i];
        if (std::fabs(p.x - q.x) > 0.000001f || std::fabs(p.y - q.y) > 0.000001f || std::fabs(p.z - q.z) > 0.000001f)
            return false;
    }
    return true;
}

bool eMorpherTarget::equals(eObject* other)
{
    if (!other || !other->instanceOf(&_TypeInfo))
        return false;
    eMorpherTarget* o = static_cast<eMorpherTarget*>(other);
    return equals(normals, o->normals) && equals(points, o->points);
}

void eMorpherTarget::serialize(eArchive& ar)
{
    eObject::serialize(ar);
    if (ar.isLoading())
    {
        serialize3fXArray(normals, ar);
        serialize3fXArray(points, ar);
        return;
    }
    writePointArrayRecord(ar, normals);
    writePointArrayRecord(ar, points);
}

// ---------------------------------------------------------------------------
// Mixing

void lerp3fXArray(e3fXArray* dst, e3fXArray* a, e3fXArray* b, float t)
{
    if (!dst || !a || !b)
        return;
    // Targets from a file need not match the mesh: only the elements all
    // three arrays have are written.
    if (t == 0.0f || t == 1.0f)
    {
        const e3fXArray* src = t == 0.0f ? a : b;
        const int n = src->count < dst->count ? src->count : dst->count;
        if (n > 0 && dst != src)
            std::memmove(dst->items, src->items, sizeof(ePoint3) * size_t(n));
        return;
    }
    int n = dst->count;
    if (a->count < n)
        n = a->count;
    if (b->count < n)
        n = b->count;
    for (int i = 0; i < n; ++i)
    {
        const ePoint3 p = a->items[i], q = b->items[i];
        dst->items[i] = ePoint3(p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), p.z + t * (q.z - p.z));
    }
}

// ---------------------------------------------------------------------------
// The modifier

eMorpherMod::eMorpherMod() : idleWait(60.0f), idleClock(0.0f), lastFrame(-1), lastSceneTime(-1.0f)
{
    ++_InstanceCount;
}

eMorpherMod::eMorpherMod(eMorpherMod& s, eCloner& cloner)
    : eModifier(s, cloner), targets(s.targets), idleWait(0.0f), idleClock(0.0f), lastFrame(-1), lastSceneTime(-1.0f)
{
    ++_InstanceCount;
}

eMorpherMod::~eMorpherMod()
{
    --_InstanceCount;
    blockCtrl = nullptr;
    targets.empty();
}

eObject* eMorpherMod::clone(eCloner& cloner)
{
    return new eMorpherMod(*this, cloner);
}

bool eMorpherMod::choose(int& from, int& to, float& blend)
{
    if (blockCtrl && blockCtrl->update(from, to, blend))
    {
        idleClock = 0.0f;
        return true;
    }
    eScene* scene = eScene::current();
    if (!scene)
        return false;
    eAnimate* clock = scene->getAnimate();
    const float now = clock->getOuterTime();
    const bool changed = now != lastSceneTime;
    lastSceneTime = now;
    const int frame = _FrameNumber ? _FrameNumber() : 0;
    if (frame != lastFrame && changed)
    {
        lastFrame = frame;
        idleClock += clock->getDelta();
    }
    const float e = idleClock - idleWait;
    if (e < 0.0f)
        blend = 0.0f;
    else if (e > kPulseLength)
    {
        // The next wait, 30 to 60 frames, from the engine's own generator.
        const uint32_t seed = eRnd::next();
        idleClock = 0.0f;
        idleWait = 30.0f + 30.0f * float(double(seed) / 4294967296.0);
        blend = 0.0f;
    }
    else
    {
        blend = std::sin(3.14159265f * e / kPulseLength);
        blend = blend < 0.0f ? 0.0f : blend > 1.0f ? 1.0f : blend;
    }
    from = 0;
    to = 1;
    return true;
}

void eMorpherMod::evalState(eGeoSet* g)
{
    int from = 0, to = 0;
    float blend = 0.0f;
    if (!g || !choose(from, to, blend))
        return;
    // The pair comes from animation data: one that names no target leaves
    // the mesh as it is.
    if (from < 0 || from >= targets.count || to < 0 || to >= targets.count || !targets[from] || !targets[to])
        return;
    eMorpherTarget* a = targets[from];
    eMorpherTarget* b = targets[to];
    // The geo set's arrays are written every draw: one that is also a
    // target's array gets a copy of its own first, so the target survives.
    auto own = [&](eRef<e3fXArray>& dst) {
        e3fXArray* d = dst;
        if (!d)
            return;
        for (const eRef<eMorpherTarget>& t : targets)
            if (t && (t->points.get() == d || t->normals.get() == d))
            {
                e3fXArray* copy = new e3fXArray(d->count);
                if (d->count > 0)
                    std::memcpy(copy->items, d->items, sizeof(ePoint3) * size_t(d->count));
                dst = copy;
                return;
            }
    };
    own(g->pointArray);
    own(g->normalArray);
    lerp3fXArray(g->pointArray, a->points, b->points, blend);
    lerp3fXArray(g->normalArray, a->normals, b->normals, blend);
}

void eMorpherMod::deindex(const eIndexArray* indices)
{
    if (!indices || indices->count == 0)
        return;
    // Targets may share arrays: each array is expanded once.
    eArray<e3fXArray*> done;
    auto expand = [&](e3fXArray* arr) {
        if (!arr || arr->count == 0 || done.find(arr) >= 0)
            return;
        done.add(arr);
        eRef<e3fXArray> fresh = new e3fXArray(indices->count);
        for (int j = 0; j < indices->count; ++j)
        {
            // An index past the array (damaged data) gives the origin.
            const int k = (*indices)[j];
            fresh->items[j] = k < arr->count ? arr->items[k] : ePoint3(0.0f);
        }
        // The array keeps its identity (targets share it); its old block
        // goes with the scratch array.
        std::swap(arr->items, fresh->items);
        std::swap(arr->count, fresh->count);
    };
    for (const eRef<eMorpherTarget>& t : targets)
        if (t)
        {
            expand(t->normals);
            expand(t->points);
        }
}

void eMorpherMod::serialize(eArchive& ar)
{
    eObject::serialize(ar);
    ar << targets;
    // The block controller is written inline under its own tag: 1 none, 0 a
    // new record follows (it enters the reference table), k >= 2 the table
    // entry k - 2.
    int tag = 1;
    if (!ar.isLoading())
    {
        if (blockCtrl)
        {
            const int i = ar.refs.find(blockCtrl.get());
            tag = i >= 0 ? i + 2 : 0;
            if (tag == 0)
                ar.addRef(blockCtrl);
        }
        ar << tag;
        if (tag == 0)
            blockCtrl->serialize(ar);
        return;
    }
    ar << tag;
    blockCtrl = nullptr;
    if (tag == 0)
    {
        eMultiBlockIndexCtrl* c = new eMultiBlockIndexCtrl();
        blockCtrl = c;
        ar.addRef(c);
        c->serialize(ar);
    }
    else if (tag != 1)
        blockCtrl = ar.backReference<eMultiBlockIndexCtrl>(tag);
    lastFrame = -1;
    lastSceneTime = -1.0f;
}
