// Scripted game flow: event delivery through a 1,000-node flow diagram
// (events per second), loading a 500-object diagram (ms), and applying a
// level property file to 500 actors (ms).
#include "engine/core/FS.h"
#include "engine/core/NgEventSys.h"
#include "game/shell/LevelProps.h"
#include "game/shell/NgDiagramGadget.h"
#include "game/shell/NgNodes.h"
#include "platform/disc/disc.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Property.h"
#include "engine/script/classes/Script.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Times scripted flow on data made on the spot. The text builder writes interaction XML of a
// chosen size and shape; one benchmark loads such a diagram once and relaunches it every pass,
// another parses it afresh every pass. The property benchmark writes its own file under a
// temporary disc root and swaps its own actors into the global list. The event system, the disc
// root and the actor list are process-wide, so what these benchmarks put there is cleared or put
// back at the end.
std::string diagramText(int objects, bool fan)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<interaction><objects>\n";
    text += "<object type=\"eNgStarter\"/>\n";
    for (int i = 1; i < objects; ++i)
        text += "<object type=\"eNgSetPFA\"><property name=\"_item\" type=\"enum\" value=\"" + std::to_string(i % 200) +
                "\"/><property name=\"_value\" type=\"float\" value=\"1\"/></object>\n";
    text += "</objects><events>\n";
    for (int i = 1; i < objects; ++i)
    {
        // A fan from the starter, or a chain from each setter to the next.
        const int source = fan ? 0 : i - 1;
        // With four objects the fan links 0 to 1, 2 and 3, while the chain links 0 to 1, 1 to 2
        // and 2 to 3. Object 0 is the starter in both shapes, so the output name follows the
        // source index and not the shape.
        text += "<event sourceObjectIdx=\"" + std::to_string(source) + "\" sourceOutput=\"" +
                (source == 0 ? "_onStart" : "_next") + "\" targetObjectIdx=\"" + std::to_string(i) +
                "\" targetInput=\"set\"/>\n";
    }
    text += "</events></interaction>\n";
    return text;
}

void BM_DiagramEventDelivery(benchmark::State& state)
{
    const std::string text = diagramText(1000, true);
    eRef<eNgInteraction> d = new eNgInteraction();
    if (!d->loadXmlText("bench.vfd", text.data(), text.size(), nullptr))
    {
        state.SkipWithError("diagram did not load");
        return;
    }
    d->restart();
    for (auto _ : state)
    {
        d->launch(); // 999 events
        theNgEventSys.update(0.0f);
    }
    // 999 is the 1000 objects less the starter, one event for each setter; it has to change with
    // the size given to diagramText.
    state.SetItemsProcessed(state.iterations() * 999);
    theNgEventSys.clear();
}
BENCHMARK(BM_DiagramEventDelivery)->Unit(benchmark::kMicrosecond);

void BM_DiagramLoad500(benchmark::State& state)
{
    const std::string text = diagramText(500, false);
    for (auto _ : state)
    {
        eRef<eNgInteraction> d = new eNgInteraction();
        benchmark::DoNotOptimize(d->loadXmlText("bench.vfd", text.data(), text.size(), nullptr));
    }
}
BENCHMARK(BM_DiagramLoad500)->Unit(benchmark::kMillisecond);

void BM_LevelPropsLoad500(benchmark::State& state)
{
    const std::filesystem::path disc = std::filesystem::temp_directory_path() / "game_shell_flow_bench";
    std::filesystem::create_directories(disc / "media/levels/bench");
    std::string file = "<levelProps>\n";
    for (int i = 0; i < 500; ++i)
        file += "<actorProps name=\"a" + std::to_string(i) +
                "\"><g name=\"flow\"><property name=\"_timeScale\" type=\"float\" value=\"2\"/>"
                "<property name=\"_file\" type=\"string\" value=\"x.vfd\"/></g></actorProps>\n";
    file += "</levelProps>\n";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the loader opens it.
    std::ofstream(disc / "media/levels/bench/levelprops.exlprops") << file;
    const std::string savedRoot = discGetRoot();
    discSetRoot(disc.c_str());
    eFS::shutdown();

    eRef<Script> script = new Script();
    script->sourceName = "scripts/bench.def";
    Property* p = new Property(short(Script::addString("propertyStore")));
    p->setStringValue(Script::addString("level"));
    script->addProp(p);
    eArray<Actor*> kept = Actor::theActors;
    Actor::theActors.empty();
    std::vector<eRef<Actor>> actors;
    for (int i = 0; i < 500; ++i)
    {
        eRef<Actor> a = new Actor();
        a->setName(eString(("a" + std::to_string(i)).c_str()));
        a->script = script;
        eRef<Gadget> g = new eNgDiagramGadget();
        // This name and the actors' names "a0" to "a499" match the names in the file, which is how
        // its properties find their targets.
        g->setName("flow");
        a->gadgets.add(g);
        actors.push_back(a);
        Actor::theActors.add(a.get());
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(levelProps_load("levels/bench"));
    // The global list holds plain pointers, so the old list goes back before the vector drops its
    // references to the benchmark's actors.
    Actor::theActors = kept;
    actors.clear();
    eFS::shutdown();
    discSetRoot(savedRoot.c_str());
    std::filesystem::remove_all(disc);
}
BENCHMARK(BM_LevelPropsLoad500)->Unit(benchmark::kMillisecond);
} // namespace
