// Horse care: the dirt layer's per-frame copy, the brush and the measures
// scripts may poll every frame on a 512 x 512 layer, the dirt colours of a
// whole layer, the hose's washing of one hit and one stream step with 49
// drops traced against a flank.
#include "engine/collision/ALBox.h"
#include "engine/core/Box.h"
#include "game/care/LayerTextureModifier.h"
#include "game/care/WaterStreamEffect.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <benchmark/benchmark.h>

namespace
{

const int kSide = 512;

// Every pixel gets the same colour, so callers choose only the alpha. The returned reference owns
// the new bitmap.
eRef<eBitmap> layer(unsigned char alpha)
{
    eRef<eBitmap> b = new eBitmap(kSide, kSide, eBitmap::RGBA8);
    b->clear(90, 70, 50, alpha);
    return b;
}

// The modifier is set up once and carries its state from one iteration to the next, so successive
// calls are successive frames. A thirtieth of 262,144 pixels is about 8,738 per iteration.
void BM_UpdateDirt(benchmark::State& state)
{
    eRef<eLayerTextureModifier> m = new eLayerTextureModifier();
    m->layerBitmap = layer(255);
    m->dirtColorBitmap = layer(0);
    m->restart();
    for (auto _ : state)
        m->advanceDirt(1.0f); // one frame: a thirtieth of the layer
    state.SetLabel("one frame of the dirt copy, 512 x 512");
}
BENCHMARK(BM_UpdateDirt)->Unit(benchmark::kMillisecond);

void BM_Brush(benchmark::State& state)
{
    eRef<eLayerTextureModifier> m = new eLayerTextureModifier();
    m->layerBitmap = layer(255);
    float u = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(m->modifyTexture(ePoint2(u, 0.5f)));
        // A step of 0.01 is about 5 pixels on a 512-wide layer, so a pass takes roughly a hundred
        // strokes along the middle row. The layer is not refilled between passes.
        u = u > 0.99f ? 0.0f : u + 0.01f;
    }
    state.SetLabel("range 5");
}
BENCHMARK(BM_Brush)->Unit(benchmark::kMicrosecond);

void BM_Wash(benchmark::State& state)
{
    eRef<eBitmap> b = layer(255);
    float u = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(eWaterStreamEffectGeometry::modifyTexture(ePoint2(u, 0.5f), b, 10, 10, 0));
        u = u > 0.99f ? 0.0f : u + 0.01f;
        // The wrap above assigns exactly 0, so this equality test is reliable and fires once per
        // pass. Without the refill, later passes would wash pixels already washed. The clear is
        // inside the timed loop, so its cost is spread over about a hundred washes.
        if (u == 0.0f)
            b->clear(90, 70, 50, 255);
    }
    state.SetLabel("power 10, radius 10");
}
BENCHMARK(BM_Wash)->Unit(benchmark::kMicrosecond);

void BM_AlphaMeasures(benchmark::State& state)
{
    eRef<eLayerTextureModifier> m = new eLayerTextureModifier();
    m->layerBitmap = layer(200);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(m->getAlphaPercent());
        // The last argument, 131,072, equals the pixel count of one half: 256 columns by 512 rows.
        // The reported time covers all three measures together.
        benchmark::DoNotOptimize(eLayerTextureModifier::alphaMeasure(m->layerBitmap, 0, kSide / 2, kSide * kSide / 2));
        benchmark::DoNotOptimize(
            eLayerTextureModifier::alphaMeasure(m->layerBitmap, kSide / 2, kSide, kSide * kSide / 2));
    }
    state.SetLabel("whole layer, left and right halves");
}
BENCHMARK(BM_AlphaMeasures)->Unit(benchmark::kMillisecond);

void BM_DirtColours(benchmark::State& state)
{
    // makeDirtTexture's work: a dirt colour for every pixel from the dirt
    // texture and the scaled body image.
    eRef<eBitmap> dirt = layer(255), body = layer(255), out = layer(0);
    // Gives the body a colour different from the dirt's, which layer() would otherwise make
    // identical.
    body->clear(150, 120, 90, 255);
    for (auto _ : state)
    {
        const unsigned char* d = dirt->getImage();
        const unsigned char* b = body->getImage();
        unsigned char* o = out->getImage();
        // RGBA8 takes 4 bytes a pixel, so pixel i starts at byte 4 * i in all three images; the
        // last starts at 1,048,572.
        for (long long i = 0; i < (long long)kSide * kSide; ++i)
            eLayerTextureModifier::calculateDirtColor(d + 4 * i, b + 4 * i, o + 4 * i);
        // Makes the compiler treat the output pixels as observed, so the loop's writes cannot be
        // dropped.
        benchmark::ClobberMemory();
    }
    state.SetLabel("512 x 512");
}
BENCHMARK(BM_DirtColours)->Unit(benchmark::kMillisecond);

void BM_StreamStep(benchmark::State& state)
{
    // Put back at the end, because the scene made current here is held only by this function's own
    // reference.
    eScene* kept = eScene::current();
    eRef<eScene> scene = new eScene();
    scene->setAsCurrent();
    scene->getAnimate()->setDelta(1.0f);
    eRef<Actor> washer = new Actor();
    scene->attachChild(washer.get(), -1);
    // The flank: a plane under the drops, mapped (x, y) / 1000.
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS;
    g->setVertexCount(3);
    const ePoint3 c[3] = {ePoint3(-1000, -1000, 0), ePoint3(3000, -1000, 0), ePoint3(-1000, 3000, 0)};
    g->setNumTexCoordArrays(1);
    g->texCoordArray[0] = new eTexCoordArray(3);
    for (int i = 0; i < 3; ++i)
    {
        g->pointArray->items[i] = c[i];
        // The added 1 moves the corners to texture coordinates 0 and 4. A drop landing at (480,
        // 100) therefore maps to (1.48, 1.1).
        g->texCoordArray[0]->items[i] = ePoint2(c[i].x / 1000 + 1, c[i].y / 1000 + 1);
    }
    eBox3 box(ePoint3(-1000, -1000, -1), ePoint3(3000, 3000, 1));
    eTriMesh* mesh = new eTriMesh(eString("+kolizja / 13 - Default"), scene.get(),
                                  new eMaterial(new eTexture(new eBitmap(4, 4, eBitmap::RGBA8))), box);
    mesh->setGeoSet(g);
    mesh->setNoCollisionFlags(eNode::COLLIDE_ALL);
    mesh->getALBox()->set(box);
    eALBox* mine = new eALBox(washer.get(), eBox3(ePoint3(5000), ePoint3(6000)));
    mine->kind = eALBox::KIND_INTERACTIVE;
    mine->setPos(ePoint3(0, 0, 0));
    washer->setALBox(mine);

    eRef<eWaterStreamEffectGeometry> s = new eWaterStreamEffectGeometry();
    s->setTotalCount(50);
    s->owner = washer.get();
    s->washingActor = washer;
    s->layerBitmap = layer(255);
    for (auto _ : state)
    {
        // Each step must start from the same 49 drops, and rebuilding them stays out of the
        // timing. The layer is not refilled, so washing carries over between iterations.
        state.PauseTiming();
        s->drops.empty();
        s->liveCount = 0;
        for (int i = 0; i < 49; ++i)
        {
            // Drops lie 10 apart along x, from 0 to 480, with heights cycling from 30 to 90. Drop
            // 48 starts at (480, 100, 90), above the triangle and directed down at it.
            eWaterStreamEffectGeometry::Drop d{ePoint3(float(i * 10), 100.0f, 30.0f + float(i % 7) * 10.0f),
                                               ePoint3(0, 0, -1), 45.0f, 8.0f, 0.0f, 0};
            s->drops.add(d);
            // The count is kept by hand and has to match the drops added to the list.
            ++s->liveCount;
        }
        state.ResumeTiming();
        s->liveParticle(1.0f);
    }
    state.SetLabel("49 drops traced, those that land wash");
    eScene::currentScene = kept;
}
BENCHMARK(BM_StreamStep)->Unit(benchmark::kMicrosecond);

} // namespace
