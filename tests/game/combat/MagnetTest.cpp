// The magnet power over real collision meshes: its reach from the free
// distance ahead and the chain it bends, the coins it takes every five
// frames from players in its cone, the weapons it disarms, a client that
// leaves all that to the server, and its set-up errors.
#include "engine/script/support/CompileSupport.h"
#include "engine/collision/MeshFixture.h"
#include "support/TestSupport.h"

#include "engine/anim/ExtraPosMultiCtrl.h"
#include "engine/collision/ALBox.h"
#include "engine/core/Msg.h"
#include "game/combat/throwers/EggsFactory.h"
#include "game/combat/mp/Magnet.h"
#include "game/combat/mp/PowerUpManagerMP.h"
#include "game/physics/ExtraAlbox.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/GadgetIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_heard;

int hear(eObject* self, eMsg* msg)
{
    g_heard.push_back(std::string(static_cast<Actor*>(self)->getName().c_str()) + ":" + msg->name.c_str());
    return -1;
}

eGeoSet* wallAt(float y)
{
    const float s = 1000.0f;
    eGeoSet* g = triangles({ePoint3(-s, y, -s), ePoint3(s, y, -s), ePoint3(s, y, s), ePoint3(-s, y, -s),
                            ePoint3(s, y, s), ePoint3(-s, y, s)});
    g->buildAB();
    return g;
}

// The owner at the origin facing -y, player 0, with its extra box, its
// eggs factory holding the chain's egg, its manager and its magnet; others
// join as players with managers of their own.
struct MagnetWorld
{
    eScene* previous = eScene::current();
    eRef<eScene> scene = new eScene();
    eRef<Actor> owner = new Actor();
    eRef<eExtraAlbox> box = new eExtraAlbox();
    eRef<eEggsFactory> eggs = new eEggsFactory();
    eRef<Actor> chain = new Actor();
    eRef<ePowerUpManagerMP> mine = new ePowerUpManagerMP();
    eRef<eMagnet> magnet = new eMagnet();
    std::vector<eRef<Actor>> others;
    std::vector<eTransform*> bones;
    // Heroes have scripts: an actor without one hears no messages.
    CompiledScript hero{"actor Hero {\n  int _x\n}\n"};

    MagnetWorld()
    {
        owner->setScript(hero.script);
        scene->setAsCurrent();
        scene->anim.setDelta(1.0f);
        theMPGame.detachAllPlayers();
        theMPGame.activeViewport = 0;
        theMPGame.isServer = true;
        owner->setName("owner");
        owner->setEnable(true);
        owner->localSRP = owner->worldSRP = eSRP(eQuat::identityQuat, ePoint3(0.0f), 1.0f);
        scene->attachChild(owner.get(), -1);
        owner->addListener(owner.get(), &hear, "magnetGiveEnergy", nullptr);
        box->r = box->h = 1000.0f;
        box->begin(owner.get(), nullptr);
        // The chain: seven bones 10 apart along -y.
        eTransform* parent = chain.get();
        for (int i = 0; i < 7; ++i)
        {
            char name[32];
            std::snprintf(name, sizeof name, i ? "+BoneTraba1_%.2d" : "+Traba", i);
            eTransform* b = new eTransform(eString(name), parent);
            b->localSRP = eSRP(eQuat::identityQuat, ePoint3(0.0f, i ? -10.0f : 0.0f, 0.0f), 1.0f);
            b->worldSRP = eSRP(eQuat::identityQuat, ePoint3(0.0f, -10.0f * float(i), 0.0f), 1.0f);
            bones.push_back(b);
            parent = b;
        }
        eggs->eggs.add(chain);
        eggs->freeFlags.add(1);
        mine->actor = owner.get();
        owner->gadgets.add(eRef<Gadget>(mine.get()));
        magnet->extraAlbox = box.get();
        magnet->eggsFactory = eggs.get();
        theMPGame.attachPlayer(owner.get(), nullptr);
        g_heard.clear();
    }
    ~MagnetWorld()
    {
        box->end(owner.get(), nullptr);
        owner->gadgets.empty();
        for (auto& a : others)
        {
            a->gadgets.empty();
            scene->detachChild(a.get());
        }
        scene->detachChild(owner.get());
        theMPGame.detachAllPlayers();
        theMPGame.activeViewport = eMPGame::SPLIT_SCREEN;
        theMPGame.isServer = false;
        eScene::currentScene = previous;
    }
    Actor* player(const char* name, const ePoint3& p)
    {
        eRef<Actor> a = new Actor();
        a->setName(name);
        a->setScript(hero.script);
        a->setEnable(true);
        a->localSRP = a->worldSRP = eSRP(eQuat::identityQuat, p, 1.0f);
        scene->attachChild(a.get(), -1);
        eRef<ePowerUpManagerMP> m = new ePowerUpManagerMP();
        m->actor = a.get();
        a->gadgets.add(eRef<Gadget>(m.get()));
        a->addListener(a.get(), &hear, "magnetTakeEnergy", nullptr);
        theMPGame.attachPlayer(a.get(), nullptr);
        others.push_back(a);
        return a.get();
    }
    void begin()
    {
        magnet->begin(owner.get(), nullptr);
        magnet->restart();
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            magnet->update(&scene->anim);
    }
    // A scripted thing of class cls with a collision-list box round it.
    Actor* thing(const char* cls, const char* name, const ePoint3& p)
    {
        scripts.push_back(std::make_unique<CompiledScript>("actor " + std::string(cls) + " {\n  int _x\n}\n"));
        eRef<Actor> a = new Actor();
        a->setName(name);
        a->setScript(scripts.back()->script);
        a->setEnable(true);
        a->localSRP = a->worldSRP = eSRP(eQuat::identityQuat, p, 1.0f);
        scene->attachChild(a.get(), -1);
        eALBox* b = new eALBox(a.get(), eBox3(ePoint3(-20.0f), ePoint3(20.0f)));
        b->kind = eALBox::KIND_INTERACTIVE;
        b->setPos(p);
        a->setNoCollisionFlags(0); // weapons stand in the collision
        a->addListener(a.get(), &hear, "dissarm", nullptr);
        others.push_back(a);
        return a.get();
    }
    std::vector<std::unique_ptr<CompiledScript>> scripts;
    eExtraPosMultiCtrl* ctrl(int i) const { return magnet->boneControllers[i]; }
};
} // namespace

// A wall 350 ahead: reach 350, t = 0.25, the chain pulled in and shrunk to
// 0.85; nothing ahead: reach 700 and the chain as animated.
TEST(Magnet, ReachBendsTheChain)
{
    {
        MagnetWorld w;
        boxedMeshOf(w.scene.get(), wallAt(-350.0f));
        w.box->update(&w.scene->anim);
        w.begin();
        EXPECT_NEAR(w.magnet->freeDistance(), 350.0f, 0.5f);
        w.frames(1);
        EXPECT_NEAR(w.ctrl(1)->scaleFactor, 0.85f, 1e-3f);
        EXPECT_NEAR(w.ctrl(6)->scaleFactor, 0.85f, 1e-3f);
        expectNear(w.ctrl(1)->offset, ePoint3(0.0f, 2.5f, 0.0f), 0.05f);
        expectNear(w.ctrl(2)->offset, ePoint3(0.0f, 3.125f, 0.0f), 0.05f);
    }
    {
        MagnetWorld w;
        w.begin();
        EXPECT_FLOAT_EQ(w.magnet->freeDistance(), 700.0f);
        w.frames(1);
        EXPECT_FLOAT_EQ(w.ctrl(3)->scaleFactor, 1.0f);
        expectNear(w.ctrl(3)->offset, ePoint3(0.0f));
    }
}

// A player straight ahead at 300 loses a coin now and another five frames
// later, each with the two messages; one 31 degrees off or beyond the wall
// keeps its coins; a client takes nothing.
TEST(Magnet, TakesCoinsInItsCone)
{
    MagnetWorld w;
    Actor* ahead = w.player("ahead", ePoint3(0.0f, -300.0f, 0.0f));
    const float a = 31.0f * 3.14159265f / 180.0f;
    w.player("aside", ePoint3(-300.0f * std::sin(a), -300.0f * std::cos(a), 0.0f));
    w.begin();
    w.frames(1);
    EXPECT_TRUE(g_heard.empty()); // the magnet is off
    w.mine->magnetActive = true;
    w.frames(5);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"ahead:magnetTakeEnergy", "owner:magnetGiveEnergy"}));
    w.frames(1);
    EXPECT_EQ(g_heard.size(), 4u);
    auto* victim = static_cast<ePowerUpManagerMP*>(ahead->gadgets[findGadgetIndex(ahead, &ePowerUpManagerMP::_TypeInfo)].get());
    EXPECT_EQ(victim->lastTouchSender, w.owner.get());

    boxedMeshOf(w.scene.get(), wallAt(-250.0f));
    w.box->update(&w.scene->anim);
    w.frames(12);
    EXPECT_EQ(g_heard.size(), 4u);

    MagnetWorld c;
    c.player("ahead", ePoint3(0.0f, -300.0f, 0.0f));
    c.begin();
    c.mine->magnetActive = true;
    theMPGame.isServer = false;
    c.frames(6);
    EXPECT_TRUE(g_heard.empty());
}

// Set-up errors, each from its fixture.
TEST(Magnet, SetUpErrors)
{
    {
        MagnetWorld w;
        w.magnet->extraAlbox = nullptr;
        EXPECT_EQ(FATAL_TEXT(w.begin()).rfind("prop .extraAlbox not configured.", 0), 0u);
    }
    {
        MagnetWorld w;
        w.magnet->eggsFactory = nullptr;
        EXPECT_EQ(FATAL_TEXT(w.begin()).rfind("prop .eggsFactory not configured.", 0), 0u);
    }
    {
        MagnetWorld w;
        Actor* bare = w.player("bare", ePoint3(0.0f, -300.0f, 0.0f));
        bare->gadgets.cutByIndex(findGadgetIndex(bare, &ePowerUpManagerMP::_TypeInfo));
        EXPECT_EQ(FATAL_TEXT(w.begin()).rfind("Cannot find ePowerUpManagerMP gadget in hero bare", 0), 0u);
    }
    {
        MagnetWorld w;
        theMPGame.detachAllPlayers();
        w.player("someone", ePoint3(0.0f, -300.0f, 0.0f));
        EXPECT_EQ(FATAL_TEXT(w.begin()).rfind("Fatal error !", 0), 0u);
    }
    {
        MagnetWorld w;
        w.bones[4]->setName("+Other");
        EXPECT_EQ(FATAL_TEXT(w.begin()).rfind("Cannot find xfrom +BoneTraba1_04!", 0), 0u);
    }
    {
        MagnetWorld w;
        w.eggs->eggs.empty();
        w.eggs->freeFlags.empty();
        EXPECT_EQ(FATAL_TEXT(w.begin()).rfind("prop .eggsFactory holds no eggs", 0), 0u);
    }
}

// Weapons of the five kinds inside the cone and the reach are told to
// disarm; one outside the cone, or of another kind, is not.
TEST(Magnet, DisarmsWeaponsInItsCone)
{
    MagnetWorld w;
    w.thing("Mine", "mine", ePoint3(0.0f, -200.0f, 0.0f));
    w.thing("PowerGlove", "glove", ePoint3(20.0f, -400.0f, 0.0f));
    w.thing("Mine", "aside", ePoint3(-200.0f, -200.0f, 0.0f));
    w.thing("Coin", "coin", ePoint3(0.0f, -300.0f, 0.0f));
    w.box->update(&w.scene->anim);
    w.begin();
    w.mine->magnetActive = true;
    w.frames(1);
    std::sort(g_heard.begin(), g_heard.end());
    EXPECT_EQ(g_heard, (std::vector<std::string>{"glove:dissarm", "mine:dissarm"}));
}
