// eMPGame (one instance, theMPGame): the players of the running game. Up to
// eight viewports each pair a player's actor (or none) with the observer
// that shows that player's view. It answers which viewport an actor has,
// which observer belongs to an actor and which player leads, publishes the
// players to scripts under fixed names, tells scripts whether a multi-player
// match runs and on which side, and draws the frame: once per displayed
// frame the scene is drawn through the observer of the active viewport.
//
// Only one view is drawn per frame; the split-screen and one-screen modes
// are marker values of the active viewport, not screen layouts.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Gadget.h"

class Actor;
class eNode;
class eObserver;
class eScene;
class eDrawContext;
struct eTypeInfo;

// A player actor is a node; actors are held and compared as their nodes.
inline eNode* eMPGame_actorNode(Actor* a)
{
    return reinterpret_cast<eNode*>(a);
}

struct eMPViewport
{
    eRef<eNode> actor; // the player's Actor, or null
    eRef<eObserver> observer;
};

class eMPGame : public Gadget
{
    E_TYPE(eMPGame)
    E_HANDLER(eMPGame)
public:
    enum
    {
        MAX_VIEWPORTS = 8,
        SPLIT_SCREEN = -1, // active viewport markers: no viewport selected
        ONE_SCREEN = -2
    };

    eMPGame();
    ~eMPGame() override;

    // Appends a viewport; a ninth is fatal.
    void attachPlayer(Actor* actor, eObserver* observer);
    void detachAllPlayers();
    // Draws the scene through the observer of the active viewport (viewport
    // 0 while none is selected).
    void draw(eDrawContext* dc, eScene* scene);

    // The display aspect factor every observer multiplies in.
    static float getAspect() { return 1.0f; }

    // The first of the players' viewports with this actor, or -1.
    int findPlayer(Actor* actor) const;
    // That viewport's observer; viewport 0's for an actor that is no player.
    eObserver* getObserverByActor(Actor* actor) const;
    // The same for scripts, which pass and receive nodes.
    eNode* getObserverByActorNode(eNode* actor);
    // No range test: callers stay below numViewports.
    Actor* getPlayer(int i) const { return reinterpret_cast<Actor*>(viewports[i].actor.get()); }
    eObserver* getObserver(int i) const { return viewports[i].observer.get(); }
    // "$" and four digits (or the shell's "$hero"): viewport 0; followed by
    // a separator and a player number n (2..numViewports): viewport n - 1;
    // anything else -1.
    int convertActorNameToMPViewportIndex(Actor* actor) const;

    void setActiveViewport(int i) { activeViewport = i; }
    void setMPSplitScreenMode() { activeViewport = SPLIT_SCREEN; }
    void setMPOneScreenMode() { activeViewport = ONE_SCREEN; }
    void setupSPGame()
    {
        requestedPlayers = 1;
        activeViewport = SPLIT_SCREEN;
    }
    bool isMPServer() const { return activeViewport >= 0 && isServer; }
    bool isMPClient() const { return activeViewport >= 0 && !isServer; }
    bool isMP() const { return activeViewport >= 0; }

    // "a_leader", "hero", "hero2", "hero3", "hero4" as global node slots.
    void registerInStaticPool(const char* owner);
    // Chooses the leading player.
    void syncLeader();

    int getStatus(const eString& name, eObject* argument) override;

    // The systems above the scene graph that the players' frame and slots
    // use; each installs its part before main runs. Without them nothing
    // brackets the frame, every player shows avatar 0, no slot is published
    // and the leader's id is 0.
    struct Hooks
    {
        // The instanced meshes of scene preparation, gathered and drawn
        // around the scene.
        void (*preFrame)(eDrawContext* dc) = nullptr;
        void (*postFrame)(eDrawContext* dc) = nullptr;
        // The avatar byte the network match gives a player slot.
        int (*playerAvatar)(int slot) = nullptr;
        // A global node slot of the scripts.
        void (*registerNode)(const char* name, const eTypeInfo* type, const char* owner, eNode** cell) = nullptr;
        // The level list's persistent float that names the leading player.
        float (*leaderId)() = nullptr;
    };
    static Hooks _Hooks;

    eMPViewport viewports[MAX_VIEWPORTS];
    int numViewports;
    int numPlayers;
    int requestedPlayers;
    int activeViewport;
    bool isServer;
    eNode* leader; // the leading player's actor; not counted
};

extern eMPGame theMPGame;

extern unsigned int eMPGame_ClassID;
