// The camera collision response: one cdr call with a full buffer of 68
// polygons between eye and target (time and heap allocations per call), and
// the query's triangle clipping alone (triangles per second).
//
// The game camera's frame: its blend queue evaluated with 1 to 4 entries
// (a follow controller and placed cameras blending in), in one sub-step and
// in the three sub-steps of the look-at filter (time per frame, and heap
// allocations per frame, which must stay 0). The follow camera's frame on a
// walking actor over a 10,000-triangle ground, at 1 and 3 sub-steps, and
// its floor trace alone on that ground. The same frame with the collision
// response on (the game camera's box in the scene), and the riding camera's
// frame (yaw controller, eye spring with its goal trace, look-at shift,
// paddock clipping) on the same ground, at 3 sub-steps. The snow camera's
// curved floor trace against the flat one, and its whole frame.
//
// The path camera's per-frame search on a spline: evaluations per call
// against its bound, and time per call.
#include "engine/collision/ALBox.h"
#include "game/camera/Camera.h"
#include "game/camera/CameraIsect.h"
#include "game/camera/CameraResponse.h"
#include "game/camera/CameraTarget.h"
#include "game/camera/FollowCameraCtrl.h"
#include "game/camera/GameCamera.h"
#include "game/camera/PathCamCtrl.h"
#include "game/camera/SnowCameraCtrl.h"
#include "game/riding/HorseCameraCtrl.h"
#include "engine/render/Material.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Spline.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "CountedNew.h"

namespace {

// A follow controller whose eye circles its target.
class Follow : public eCameraTarget, public eCameraCtrl2
{
public:
    void setCameraZonePacket(eCameraZonePacket*, eTransform*) override {}
    bool makeBlend() override { return true; }
    void makeCut() override {}
    void resetTarget() override {}
    void eval(float dt) override { angle += 0.01f * dt; }
    ePoint3 getFinalEye() override { return ePoint3(600.0f * std::cos(angle), 600.0f * std::sin(angle), 200.0f); }
    ePoint3 getLookAtPt() override { return ePoint3(0.0f, 0.0f, 100.0f); }
    float getFovYAngle() override { return 1.0f; }
    float getRollAngle() override { return 0.0f; }
    void notifyCutToOtherCamera(eCamera*) override {}
    eObject* queryInterface(const eTypeInfo*) override { return this; }
    bool isLowPassFilterEnabled() override { return lowPass; }
    float angle = 0.0f;
    bool lowPass = false;
};

void BM_GameCameraFrame(benchmark::State& state)
{
    const bool lowPass = state.range(0) == 3;
    const int entries = int(state.range(1));
    eRef<eGameCamera> cam = new eGameCamera(eString("$observer"));
    eRef<Follow> follow = new Follow;
    follow->lowPass = lowPass;
    follow->slaveCameraBlendTime = 1e9f; // the blends never finish
    eRef<eCamera> cams[3];
    for (int i = 0; i < 3; ++i)
    {
        cams[i] = new eCamera;
        cams[i]->worldSRP.position = cams[i]->localSRP.position = ePoint3(1000.0f * float(i), -800.0f, 300.0f);
        cams[i]->attachCtrl(new ePathCamCtrl(cams[i].get()));
    }
    cam->setFollowCtrl(follow.get(), true, false);
    cam->stepObserver(1.0f, 0.0f);
    for (int i = 1; i < entries; ++i)
    {
        cam->blendTo(cams[i - 1].get(), PATH_SEARCH_NONE);
        cam->stepObserver(1.0f, 0.0f);
    }
    long frames = 0;
    const long before = g_allocations.load();
    for (auto _ : state)
    {
        cam->stepObserver(1.0f, 0.0f);
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(g_allocations.load() - before) / double(frames ? frames : 1);
    state.counters["entries"] = cam->getBlendCount();
    state.counters["substeps"] = cam->lastSubSteps();
}
BENCHMARK(BM_GameCameraFrame)->ArgsProduct({{1, 3}, {1, 2, 3, 4}})->Unit(benchmark::kNanosecond);

// A 100 x 50 grid of cells of 40 (10,000 triangles) with a gentle wave, one
// mesh on the broad phase, and an actor with a box standing on it; with
// normals, the wave's own at every vertex.
struct Ground
{
    explicit Ground(bool normals = false)
    {
        scene->setAsCurrent();
        const int nx = 100, ny = 50;
        const float cell = 40.0f;
        auto z = [](float x, float y) { return 30.0f * std::sin(x * 0.003f) + 20.0f * std::cos(y * 0.004f); };
        eGeoSet* g = new eGeoSet();
        g->flags = eGeoSet::HAS_POINTS;
        g->setVertexCount(nx * ny * 6);
        int v = 0;
        eBox3 b(ePoint3(1.0f, 0.0f, 0.0f), ePoint3(0.0f));
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j)
            {
                const float x0 = cell * float(i - nx / 2), y0 = cell * float(j - ny / 2);
                const float x1 = x0 + cell, y1 = y0 + cell;
                const ePoint3 p[6] = {ePoint3(x0, y0, z(x0, y0)), ePoint3(x1, y0, z(x1, y0)),
                                      ePoint3(x1, y1, z(x1, y1)), ePoint3(x0, y0, z(x0, y0)),
                                      ePoint3(x1, y1, z(x1, y1)), ePoint3(x0, y1, z(x0, y1))};
                for (const ePoint3& q : p)
                {
                    g->pointArray->items[v++] = q;
                    b.extendBy(q);
                }
            }
        if (normals)
        {
            e3fXArray* n = new e3fXArray(g->pointArray->count);
            for (int k = 0; k < n->count; ++k)
            {
                const ePoint3& q = g->pointArray->items[k];
                const float dx = 30.0f * 0.003f * std::cos(q.x * 0.003f), dy = -20.0f * 0.004f * std::sin(q.y * 0.004f);
                n->items[k] = ePoint3(-dx, -dy, 1.0f).normalize();
            }
            g->setNormalArray(n);
            g->flags |= eGeoSet::HAS_NORMALS;
        }
        g->buildAB();
        b.min -= ePoint3(1.0f);
        b.max += ePoint3(1.0f);
        material = new eMaterial();
        eTriMesh* m = new eTriMesh(eString("ground"), scene.get(), material.get(), b);
        m->setGeoSet(g);
        m->setNoCollisionFlags(eNode::COLLIDE_ALL);
        m->getALBox()->set(b);
        actor = new Actor();
        actor->setName("walker");
        scene->attachChild(actor.get(), -1);
        actor->localSRP = actor->worldSRP = eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(0.0f, 0.0f, 60.0f), 1.0f);
        new eALBox(actor.get(), eBox3(ePoint3(-600.0f, -600.0f, -540.0f), ePoint3(600.0f, 600.0f, 660.0f)));
    }
    ~Ground()
    {
        scene->detachChild(actor.get());
        eScene::currentScene = previous;
    }
    // The actor walks a circle of radius 600 round the middle.
    void walk(float t)
    {
        const ePoint3 p(600.0f * std::cos(t * 0.01f), 600.0f * std::sin(t * 0.01f), 60.0f);
        actor->localSRP.position = actor->worldSRP.position = p;
        if (eALBox* box = actor->getALBox())
            box->setPos(p);
    }

    eScene* previous = eScene::current();
    eRef<eScene> scene = new eScene();
    eRef<eMaterial> material;
    eRef<Actor> actor;
};

// range(0): sub-steps a frame (the frame's length picks them).
void BM_FollowCameraFrame(benchmark::State& state)
{
    Ground ground;
    eRef<eGameCamera> cam = new eGameCamera(eString("$observer"));
    eRef<eFollowCameraCtrl> ctrl = new eFollowCameraCtrl;
    ctrl->begin(ground.actor.get(), nullptr);
    ctrl->restart();
    ctrl->_useCollision = false;
    ctrl->yawStep.set(6.0f);
    ctrl->_forceViewYaw = 0.0f;
    ctrl->_gameCamera = cam.get();
    cam->setFollowCtrl(ctrl.get(), true, false);
    const float dt = state.range(0) == 3 ? 1.0f : 0.2f;
    float t = 0.0f;
    cam->stepObserver(dt, 0.0f);
    long frames = 0;
    const long before = g_allocations.load();
    for (auto _ : state)
    {
        t += dt;
        ground.walk(t);
        cam->stepObserver(dt, 0.0f);
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(g_allocations.load() - before) / double(frames ? frames : 1);
    state.counters["substeps"] = cam->lastSubSteps();
    cam->setFollowCtrl(nullptr, false, true);
    ctrl->end(ground.actor.get(), nullptr);
}
BENCHMARK(BM_FollowCameraFrame)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

// A controller made current on a game camera that carries a box in the
// scene, as the game's does; three sub-steps a frame.
template <class Ctrl, class Setup>
void runCameraFrames(benchmark::State& state, Setup setup, bool normals = false)
{
    Ground ground(normals);
    eRef<eGameCamera> cam = new eGameCamera(eString("$observer"));
    ground.scene->attachChild(cam.get(), -1);
    new eALBox(cam.get(), eBox3(ePoint3(-50.0f), ePoint3(50.0f)));
    cam->setNoCollisionFlags(0xFF);
    eRef<Ctrl> ctrl = new Ctrl;
    ctrl->begin(ground.actor.get(), nullptr);
    ctrl->restart();
    setup(*ctrl);
    ctrl->_gameCamera = cam.get();
    cam->setFollowCtrl(ctrl.get(), true, false);
    const float dt = 1.0f;
    float t = 0.0f;
    cam->stepObserver(dt, 0.0f);
    long frames = 0;
    const long before = g_allocations.load();
    for (auto _ : state)
    {
        t += dt;
        ground.walk(t);
        cam->stepObserver(dt, 0.0f);
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(g_allocations.load() - before) / double(frames ? frames : 1);
    state.counters["substeps"] = cam->lastSubSteps();
    cam->setFollowCtrl(nullptr, false, true);
    ctrl->end(ground.actor.get(), nullptr);
    ground.scene->detachChild(cam.get());
}

void BM_FollowCameraCollisionFrame(benchmark::State& state)
{
    runCameraFrames<eFollowCameraCtrl>(state, [](eFollowCameraCtrl& c) {
        c.yawStep.set(6.0f);
        c._forceViewYaw = 0.0f;
    });
}
BENCHMARK(BM_FollowCameraCollisionFrame)->Unit(benchmark::kMicrosecond);

void BM_HorseCameraFrame(benchmark::State& state)
{
    runCameraFrames<eHorseCameraCtrl>(state, [](eHorseCameraCtrl& c) {
        c.paddockBox = eBox3(ePoint3(-700.0f, -700.0f, -100.0f), ePoint3(700.0f, 700.0f, 400.0f));
    });
}
BENCHMARK(BM_HorseCameraFrame)->Unit(benchmark::kMicrosecond);

void BM_CameraTargetFindFloor(benchmark::State& state)
{
    Ground ground;
    eRef<eCameraTarget> target = new eCameraTarget;
    target->begin(ground.actor.get(), nullptr);
    target->restart();
    float t = 0.0f;
    long found = 0;
    for (auto _ : state)
    {
        t += 1.0f;
        ground.walk(t);
        found += target->findFloor() ? 1 : 0;
    }
    state.counters["found"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
    state.counters["colliders"] = target->_numColliders;
    target->end(ground.actor.get(), nullptr);
}
BENCHMARK(BM_CameraTargetFindFloor)->Unit(benchmark::kMicrosecond);

// The snow camera's floor trace on the waved ground: range(0) 1 follows the
// curved triangle through the hit, 0 the flat hit point (time per trace).
void BM_SnowCameraFindFloor(benchmark::State& state)
{
    Ground ground(true);
    eRef<eSnowCameraCtrl> target = new eSnowCameraCtrl;
    target->begin(ground.actor.get(), nullptr);
    target->restart();
    target->_disableNPatchTess = state.range(0) == 0;
    float t = 0.0f;
    long found = 0;
    for (auto _ : state)
    {
        t += 1.0f;
        ground.walk(t);
        found += target->findFloor() ? 1 : 0;
    }
    state.counters["found"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
    target->end(ground.actor.get(), nullptr);
}
BENCHMARK(BM_SnowCameraFindFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The snow camera's whole frame on the waved ground (3 sub-steps).
void BM_SnowCameraFrame(benchmark::State& state)
{
    runCameraFrames<eSnowCameraCtrl>(state, [](eSnowCameraCtrl&) {}, true);
}
BENCHMARK(BM_SnowCameraFrame)->Unit(benchmark::kMicrosecond);

// 68 small triangles along the line of sight, each crossing the Right plane.
eGeoSet* sightTriangles()
{
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS;
    g->setVertexCount(68 * 3);
    for (int i = 0; i < 68; ++i)
    {
        const float y = -180.0f + 2.0f * float(i);
        g->pointArray->items[3 * i] = ePoint3(-20.0f, y, 45.0f);
        g->pointArray->items[3 * i + 1] = ePoint3(-40.0f, y, 45.0f);
        g->pointArray->items[3 * i + 2] = ePoint3(-20.0f, y + 1.0f, 55.0f);
    }
    g->buildAB();
    return g;
}

void BM_CameraCdr(benchmark::State& state)
{
    eRef<eScene> scene = new eScene;
    eGeoSet* g = sightTriangles();
    eBox3 box(ePoint3(-41.0f, -181.0f, 44.0f), ePoint3(-19.0f, -44.0f, 56.0f));
    eTriMesh* mesh = new eTriMesh(eString("wall"), scene, nullptr, box);
    mesh->setGeoSet(g);
    mesh->setNoCollisionFlags(eNode::COLLIDE_ALL);
    mesh->getALBox()->set(box);
    eGroup* camera = new eGroup(eString("camera"), scene);
    eALBox* cameraBox = new eALBox(camera, eBox3(ePoint3(-1.0f), ePoint3(1.0f)));
    cameraBox->kind = eALBox::KIND_INTERACTIVE;
    cameraBox->set(ePoint3(-60.0f, -260.0f, -10.0f), ePoint3(60.0f, 60.0f, 110.0f));
    eCameraResponseContext rc;
    const ePoint3 desired(0.0f, -200.0f, 50.0f), target(0.0f, 0.0f, 50.0f);
    ePoint3 eye;
    long calls = 0;
    const long before = g_allocations.load();
    for (auto _ : state)
    {
        rc.restart();
        rc.cdr(eye, desired, desired, target, target, cameraBox, 0.0f, false, false, 200.0f, false, 1.0f);
        benchmark::DoNotOptimize(eye);
        ++calls;
    }
    state.counters["allocs_per_call"] = double(g_allocations.load() - before) / double(calls ? calls : 1);
    state.counters["polys"] = g_cameraIsect.action._numPolys;
    state.counters["tris"] = g_cameraIsect.action._numTris;
    state.counters["colliders"] = cameraBox->colliders.count;
}
BENCHMARK(BM_CameraCdr)->Unit(benchmark::kMicrosecond);

void BM_CameraProcessTri(benchmark::State& state)
{
    eRef<eScene> scene = new eScene;
    eGeoSet* g = sightTriangles();
    eTriMesh* mesh = new eTriMesh(eString("wall"), scene, nullptr, eBox3(ePoint3(-1.0f), ePoint3(1.0f)));
    mesh->setGeoSet(g);
    eCameraIsectAction& q = g_cameraIsect.action;
    q.recomputeClipPlanes(ePoint3(0.0f, -200.0f, 50.0f), ePoint3(0.0f, 0.0f, 50.0f), 1.0f);
    q._meshToWorld = eSRP(eCtorIDENTITY);
    long tris = 0;
    for (auto _ : state)
    {
        q.resetResults();
        for (int i = 0; i < 68; ++i)
            q.processTri(mesh, 3 * i, 3 * i + 1, 3 * i + 2);
        tris += 68;
    }
    state.SetItemsProcessed(tris);
}
BENCHMARK(BM_CameraProcessTri)->Unit(benchmark::kMicrosecond);

// The path camera's per-frame search (findNextOptimal): spline point
// evaluations per call against its bound of 2 walks of 101 steps and 102
// halvings (plus the start point), and time per call. Arg 0: a 2-knot
// spline along x with the target walking beside it at 20 units a frame;
// arg 1: both knots on one point, so both walks run to their bound.
struct PathTarget : eILookAtTarget
{
    ePoint3 at;
    ePoint3 getLookAtPt() override { return at; }
};

void BM_PathCamFindNextOptimal(benchmark::State& state)
{
    const bool degenerate = state.range(0) != 0;
    const ePoint3 a(0.0f), b = degenerate ? ePoint3(0.0f) : ePoint3(10000.0f, 0.0f, 0.0f);
    eRef<eCamera> master = new eCamera;
    master->lookAtHeight = 0.0f;
    eRef<ePathCamCtrl> ctrl = new ePathCamCtrl(master.get());
    eBezierSplineNode* path = new eBezierSplineNode;
    eSpline3D* s = new eSpline3D;
    s->addKnot(a, a - (b - a) / 3.0f, a + (b - a) / 3.0f, eString("a"));
    s->addKnot(b, b - (b - a) / 3.0f, b + (b - a) / 3.0f, eString("b"));
    path->addSpline(s);
    ctrl->path = path;
    ctrl->distanceMode = 1;
    PathTarget target;
    target.at = degenerate ? ePoint3(5000.0f, 0.0f, 0.0f) : ePoint3(600.0f, 300.0f, 0.0f);
    ctrl->setCameraTarget(&target);
    eRef<eCamera> slave = new eCamera;
    ctrl->actPathPos = degenerate ? 0.5f : 0.0f;
    long calls = 0;
    long long most = 0;
    const long long before = ePathCamCtrl::_Evaluations;
    for (auto _ : state)
    {
        const long long at = ePathCamCtrl::_Evaluations;
        benchmark::DoNotOptimize(ctrl->findNextOptimal(slave.get(), 1.0f));
        most = std::max(most, ePathCamCtrl::_Evaluations - at);
        ++calls;
        if (degenerate)
            ctrl->actPathPos = 0.5f;
        else if ((target.at.x += 20.0f) > 9000.0f)
        {
            target.at.x = 600.0f;
            ctrl->actPathPos = 0.0f;
        }
    }
    state.counters["evals_per_call"] = double(ePathCamCtrl::_Evaluations - before) / double(calls ? calls : 1);
    state.counters["evals_most"] = double(most);
    state.counters["evals_bound"] = 1 + 2 * 101 + 102;
}
BENCHMARK(BM_PathCamFindNextOptimal)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
