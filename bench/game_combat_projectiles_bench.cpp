// The projectiles' hot paths: a frame of 50 water bullets in sphere mode
// (three sphere positions each) and of 100 flying eggs (one sphere of 200
// each) over a yard of 64 wall pieces, and a glove bullet's player test
// against 8 players.
#include "engine/anim/Animate.h"
#include "engine/collision/ALBox.h"
#include "game/combat/projectiles/FlyingEgg.h"
#include "game/combat/projectiles/GloveBullet.h"
#include "game/combat/projectiles/WaterBullet.h"
#include "engine/render/Material.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// 64 upright wall pieces on a 800 x 800 yard, listed on the broad phase.
struct Yard
{
    eScene* previous = eScene::current();
    eRef<eScene> scene = new eScene;
    std::vector<eRef<Actor>> actors;

    Yard()
    {
        scene->setAsCurrent();
        eGeoSet* g = new eGeoSet();
        g->flags = eGeoSet::HAS_POINTS;
        const int pieces = 64;
        g->setVertexCount(3 * pieces);
        for (int i = 0; i < pieces; ++i)
        {
            const float x = float(i % 8) * 100.0f - 350.0f, y = float(i / 8) * 100.0f - 350.0f;
            g->pointArray->items[3 * i] = ePoint3(x, y, 0.0f);
            g->pointArray->items[3 * i + 1] = ePoint3(x + 40.0f, y, 0.0f);
            g->pointArray->items[3 * i + 2] = ePoint3(x, y, 150.0f);
        }
        g->buildAB();
        const eBox3 b(ePoint3(-400.0f, -400.0f, -10.0f), ePoint3(400.0f, 400.0f, 200.0f));
        eTriMesh* m = new eTriMesh(eString("walls"), scene, new eMaterial(), b);
        m->setGeoSet(g);
        m->setNoCollisionFlags(eNode::COLLIDE_ALL);
        m->getALBox()->set(b);
    }
    ~Yard()
    {
        for (eRef<Actor>& a : actors)
            scene->detachChild(a.get());
        actors.clear();
        scene->discard();
        eScene::currentScene = previous;
    }
    // A projectile actor at p with a box reaching the walls.
    Actor* projectile(const ePoint3& p)
    {
        eRef<Actor> a = new Actor();
        scene->attachChild(a.get(), -1);
        a->localSRP = a->worldSRP = eSRP(eQuat::identityQuat, p, 1.0f);
        eALBox* box = new eALBox(a.get(), eBox3(ePoint3(-500.0f), ePoint3(500.0f)));
        box->setPos(p);
        actors.push_back(a);
        return a.get();
    }
};
} // namespace

// One sub-step of 50 bullets flying 100 a frame, radius 40, over the walls
// (no contact): each tests the sphere at three positions.
static void BM_WaterBulletUpdate50(benchmark::State& state)
{
    Yard yard;
    std::vector<eRef<eWaterBullet>> bullets;
    std::vector<ePoint3> starts;
    for (int i = 0; i < 50; ++i)
    {
        const ePoint3 p(float(i % 10) * 70.0f - 315.0f, float(i / 10) * 120.0f - 240.0f, 260.0f);
        Actor* a = yard.projectile(p);
        eRef<eWaterBullet> b = new eWaterBullet();
        b->begin(a, nullptr);
        b->initialVelocity = b->endVelocity = 100.0f;
        b->liveTime = 1.0e9f;
        b->start();
        bullets.push_back(b);
        starts.push_back(p);
    }
    eAnimate clock;
    clock.setDelta(1.0f);
    for (auto _ : state)
        for (size_t i = 0; i < bullets.size(); ++i)
        {
            bullets[i]->update(&clock);
            Actor* a = bullets[i]->actor;
            a->localSRP.position = a->worldSRP.position = starts[i];
        }
    for (eRef<eWaterBullet>& b : bullets)
        if (!b->active)
            state.SkipWithError("a bullet met the yard");
}
BENCHMARK(BM_WaterBulletUpdate50)->Unit(benchmark::kMicrosecond);

// One sub-step of 100 eggs flying at full speed over the walls.
static void BM_FlyingEggUpdate100(benchmark::State& state)
{
    Yard yard;
    std::vector<eRef<eFlyingEgg>> eggs;
    std::vector<ePoint3> starts;
    for (int i = 0; i < 100; ++i)
    {
        const ePoint3 p(float(i % 10) * 70.0f - 315.0f, float(i / 10) * 70.0f - 315.0f, 380.0f);
        Actor* a = yard.projectile(p);
        eRef<eFlyingEgg> e = new eFlyingEgg();
        e->begin(a, nullptr);
        e->_flyState = eFlyingEgg::FLYING;
        e->_speed = e->maxVelocity = 40.0f;
        e->_velocity = ePoint3(0.0f, -1.0f, 0.0f);
        eggs.push_back(e);
        starts.push_back(p);
    }
    eAnimate clock;
    clock.setDelta(1.0f);
    int contacts = 0;
    for (auto _ : state)
        for (size_t i = 0; i < eggs.size(); ++i)
        {
            eggs[i]->update(&clock);
            contacts += eggs[i]->_worldCollision ? 1 : 0;
            Actor* a = eggs[i]->actor;
            a->localSRP.position = a->worldSRP.position = starts[i];
        }
    if (contacts)
        state.SkipWithError("an egg met the yard");
}
BENCHMARK(BM_FlyingEggUpdate100)->Unit(benchmark::kMicrosecond);

// A glove bullet's player test against 8 players that it misses (the whole
// loop runs), without a scene box behind it.
static void BM_GloveCollisionCheck8(benchmark::State& state)
{
    eScene* previous = eScene::current();
    eRef<eScene> scene = new eScene;
    scene->setAsCurrent();
    theMPGame.detachAllPlayers();
    std::vector<eRef<Actor>> players;
    for (int i = 0; i < 8; ++i)
    {
        eRef<Actor> p = new Actor();
        p->worldSRP = eSRP(eQuat::identityQuat, ePoint3(float(i) * 300.0f, 1000.0f, 0.0f), 1.0f);
        p->setEnable(true);
        theMPGame.attachPlayer(p.get(), nullptr);
        players.push_back(p);
    }
    eRef<Actor> a = new Actor();
    eRef<eGloveBullet> glove = new eGloveBullet();
    glove->begin(a.get(), nullptr);
    glove->start();
    for (auto _ : state)
        benchmark::DoNotOptimize(glove->collisionCheck(ePoint3(0.0f), ePoint3(0.0f, -100.0f, 0.0f)));
    theMPGame.detachAllPlayers();
    eScene::currentScene = previous;
}
BENCHMARK(BM_GloveCollisionCheck8)->Unit(benchmark::kNanosecond);
