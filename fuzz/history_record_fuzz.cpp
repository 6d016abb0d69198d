// The contact history's replicated record as another machine sends it: the
// bytes are read by a history of a scene with two edge sets and the pad
// gadget and the spring flight as its clients, then printed; every field is checked against the
// length and the edge index against the count before anything is applied.
#include "FuzzSupport.h"

#include "engine/collision/ALBox.h"
#include "engine/core/Ref.h"
#include "game/input/PadGadget.h"
#include "game/physics/History.h"
#include "game/physics/SpringTrunk.h"
#include "engine/scene/Geometry.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"

#include <cstddef>
#include <cstdint>
#include <sstream>

namespace
{
struct World
{
    eRef<eScene> scene = new eScene;
    eRef<Actor> actor = new Actor();
    eRef<eHistory> history = new eHistory();
    eRef<ePadGadget> pad = new ePadGadget();
    eRef<eSpringPhysics2> spring = new eSpringPhysics2();

    World()
    {
        scene->setAsCurrent();
        for (int i = 0; i < 2; ++i)
            (new eGeoEdge())->attachTo(scene, -1);
        actor->attachTo(scene, -1);
        new eALBox(actor, eBox3(ePoint3(-100.0f), ePoint3(100.0f)));
        history->begin(actor, nullptr);
        history->attachRplClient(pad.get());
        history->attachRplClient(spring.get());
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World* world = new World();
    fuzzRun([&] {
        const int n = size > 4096 ? 4096 : int(size);
        world->history->unpackBytes(data, n);
        std::ostringstream out;
        world->history->dumpBytes(out, data, n);
        unsigned char again[256];
        if (world->history->packedSize() <= int(sizeof again))
            world->history->packBytes(again);
    });
    return 0;
}
