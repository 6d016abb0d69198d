// Enemies of one compiled script round heroes on navigation meshes loaded
// from a cache the demo builder's writer made: the enemies begin as the game
// begins them (their group controllers register with theGroupManager), the
// heroes fill the player slots of theMPGame, the first is the application's
// hero. Sub-steps run the manager's pre-update, the enemies' navigation
// helpers and the manager's post-update, as the game's sub-step does.
#pragma once

#include "game/ai/NaviFixtures.h"

#include "game/ai/groups/GroupCtrl.h"
#include "game/ai/groups/GroupInfo.h"
#include "game/ai/groups/GroupManager.h"
#include "game/ai/navi/NaviMeshHelper.h"
#include "engine/anim/Animate.h"
#include "engine/core/Msg.h"
#include "engine/core/Random.h"
#include "game/shell/GameApplication.h"
#include "engine/scene/MPGame.h"
#include "engine/script/support/CompileSupport.h"

#include <string>
#include <vector>

namespace
{
const char* const kEnemyGadgets = "  gadget eGroupCtrl grp\n  gadget eGroupInfo info\n  gadget eNaviMeshHelper nmh\n";

struct GroupWorld
{
    eScene* previous = eScene::current();
    eRef<eScene> scene = new eScene();
    eGameApplication* app = nullptr;
    CompiledScript* compiled = nullptr;
    std::vector<eRef<Actor>> enemies;
    std::vector<eRef<Actor>> heroes;
    eAnimate clock;
    float t = 0.0f;

    // model: the navigation meshes; body: the lines of the enemy's actor
    // after its three gadgets.
    explicit GroupWorld(NaviCacheModel model, const std::string& body = "")
    {
        theMPGame.detachAllPlayers();
        app = new eGameApplication();
        scene->setAsCurrent();
        theNaviWorld.clearData();
        theNaviWorld._numNaviTables = 1;
        theNaviWorld.setDefaultNaviTableSettings();
        model.finish();
        const std::vector<unsigned char> b = model.bytes();
        theNaviWorld.loadCacheFromMemory(b.data(), b.size(), kCacheName);
        theGroupManager.end(nullptr, nullptr);
        theGroupManager.begin(nullptr, nullptr);
        theGroupManager.restart();
        compiled = new CompiledScript("actor Grunt {\n" + std::string(kEnemyGadgets) + body + "}\n");
        EXPECT_TRUE(compiled->ok()) << compiled->fatal;
        clock.setDelta(1.0f);
        eRnd::randomSeed = 18;
    }
    ~GroupWorld()
    {
        for (eRef<Actor>& a : enemies)
        {
            a->end();
            if (a->getParent())
                scene->detachChild(a.get());
            a->disposeFields();
        }
        enemies.clear();
        theGroupManager.end(nullptr, nullptr);
        theMPGame.detachAllPlayers();
        for (eRef<Actor>& h : heroes)
            scene->detachChild(h.get());
        heroes.clear();
        delete compiled;
        delete app;
        theNaviWorld.clearData();
        eScene::currentScene = previous;
    }
    GroupWorld(const GroupWorld&) = delete;
    GroupWorld& operator=(const GroupWorld&) = delete;

    static void place(eTransform* n, const ePoint3& p, const eQuat& q = eQuat::identityQuat)
    {
        n->localSRP = n->worldSRP = eSRP(q, p, 1.0f);
        n->prevWorldSRP = n->worldSRP;
    }
    // A hero in the next player slot; the first is the application's.
    Actor* addHero(const ePoint3& p)
    {
        eRef<Actor> h = new Actor();
        h->setName(("hero" + std::to_string(heroes.size())).c_str());
        scene->attachChild(h.get(), -1);
        place(h.get(), p);
        theMPGame.attachPlayer(h.get(), nullptr);
        if (heroes.empty())
            app->setHero(h.get());
        heroes.push_back(h);
        return h.get();
    }
    // An enemy of the script at p, begun and restarted (so snapped onto the
    // meshes), its owner (factory) when given.
    Actor* addEnemy(const ePoint3& p, Actor* owner = nullptr)
    {
        eRef<Actor> a = new Actor();
        a->setName(("grunt" + std::to_string(enemies.size())).c_str());
        a->setScript(compiled->script);
        a->setupFields(true);
        a->activeStates[0] = compiled->script;
        a->activeStateCount = 1;
        a->owner = owner;
        scene->attachChild(a.get(), -1);
        place(a.get(), p);
        a->initialSRP = a->localSRP;
        a->begin();
        a->restart(nullptr);
        a->launch();
        a->owner = owner; // the script session starts without one
        place(a.get(), a->getLocalPos());
        enemies.push_back(a);
        return a.get();
    }
    template <class G>
    static G* gadget(Actor* a)
    {
        for (int i = 0; i < a->gadgets.length(); ++i)
            if (Gadget* g = a->gadgets[i].get(); g && g->instanceOf(&G::_TypeInfo))
                return static_cast<G*>(g);
        return nullptr;
    }
    static eGroupCtrl* ctrl(Actor* a) { return gadget<eGroupCtrl>(a); }
    static eNaviMeshHelper* helper(Actor* a) { return gadget<eNaviMeshHelper>(a); }
    static eGroupEnemyInfo* record(Actor* a) { return theGroupManager.findInfo(a); }

    // The scene clock at time t with the given step.
    void setTime(float time, float step = 1.0f)
    {
        t = time;
        scene->setOuterTime(time);
        scene->getAnimate()->setDelta(step);
    }
    // One sub-step: the manager before and after the enemies' helpers.
    void subStep()
    {
        theGroupManager.preUpdate();
        for (eRef<Actor>& a : enemies)
            if (eNaviMeshHelper* h = helper(a.get()))
                h->update(&clock);
        theGroupManager.postUpdate();
    }
};

[[maybe_unused]] int status(Gadget* g, const char* name, eObject* arg = nullptr)
{
    return g->getStatus(eString(name), arg);
}

[[maybe_unused]] int statusF(Gadget* g, const char* name, float v)
{
    eRef<eFloat> a = new eFloat(v);
    return status(g, name, a.get());
}

// A plain actor whose script fields 7..9 hold a factory box of these full
// sizes, centred on p.
[[maybe_unused]] eRef<Actor> makeFactory(const ePoint3& p, float sx, float sy, float sz)
{
    eRef<Actor> f = new Actor();
    f->setName("factory");
    for (int i = 0; i < 10; ++i)
        f->fields.add(Cell());
    f->fields[7].f = sx;
    f->fields[8].f = sy;
    f->fields[9].f = sz;
    GroupWorld::place(f.get(), p);
    return f;
}

// One mesh: the square 0..size at z = 0 in two triangles.
[[maybe_unused]] NaviCacheModel squareOf(float size)
{
    NaviCacheModel m;
    m.tables = 1;
    m.vertices = {ePoint3(0, 0, 0), ePoint3(size, 0, 0), ePoint3(size, size, 0), ePoint3(0, size, 0)};
    NaviCacheMesh mesh;
    mesh.name = "naviMeshFloor";
    mesh.tris = {{{0, 1, 2}, 0}, {{0, 2, 3}, 0}};
    m.meshes.push_back(mesh);
    return m;
}
} // namespace
