// Replicated thrower indexes as a server sends them to a client: each step
// gives one actor (an egg of either of two pools, or an actor of no pool)
// any 16-bit thrower index through the client's record unpacking, or lets
// an egg hide and the pools collect. The pools must stay whole (one flag per
// egg, every flag 0 or 1), and nothing may stop or crash the client.
#include "FuzzSupport.h"

#include "engine/core/Ref.h"
#include "game/combat/throwers/EggsFactory.h"
#include "game/combat/throwers/MultiTargetThrower.h"
#include "game/net/ActorState.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
// The egg is a script on the scratch disc: an inline source cannot name
// another inline source (its "?" would start the loader's parameter text).
const char* const kEgg = "actor egg {\n}\n";
const char* const kCannon = "?actor Cannon { gadget eEggsNotStatic eggs prop eggs.meshName = \"scripts/fuzzegg.def\" "
                            "prop eggs.maxEggs = 3 gadget eMultiTargetThrower thrower "
                            "prop thrower.linkBoneName = \"hand\" }";

struct Rig
{
    eRef<eScene> scene = new eScene();
    eRef<Actor> cannons[2];
    eRef<Actor> bystander = new Actor();
    eEggsFactory* pools[2] = {};

    Rig()
    {
        const std::string& media = fuzzDiscMedia();
        mkdir((media + "/scripts").c_str(), 0755);
        fuzzWriteFile(media + "/scripts/fuzzegg.def", kEgg, std::strlen(kEgg));
        // The roots every script extends.
        const std::string actor = "actor Actor {\n}\n", object = "class Object {\n}\n";
        fuzzWriteFile(media + "/scripts/actor.def", actor.data(), actor.size());
        fuzzWriteFile(media + "/scripts/object.def", object.data(), object.size());
        scene->setAsCurrent();
        for (int i = 0; i < 2; ++i)
        {
            eRef<eNode> loaded = Actor::load(kCannon);
            cannons[i] = static_cast<Actor*>(loaded.get());
            new eTransform(eString("hand"), cannons[i].get());
            scene->attachChild(cannons[i].get(), -1);
            cannons[i]->begin();
            for (int k = 0; k < cannons[i]->gadgets.length(); ++k)
                if (Gadget* g = cannons[i]->gadgets[k].get(); g && g->instanceOf(&eEggsFactory::_TypeInfo))
                    pools[i] = static_cast<eEggsFactory*>(g);
        }
        bystander->setName("bystander");
        scene->attachChild(bystander.get(), -1);
    }
    Actor* actorAt(int i)
    {
        if (i < 6 && pools[i / 3])
            return pools[i / 3]->getIthEgg(i % 3);
        return bystander.get();
    }
    void check()
    {
        for (eEggsFactory* p : pools)
        {
            if (!p || p->eggs.length() != 3 || p->freeFlags.length() != 3)
                std::abort();
            for (int i = 0; i < 3; ++i)
                if (p->freeFlags[i] > 1)
                    std::abort();
        }
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzRun([&] {
        static Rig* rig = new Rig();
        rig->scene->setAsCurrent();
        theMPGame.setActiveViewport(0);
        theMPGame.isServer = false;
        for (eEggsFactory* p : rig->pools)
            if (p)
                p->restart();
        for (size_t at = 0; at + 3 <= size; at += 3)
        {
            const int who = data[at] % 8;
            Actor* a = rig->actorAt(who);
            if (!a)
                continue;
            if (data[at] & 0x80)
            {
                // The egg hides; its pool collects it.
                a->setVisible(false);
                for (eEggsFactory* p : rig->pools)
                    if (p)
                        p->gc();
                continue;
            }
            eActorState s;
            buildActorState(&s, a);
            s.throwerIndex = int16_t(data[at + 1] | (data[at + 2] << 8));
            unpackActorState(a, &s, AS_THROWER, false);
            rig->check();
        }
        theMPGame.setActiveViewport(eMPGame::SPLIT_SCREEN);
    });
    return 0;
}
