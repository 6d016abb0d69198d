// Node references of a compiled script used by several actors at once: each
// actor resolves the relative paths against its own subtree.

#include "engine/script/support/CompileSupport.h"

#include "engine/core/Cloner.h"
#include "engine/core/Factory.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Transform.h"

#include <vector>

namespace
{
const char* kLantern = "actor Lantern {\n"
                       "    node eTransform flameNode(\"flame\")\n"
                       "    default state Dark {\n"
                       "        enter {\n"
                       "            flameNode.hide()\n"
                       "        }\n"
                       "    }\n"
                       "}\n";

Script* g_lanternScript = nullptr;

enum class Made
{
    Bound,  // new actors bound to the script
    Cloned, // copies of the compiled actor
    Placed  // a level's proxies, each with its own "flame" child
};

struct Lanterns : ScriptActorWorld
{
    std::vector<eRef<Actor>> lanterns;
    std::vector<eTransform*> flames;

    // count actors of one script, made as `made` says.
    Lanterns(int count, Made made)
    {
        if (!compileActor(kLantern))
            return;
        if (made == Made::Placed)
        {
            place(count);
            return;
        }
        lanterns.push_back(eRef<Actor>(actor));
        for (int i = 1; i < count; ++i)
        {
            eRef<Actor> a;
            if (made == Made::Cloned)
            {
                eCloner c;
                a = static_cast<Actor*>(actor->clone(c));
            }
            else
            {
                a = new Actor();
                a->setScript(compiled->script.get());
            }
            a->setupFields(true);
            scene->attachChild(a.get(), -1);
            lanterns.push_back(a);
        }
        for (size_t i = 0; i < lanterns.size(); ++i)
        {
            lanterns[i]->setName(eString(("lantern" + std::to_string(i)).c_str()));
            flames.push_back(new eTransform(eString("flame"), lanterns[i].get()));
            flames.back()->setVisible(true);
        }
    }
    // The level's way: a proxy per lantern carrying its flame; the factory
    // loads the actor once and the upload puts one in each proxy's place.
    void place(int count)
    {
        const eProxy::Hooks saved = eProxy::_Hooks;
        g_lanternScript = compiled->script.get();
        eProxy::_Hooks = eProxy::Hooks();
        eProxy::_Hooks.loadActor = [](const char*) {
            eRef<Actor> a = new Actor();
            a->setScript(g_lanternScript);
            a->setupFields(true);
            return eRef<eNode>(a.get());
        };
        eGroup* world = new eGroup(eString("world"), scene.get());
        for (int i = 0; i < count; ++i)
        {
            eProxy* p = new eProxy();
            p->setName(eString(("lantern" + std::to_string(i)).c_str()));
            p->setTargetName("noderefs/lantern.def");
            p->setCategory(eProxy::CAT_OBJECT);
            world->attachChild(p, -1);
            flames.push_back(new eTransform(eString("flame"), p));
            flames.back()->setVisible(true);
        }
        eProxy::uploadProxies(scene.get(), 0xFFFFFFFFu, false);
        eProxy::_Hooks = saved;
        for (int i = 0; i < world->numChildren(); ++i)
            if (world->getIthChild(i)->instanceOf(&Actor::_TypeInfo))
            {
                Actor* a = static_cast<Actor*>(world->getIthChild(i));
                lanterns.push_back(eRef<Actor>(a));
            }
        // The master stays the factory's; the test's script goes with it.
        theFactory.purge();
    }
    ~Lanterns()
    {
        for (auto& l : lanterns)
        {
            if (l.get() == actor)
                continue;
            l->end();
            l->disposeFields();
            l->detach();
        }
    }
};

TEST(NodeRefInstances, EachActorHidesItsOwnFlame)
{
    for (Made made : {Made::Bound, Made::Cloned, Made::Placed})
    {
        SCOPED_TRACE(int(made));
        Lanterns w(3, made);
        ASSERT_EQ(w.lanterns.size(), 3u);
        for (auto& l : w.lanterns)
            l->begin();
        w.begun = true;
        w.scene->restart(nullptr);
        for (auto& l : w.lanterns)
            l->launch();
        w.step(1, 1.0f);
        for (size_t i = 0; i < w.lanterns.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_FALSE(w.flames[i]->isVisible());
            const int slot = w.compiled->script->nodePaths.length() - 1;
            EXPECT_EQ(w.lanterns[i]->nodes[slot], w.flames[i]);
            // Its own flame and nothing of another lantern.
            EXPECT_EQ(w.lanterns[i]->numChildren(), 1);
        }
    }
}
} // namespace
