// A hero and an enemy of a compiled script in a scene of their own, for
// the melee combat tests: the hero (kind "Hero", its eEnemyKiller set up
// natively, no power-up manager) stands at the origin facing -y in player
// slot 0 and records the energy messages it is sent; the enemy begins after
// it, 100 in front of it.
#pragma once

#include "engine/script/support/CompileSupport.h"
#include "support/TestSupport.h"

#include "game/ai/groups/GroupCtrl.h"
#include "engine/anim/Animate.h"
#include "engine/collision/ALBox.h"
#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "game/combat/melee/EnemyKiller.h"
#include "game/combat/melee/GenericIsectAction.h"
#include "game/combat/melee/HeroNotificator.h"
#include "game/combat/mp/PowerUpManagerMP.h"
#include "game/combat/melee/ZunKiller.h"
#include "game/input/PadGadget.h"
#include "game/shell/GameApplication.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Pivot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
const char* const kEnemy = "actor Grunt {\n"
                           "  gadget eZunKiller zk\n"
                           "  int _any\n  int _start\n  int _punch\n  int _startPunch\n  int _tail\n  int _hit\n"
                           "  int _stealth\n"
                           "  when zk.anyAttack() { _any = _any + 1 }\n"
                           "  when zk.startingAnyAttack() { _start = _start + 1 }\n"
                           "  when zk.punchAttack() { _punch = _punch + 1 }\n"
                           "  when zk.startingPunchAttack() { _startPunch = _startPunch + 1 }\n"
                           "  when zk.tailAttack() { _tail = _tail + 1 }\n"
                           "  when zk.startingStealthMode() { _stealth = _stealth + 1 }\n"
                           "  when zk.hit() { _hit = _hit + 1 }\n"
                           "}\n";

// What a hero heard from an enemy that hurt it.
struct Heard
{
    std::vector<std::string> names;
    std::vector<int> ints;
    ePoint3 position;
};
Heard g_heard;

int record(eObject*, eMsg* msg)
{
    g_heard.names.push_back(msg->name.c_str());
    eRefCounter* v = msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->getParam() : nullptr;
    if (v && v->instanceOf(&eInt::_TypeInfo))
        g_heard.ints.push_back(intIn(v));
    if (v && v->instanceOf(&eFloatTriple::_TypeInfo))
        g_heard.position = *static_cast<eFloatTriple*>(v);
    return 1;
}

// A hero (kind "Hero", its killer set up natively) at the origin facing -y
// in player slot 0, and an enemy of the compiled script begun after it.
struct CombatWorld
{
    eScene* previous = eScene::current();
    eRef<eScene> scene = new eScene();
    eGameApplication* app = nullptr;
    CompiledScript* heroScript = nullptr;
    CompiledScript* enemyScript = nullptr;
    Actor* hero = nullptr;
    Actor* enemy = nullptr;
    eRef<eEnemyKiller> killer = new eEnemyKiller();
    eRef<Gadget> recorder = new Gadget();
    bool heroBegun = false;

    eRef<ePowerUpManagerMP> powerUps = new ePowerUpManagerMP();

    // heroPowerUps: the hero carries a multiplayer power-up manager (after
    // its killer) before the enemy begins.
    // heroSource: a hero script of its own that declares its killer (and
    // the power-up manager it needs); the hero is then begun and `killer`
    // is its gadget.
    explicit CombatWorld(const std::string& enemySource = kEnemy, bool heroPowerUps = false,
                         const std::string& heroSource = "")
    {
        theMPGame.detachAllPlayers();
        app = new eGameApplication();
        scene->setAsCurrent();
        heroScript = new CompiledScript(heroSource.empty() ? std::string("actor Hero {\n  int _x\n}\n") : heroSource);
        enemyScript = new CompiledScript(enemySource);
        EXPECT_TRUE(heroScript->ok()) << heroScript->fatal;
        EXPECT_TRUE(enemyScript->ok()) << enemyScript->fatal;
        hero = heroScript->actor.get();
        enemy = enemyScript->actor.get();
        if (!hero || !enemy)
            return;
        scene->attachChild(hero, -1);
        scene->attachChild(enemy, -1);
        place(hero, ePoint3(0.0f, 0.0f, 0.0f));
        place(enemy, ePoint3(0.0f, -100.0f, 0.0f)); // in front of the hero
        if (!heroSource.empty())
        {
            hero->begin();
            hero->restart(nullptr);
            hero->launch();
            place(hero, ePoint3(0.0f, 0.0f, 0.0f));
            killer = static_cast<eEnemyKiller*>(hero->findGadget(&eEnemyKiller::_TypeInfo));
            heroBegun = true;
        }
        else
        {
            hero->gadgets.add(killer.get());
            killer->actor = hero;
        }
        if (heroPowerUps)
        {
            hero->gadgets.add(powerUps.get());
            powerUps->actor = hero;
        }
        killer->endFrame = -1.0f;
        killer->restart();
        hero->addListener(recorder.get(), &record, "death_type", &eInt::_TypeInfo);
        hero->addListener(recorder.get(), &record, "decrease_energy_position", &eFloatTriple::_TypeInfo);
        hero->addListener(recorder.get(), &record, "decrease_energy", &eInt::_TypeInfo);
        theMPGame.attachPlayer(hero, nullptr);
        app->setHero(hero);
        enemy->begin();
        enemy->restart(nullptr);
        enemy->launch();
        // An enemy of the game stands in the collision.
        enemy->setNoCollisionFlags(0);
        g_heard = Heard();
    }
    ~CombatWorld()
    {
        if (enemy)
            enemy->end();
        theMPGame.detachAllPlayers();
        if (hero && heroBegun)
            hero->end();
        if (hero)
        {
            if (!heroBegun)
                hero->gadgets.empty();
            scene->detachChild(hero);
        }
        if (enemy)
            scene->detachChild(enemy);
        delete heroScript;
        delete enemyScript;
        delete app;
        eScene::currentScene = previous;
    }
    static void place(eTransform* n, const ePoint3& p, const eQuat& q = eQuat::identityQuat)
    {
        n->localSRP = n->worldSRP = n->prevWorldSRP = eSRP(q, p, 1.0f);
        if (n->instanceOf(&ePivot::_TypeInfo))
            static_cast<ePivot*>(n)->initialSRP = n->localSRP;
    }
    eZunKiller* zk() const
    {
        for (int i = 0; i < enemy->gadgets.length(); ++i)
            if (Gadget* g = enemy->gadgets[i].get(); g && g->instanceOf(&eZunKiller::_TypeInfo))
                return static_cast<eZunKiller*>(g);
        return nullptr;
    }
    int field(const char* name) const { return enemy->fields[enemyScript->field(name)].i; }
    // The hero's swing: kind k announced through the touched list.
    void swing(int k)
    {
        killer->attackType = k;
        killer->releaseEnemies();
        killer->addEnemy(enemy);
        killer->startAttack();
        eAnimate clock;
        clock.setDelta(1.0f);
        killer->update(&clock);
    }
    int hitBy(eEnemyKiller* k)
    {
        eRefMsg m(eString("attacked_by_tavik"), k);
        m.setSender(k);
        return enemy->vhandler(&m);
    }
};

int statusOf(Gadget* g, const char* name, eObject* arg = nullptr)
{
    return g->getStatus(eString(name), arg);
}
} // namespace
