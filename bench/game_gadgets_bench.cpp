// The bone controllers' hot paths: the extra-rotation controller's
// evaluation (several hundred bones a frame), a model rebuild through a
// chain of three matrix operations on one xform, and the neck and head
// look-at updates of 50 actors in one sub-step.
#include "engine/anim/Animate.h"
#include "engine/anim/ExtraRotMultiCtrl.h"
#include "game/gadgets/look/LookAtMeZun.h"
#include "game/gadgets/look/NeckCtrl.h"
#include "game/gadgets/look/PadLookAtCtrl.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/models/Model.h"
#include "engine/script/models/ModelCache.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
eQuat aboutZ(float radians)
{
    return eQuat(0.0f, 0.0f, std::sin(0.5f * radians), std::cos(0.5f * radians));
}

// A bone's own animation that stands still.
struct FixedSRP : eCtrl<eSRP>
{
    explicit FixedSRP(const eSRP& v) : value(v) {}
    eSRP getValue(float) override { return value; }
    using eCtrl<eSRP>::getValue;
    eSRP value;
};

// A matrix operation that turns its xform a little.
struct Turn : eXformOp
{
    eMatrix4 r = eMatrix4(aboutZ(0.01f));
    void apply(eMatrix4& m) override
    {
        m = m * r;
        applyNext(m);
    }
};
} // namespace

// 300 bones each wrapping an animation, blending toward a turning target.
static void BM_ExtraRotMultiCtrlGetValue(benchmark::State& state)
{
    const int n = 300;
    std::vector<eRef<eExtraRotMultiCtrl>> bones;
    for (int i = 0; i < n; ++i)
    {
        eExtraRotMultiCtrl* c = new eExtraRotMultiCtrl();
        c->inner = new FixedSRP(eSRP(aboutZ(0.01f * float(i)), ePoint3(float(i)), 1.0f));
        c->extraRot = c->currentRot = eQuat::identityQuat;
        c->interpolationFactor = 0.2f;
        c->fixedStep = (i % 3) == 0;
        bones.push_back(c);
    }
    eAnimate clock;
    clock.setDelta(1.0f);
    int frame = 0;
    for (auto _ : state)
    {
        const eQuat want = aboutZ(0.1f * float(++frame & 63));
        for (eRef<eExtraRotMultiCtrl>& c : bones)
        {
            c->setRot(want);
            benchmark::DoNotOptimize(c->getValue(&clock));
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ExtraRotMultiCtrlGetValue);

// One model of 30 xforms in a chain, three operations hooked on one of them.
static void BM_ModelCacheRebuildThreeOps(benchmark::State& state)
{
    eRef<eModel> model = new eModel();
    for (int i = 0; i < 30; ++i)
    {
        eModelXform x{};
        x.ctrl = new FixedSRP(eSRP(aboutZ(0.02f), ePoint3(0.0f, 0.0f, 1.0f), 1.0f));
        x.visBits = 1;
        x.parent = (unsigned char)(i > 0 ? i - 1 : 0);
        x.opSlot = 0xFF;
        model->xforms.add(x);
        model->xformNames.add(eString(("x" + std::to_string(i)).c_str()));
    }
    eRef<eModelCache> cache = new eModelCache();
    cache->link(model.get(), nullptr, model->numXforms());
    cache->visibleBits = 1;
    Turn ops[3];
    for (Turn& op : ops)
        cache->attachXformOp(&op, "x10", nullptr);
    eDrawContext dc;
    dc.modelview.loadIdentity();
    for (auto _ : state)
    {
        ++dc.frameNumber;
        cache->rebuild(&dc);
        benchmark::DoNotOptimize(cache->xformMatrices[29].m[12]);
    }
    for (Turn& op : ops)
        cache->removeXformOp(&op, "x10", nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ModelCacheRebuildThreeOps)->Unit(benchmark::kMicrosecond);

// 50 actors, each with a neck following a post and a head looking at a
// lantern, updated once per sub-step.
static void BM_NeckAndHeadUpdate50(benchmark::State& state)
{
    const int n = 50;
    eRef<eTransform> post = new eTransform();
    post->worldSRP = eSRP(eQuat::identityQuat, ePoint3(100.0f, -400.0f, 50.0f), 1.0f);
    eRef<eTransform> lanternNode = new eTransform();
    lanternNode->worldSRP = eSRP(eQuat::identityQuat, ePoint3(-200.0f, -300.0f, 80.0f), 1.0f);
    eRef<eLookAtMeZun> lantern = new eLookAtMeZun();
    lantern->_node = lanternNode.get();
    std::vector<eRef<Actor>> actors;
    std::vector<eRef<eNeckCtrl>> necks;
    std::vector<eRef<ePadLookAtCtrl>> heads;
    std::vector<eRef<eTransform>> bones;
    for (int i = 0; i < n; ++i)
    {
        Actor* a = new Actor();
        a->worldSRP = eSRP(aboutZ(0.1f * float(i)), ePoint3(float(i) * 10.0f, 0.0f, 0.0f), 1.0f);
        actors.push_back(a);
        eTransform* bone = new eTransform();
        bones.push_back(bone);
        eNeckCtrl* neck = new eNeckCtrl();
        neck->actor = a;
        neck->enabled = true;
        neck->allowPitch = neck->allowYaw = true;
        neck->useProceduralAnimation = (i & 1) != 0;
        neck->_neckNode = bone;
        neck->_target = post.get();
        neck->_rotCtrl = new eExtraRotMultiCtrl();
        necks.push_back(neck);
        ePadLookAtCtrl* head = new ePadLookAtCtrl();
        head->actor = a;
        head->enabled = true;
        head->_rotCtrl = new eExtraRotMultiCtrl();
        if (i & 1)
            head->acquireTarget(lantern.get(), true);
        heads.push_back(head);
    }
    eAnimate clock;
    clock.setDelta(1.0f);
    for (auto _ : state)
    {
        for (int i = 0; i < n; ++i)
        {
            necks[size_t(i)]->update(&clock);
            heads[size_t(i)]->update(&clock);
        }
    }
    for (int i = 0; i < n; ++i)
    {
        necks[size_t(i)]->actor = nullptr;
        heads[size_t(i)]->actor = nullptr;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NeckAndHeadUpdate50)->Unit(benchmark::kMicrosecond);
