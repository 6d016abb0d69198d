// Particles: the four controllers over 1,000 live particles (items are
// particles, so the time of one item is the nanoseconds a particle costs),
// the particle geometry's quads through the software pipeline for 10,000
// particles (with the draw calls it takes), and compiling a curve into its
// table for particle lifetimes up to 300 frames.
#include "ScreenSetup.h"

#include "game/fx/LinearCtrl.h"
#include "game/fx/Particle.h"
#include "game/fx/ParticleGeometry.h"
#include "game/fx/PrtCtrl.h"
#include "platform/gfx/gfxStats.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Material.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{

const float kLifetime = 60.0f;

void ramp(eLinearCtrl& c, float a, float b, float d)
{
    c.removeAllKeys();
    c.addKey(eLinearKey{0.0f, a});
    c.addKey(eLinearKey{0.5f, b});
    c.addKey(eLinearKey{1.0f, d});
}

// n live particles at spread ages, with controllers compiled for them.
struct Particles
{
    std::vector<eParticle> records;
    std::vector<ePoint4> colors, rotations, positions;
    eRef<ePosCtrl> pos = new ePosCtrl();
    eRef<eRotCtrl> rot = new eRotCtrl();
    eRef<eColorCtrl> color = new eColorCtrl();
    eRef<eOscilationCtrl> wobble = new eOscilationCtrl();
    eGlobalParams params;

    explicit Particles(int n) : records(size_t(n)), colors(size_t(n)), rotations(size_t(n)), positions(size_t(n))
    {
        for (int i = 0; i < n; ++i)
        {
            eParticle& p = records[size_t(i)];
            std::memset(&p, 0, sizeof p);
            p.position = ePoint3(float(i % 37), float(i % 11), 0.0f);
            p.direction = ePoint3(0.6f, 0.0f, 0.8f);
            p.lifetime = kLifetime;
            p.age = float(i % 60);
            p.sizeFactor = p.speedFactor = p.rotationSpeedFactor = 1.0f;
            p.rotationStart = i * 977;
            g_particleScratch.normTimeTable[i] = uint32_t(i * 65535 / n);
        }
        ramp(pos->speedCurve, 4.0f, 1.0f, 0.5f);
        ramp(pos->riseCurve, 0.0f, 1.0f, 2.0f);
        ramp(pos->sizeCurve, 1.0f, 3.0f, 0.5f);
        ramp(rot->spinCurve, 90.0f, 45.0f, 0.0f);
        ramp(color->alphaCurve, 1.0f, 0.8f, 0.0f);
        color->colorCurve.addKey(e3fKey{0.0f, ePoint3(1.0f, 1.0f, 0.5f)});
        color->colorCurve.addKey(e3fKey{1.0f, ePoint3(0.5f, 0.2f, 0.1f)});
        ramp(wobble->amplitudeXCurve, 0.5f, 1.0f, 0.5f);
        ramp(wobble->amplitudeYCurve, 0.5f, 1.0f, 0.5f);
        ramp(wobble->phaseXCurve, 30.0f, 30.0f, 30.0f);
        ramp(wobble->phaseYCurve, 20.0f, 20.0f, 20.0f);
        pos->compile(kLifetime);
        rot->compile(kLifetime);
        color->compile(kLifetime);
        wobble->compile(kLifetime);
        params.globalScale = params.globalSpeed = params.globalAlpha = 1.0f;
    }
};

} // namespace

// Arguments: which controller (0 colour, 1 rotation, 2 position, 3 wobble,
// 4 all four in the order a set runs them).
static void BM_Controllers1000(benchmark::State& state)
{
    const int n = 1000, which = int(state.range(0));
    Particles ps(n);
    for (auto _ : state)
    {
        if (which == 0 || which == 4)
            ps.color->calculateColor(ps.colors.data(), ps.records.data(), ps.params, n);
        if (which == 1 || which == 4)
            ps.rot->calculateRot(ps.rotations.data(), ps.records.data(), ps.params, n);
        if (which == 2 || which == 4)
            ps.pos->calculatePos(ps.positions.data(), ps.records.data(), ps.params, n);
        if (which == 3 || which == 4)
            ps.wobble->calculatePos(ps.positions.data(), ps.records.data(), ps.params, n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    static const char* const names[5] = {"colour", "rotation", "position", "wobble", "all four"};
    state.SetLabel(names[which]);
}
BENCHMARK(BM_Controllers1000)->DenseRange(0, 4);

// 10,000 live particles of 4 x 4 pixels spread over a 640 x 480 screen, one
// draw of the geometry an iteration; items are particles.
static void BM_ParticleQuads10000(benchmark::State& state)
{
    const int n = 10000;
    setUpBenchScreen();
    drawInit();
    eRef<eDrawContext> dc = new eDrawContext();
    dc->beginFrame(nullptr);
    eRef<eParticleGeometry> geo = new eParticleGeometry();
    eMaterial* m = new eMaterial();
    m->setTranspMode(eMaterial::TM_ADDITIVE);
    geo->setMaterial(m);
    geo->setTotalCount(n);
    geo->liveCount = n;
    for (int i = 0; i < n; ++i)
    {
        geo->positions[i] = ePoint4(float((i * 37) % 640), float((i * 53) % 480), 0.0f, 2.0f);
        geo->rotations[i] = ePoint4(0.0f, 0.0f, 0.0f, 1.0f);
        geo->colors[i] = ePoint4(0.5f, 0.25f, 0.125f, 1.0f);
    }
    gfxStats before, after;
    gfxGetStats(&before);
    for (auto _ : state)
        geo->innerDraw(dc);
    gfxGetStats(&after);
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["draw_calls"] = double(after.primitives - before.primitives) / double(state.iterations());
    dc->endFrame();
}
BENCHMARK(BM_ParticleQuads10000)->Unit(benchmark::kMicrosecond);

// A five-key speed curve compiled as its integral, one entry a frame.
static void BM_LinearCtrlCompile(benchmark::State& state)
{
    eLinearCtrl c;
    const float keys[5][2] = {{0.0f, 8.0f}, {0.2f, 4.0f}, {0.5f, 1.0f}, {0.8f, 0.5f}, {1.0f, 0.0f}};
    for (const auto& k : keys)
        c.addKey(eLinearKey{k[0], k[1]});
    const float lifetime = float(state.range(0));
    for (auto _ : state)
    {
        c.compile(lifetime, true, false);
        benchmark::DoNotOptimize(c.table);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LinearCtrlCompile)->Arg(10)->Arg(30)->Arg(100)->Arg(300);
