// Sound emitters of actors assembled from a base and clips: each clip's
// sound keys go to the emitter of the clip's node at the clip's track, every
// track without keys gets one shared empty controller, and the emitters are
// named after the base and registered with their actor.
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/ActorAssembly.h"
#include "game/sound/SndEmiter.h"

namespace
{
void mergeSound(eNode* node, eCtrlBase* keys, int track)
{
    if (!node->instanceOf(&eSndEmiter::_TypeInfo) || !keys || !keys->instanceOf(&eSoundCtrl::_TypeInfo) || track < 0)
        return;
    eMultiSoundCtrl* multi = static_cast<eSndEmiter*>(node)->getMultiSoundCtrl();
    multi->grow(track + 1);
    multi->setTrack(track, static_cast<eSoundCtrl*>(keys));
}

void fixSound(eNode* node, int trackCount)
{
    if (node->instanceOf(&eSndEmiter::_TypeInfo))
        fixMultiSoundCtrl(static_cast<eSndEmiter*>(node)->getMultiSoundCtrl(), trackCount);
}

void registerTree(Actor* actor, eNode* node, const eString& base)
{
    if (node->instanceOf(&eSndEmiter::_TypeInfo))
    {
        static_cast<eSndEmiter*>(node)->assetName = base;
        // A folder written from the disc's root ("/hero") is the disc path
        // "hero": the host's disc takes relative paths only.
        int skip = 0;
        while (skip < base.length() && (base[skip] == '/' || base[skip] == '\\'))
            ++skip;
        static_cast<eSndEmiter*>(node)->_sampleFolder = base.mid(skip, base.length() - skip);
        actor->registerSndEmiter(static_cast<eSndEmiter*>(node));
    }
    if (node->instanceOf(&eGroup::_TypeInfo))
    {
        eGroup* g = static_cast<eGroup*>(node);
        for (int i = 0; i < g->numChildren(); ++i)
            registerTree(actor, g->getIthChild(i), base);
    }
}

} // namespace

void installActorSounds()
{
    theActorAssemblyHooks.mergeSound = &mergeSound;
    theActorAssemblyHooks.fixSound = &fixSound;
    theActorAssemblyHooks.registerEmitters = [](Actor* actor, const eString& base) {
        if (actor)
            registerTree(actor, actor, base);
    };
}
