// Materials: binds through the draw context when every bind changes the
// material and when most are redundant, one shader procedure alone, and the
// software fill of "Base1" and "Composite3" materials.
#include "platform/gfx/gfx.h"
#include "engine/render/Bitmap.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ImmediateMode.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialState.h"
#include "engine/render/ShaderFactory.h"
#include "engine/render/Texture.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
eTexture* gradient(int seed)
{
    eBitmap* b = new eBitmap(64, 64, eBitmap::RGBA8);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            b->setPixel(x, y, eColor4ub{(unsigned char)(4 * x + seed), (unsigned char)(4 * y), (unsigned char)(seed * 40),
                                        (unsigned char)(255 - 2 * x)});
    return new eTexture(b);
}

// Eight materials of one to three textures, lit and unlit, opaque, blended
// and alpha-tested, their images uploaded.
struct Materials
{
    eRef<eDrawContext> dc;
    std::vector<eRef<eMaterial>> list;

    Materials()
    {
        gfxInit();
        drawInit();
        if (!theShaderFactory)
            installShaderFactory();
        dc = new eDrawContext();
        dc->beginFrame(nullptr);
        eRef<eMaterialState> lit = new eMaterialState, unlit = new eMaterialState;
        unlit->setA3DEnabled(false);
        for (int i = 0; i < 8; ++i)
        {
            eMaterial* m = new eMaterial;
            for (int k = 0; k <= i % 3; ++k)
                m->addMap(gradient(i + k));
            m->setMaterialState(i & 1 ? lit : unlit);
            m->flags = (i & 4) ? 0x2 : ((i & 2) ? 0x8 : 0);
            m->upload();
            list.push_back(m);
        }
    }
    ~Materials()
    {
        dc->endFrame();
        eDrawContext::_Current = nullptr;
    }
};

void quad(float x0, float y0, float x1, float y1)
{
    glBegin(GFX_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(x0, y0);
    glTexCoord2f(1, 0);
    glVertex2f(x1, y0);
    glTexCoord2f(1, 1);
    glVertex2f(x1, y1);
    glTexCoord2f(0, 1);
    glVertex2f(x0, y1);
    glEnd();
}
} // namespace

// Every bind changes the material: the shader runs and the state moves.
static void BM_SetMaterialChanging(benchmark::State& state)
{
    Materials s;
    size_t i = 0;
    for (auto _ : state)
    {
        s.dc->setMaterial(s.list[i & 7], 0);
        ++i;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_SetMaterialChanging);

// Seven binds in eight repeat the bound material and pass.
static void BM_SetMaterialRedundant(benchmark::State& state)
{
    Materials s;
    size_t i = 0;
    for (auto _ : state)
    {
        s.dc->setMaterial(s.list[(i >> 3) & 7], 0);
        ++i;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_SetMaterialRedundant);

// One shader procedure by itself, for one to three textures.
static void BM_ShaderProcedure(benchmark::State& state)
{
    Materials s;
    eMaterial* m = s.list[size_t(state.range(0)) - 1];
    eWiiShaderDesc* d = selectShader(m);
    for (auto _ : state)
        d->proc(m);
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ShaderProcedure)->Arg(1)->Arg(2)->Arg(3);

// Pixels of a 256 x 256 quad filled through "Base1" (one texture) and
// "Composite3" (three).
static void BM_ShaderFill(benchmark::State& state)
{
    Materials s;
    gfxSetViewport(0, 0, 256, 256, 0, 1);
    gfxSetScissor(0, 0, 256, 256);
    gfxMtx44 p;
    gfxMtxOrtho(p, 0, 256, 0, 256, -1, 1);
    gfxSetProjection(p, GFX_ORTHOGRAPHIC);
    gfxSetZMode(false, GFX_ALWAYS, false);
    eMaterial* m = s.list[state.range(0) == 1 ? 0 : 2];
    for (auto _ : state)
    {
        s.dc->setMaterial(nullptr, 0);
        s.dc->setMaterial(m, 0);
        gfxSetCullMode(GFX_CULL_NONE);
        quad(0, 0, 256, 256);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 256 * 256);
}
BENCHMARK(BM_ShaderFill)->Arg(1)->Arg(3);

// ---------------------------------------------------------------------------
// A frame of the demo level (the disc the build writes beside the benchmarks)
// drawn through the draw context into a 640 x 480 frame, both passes.

#include "engine/core/Archive.h"
#include "engine/scene/Scene.h"

#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace
{
std::string demoLevelPath()
{
    if (const char* disc = std::getenv("ENGINE_DISC"))
        return std::string(disc) + "/media/levels/demo.ar";
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string dir = n > 0 ? std::string(exe, size_t(n)) : std::string(".");
    dir = dir.substr(0, dir.find_last_of('/'));
    return dir + "/../disc/media/levels/demo.ar";
}
} // namespace

static void BM_DemoLevelFrame(benchmark::State& state)
{
    Materials s;
    std::ifstream in(demoLevelPath(), std::ios::binary);
    if (!in)
    {
        state.SkipWithError("the demo disc is not built");
        return;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    eArchive ar;
    eRef<eScene> scene = static_cast<eScene*>(ar.loadFromMemory(bytes.data(), bytes.size(), eScene::AR_VERSION_MINIMAL,
                                                                eScene::AR_VERSION_CURRENT, "demo.ar"));
    gfxSetViewport(0, 0, 640, 480, 0, 1);
    gfxSetScissor(0, 0, 640, 480);
    gfxMtx44 p;
    gfxMtxPerspective(p, 50.0f, 640.0f / 480.0f, 1.0f, 100.0f);
    gfxSetProjection(p, GFX_PERSPECTIVE);
    gfxSetCopyClear(gfxColor{64, 89, 140, 255}, 0xFFFFFF);
    gfxSetDispCopySrc(0, 0, 640, 480);
    gfxSetDispCopyDst(640, 480);
    std::vector<unsigned char> xfb(640 * 480 * 3);
    for (auto _ : state)
    {
        s.dc->endFrame();
        s.dc->beginFrame(nullptr);
        s.dc->modelview.lookAt(ePoint3(3.0f, -13.0f, 7.0f), ePoint3(0.0f, 0.0f, 0.8f), ePoint3(0.0f, 0.0f, 1.0f));
        for (unsigned int pass : {unsigned(DC_PASS_OPAQUE), unsigned(DC_PASS_TRANSPARENT)})
        {
            s.dc->passMask = pass;
            scene->outerDraw(s.dc);
        }
        gfxCopyDisp(xfb.data(), true);
    }
}
BENCHMARK(BM_DemoLevelFrame)->Unit(benchmark::kMillisecond);
