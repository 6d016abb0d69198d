// The animation hot paths: a key controller's value on 100 keys, a transform
// blended over four playing states, the player's update, one limb IK solve
// and the morph mix in vertices per second.
#include "engine/anim/Animate.h"
#include "engine/anim/CombineCtrl.h"
#include "engine/anim/IKLimb.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/MorpherMod.h"
#include "engine/anim/MultiCtrl.h"
#include "engine/scene/GeoArray.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
// Keys sit at times 0 to keys - 1, one unit apart. Both ends repeat the curve, so a time outside
// that range still gives a value.
eFloatLeafCtrl* wave(int keys, float phase)
{
    eFloatLeafCtrl* c = new eFloatLeafCtrl();
    c->ortBefore = c->ortAfter = ORT_CYCLE;
    for (int i = 0; i < keys; ++i)
        c->addKey(eFloatKey(float(i), std::sin(phase + 0.1f * float(i)), 0.1f, 0.1f));
    return c;
}

// Here a is half the turn about z: key 10 has a = 0.5, a turn of 1 radian. Sine and cosine of the
// same angle keep each quaternion at unit length.
eRotationLeafCtrl* turn(int keys)
{
    eRotationLeafCtrl* c = new eRotationLeafCtrl();
    c->ortAfter = ORT_CYCLE;
    for (int i = 0; i < keys; ++i)
    {
        const float a = 0.05f * float(i);
        const eQuat q(0.0f, 0.0f, std::sin(a), std::cos(a));
        c->addKey(eRotationKey(float(i), q, q, q));
    }
    return c;
}

// The range 0 to 99 matches the times of 100 keys. Call this before playFour, which plays tracks 0
// to 3 by index.
void addTracks(eAnimate& a, int n)
{
    for (int i = 0; i < n; ++i)
        a.tracks.add(eRef<eTrack>(new eTrack(eString("t"), 0.0f, 99.0f, ANIM_REPEAT)));
}

// Four states cross-fading: each new track started while the others blend.
void playFour(eAnimate& a)
{
    a.play(0, 0.0f, 0.0f, 0.0f);
    for (int i = 1; i < 4; ++i)
    {
        a.play(i, 40.0f, 0.0f, 0.0f);
        // These updates advance the player by 3 units in all, far less than the 40 passed to play,
        // so the earlier states are still fading when the last one starts.
        a.update(1.0f);
    }
}
} // namespace

static void BM_LeafValue100Keys(benchmark::State& state)
{
    eRef<eFloatLeafCtrl> c = wave(100, 0.0f);
    float t = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(c->getValue(t));
        t += 0.37f;
        // Wrapping to about -250 instead of 0 takes the time before the first key as well as past
        // the last, so both out-of-range modes are measured.
        if (t > 250.0f)
            t -= 500.0f;
    }
}
BENCHMARK(BM_LeafValue100Keys);

static void BM_RotationLeafValue100Keys(benchmark::State& state)
{
    eRef<eRotationLeafCtrl> c = turn(100);
    float t = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(c->getValue(t));
        t += 0.37f;
        // Back to 0, never below it: turn sets only the mode after the last key.
        if (t > 250.0f)
            t = 0.0f;
    }
}
BENCHMARK(BM_RotationLeafValue100Keys);

static void BM_FourStateBlendedTransform(benchmark::State& state)
{
    eAnimate a;
    addTracks(a, 4);
    eRef<eMultiSRPCtrl> m = new eMultiSRPCtrl();
    for (int i = 0; i < 4; ++i)
    {
        eSRPCombineCtrl* c = new eSRPCombineCtrl();
        c->rotationCtrl = turn(100);
        c->scaleCtrl = wave(100, float(i));
        m->addTrack(c);
    }
    playFour(a);
    // With fewer states the loop would time a cheaper blend, so the run is reported as an error
    // instead. The player isn't updated afterwards, which keeps the blend the same in each
    // iteration.
    if (a.activeCount != 4)
        state.SkipWithError("the four states did not stay active");
    for (auto _ : state)
        benchmark::DoNotOptimize(m->getValue(&a));
}
BENCHMARK(BM_FourStateBlendedTransform);

static void BM_PlayerUpdate(benchmark::State& state)
{
    eAnimate a;
    addTracks(a, 4);
    playFour(a);
    a.setRate(1.5f, 1e9f);
    for (auto _ : state)
    {
        a.update(0.001f);
        benchmark::DoNotOptimize(a.newest().innerTime);
    }
}
BENCHMARK(BM_PlayerUpdate);

static void BM_IKSolve(benchmark::State& state)
{
    eIKLimbSolver s{};
    s.upperLength = 1.0f;
    s.lowerLength = 0.9f;
    s.axisX = ePoint3(1.0f, 0.0f, 0.0f);
    s.axisY = ePoint3(0.0f, 1.0f, 0.0f);
    s.axisZ = ePoint3(0.0f, 0.0f, 1.0f);
    float k = 0.0f;
    for (auto _ : state)
    {
        // The target moves each iteration but stays about 1.0 to 1.57 from the origin, within the
        // limb's full length of 1.9.
        s.target = ePoint3(1.2f + 0.3f * std::sin(k), 0.4f, 0.2f);
        s.solve(1.0f, 1.0f);
        benchmark::DoNotOptimize(s.jointAngle);
        k += 0.01f;
    }
}
BENCHMARK(BM_IKSolve);

static void BM_MorphVertices(benchmark::State& state)
{
    const int n = int(state.range(0));
    eRef<e3fXArray> dst = new e3fXArray(n), a = new e3fXArray(n), b = new e3fXArray(n);
    for (int i = 0; i < n; ++i)
    {
        a->items[i] = ePoint3(float(i), 0.0f, 1.0f);
        b->items[i] = ePoint3(0.0f, float(i), -1.0f);
    }
    float t = 0.25f;
    for (auto _ : state)
    {
        lerp3fXArray(dst, a, b, t);
        benchmark::DoNotOptimize(dst->items);
        // The weight stays between about 0.25 and 0.75, so both inputs always contribute.
        t = t < 0.75f ? t + 0.01f : 0.25f;
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MorphVertices)->Arg(2000)->Arg(20000);
