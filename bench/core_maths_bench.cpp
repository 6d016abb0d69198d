// Speed of the maths that scene updates run most: matrix products, box
// transforms and quaternion interpolation.
#include "engine/core/Box.h"
#include "engine/core/Matrix.h"
#include "engine/core/Quat.h"

#include <benchmark/benchmark.h>

// Times matrix products, box transforms, inverses and quaternion interpolation on small fixed
// inputs. The matrices come from makeMatrix, which joins a rotation about a slanted axis with a
// translation, so no operand is a plain identity.
static eMatrix4 makeMatrix(int angle, float tx)
{
    eMatrix4 m(eQuat(eAxisAngle(ePoint3(1, 2, 3), angle, false)));
    // Elements 12 to 14 hold the translation: tx = 2 gives 2, -2, 1.
    m[12] = tx;
    m[13] = -tx;
    m[14] = 0.5f * tx;
    return m;
}

static void BM_Matrix4Multiply(benchmark::State& state)
{
    eMatrix4 a = makeMatrix(5000, 1), b = makeMatrix(12000, 2);
    for (auto _ : state)
    {
        // Makes the compiler assume that a may have changed, so it cannot compute the product once
        // ahead of the loop.
        benchmark::DoNotOptimize(a);
        eMatrix4 r = a * b;
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_Matrix4Multiply);

static void BM_Matrix4BoxTransform(benchmark::State& state)
{
    eMatrix4 m = makeMatrix(7000, 3);
    eBox3 box(ePoint3(-1, -2, -3), ePoint3(4, 5, 6)), out;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(box);
        m.xform43(out, box);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_Matrix4BoxTransform);

static void BM_Matrix4Inverse(benchmark::State& state)
{
    eMatrix4 m = makeMatrix(7000, 3);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(m);
        eMatrix4 r = m.getInverse();
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_Matrix4Inverse);

static void BM_QuatSlerp(benchmark::State& state)
{
    eQuat a(eAxisAngle(ePoint3(0, 0, 1), 4000, true)), b(eAxisAngle(ePoint3(1, 1, 0), 20000, false)), r;
    float t = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        r.slerp(a, b, t);
        // t sweeps from 0 to about 1 in steps of 0.001 and starts over, so the whole range is
        // timed.
        t = t < 1.0f ? t + 0.001f : 0.0f;
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_QuatSlerp);
