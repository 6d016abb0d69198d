// Replication frames as a client receives them: arbitrary bytes played over
// two actors with a few states and three registered receivers; and the same
// bytes as a pad gadget's record, read and printed whatever their length.
#include "FuzzSupport.h"

#include "engine/core/Ref.h"
#include "game/input/PadGadget.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/Replicator.h"
#include "engine/script/classes/Script.h"

#include <cstddef>
#include <cstdint>
#include <sstream>

namespace
{
class Receiver : public eRefCounter
{
public:
    int vhandler(eMsg*) override { return 1; }
};

struct World
{
    eRef<Script> script;
    eRef<Actor> actors[2];
    eRef<Receiver> receivers[3];

    World()
    {
        script = new Script();
        script->name = "Fuzz";
        for (int i = 0; i < 3; ++i)
        {
            State* s = new State();
            s->name = "s";
            script->registerState(s);
            script->addChild(s);
        }
        Script::addString("hello");
        for (eRef<Actor>& a : actors)
        {
            a = new Actor();
            a->setScript(script);
            a->activeStates[0] = script;
            a->activeStateCount = 1;
            Actor::theActors.add(a);
        }
        for (eRef<Receiver>& r : receivers)
        {
            r = new Receiver();
            registerObjectInTheObjects(r);
        }
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    fuzzRun([&] {
        eRplBufferPlayer player;
        player.play(data, int(size), 0, 4);
        player.play(data, int(size), 1, 2);
        ePadGadget pad;
        pad.unpackBytes(data, int(size));
        std::ostringstream out;
        pad.dumpBytes(out, data, int(size));
    });
    return 0;
}
