// Two network managers in one process, joined by a loopback driver pair,
// and a handful of scripted actors for them to replicate. Both managers
// share the process's globals (theMPGame, the actor list, the pads); the
// fixture saves and restores what it changes.
#pragma once

#include "engine/core/Ref.h"
#include "game/shell/LevelList.h"
#include "game/net/NetDemo.h"
#include "game/net/NetMgr.h"
#include "engine/scene/MPGame.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Script.h"
#include "support/TestSupport.h"

#include <cstring>
#include <string>
#include <vector>

// Runs fn with the log (stdout) captured; returns what it printed.
template <class F>
std::string netLog(F fn)
{
    testing::internal::CaptureStdout();
    fn();
    return testing::internal::GetCapturedStdout();
}

// Actors of one script with two states, in the global actor list.
struct NetActors
{
    eRef<Script> script;
    std::vector<eRef<Actor>> actors;

    explicit NetActors(int n)
    {
        script = new Script();
        script->name = "NetTest";
        for (int i = 0; i < 2; ++i)
        {
            State* s = new State();
            s->name = i ? "run" : "idle";
            script->registerState(s);
            script->addChild(s);
        }
        for (int i = 0; i < n; ++i)
        {
            eRef<Actor> a = new Actor();
            a->setScript(script.get());
            a->activeStates[0] = script.get();
            a->activeStateCount = 1;
            a->flags |= eNode::ENABLED | eNode::VISIBLE | eNode::UPDATABLE;
            Actor::theActors.add(a.get());
            actors.push_back(a);
        }
    }
    ~NetActors()
    {
        for (eRef<Actor>& a : actors)
        {
            const int i = Actor::theActors.find(a.get());
            if (i >= 0)
                Actor::theActors.cutByIndex(i);
        }
    }
};

struct NetPair
{
    eNetLoopback link;
    eNetMgr server;
    eNetMgr client;
    eNetLoopback::End* serverEnd = nullptr;
    eNetLoopback::End* clientEnd = nullptr;
    int keptPlayers = theMPGame.numPlayers;
    int keptViewport = theMPGame.activeViewport;
    int keptRequested = theMPGame.requestedPlayers;

    explicit NetPair(int players = 2)
    {
        theMPGame.numPlayers = players;
        if (theGame.find("arena") < 0)
        {
            eRef<eLevelDesc> d = new eLevelDesc();
            d->_name = "arena";
            theGame.currentList().add(d);
        }
        server.driverFactory = [this] { return serverEnd = link.makeServerEnd(); };
        client.driverFactory = [this] {
            clientEnd = link.makeClientEnd();
            clientEnd->onIdle = [this] { server.handleConnections(); };
            return clientEnd;
        };
        server.setHostName("");
        client.setHostName("loopback");
        client.joinTimeoutUS = 300000;
    }
    ~NetPair()
    {
        client.stop();
        server.stop();
        theMPGame.numPlayers = keptPlayers;
        theMPGame.requestedPlayers = keptRequested;
        theMPGame.activeViewport = keptViewport;
        theMPGame.isServer = false;
    }

    void startServer()
    {
        ASSERT_TRUE(server.start(false));
        std::strcpy(server._hostInfo.game.levelName, "arena");
    }
    // Server up, client joined, both with the level begun and restarted.
    void play()
    {
        startServer();
        ASSERT_TRUE(client.start(false));
        server.postBegin();
        client.postBegin();
        server.restart();
        client.restart();
    }
    void frame(float dt = 1.0f / 30.0f)
    {
        server.preUpdate(dt);
        server.postUpdate(dt);
        client.preUpdate(dt);
        client.postUpdate(dt);
    }
};
