#include "engine/scene/MPGame.h"

#include "engine/core/DebugShapes.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Traverse.h"

#include <cstdlib>
#include <cstring>

E_TYPE_IMPL(eMPGame, Gadget, 0x5053110, TYPE_CLASS, &eMPGame::handler, nullptr, 0)

eMPGame theMPGame;
eMPGame::Hooks eMPGame::_Hooks;

namespace
{
// The global instance is named once the program runs.
[[maybe_unused]] const bool named = (theMPGame.setName(eString("theMPGame")), true);
} // namespace

eMPGame::eMPGame()
    : numViewports(0), numPlayers(0), requestedPlayers(1), activeViewport(SPLIT_SCREEN), isServer(false),
      leader(nullptr)
{
}

eMPGame::~eMPGame() = default;

void eMPGame::attachPlayer(Actor* actor, eObserver* observer)
{
    if (numViewports >= MAX_VIEWPORTS)
        errorf("Too many players. (max %i)", int(MAX_VIEWPORTS));
    if (actor)
        ++numPlayers;
    eMPViewport& v = viewports[numViewports];
    v.actor = eMPGame_actorNode(actor);
    v.observer = observer;
    ++numViewports;
}

void eMPGame::detachAllPlayers()
{
    for (int i = 0; i < numViewports; ++i)
    {
        viewports[i].actor = nullptr;
        viewports[i].observer = nullptr;
    }
    numViewports = 0;
    numPlayers = 0;
}

void eMPGame::draw(eDrawContext* dc, eScene* scene)
{
    if (_Hooks.preFrame)
        _Hooks.preFrame(dc);
    const int i = activeViewport >= 0 ? activeViewport : 0;
    // Static switches show the active player's variant.
    const int avatar = activeViewport >= 0 && _Hooks.playerAvatar ? _Hooks.playerAvatar(i) : 0;
    eStaticSwitch::_childIndex = int((signed char)avatar);
    eObserver* observer = i < numViewports ? viewports[i].observer.get() : nullptr;
    if (observer && scene)
    {
        scene->draw(dc, observer);
    }
    else
    {
        // Nothing to look through: the frame stays bracketed and empty.
        dc->beginFrame(nullptr);
        dc->endFrame();
    }
    if (_Hooks.postFrame)
        _Hooks.postFrame(dc);
}

int eMPGame::findPlayer(Actor* actor) const
{
    eNode* node = eMPGame_actorNode(actor);
    for (int i = 0; i < numPlayers && i < MAX_VIEWPORTS; ++i)
        if (viewports[i].actor.get() == node)
            return i;
    return -1;
}

eObserver* eMPGame::getObserverByActor(Actor* actor) const
{
    const int i = findPlayer(actor);
    return viewports[i < 0 ? 0 : i].observer.get();
}

eNode* eMPGame::getObserverByActorNode(eNode* actor)
{
    return getObserverByActor(reinterpret_cast<Actor*>(actor));
}

int eMPGame::convertActorNameToMPViewportIndex(Actor* actor) const
{
    const eNode* node = eMPGame_actorNode(actor);
    if (!node)
        return -1;
    const eString name = node->getName();
    const char* s = name.c_str();
    const int n = name.length();
    if (n < 5 || s[0] != '$')
        return -1;
    // The shell names its heroes "$hero" and "$hero-<n>" (the player's
    // number): those are player names too, or no hero the shell loads would
    // ever follow its own player's pad, view or camera in a match.
    if (std::strncmp(s + 1, "hero", 4) != 0)
        for (int k = 1; k <= 4; ++k)
        {
            // Bytes with the top bit set are not digits whatever the locale.
            const unsigned char c = (unsigned char)s[k];
            if (c < '0' || c > '9')
                return -1;
        }
    if (n == 5)
        return 0;
    const int player = n > 6 ? std::atoi(s + 6) : 0;
    if (player >= 2 && player <= numViewports)
        return player - 1;
    return -1;
}

void eMPGame::registerInStaticPool(const char* owner)
{
    if (!_Hooks.registerNode)
        return;
    const eTypeInfo* actorType = eTypeInfo::getTypeInfoByName("Actor");
    // The cells are the counted references' pointers: scripts read whatever
    // actor they hold at the time.
    _Hooks.registerNode("a_leader", actorType, owner, &leader);
    static const char* const heroes[4] = {"hero", "hero2", "hero3", "hero4"};
    for (int i = 0; i < 4; ++i)
        _Hooks.registerNode(heroes[i], actorType, owner, reinterpret_cast<eNode**>(&viewports[i].actor));
}

void eMPGame::syncLeader()
{
    if (numPlayers == 1)
    {
        leader = viewports[0].actor.get();
        return;
    }
    if (numPlayers <= 0)
    {
        leader = nullptr;
        return;
    }
    const int id = eFloatToInt(_Hooks.leaderId ? _Hooks.leaderId() : 0.0f);
    if (id >= 0 && id < numPlayers)
    {
        leader = viewports[id].actor.get();
        return;
    }
    static bool warned = false;
    if (!warned)
    {
        warned = true;
        warningf("Bad value of PF_LEADER_ID = %i. theMPGame.numPlayers = %i\n", id, numPlayers);
    }
}

int eMPGame::getStatus(const eString& name, eObject* argument)
{
    if (name == "isMPClient")
        return isMPClient();
    if (name == "isMPServer")
        return isMPServer();
    // "isSP" is answered with the same test as "isMP".
    if (name == "isMP" || name == "isSP")
        return isMP();
    return Gadget::getStatus(name, argument);
}

int eMPGame::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        for (const char* s : {"isMPClient", "isMPServer", "isMP", "isSP"})
            e->enumStatus(s, nullptr);
        enumMethod<&eMPGame::getObserverByActorNode>(e, "getObserverByActor", &_TypeInfo);
    }
    return eObject::handler(self, msg);
}
