/*
 * Extends eDod2Gamelet by overriding its option, start, draw and upload steps. parseOption leaves
 * its results in _mpSeqPlayers and _drawSafetyFrames, which startDummyMetaGame and draw read
 * later, so options must be parsed before the game starts. The meta game is reached only through
 * the function pointers in _MetaGame, each tested before its call. uploadProxies leads to
 * uploadChildActors, which walks the scene with a ChildActorScan.
 */
#include "game/shell/OrezeRovidiv.h"

#include "engine/app/FrameGlue.h"
#include "engine/core/Log.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Ortho.h"
#include "engine/render/Sprite2D.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Traverse.h"
#include "engine/core/MemoryTracker.h"
#include "engine/script/actor/Actor.h"

#include <cstdlib>
#include <string>

E_TYPE_IMPL(rOrezeRovidiv, eDod2Gamelet, 0x08031809, TYPE_CLASS, &eDod2Gamelet::handler, nullptr, 0)

rOrezeRovidiv::MetaGameHooks rOrezeRovidiv::_MetaGame;

const char* const GAME_NAME_WINDOW_TITLE = "Palomira";
const char* const GAME_NAME_LOG_NAME = "palomira.log";

int rOrezeRovidiv::parseOption(const eString& option)
{
    if (option.startsWith("-mpseq="))
    {
        // Skips the seven characters of the option's name, so "-mpseq=3" gives 3. Text that is no
        // number gives 0, which the range check below reports.
        _mpSeqPlayers = std::atoi(option.c_str() + 7);
        if (_mpSeqPlayers < 1 || _mpSeqPlayers > 8)
            errorf("invalid numPlayers for '-mpseq=numPlayers'. (numPlayers=%i); allowed: 1,2,3,4.", _mpSeqPlayers);
        return 1;
    }
    if (option == "-drawframe")
    {
        _drawSafetyFrames = true;
        return 1;
    }
    return eDod2Gamelet::parseOption(option);
}

void rOrezeRovidiv::startDummyMetaGame(bool multiplayer)
{
    eDod2Gamelet::startDummyMetaGame(multiplayer);
    if (multiplayer)
        errorf("USE MP NOT ALLOWED !");
    dprintf("NUM PLAYERS = %i\n", _mpSeqPlayers);
    const MetaGameHooks& m = _MetaGame;
    if (_mpSeqPlayers > 0)
    {
        if (m.startMultiplayer)
            m.startMultiplayer();
        // Names count from 1: with _mpSeqPlayers at 2, "PL1" and "PL2" are added. They are plain
        // ASCII, so widening each char gives valid UTF-16. The pointer passed on is good only
        // until the iteration ends.
        for (int i = 1; i <= _mpSeqPlayers; ++i)
        {
            const std::string narrow = "PL" + std::to_string(i);
            const std::u16string name(narrow.begin(), narrow.end());
            if (m.addPlayer)
                m.addPlayer(name.c_str());
        }
        if (m.numLevels && m.numLevels() == 0 && m.setFirstLevelEmpty)
            m.setFirstLevelEmpty();
        if (m.playMultiplayerSequence)
            m.playMultiplayerSequence();
    }
    else
    {
        if (m.startSingleplayer)
            m.startSingleplayer();
        if (m.addPlayer)
            m.addPlayer(u"PL");
    }
}

void rOrezeRovidiv::draw()
{
    eDod2Gamelet::draw();
    eDrawContext* dc = eDrawContext::_Current;
    if (!_drawSafetyFrames || !dc)
        return;
    // The previous depth function is kept and put back after the overlay, so the change does not
    // leak into later drawing.
    const unsigned int depth = gleGetSetDepthFunc(7);
    dc->beginOrtho2D(0.0f, ORTHO_W, ORTHO_H, 0.0f);
    drawSafetyFrames(dc, int(ORTHO_W), int(ORTHO_H));
    dc->endOrtho2D();
    gleGetSetDepthFunc(depth);
}

void rOrezeRovidiv::uploadProxies(unsigned int bits, bool flag)
{
    eApplication::uploadProxies(bits, false);
    {
        E_MEMORY_SCOPE("uploadChildActors();");
        uploadChildActors();
    }
    eGameApplication::uploadProxies(bits, flag);
}

namespace
{
class ChildActorScan : public eTraverseAction
{
public:
    explicit ChildActorScan(rOrezeRovidiv* app) : app(app) {}
    int action(eNode* node) override
    {
        ++visited;
        if (!node->instanceOf(&Actor::_TypeInfo))
            return CONTINUE;
        Actor* actor = static_cast<Actor*>(node);
        // A negative index means the actor is no player. An actor named "Guard" passes on the name
        // "Guard.$child".
        if (theMPGame.findPlayer(actor) < 0)
            app->uploadChildActor(actor, actor->getName() + ".$child");
        return SKIP;
    }
    rOrezeRovidiv* app;
    int visited = 0;
};
} // namespace

int rOrezeRovidiv::uploadChildActors()
{
    eScene* scene = getScene();
    // Without a scene there is nothing to walk, and the count is 0.
    if (!scene)
        return 0;
    ChildActorScan scan(this);
    scene->traverse(scan);
    return scan.visited;
}
