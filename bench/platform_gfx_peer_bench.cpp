// The host graphics processor beside Mesa's llvmpipe (through OSMesa, one
// thread): the same generated triangles, textured with bilinear filtering,
// modulated by their vertex colour and depth-tested, at 640 x 480, opaque or
// blended by their alpha (source alpha and its inverse). Each run
// reports both times and their ratio (engine / llvmpipe: 1 or less means the
// engine is at least as fast), and the pixels the engine shaded a frame. The
// third argument picks the engine's way of shading covered pixels: 1 in
// spans of four (the default), 0 a pair at a time (the reference path). The
// fourth picks the scene: 0 the overdraw scene (12288 triangles at random
// depths, about twenty layers deep, so that most covered pixels fail the
// depth test and the figure is mostly depth rejection), 1 a scene where
// every pixel is shaded once (the screen tiled by triangles of the same
// size, drawn in depth order with no overlap: the figure is shading).
// The fifth is the number of threads each side draws with (the engine's
// shading threads, llvmpipe's LP_NUM_THREADS). llvmpipe settles its count at
// the process's first context, so the runs of each count go in a process of
// their own (--benchmark_filter='.../1$' and '.../4$'); a run asking
// llvmpipe for another count than the process's first is skipped.
// Without OSMesa at build time the benchmarks are skipped with a message.
#include "bench/ScreenSetup.h"
#include "platform/gfx/gfxInternal.h"
#include "platform/gfx/gfxThreads.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef ENGINE_HAVE_OSMESA
#include <GL/gl.h>
#include <GL/osmesa.h>

// Mesa keeps its screen and compiler state for the life of the process and
// never frees them: not the engine's leak, and no reason for a sanitized
// build's benchmark to end in failure.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libOSMesa.so\nleak:libLLVM\n";
}
#endif

namespace {

const int kW = 640, kH = 480, kTex = 256;
const int kTriangles = 12288;

struct Vertex
{
    float x, y, z;
    uint8_t rgba[4];
    float s, t;
};

// A fixed linear congruential sequence of numbers in 0..1.
struct Sequence
{
    uint32_t seed;
    float operator()()
    {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) * (1.0f / 16777216.0f);
    }
};

// Triangles of about `area` pixels spread over the screen at random depths,
// from a fixed sequence; translucent ones have an alpha below one.
std::vector<Vertex> makeTriangles(float area, bool translucent)
{
    Sequence next{12345};
    const float side = std::sqrt(2.0f * area);
    std::vector<Vertex> v;
    v.reserve(size_t(kTriangles) * 3);
    for (int i = 0; i < kTriangles; ++i)
    {
        float x = next() * (kW - side), y = next() * (kH - side), z = -next() * 0.9f;
        float s = next() * 4.0f, t = next() * 4.0f, ts = side / kTex;
        uint8_t c = uint8_t(128 + int(next() * 127.0f));
        const uint8_t a = translucent ? c : 255;
        v.push_back({x, y, z, {255, c, c, a}, s, t});
        v.push_back({x + side, y, z, {c, 255, c, a}, s + ts, t});
        v.push_back({x, y + side, z, {c, c, 255, a}, s, t + ts});
    }
    return v;
}

// The screen tiled once by squares of two triangles of about `area` pixels
// each, row by row, nearer with every square (so the depth test passes
// everywhere): every pixel is covered by exactly one triangle.
std::vector<Vertex> makeTiling(float area, bool translucent)
{
    Sequence next{54321};
    const float side = std::sqrt(2.0f * area);
    const int across = int(std::ceil(kW / side)), down = int(std::ceil(kH / side));
    std::vector<Vertex> v;
    v.reserve(size_t(across) * down * 6);
    for (int j = 0; j < down; ++j)
        for (int i = 0; i < across; ++i)
        {
            const float x0 = float(i) * side, y0 = float(j) * side, x1 = x0 + side, y1 = y0 + side;
            const float z = -0.9f + 0.8f * float(j * across + i) / float(across * down);
            const uint8_t c = uint8_t(128 + int(next() * 127.0f));
            const uint8_t a = translucent ? c : 255;
            auto at = [&](float x, float y, uint8_t r, uint8_t gg, uint8_t b) {
                v.push_back({x, y, z, {r, gg, b, a}, x / kTex, y / kTex});
            };
            at(x0, y0, 255, c, c), at(x1, y0, c, 255, c), at(x0, y1, c, c, 255);
            at(x1, y0, c, 255, c), at(x1, y1, 255, 255, c), at(x0, y1, c, c, 255);
        }
    return v;
}

// A 256 x 256 pattern as 8-bit RGBA rows.
std::vector<uint8_t> makePattern()
{
    std::vector<uint8_t> p(size_t(kTex) * kTex * 4);
    for (int y = 0; y < kTex; ++y)
        for (int x = 0; x < kTex; ++x)
        {
            uint8_t* q = &p[(size_t(y) * kTex + x) * 4];
            q[0] = uint8_t(x ^ y), q[1] = uint8_t(x), q[2] = uint8_t(y), q[3] = 255;
        }
    return p;
}

// The same pattern in the engine's tiled RGBA8 layout.
std::vector<uint8_t> tilePattern(const std::vector<uint8_t>& p)
{
    std::vector<uint8_t> tex(p.size());
    for (int y = 0; y < kTex; ++y)
        for (int x = 0; x < kTex; ++x)
        {
            const uint8_t* q = &p[(size_t(y) * kTex + x) * 4];
            uint8_t* tile = tex.data() + size_t((y / 4) * (kTex / 4) + x / 4) * 64;
            int i = (y % 4) * 4 + x % 4;
            tile[2 * i] = q[3], tile[2 * i + 1] = q[0], tile[32 + 2 * i] = q[1], tile[32 + 2 * i + 1] = q[2];
        }
    return tex;
}

// The engine's side: state set once, then one frame per call.
struct EngineScene
{
    std::vector<uint8_t> tex;
    gfxTexObj obj;
    std::vector<uint8_t> xfb;

    EngineScene(const std::vector<uint8_t>& pattern, bool blended)
        : tex(tilePattern(pattern)), xfb(size_t(kW) * kH * 3)
    {
        setUpBenchScreen();
        gfxSetScissor(0, 0, kW, kH);
        gfxSetPixelFormat(GFX_PF_RGB8_Z24, GFX_ZC_LINEAR);
        gfxSetDither(false);
        gfxInitTexObj(&obj, tex.data(), kTex, kTex, GFX_TF_RGBA8, GFX_REPEAT, GFX_REPEAT, false);
        gfxLoadTexObj(&obj, GFX_TEXMAP0);
        gfxSetNumChans(1);
        gfxSetChanCtrl(GFX_COLOR0A0, false, GFX_SRC_REG, GFX_SRC_VTX, 0, GFX_DF_NONE, GFX_AF_NONE);
        gfxSetNumTexGens(1);
        gfxSetTexCoordGen(GFX_TEXCOORD0, GFX_TG_MTX2x4, GFX_TG_TEX0, GFX_IDENTITY, false, GFX_PTIDENTITY);
        gfxSetNumTevStages(1);
        gfxSetTevOrder(0, GFX_TEXCOORD0, GFX_TEXMAP0, GFX_COLOR0A0);
        gfxSetTevOp(0, GFX_MODULATE);
        gfxSetZMode(true, GFX_LEQUAL, true);
        if (blended)
            gfxSetBlendMode(GFX_BM_BLEND, GFX_BL_SRCALPHA, GFX_BL_INVSRCALPHA, GFX_LO_COPY);
        gfxSetCopyClear({0, 0, 0, 255}, 0xFFFFFF);
        gfxClearVtxDesc();
        gfxSetVtxDesc(GFX_VA_POS, GFX_DIRECT);
        gfxSetVtxDesc(GFX_VA_CLR0, GFX_DIRECT);
        gfxSetVtxDesc(GFX_VA_TEX0, GFX_DIRECT);
        gfxSetVtxAttrFmt(0, GFX_VA_POS, GFX_POS_XYZ, GFX_F32, 0);
        gfxSetVtxAttrFmt(0, GFX_VA_CLR0, GFX_CLR_RGBA, GFX_RGBA8, 0);
        gfxSetVtxAttrFmt(0, GFX_VA_TEX0, GFX_TEX_ST, GFX_F32, 0);
    }

    void draw(const std::vector<Vertex>& v)
    {
        // A primitive holds at most 65535 vertices: whole triangles in
        // batches below that.
        const size_t batch = 3 * 20000;
        for (size_t first = 0; first < v.size(); first += batch)
        {
            const size_t n = std::min(batch, v.size() - first);
            gfxBegin(GFX_TRIANGLES, GFX_VTXFMT0, uint32_t(n));
            for (size_t i = first; i < first + n; ++i)
            {
                const Vertex& p = v[i];
                gfxPosition3f32(p.x, p.y, p.z);
                gfxColor4u8(p.rgba[0], p.rgba[1], p.rgba[2], p.rgba[3]);
                gfxTexCoord2f32(p.s, p.t);
            }
            gfxEnd();
        }
        gfxCopyDisp(nullptr, true);
    }
};

#ifdef ENGINE_HAVE_OSMESA
// llvmpipe's side, one thread, the same frame.
struct PeerScene
{
    OSMesaContext ctx = nullptr;
    std::vector<uint8_t> buffer;
    GLuint tex = 0;

    PeerScene(const std::vector<uint8_t>& pattern, bool blended, int threads) : buffer(size_t(kW) * kH * 4)
    {
        // 0: no rasteriser threads, all drawn on the calling thread.
        setenv("LP_NUM_THREADS", std::to_string(threads > 1 ? threads : 0).c_str(), 1);
        ctx = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
        if (!ctx || !OSMesaMakeCurrent(ctx, buffer.data(), GL_UNSIGNED_BYTE, kW, kH))
            return;
        glViewport(0, 0, kW, kH);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kW, kH, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kTex, kTex, 0, GL_RGBA, GL_UNSIGNED_BYTE, pattern.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE);
        if (blended)
        {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
    }

    ~PeerScene()
    {
        if (ctx)
            OSMesaDestroyContext(ctx);
    }

    bool ok() const { return ctx != nullptr; }

    void draw(const std::vector<Vertex>& v)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &v[0].x);
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), v[0].rgba);
        glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &v[0].s);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(v.size()));
        glFinish();
    }
};
#endif

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// One frame of each per iteration; the counters hold the mean frame times in
// milliseconds, the ratio of the engine's to llvmpipe's and the pixels the
// engine shaded (went through the combiner) a frame. Arguments: the
// triangles' area in pixels, 1 for blended ones, the engine's shading
// (spans or pairs), the scene (overdraw or shaded once) and the threads.
void BM_EngineVsLlvmpipe(benchmark::State& state)
{
#ifndef ENGINE_HAVE_OSMESA
    state.SkipWithError("OSMesa (libosmesa6-dev) was not found at build time: no peer to compare with");
    return;
#else
    const std::vector<uint8_t> pattern = makePattern();
    const bool blended = state.range(1) != 0;
    const bool spans = state.range(2) != 0;
    const bool once = state.range(3) != 0;
    const int threads = int(state.range(4));
    static int peerThreads = 0; // llvmpipe's, from the process's first context
    if (peerThreads && peerThreads != threads)
    {
        state.SkipWithError("llvmpipe draws with the thread count of the process's first run: run each count alone");
        return;
    }
    peerThreads = threads;
    state.SetLabel(std::string(blended ? "blended" : "opaque") + (spans ? ", spans of four" : ", pairs") +
                   (once ? ", each pixel shaded once" : ", overdraw") + ", " + std::to_string(threads) +
                   (threads == 1 ? " thread" : " threads"));
    struct Restore
    {
        bool was;
        ~Restore() { gfxi::setSpanShading(was); }
    } restore{gfxi::setSpanShading(spans)};
    struct RestoreThreads
    {
        int was;
        ~RestoreThreads() { gfxSetThreads(was); }
    } restoreThreads{gfxGetThreads()};
    gfxSetThreads(threads);
    const std::vector<Vertex> tris =
        once ? makeTiling(float(state.range(0)), blended) : makeTriangles(float(state.range(0)), blended);
    EngineScene engine(pattern, blended);
    PeerScene peer(pattern, blended, threads);
    if (!peer.ok())
    {
        state.SkipWithError("OSMesa could not create a context");
        return;
    }
    engine.draw(tris);
    peer.draw(tris);
    double tEngine = 0, tPeer = 0;
    for (auto _ : state)
    {
        auto t0 = std::chrono::steady_clock::now();
        engine.draw(tris);
        auto t1 = std::chrono::steady_clock::now();
        peer.draw(tris);
        auto t2 = std::chrono::steady_clock::now();
        tEngine += seconds(t1 - t0);
        tPeer += seconds(t2 - t1);
    }
    double n = double(state.iterations());
    state.counters["engine_ms"] = tEngine / n * 1e3;
    state.counters["llvmpipe_ms"] = tPeer / n * 1e3;
    state.counters["ratio"] = tPeer > 0 ? tEngine / tPeer : 0;
    gfxStats frame;
    gfxGetFrameStats(&frame);
    state.counters["shaded"] = double(frame.shaded);
    state.counters["rasterised"] = double(frame.rasterised);
#endif
}
BENCHMARK(BM_EngineVsLlvmpipe)
    ->ArgsProduct({{500, 50, 8}, {0, 1}, {1, 0}, {0, 1}, {1, 4}})
    ->Unit(benchmark::kMillisecond);

} // namespace
