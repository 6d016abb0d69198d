// A small level for the power-ups: a compiled item actor and a compiled hero
// actor in one scene, the hero the game application's hero and player 0 of
// the match, begun, restarted and launched as the game does it and stepped
// one animation frame a step. Every message that reaches either actor is
// written down; the match, the level list's mode, the debug toggles and the
// application are put back afterwards.
#pragma once

#include "engine/script/support/CompileSupport.h"

#include "engine/core/DebugShapes.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/Msg.h"
#include "game/powerup/PowerUp.h"
#include "game/powerup/PowerUpManager.h"
#include "game/shell/GameApplication.h"
#include "game/shell/LevelList.h"
#include "engine/scene/MPGame.h"

#include <string>
#include <vector>

namespace
{
// "actor:message", with "!" after the actor when the actor sent it itself.
std::vector<std::string> theMessages;

int logFor(eObject* who, eMsg* msg)
{
    Actor* a = static_cast<Actor*>(who);
    std::string line = std::string(a->getName().c_str()) + (msg->sender == a ? "!" : "") + ":" + msg->name.c_str();
    theMessages.push_back(line);
    return -1;
}

const char* const kPlainHero = "actor Hero {\n"
                               "  gadget ePowerUpManager mgr\n"
                               "}\n";

const char* const kPlainItem = "actor Star {\n"
                               "  gadget ePowerUp item\n"
                               "}\n";

struct PowerUpWorld : ScriptActorWorld
{
    CompiledScript* heroScript = nullptr;
    Actor* hero = nullptr;
    eGameApplication* app = nullptr;

    // The hero's source may be empty: a level without a hero.
    PowerUpWorld(const std::string& itemSource, const std::string& heroSource, bool start = true)
    {
        resetGlobals();
        app = new eGameApplication();
        // The application's own empty scene became the current one: the
        // world's scene is the one that runs.
        scene->setAsCurrent();
        if (!heroSource.empty())
        {
            heroScript = new CompiledScript(heroSource);
            EXPECT_TRUE(heroScript->ok()) << heroScript->fatal;
            hero = heroScript->actor.get();
            if (hero)
            {
                hero->setName("hero");
                scene->attachChild(hero, -1);
                app->setHero(hero);
                theMPGame.attachPlayer(hero, nullptr);
                hero->addListener(hero, logFor, nullptr, nullptr);
            }
        }
        if (!compileActor(itemSource))
            return;
        actor->setName("star");
        actor->addListener(actor, logFor, nullptr, nullptr);
        if (start)
            begin();
    }
    ~PowerUpWorld()
    {
        if (actor && begun)
        {
            actor->end();
            begun = false;
        }
        if (hero)
        {
            hero->end();
            scene->detachChild(hero);
        }
        delete heroScript;
        delete app;
        resetGlobals();
    }
    static void resetGlobals()
    {
        theMPGame.detachAllPlayers();
        theMPGame.requestedPlayers = 1;
        theMPGame.setMPSplitScreenMode();
        theMPGame.isServer = false;
        theGame.setMPMode(false);
        eresetKeyToggleCount(ePowerUpManager::KEY_IMMORTAL);
        eresetKeyToggleCount(ePowerUpManager::KEY_DEBUG_TEXT);
        theTrash.modes = 0;
        theMessages.clear();
    }
    // The hero begins first, as the game loads its hero before the level.
    void begin()
    {
        if (hero)
            hero->begin();
        ScriptActorWorld::begin();
        if (hero)
            hero->launch();
        theMessages.clear();
    }
    void step(int n = 1) { ScriptActorWorld::step(n, 1.0f); }
    // A player's actor of its own (no script), joined to the match.
    eRef<Actor> player(const char* name)
    {
        eRef<Actor> a(new Actor());
        a->setName(name);
        theMPGame.attachPlayer(a.get(), nullptr);
        return a;
    }

    ePowerUp* item() const { return gadget<ePowerUp>(); }
    ePowerUpManager* manager() const
    {
        return hero ? static_cast<ePowerUpManager*>(hero->findGadget(&ePowerUpManager::_TypeInfo)) : nullptr;
    }
    void touch(Actor* by) { by->sendr(actor, "touch", by); }
    std::string messages()
    {
        std::string s;
        for (const std::string& m : theMessages)
            s += (s.empty() ? "" : " ") + m;
        theMessages.clear();
        return s;
    }
};

int status(Gadget* g, const char* name, float x = 0.0f)
{
    eRef<eFloat> arg(new eFloat(x));
    return g->getStatus(eString(name), arg.get());
}
} // namespace
