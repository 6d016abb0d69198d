// A multiplayer hero on a compiled script: pad gadget, history and the
// multiplayer power-up manager, in a scene with the overlay and the UI's
// switch group the manager needs, player 0 of the match. Its weapons come
// from a small factory of named sub-factories. Every message the hero
// receives is written down.
#pragma once

#include "engine/script/support/CompileSupport.h"

#include "engine/collision/ALBox.h"
#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "game/combat/mp/PowerUpManagerMP.h"
#include "game/shell/GameApplication.h"
#include "game/shell/LevelList.h"
#include "engine/scene/Group.h"
#include "engine/scene/MPGame.h"
#include "engine/ui/UIManager.h"

#include <string>
#include <vector>

namespace
{
std::vector<std::string> theHeroMessages;

int logHero(eObject*, eMsg* msg)
{
    theHeroMessages.push_back(msg->name.c_str());
    return -1;
}

// Sub-factories by name; a free egg in each unless told otherwise.
struct FakeWeapons : eWeaponFactoryView
{
    std::vector<eRef<Gadget>> subs;
    std::vector<bool> free;
    bool selectedFree = true;
    std::vector<int> selections;

    explicit FakeWeapons(std::initializer_list<const char*> names)
    {
        for (const char* n : names)
        {
            eRef<Gadget> g = new Gadget();
            g->setName(n);
            subs.push_back(g);
            free.push_back(true);
        }
    }
    Gadget* getSubFactory(int i) override { return i >= 0 && i < int(subs.size()) ? subs[i].get() : nullptr; }
    bool subFactoryHasFreeSlot(int i) override { return i >= 0 && i < int(free.size()) && free[i]; }
    bool hasFreeSlot() override { return selectedFree; }
    void setIndex(int i) override { selections.push_back(i); }
};

const char* const kMPHero = "actor Hero {\n"
                            "  gadget ePadGadget pad\n"
                            "  gadget eHistory history\n"
                            "  gadget ePowerUpManagerMP mgr\n"
                            "}\n";

struct MPHeroWorld : ScriptActorWorld
{
    eGameApplication* app = new eGameApplication();
    eRef<eGroup> ortho = new eGroup();
    eRef<eGroup> keptSwitch = theUIManager._switchNode;
    // What the network layer installed, put back afterwards.
    ePowerUpManagerMP::NetHooks keptHooks = ePowerUpManagerMP::_NetHooks;
    FakeWeapons weapons{"Egg", "Water", "Dynamite", "shaft"};

    // withOverlay / withSwitch: the scene's "OrthoNode" and the UI's
    // static switch group.
    explicit MPHeroWorld(const std::string& source = kMPHero, bool start = true, bool withOverlay = true,
                         bool withSwitch = true)
    {
        resetGlobals();
        scene->setAsCurrent();
        ortho->setName("OrthoNode");
        if (withOverlay)
            scene->attachChild(ortho.get(), -1);
        theUIManager._switchNode = withSwitch ? new eStaticSwitch(eString("UI Switch Node"), nullptr) : nullptr;
        if (!compileActor(source))
            return;
        actor->setName("hero");
        new eALBox(actor, eBox3(ePoint3(-20.0f), ePoint3(20.0f)));
        theMPGame.attachPlayer(actor, nullptr);
        actor->addListener(actor, logHero, nullptr, nullptr);
        if (start)
            begin();
    }
    ~MPHeroWorld()
    {
        if (actor && begun)
        {
            actor->end();
            begun = false;
        }
        theUIManager._switchNode = keptSwitch;
        delete app;
        resetGlobals();
        ePowerUpManagerMP::_NetHooks = keptHooks;
    }
    static void resetGlobals()
    {
        theMPGame.detachAllPlayers();
        theMPGame.setMPSplitScreenMode();
        theMPGame.isServer = false;
        theGame.setMPMode(false);
        ePowerUpManagerMP::_NetHooks = ePowerUpManagerMP::NetHooks();
        theHeroMessages.clear();
    }
    void begin()
    {
        ScriptActorWorld::begin();
        if (mgr())
            mgr()->setWeaponFactoryView(&weapons, false);
        theHeroMessages.clear();
    }
    ePowerUpManagerMP* mgr() const { return gadget<ePowerUpManagerMP>(); }
    // The messages since the last call, separated by blanks.
    static std::string messages()
    {
        std::string s;
        for (const std::string& m : theHeroMessages)
            s += (s.empty() ? "" : " ") + m;
        theHeroMessages.clear();
        return s;
    }
    void frames(int n) { step(n, 1.0f); }
};

int sendTo(Gadget* g, const char* name, float value)
{
    eRef<eFloat> v(new eFloat(value));
    eRefMsg msg(eString(name), v.get());
    return g->vhandler(&msg);
}

int sendTo(Gadget* g, const char* name)
{
    eMsg msg{eString(name)};
    return g->vhandler(&msg);
}

// The match as a server (isServer) or a client sees it.
void playMatch(bool isServer)
{
    theMPGame.setActiveViewport(0);
    theMPGame.isServer = isServer;
}
} // namespace
