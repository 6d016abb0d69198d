// The horse and rider staged inside the menus: one draw of the two figures
// (a horse and a rider of a few textured boxes each, as the demo's dressing
// figures are made) through their own camera into the software pipeline.
#include "ScreenSetup.h"

#include "platform/gfx/gfxStats.h"

#include "engine/app/HomeMenu.h"
#include "game/custom/HorseAndRiderOnOrtho.h"
#include "levels/gallery/Meshes.h"
#include "engine/render/Bitmap.h"
#include "engine/render/DrawContext.h"
#include "engine/render/DrawModel.h"
#include "engine/render/Material.h"
#include "engine/scene/Environment.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <benchmark/benchmark.h>

namespace
{

// Builds two figures out of textured boxes, puts them on a menu stage and times drawing that
// stage. Lists of pieces become actors with one mesh per piece, and the actors hang under the
// stage's environment, which hangs under its pivot. The screen, the scene and the stage are set up
// once, and one iteration is then a whole frame from beginFrame to endFrame. Drawing statistics
// read before and after the loop give the averages per draw.
struct Piece
{
    const char* name;
    ePoint3 at;
    float hx, hy, hz;
};

eRef<Actor> figure(const char* name, std::initializer_list<Piece> pieces)
{
    eRef<Actor> a = new Actor();
    a->setName(eString(name));
    for (const Piece& p : pieces)
    {
        eGeoSet* g = buildBoxGeoSet(p.hx, p.hy, p.hz);
        // The offset goes into the points themselves, so a piece needs no transform of its own:
        // each point of the mane gains (85, 0, 125).
        e3fXArray* points = g->getPointArray();
        for (int i = 0; i < points->count; ++i)
            points->items[i] = points->items[i] + p.at;
        // One fixed box serves all pieces: the largest offset plus size on an axis is the mane's
        // 125 + 28 = 153, within 200.
        eTriMesh* m = new eTriMesh(eString(p.name), a.get(),
                                   buildStripedMaterial(eColor4ub{200, 160, 120, 255}, eColor4ub{90, 60, 40, 255}),
                                   eBox3(ePoint3(-200.0f), ePoint3(200.0f)));
        m->setGeoSet(g);
    }
    return a;
}

void BM_PresentationDraw(benchmark::State& state)
{
    setUpBenchScreen();
    // The frame glue's projection and depth calls, as start-up installs them.
    installSystemScreens();
    // Read before setAsCurrent replaces it; the last line of the function puts it back.
    eScene* kept = eScene::current();
    eRef<eScene> scene = new eScene();
    scene->setAsCurrent();
    eRef<eHorseAndRiderOnOrtho> stage = new eHorseAndRiderOnOrtho();
    stage->pivot = new ePivot();
    stage->environment = new eEnvironment(eString("UntitledEnvironment"));
    stage->pivot->attachChild(stage->environment.get(), -1);
    stage->firstActor = figure("horse", {{"body", ePoint3(0, 0, 70), 90, 28, 30},
                                         {"mane", ePoint3(85, 0, 125), 12, 10, 28},
                                         {"tail", ePoint3(-98, 0, 60), 8, 6, 30}});
    stage->secondActor = figure("rider", {{"boots", ePoint3(0, 0, 0), 16, 10, 8},
                                          {"legs", ePoint3(0, 0, 16), 14, 8, 22},
                                          {"jacket", ePoint3(0, 0, 60), 18, 10, 20},
                                          {"head", ePoint3(0, 0, 100), 11, 11, 12}});
    stage->environment->attachChild(stage->firstActor.get(), -1);
    stage->environment->attachChild(stage->secondActor.get(), -1);
    stage->activate(true);
    // Written after activate, so that this value stands when the single update runs; the draws
    // that follow have no update between them.
    stage->activationDelay = -1.0f;
    stage->update(nullptr);
    eDrawContext dc;
    gfxStats before, after;
    // Taken after the set-up, so that building the figures is not counted.
    gfxGetStats(&before);
    for (auto _ : state)
    {
        dc.beginFrame(nullptr);
        // A frame starts on a cleared depth buffer.
        if (_DrawModelHooks.clearDepthBuffer)
            _DrawModelHooks.clearDepthBuffer();
        stage->draw(&dc);
        dc.endFrame();
    }
    gfxGetStats(&after);
    // The statistics are running totals: a rise of 840 primitives over 10 iterations is reported
    // as 84.
    const double n = double(state.iterations());
    state.counters["primitives"] = double(after.primitives - before.primitives) / n;
    state.counters["pixels"] = double(after.written - before.written) / n;
    state.counters["rast"] = double(after.rasterised - before.rasterised) / n;
    state.counters["verts"] = double(after.vertices - before.vertices) / n;
    // Three horse pieces and four rider pieces; the text is fixed and must follow any change to
    // the lists.
    state.SetLabel("two figures, 7 boxes");
    eScene::currentScene = kept;
}
BENCHMARK(BM_PresentationDraw)->Unit(benchmark::kMillisecond);

} // namespace
