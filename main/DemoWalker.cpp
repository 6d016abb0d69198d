#include "main/DemoWalker.h"

#include "engine/collision/ALBox.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Script.h"

void startDemoWalker(eScene* scene)
{
    eNode* n = scene ? scene->findNode(eString("walker")) : nullptr;
    if (!n || !n->instanceOf(&Actor::_TypeInfo))
        return;
    Actor* walker = static_cast<Actor*>(n);
    if (walker->getScript())
        return;
    eRef<Script> hero = new Script();
    hero->name = "Hero";
    walker->setScript(hero);
    // Its box on the axis lists, which the zone's sensor meets; it follows
    // the walker from the first update on.
    if (!walker->getALBox())
        new eALBox(walker, eBox3(ePoint3(-0.5f), ePoint3(0.5f)));
}
