// Draw context: frustum tests of spheres and boxes, and the modelview stack's
// push, multiply and pop that every transform node pays.
#include "engine/core/Box.h"
#include "engine/core/Random.h"
#include "engine/render/DrawContext.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
struct Scene
{
    eDrawContext dc;
    std::vector<eSphere> spheres;
    std::vector<eBox3> boxes;

    Scene()
    {
        // The plane normals have unit length (0.8² + 0.6² = 1) and point inwards. The last two
        // planes keep z between -1 and -1000, so the view runs down -z. The guard planes swap 0.6
        // and 0.8, which widens the sides from |x| <= 0.75|z| to about 1.33|z|.
        const ePoint4 frustum[6] = {{0.8f, 0, -0.6f, 0},  {-0.8f, 0, -0.6f, 0}, {0, -0.8f, -0.6f, 0},
                                    {0, 0.8f, -0.6f, 0},  {0, 0, -1, -1},       {0, 0, 1, 1000}};
        const ePoint4 guard[4] = {{0.6f, 0, -0.8f, 0}, {-0.6f, 0, -0.8f, 0}, {0, -0.6f, -0.8f, 0},
                                  {0, 0.6f, -0.8f, 0}};
        dc.beginFrame(nullptr);
        dc.setViewPlanes(frustum, guard);
        // A deterministic spread of volumes around and inside the frustum.
        unsigned int seed = 12345;
        // The unsigned product wraps by design. Bits 16 to 30 give 0..32767, mapped to
        // -range..range, both ends included.
        auto next = [&seed](float range) {
            seed = seed * 214013u + 2531011u;
            return (float((seed >> 16) & 0x7FFF) / 32767.0f * 2.0f - 1.0f) * range;
        };
        // The count must stay 4096, a power of two, because both cull loops wrap their index with
        // & 4095.
        for (int i = 0; i < 4096; ++i)
        {
            const ePoint3 c(next(600), next(600), next(500) - 500);
            // The radius runs from 1 to 41: next(1) = 0 gives 1 + 1 * 20 = 21.
            const float r = 1 + (next(1) + 1) * 20;
            spheres.push_back(eSphere(c, r));
            // The box is the cube around the sphere, so both cull tests see volumes at the same
            // places and of like size.
            boxes.push_back(eBox3(ePoint3(c.x - r, c.y - r, c.z - r), ePoint3(c.x + r, c.y + r, c.z + r)));
        }
    }
};
} // namespace

static void BM_SphereCull(benchmark::State& state)
{
    Scene s;
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(s.dc.vfSphereCull(s.spheres[i]));
        i = (i + 1) & 4095;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SphereCull);

static void BM_BoxCull(benchmark::State& state)
{
    Scene s;
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(s.dc.vfBoxCull(s.boxes[i]));
        i = (i + 1) & 4095;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BoxCull);

// One transform node: push, multiply in its placement, pop.
static void BM_MatrixStackPushMultPop(benchmark::State& state)
{
    eMatrixStack stack;
    const eMatrix4 local(0.8f, 0.6f, 0, 0, -0.6f, 0.8f, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1);
    for (auto _ : state)
    {
        stack.push();
        stack.mult(local, 1.5f);
        benchmark::DoNotOptimize(stack.getTop()[12]);
        // The pop undoes the push, so the depth is the same at the start of each iteration however
        // long the run.
        stack.pop();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MatrixStackPushMultPop);
