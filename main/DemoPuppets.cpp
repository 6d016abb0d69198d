/*
 * Hangs a new actor of the shared model under each named spot it finds, then compiles the models
 * once, provided at least one actor was made.
 */
#include "main/DemoPuppets.h"

#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/models/ModelSet.h"

void startDemoPuppets(eScene* scene)
{
    const char* const spots[2] = {"puppetSpot0", "puppetSpot1"};
    const float startFrames[2] = {0.0f, 30.0f}; // half a wave apart
    bool made = false;
    for (int i = 0; i < 2; ++i)
    {
        eNode* spot = scene ? findNode(scene, eString(spots[i])) : nullptr;
        // A missing or unsuitable spot is skipped alone; the other keeps its own start frame.
        if (!spot || !spot->instanceOf(&eTransform::_TypeInfo))
            continue;
        Actor* puppet = theModelMgr.factory("puppet", nullptr);
        puppet->setName(eString("puppet"));
        puppet->anim.startFrame = startFrames[i];
        static_cast<eTransform*>(spot)->attachChild(puppet, -1);
        made = true;
    }
    if (made)
        theModelMgr.compile();
}
