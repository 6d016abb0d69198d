// The hot paths of the gadgets that point, follow and sway: the wind's vertex
// modifier over 10,000 vertices (two sines a vertex, no heap allocation),
// one pointer pick through a level of 5,000 colliders, and the application's
// post-update pass with 200 links and 200 transform copies.
#include "engine/collision/ALBox.h"
#include "engine/core/Random.h"
#include "game/gadgets/attach/CopyXform.h"
#include "game/gadgets/attach/LinkToObject.h"
#include "game/gadgets/attach/MouseInteraction.h"
#include "game/gadgets/attach/WindEffect.h"
#include "game/input/PadGadget.h"
#include "game/shell/GameApplication.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "CountedNew.h"

namespace
{
// A current scene whose clock steps one frame.
struct Level
{
    // The current scene is noted before setAsCurrent replaces it. The application gets the same
    // scene, so work done through app and work done on the current scene meet in one place.
    Level()
    {
        previous = eScene::current();
        scene = new eScene;
        scene->setAsCurrent();
        app.scene = scene.get();
        scene->anim.setDelta(1.0f);
    }
    // The scene is discarded while it is still the current one, and the earlier scene is put back
    // afterwards.
    ~Level()
    {
        scene->discard();
        eScene::currentScene = previous;
    }
    // Members are destroyed in reverse order, so the scene reference is released before the
    // application goes.
    eGameApplication app;
    eScene* previous;
    eRef<eScene> scene;
};

// A 100 x 100 grid of vertices with normals and painted weights.
eTriMesh* grid(eGroup* parent)
{
    eGeoSet* g = new eGeoSet();
    // The flags come before setVertexCount because the three arrays they name are filled straight
    // after it, with no other call to create them.
    g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_COLORS;
    g->setVertexCount(10000);
    for (int i = 0; i < 10000; ++i)
    {
        // Columns are 3 apart along y and rows 2 apart along z, in the plane x = 0: vertex 250 is
        // column 50 of row 2, at (0, 150, 4).
        g->pointArray->items[i] = ePoint3(0.0f, float(i % 100) * 3.0f, float(i / 100) * 2.0f);
        g->normalArray->items[i] = ePoint3(1.0f, 0.0f, 0.0f);
        // Alpha climbs with the index and stays within a byte: vertex 5000 gets 125 and the last,
        // 9999, gets 249.
        g->colorArray->items[i] = eRGBAColor{200, 200, 200, (unsigned char)(i / 40)};
    }
    eTriMesh* m = new eTriMesh(eString("banner"), parent, nullptr, eBox3(ePoint3(0.0f), ePoint3(1.0f)));
    m->setGeoSet(g);
    return m;
}
} // namespace

static void BM_WindEffectModifierEval10k(benchmark::State& state)
{
    Level level;
    eTriMesh* mesh = grid(level.scene);
    eRef<eWindEffectModifier> m = new eWindEffectModifier();
    m->setUp(mesh);
    m->_horizontalPower = 200.0f;
    m->_verticalPower = 15.0f;
    m->_minimalDisturbance = 0.7f;
    m->_speed = 1.0f;
    m->_horizontalShift = 3000.0f;
    // Fetched after setUp, so this is the mesh's geometry as setUp leaves it.
    eGeoSet* g = mesh->getGeoSet();
    // Counted from here so that allocations made by the set-up stay out of the figure.
    const long before = g_allocations;
    for (auto _ : state)
    {
        m->evalState(g);
        // Nothing else in the loop moves the clock; without this step each evaluation would be for
        // the same instant.
        level.scene->anim.outerTime += 1.0f;
        benchmark::DoNotOptimize(g->pointArray->items[5000]);
    }
    // A single allocation in 1,000 evaluations still shows, as 0.001.
    state.counters["allocs/eval"] = double(g_allocations - before) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_WindEffectModifierEval10k)->Unit(benchmark::kMicrosecond);

// 5,000 small boxed squares over 4,000 x 4,000 in front of the camera, all
// listed by the pointing actor's box; the pick runs through the middle.
static void BM_MouseInteractionUpdate5kColliders(benchmark::State& state)
{
    Level level;
    eRef<eObserver> cam = new eObserver();
    level.app.observer = cam.get();
    // A fixed seed gives the same layout of squares on each run.
    eRnd::randomSeed = 31;
    std::vector<eTriMesh*> meshes;
    for (int i = 0; i < 5000; ++i)
    {
        const ePoint3 c(eRnd::uniformf(-2000.0f, 2000.0f), eRnd::uniformf(100.0f, 4100.0f), eRnd::uniformf(-50.0f, 50.0f));
        eGeoSet* g = new eGeoSet();
        g->flags = eGeoSet::HAS_POINTS;
        g->setVertexCount(6);
        // Two triangles make a 40 x 40 square that is flat in y, facing along the camera's depth.
        const ePoint3 q[6] = {ePoint3(-20, 0, -20), ePoint3(20, 0, -20), ePoint3(20, 0, 20),
                              ePoint3(-20, 0, -20), ePoint3(20, 0, 20),  ePoint3(-20, 0, 20)};
        for (int k = 0; k < 6; ++k)
            g->pointArray->items[k] = c + q[k];
        g->buildAB();
        // One unit wider than the square's reach of 20, and it gives the flat square a depth in y.
        eBox3 box(c - ePoint3(21.0f), c + ePoint3(21.0f));
        eTriMesh* mesh = new eTriMesh(eString("post"), level.scene, nullptr, box);
        mesh->setGeoSet(g);
        mesh->setNoCollisionFlags(eNode::COLLIDE_ALL);
        mesh->getALBox()->set(box);
        // Plain pointers are enough, as the meshes are parented to the scene; they are kept for
        // the clean-up below.
        meshes.push_back(mesh);
    }
    eRef<Actor> pointer = new Actor();
    level.scene->attachChild(pointer.get(), -1);
    // Reaches well past the farthest squares, at about 4,120 along y, so that the box overlaps
    // them all.
    eALBox* box = new eALBox(pointer.get(), eBox3(ePoint3(-9000.0f), ePoint3(9000.0f)));
    box->kind = eALBox::KIND_INTERACTIVE;
    box->setPos(ePoint3(0.0f));
    eRef<ePadGadget> pad = new ePadGadget();
    pad->cursorPos = ePoint2(0.5f, 0.5f);
    eRef<eMouseInteraction> mouse = new eMouseInteraction();
    mouse->actor = pointer.get();
    mouse->padGadget = pad.get();
    // Longer than the distance from the origin to the farthest square, about 4,570.
    mouse->range = 7000.0f;
    mouse->active = true;
    for (auto _ : state)
        mouse->update(nullptr);
    // Read before the boxes leave the axis lists; it shows how many colliders the pointer's box
    // really held.
    state.counters["colliders"] = double(box->colliders.count);
    box->removeFromAxisList();
    for (eTriMesh* m : meshes)
        m->getALBox()->removeFromAxisList();
    // The actor was set by hand rather than by begin, so it is cleared by hand before the
    // references are released.
    mouse->actor = nullptr;
}
BENCHMARK(BM_MouseInteractionUpdate5kColliders)->Unit(benchmark::kMicrosecond);

// One post-update pass: 200 actors riding along with 200 moving targets,
// and 200 transforms copying others.
static void BM_LinkAndCopyPostUpdate200(benchmark::State& state)
{
    Level level;
    std::vector<eRef<Actor>> riders;
    std::vector<eRef<eLinkToObject>> links;
    std::vector<eRef<eCopyXform>> copies;
    std::vector<eTransform*> targets;
    for (int i = 0; i < 200; ++i)
    {
        eTransform* t = new eTransform(eString("perch"), level.scene);
        t->worldSRP = eSRP(eQuat::identityQuat, ePoint3(float(i), 0.0f, 0.0f), 1.0f);
        // The scene is the parent of the targets, while riders, links and copies are held by
        // reference here.
        targets.push_back(t);
        eRef<Actor> a = new Actor();
        level.scene->attachChild(a.get(), -1);
        riders.push_back(a);
        eRef<eLinkToObject> l = new eLinkToObject();
        l->interpolationTime = 1.0e9f; // the blend runs all along
        // The link is begun on its rider first and given its target second.
        l->begin(a.get(), nullptr);
        l->link(t);
        links.push_back(l);
        eRef<eCopyXform> c = new eCopyXform();
        c->begin(a.get(), nullptr);
        c->source = t;
        c->target = new eTransform(eString("vane"), level.scene);
        // Called once both source and target are set.
        c->start();
        copies.push_back(c);
    }
    for (auto _ : state)
    {
        level.app.postUpdateAllCallbacks();
        benchmark::DoNotOptimize(riders[100]->localSRP);
    }
    // Links and copies are ended with the actor they began on, while the application and the scene
    // still exist; level, declared first, is destroyed last.
    for (eRef<eLinkToObject>& l : links)
        l->end(l->actor, nullptr);
    for (eRef<eCopyXform>& c : copies)
        c->end(c->actor, nullptr);
    // 200 links plus 200 copies, a fixed figure that must follow the loop count above.
    state.counters["callbacks"] = 400;
}
BENCHMARK(BM_LinkAndCopyPostUpdate200)->Unit(benchmark::kMicrosecond);
