/*
 * Walks the level's tree recursively and gives the emitters it meets one common sample folder.
 */
#include "main/DemoSounds.h"

#include "engine/scene/Scene.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"
#include "game/sound/SndEmiter.h"

namespace
{
void nameFolders(eNode* node)
{
    // Returning here leaves out the actor's whole subtree, so emitters below it keep their folder.
    if (node->instanceOf(&Actor::_TypeInfo))
        return;
    if (node->instanceOf(&eSndEmiter::_TypeInfo))
        static_cast<eSndEmiter*>(node)->_sampleFolder = "sounds";
    if (node->instanceOf(&eGroup::_TypeInfo))
    {
        eGroup* g = static_cast<eGroup*>(node);
        for (int i = 0; i < g->numChildren(); ++i)
            nameFolders(g->getIthChild(i));
    }
}
} // namespace

void prepareDemoSounds(eScene* scene)
{
    if (scene)
        nameFolders(scene);
}
