// The demo level loaded and freed again and again, as the game's level
// changes do: its proxies become actors of the disc's scripts, compiled anew
// on every load (the factory forgets them with the level), and what one load
// made the next one gives back.
#include "engine/core/lang.h"
#include "support/TestSupport.h"

#include "engine/app/Application.h"
#include "engine/app/Registration.h"
#include "engine/app/StartupStages.h"
#include "engine/core/Archive.h"
#include "engine/core/FS.h"
#include "engine/core/Factory.h"
#include "engine/core/MemoryTracker.h"
#include "engine/core/Platform.h"
#include "platform/disc/disc.h"
#include "engine/core/System.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/NodeUtil.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/StaticPool.h"
#include "engine/script/codegen/ScriptLoad.h"

#include <cstdio>

namespace
{
struct ActorCount : eTraverseAction
{
    int actors = 0;
    int action(eNode* n) override
    {
        actors += n->instanceOf(&Actor::_TypeInfo) ? 1 : 0;
        return CONTINUE;
    }
};

// One level change: the level's archive, its load-time passes and proxies as
// the game's loadScene and uploadProxies run them; then the level goes and
// the factory lets its resources go. The actors of scripts the level held
// and the bytes it took while loaded.
struct Loaded
{
    int actors = 0;
    int bytes = 0;
};
Loaded loadAndFreeDemoLevel()
{
    Loaded r;
    const int before = eSystem::getUsedMemory();
    eRef<eScene> scene;
    {
        eArchive ar;
        eObject* root = ar.load("levels/demo.ar", eScene::AR_VERSION_MINIMAL, eScene::AR_VERSION_CURRENT, false);
        if (!root || !root->instanceOf(&eScene::_TypeInfo))
            return r;
        scene = static_cast<eScene*>(root);
    }
    postLoadActions(scene.get());
    eProxy::uploadProxies(scene.get(), 0xFFFFFFFFu, false);
    setupNoCollisionFlags(scene.get());
    ActorCount count;
    scene->traverse(count);
    r.actors = count.actors;
    r.bytes = eSystem::getUsedMemory() - before;
    scene = nullptr;
    theFactory.purge();
    eFS::shutdown();
    return r;
}
} // namespace

TEST(LevelReload, TenLoadsOfTheDemoLevelKeepTheHeapFlat)
{
    discSetRoot((binaryDir() + "/disc").c_str());
    initLoadingSema();
    installScriptLoading();
    eFS::shutdown();
    ASSERT_TRUE(eMemoryTracker::isActive());
    // The level's keeper names the save device and the autosaver, its new
    // rider the maths helpers and the level changer too, which the game
    // makes and registers at start-up.
    createMemoryCard();
    // The keeper's question names texts of the language tables, which its
    // compile checks: the game has loaded them before any level.
    theLang.load();
    const struct
    {
        const char* name;
        Gadget* gadget;
    } globals[] = {{"theMC", thePackageHooks.memoryCard},
                   {"theAutosaver", thePackageHooks.autosaver},
                   {"math", thePackageHooks.math},
                   {"theLevelChanger", thePackageHooks.levelChanger}};
    for (const auto& g : globals)
        if (theStaticPool.findGadget(eString(g.name)) < 0)
            theStaticPool.registerGadget(g.name, g.gadget);

    // The first load makes what lives for the program (the type model's
    // native classes, registries grown to their size).
    const Loaded first = loadAndFreeDemoLevel();
    EXPECT_GE(first.actors, 4); // the scripted actors of the demo's proxies
    EXPECT_GT(first.bytes, 10000); // and the measure sees it
    static eMemoryTracker::Entry* cache = nullptr;
    eMemoryTracker::push("levelReloads", cache);
    for (int i = 2; i <= 10; ++i)
    {
        const Loaded again = loadAndFreeDemoLevel();
        EXPECT_EQ(again.actors, first.actors) << "load " << i;
    }
    eMemoryTracker::pop();
    const eMemoryTracker::Entry* e = eMemoryTracker::findEntry("levelReloads");
    ASSERT_NE(e, nullptr);
    std::printf("live heap after the tenth load against before the second: %+d bytes\n", e->hierarchicalBytes);
    EXPECT_EQ(e->count, 1);
    EXPECT_LE(e->hierarchicalBytes, 0);
}
