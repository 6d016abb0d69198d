/*
 * Gathers the actors whose script came from a source path, then launches them in a second pass.
 */
#include "main/DemoScripts.h"

#include "scene/Scene.h"
#include "scene/Traverse.h"
#include "script/actor/Actor.h"
#include "script/classes/Script.h"

#include <vector>

namespace
{
// The ".def" may stand anywhere in the path, not just at its end.
bool fromSource(const eString& path) { return path.startsWith("?") || path.findSubString(".def") >= 0; }

// Every actor running a script compiled from a source, in tree order.
class Collect : public eTraverseAction
{
public:
    int action(eNode* node) override
    {
        if (node->instanceOf(&Actor::_TypeInfo))
        {
            Actor* a = static_cast<Actor*>(node);
            if (a->getScript() && fromSource(a->scriptPath))
                actors.push_back(a);
        }
        return CONTINUE;
    }
    std::vector<Actor*> actors;
};

std::vector<Actor*> scriptedActors(eScene* scene)
{
    Collect c;
    if (scene)
        scene->traverse(c);
    return c.actors;
}
} // namespace

void launchDemoScripts(eScene* scene)
{
    // The walk is over before the first launch, so a script that changes the tree cannot disturb
    // the traversal.
    for (Actor* a : scriptedActors(scene))
        a->launch();
}
