/*
 * Adds a demo hero to a scene and sets his first animation track playing. loadDemoHero hangs a
 * clone of the cached assembly beside the start node, or returns null when a piece is missing.
 * startDemoHero accepts that null and does nothing.
 */
#include "main/DemoHero.h"

#include "anim/Animate.h"
#include "core/FS.h"
#include "core/Factory.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "script/actor/Actor.h"
#include "script/actor/ActorAssembly.h"

Actor* loadDemoHero(eScene* scene)
{
    if (!scene || !eFS::fileExists("hero/hero.pva"))
        return nullptr;
    eNode* start = scene->findNode(eString("zun01"));
    if (!start || !start->instanceOf(&eTransform::_TypeInfo) || !start->getParent())
        return nullptr;
    // Every requester gets its own copy of the one cached assembly.
    eRef<eRefCounter> made = theFactory.clone("hero|hero/hero.pva", &loadActorFromBaseAndClips0);
    if (!made || !made->instanceOf(&Actor::_TypeInfo))
        return nullptr;
    Actor* hero = static_cast<Actor*>(made.get());
    hero->setName(eString("$hero"));
    // The start point's placement, with the hero's own scale.
    eSRP pose = static_cast<eTransform*>(start)->localSRP;
    pose.scale = hero->localSRP.scale;
    hero->localSRP = pose;
    hero->setInitialSRP(pose);
    hero->dirtySphBound();
    // The local reference ends with this function, so the hero must hang in the tree before the
    // plain pointer is returned.
    start->getParent()->attachChild(hero, -1);
    return hero;
}

void startDemoHero(Actor* hero)
{
    if (!hero || hero->getAnimate()->numTracks() == 0)
        return;
    eAnimate* player = hero->getAnimate();
    const eInterval range = player->tracks[0]->interval;
    player->play(0, 0.0f, 0.0f, 0.0f, range, 0.0f, 0.0f, ANIM_REPEAT);
}
