// Scripts loaded by path from a disc: the cache, base chains gathered into
// batches, dependencies, the order of the two phases and circular bases.
#include "engine/core/FS.h"
#include "engine/core/Factory.h"
#include "engine/core/Platform.h"
#include "platform/disc/disc.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/codegen/Context.h"
#include "engine/compiler/ExtType.h"
#include "engine/script/codegen/DependencyRecord.h"
#include "support/DiscRoot.h"
#include "support/HostileInputs.h"
#include "engine/script/vm/ExtType.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/classes/Script.h"
#include "engine/script/classes/ScriptDumper.h"
#include "engine/script/codegen/ScriptLoad.h"
#include "support/TestSupport.h"

#include "engine/script/support/Golden.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// A disc of script sources; the cache and the type registries start empty
// and are emptied again at the end.
struct ScriptDisc
{
    RestoreDiscRoot restoreRoot;
    std::string root = makeTempDir("scriptload");

    ScriptDisc()
    {
        add("scripts/Actor.def", "actor Actor {\n    int _id\n}\n");
        add("scripts/Object.def", "class Object {\n}\n");
        discSetRoot(root.c_str());
        initLoadingSema();
        installScriptLoading();
        eFS::shutdown();
        reset();
    }
    ~ScriptDisc()
    {
        reset();
        eFS::shutdown();
    }
    ScriptDisc(const ScriptDisc&) = delete;
    ScriptDisc& operator=(const ScriptDisc&) = delete;

    // The disc keeps its names in lower case, as the file system asks for them.
    void add(std::string path, const std::string& text)
    {
        for (char& c : path)
            c = char(std::tolower((unsigned char)c));
        writeTestFile(root + "/media/" + path, text);
    }
    static void reset()
    {
        theFactory.purge();
        Context::freeStaticData();
    }
};

Script* scriptOf(const char* path) { return static_cast<Script*>(factoryScript(path).get()); }

std::vector<std::string> pathsOf(const eArray<DependencyRecord*>& batch)
{
    std::vector<std::string> out;
    for (DependencyRecord* r : batch)
        out.push_back(r->getPath().c_str());
    return out;
}

void deleteAll(eArray<DependencyRecord*>& batch)
{
    for (DependencyRecord* r : batch)
        delete r;
    batch.empty();
}
} // namespace

TEST(ScriptLoad, CacheKeyEndsAtAVariantMark)
{
    ScriptDisc disc;
    disc.add("scripts/a.def", "actor A {\n    int _a\n}\n");
    Script* plain = scriptOf("scripts/a.def");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(scriptOf("scripts/a.def?variant"), plain);
    EXPECT_EQ(scriptOf("Scripts\\A.def"), plain); // the factory's normalisation
    // The compilation registered the script itself: the factory keeps one
    // entry for it.
    int entries = 0;
    for (const eFactory::CacheEntry& e : theFactory.entries)
        entries += e.object.get() == plain;
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(plain->name, eString("A"));
    // The default base was compiled with it and is the script's base.
    Script* actor = scriptOf("scripts/Actor.def");
    EXPECT_EQ(plain->superScript.get(), actor);
    EXPECT_GE(plain->findField("_id"), 0);
    EXPECT_EQ(actor->superScript.get(), nullptr);

    // An inline source is cached under its whole text.
    const char* inlineSource = "?actor Inline {\n    int _x\n}\n";
    Script* inl = scriptOf(inlineSource);
    ASSERT_NE(inl, nullptr);
    EXPECT_EQ(inl->name, eString("Inline"));
    EXPECT_EQ(scriptOf(inlineSource), inl);
}

TEST(ScriptLoad, BaseChainsMakeBatchesOfTheUncompiled)
{
    ScriptDisc disc;
    disc.add("scripts/a.def", "actor A {\n}\n");
    disc.add("scripts/b.def", "actor B extends A {\n}\n");
    disc.add("scripts/c.def", "actor C extends B {\n}\n");
    scriptOf("scripts/Actor.def");

    eArray<DependencyRecord*> batch;
    DependencyRecord* c = buildDependencyChain(batch, "scripts/c.def");
    EXPECT_EQ(pathsOf(batch), (std::vector<std::string>{"scripts/c.def", "scripts/B.def", "scripts/A.def"}));
    ASSERT_EQ(batch.length(), 3);
    EXPECT_EQ(c, batch[0]);
    EXPECT_EQ(batch[0]->base, batch[1]);
    EXPECT_EQ(batch[1]->base, batch[2]);
    EXPECT_EQ(batch[2]->base, nullptr); // scripts/Actor is compiled
    // A path already in the batch answers its record; letter case and
    // separators do not matter.
    EXPECT_EQ(buildDependencyChain(batch, "SCRIPTS\\b.def"), batch[1]);
    EXPECT_EQ(batch.length(), 3);
    deleteAll(batch);

    scriptOf("scripts/a.def");
    buildDependencyChain(batch, "scripts/c.def");
    EXPECT_EQ(pathsOf(batch), (std::vector<std::string>{"scripts/c.def", "scripts/B.def"}));
    ASSERT_EQ(batch.length(), 2);
    EXPECT_EQ(batch[1]->base, nullptr);
    // A compiled script makes no record.
    EXPECT_EQ(buildDependencyChain(batch, "scripts/a.def"), nullptr);
    EXPECT_EQ(batch.length(), 2);
    deleteAll(batch);
}

TEST(ScriptLoad, DerivedAndBaseCompileInEitherOrder)
{
    for (bool baseFirst : {true, false})
    {
        ScriptDisc disc;
        disc.add("scripts/a.def", "actor A {\n    int _a\n    int f() { return 1 }\n    int g() { return 3 }\n"
                                  "    enter { }\n}\n");
        disc.add("scripts/b.def", "actor B extends A {\n    float _b\n    overridden int f() { return 2 }\n    enter { }\n}\n");
        eArray<eString> paths;
        paths.add(baseFirst ? "scripts/a.def" : "scripts/b.def");
        paths.add(baseFirst ? "scripts/b.def" : "scripts/a.def");
        int calls = 0;
        static int* counter;
        counter = &calls;
        compileMultiple(paths, [] { ++*counter; }, "pair");
        EXPECT_EQ(calls, 1);
        Script* a = scriptOf("scripts/a.def");
        Script* b = scriptOf("scripts/b.def");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->superScript.get(), a) << baseFirst;
        EXPECT_EQ(b->getFullInheritancePath(), eString("B extends A extends Actor"));
        EXPECT_GE(b->findField("_a"), 0);
        EXPECT_GE(b->findField("_b"), 0);
        EXPECT_LT(a->findField("_b"), 0);
        // The root's function map of B keeps its override of f after the
        // base's tables were copied again, and still reaches A's g.
        auto reached = [](Script* s, const char* name) -> Fnct* {
            for (unsigned short slot : s->states[0]->functionSlots)
                if (Fnct* f = s->getFunction(slot); f && f->name == name)
                    return f;
            return nullptr;
        };
        ASSERT_NE(reached(b, "f"), nullptr);
        EXPECT_NE(reached(b, "f"), reached(a, "f"));
        EXPECT_EQ(reached(b, "g"), reached(a, "g"));
        // Both compiled: every function has its code.
        for (Script* s : {a, b})
            for (const eRef<Fnct>& f : s->functions)
                if (f)
                {
                    EXPECT_EQ(f->flags & 0x20, 0) << s->name.c_str();
                }
    }
}

TEST(ScriptLoad, CircularBasesStopOnceWhileTheChainIsBuilt)
{
    ScriptDisc disc;
    disc.add("scripts/p.def", "actor P extends Q {\n}\n");
    disc.add("scripts/q.def", "actor Q extends P {\n}\n");
    const std::string report = FATAL_TEXT(factoryScript("scripts/p.def"));
    const std::vector<std::string> messages = reportMessages(report);
    EXPECT_EQ(messages, std::vector<std::string>{"Circular extends (infinity recursion)."}) << report;
    EXPECT_NE(report.find("buildDependencyChain - 1 error(s)"), std::string::npos) << report;
    EXPECT_NE(report.find("while compiling 'scripts/p.def'"), std::string::npos) << report;
    // Nothing was cached; a script extending itself is the same report.
    EXPECT_EQ(theFactory.find("scripts/p.def", &parseActor), nullptr);
    disc.add("scripts/self.def", "actor Self extends Self {\n}\n");
    EXPECT_EQ(reportMessages(FATAL_TEXT(factoryScript("scripts/self.def"))),
              std::vector<std::string>{"Circular extends (infinity recursion)."});
}

// The ring closed by an implicit base: a root script declaring another class
// than its own is its own base. Any script of that line stops with the same
// report (it once hung the game at start-up).
TEST(ScriptLoad, ARootScriptDeclaringAnotherClassIsARing)
{
    ScriptDisc disc;
    disc.add("scripts/Actor.def", rootActorDeclaring("Rider"));
    disc.add("scripts/Object.def", "class Thing {\n}\n");
    disc.add("scripts/orc.def", "actor Orc {\n}\n");
    disc.add("scripts/thing2.def", "class Thing2 {\n}\n");
    for (const char* path : {"scripts/actor.def", "scripts/orc.def", "scripts/object.def", "scripts/thing2.def"})
    {
        const std::string report = FATAL_TEXT(factoryScript(path));
        EXPECT_EQ(reportMessages(report), std::vector<std::string>{"Circular extends (infinity recursion)."})
            << path << "\n" << report;
        EXPECT_EQ(theFactory.find(path, &parseActor), nullptr) << path;
    }
}

// A base that is missing stops the compilation with the file's report; the
// records the chain builder made are given back on that path too (the leak
// checker of the test command sees to it).
TEST(ScriptLoad, AMissingBaseStopsAndGivesTheRecordsBack)
{
    ScriptDisc disc;
    disc.add("scripts/bell.def", "actor Bell extends Turner {\n}\n");
    disc.add("scripts/b.def", "actor B extends Bell {\n}\n");
    const std::string report = FATAL_TEXT(factoryScript("scripts/b.def"));
    EXPECT_NE(report.find("urner.def"), std::string::npos) << report;
    EXPECT_EQ(theFactory.find("scripts/bell.def", &parseActor), nullptr);
    EXPECT_EQ(theFactory.find("scripts/b.def", &parseActor), nullptr);
}

// Operator chains nest a level a term. Up to the compiler's depth they
// compile and run through every pass; past it they are refused with a compile
// error, the 100,000 terms that once overflowed the stack among them.
TEST(ScriptLoad, LongOperatorChainsCompileUpToTheDepthLimit)
{
    ScriptDisc disc;
    disc.add("scripts/short.def", expressionChainScript("Short", 900));
    Script* shortChain = scriptOf("scripts/short.def");
    ASSERT_NE(shortChain, nullptr);
    EXPECT_GE(shortChain->findField("_sum"), 0);
    for (int terms : {1100, 100000})
    {
        const std::string path = "scripts/chain" + std::to_string(terms) + ".def";
        disc.add(path, expressionChainScript("Chain", terms));
        const std::string report = FATAL_TEXT(factoryScript(path.c_str()));
        EXPECT_EQ(reportMessages(report),
                  std::vector<std::string>{"Expression nested too deeply (more than 1000 levels)."})
            << terms << "\n" << report.substr(0, 2000);
        EXPECT_NE(report.find("parse - 1 error(s)"), std::string::npos) << report.substr(0, 2000);
    }
}

TEST(ScriptLoad, DependenciesJoinTheBatchUnlessImportedOrInTheBaseChain)
{
    ScriptDisc disc;
    disc.add("scripts/a.def", "actor A {\n}\n");
    disc.add("scripts/lib/Helper.def", "actor Helper {\n    int _h\n}\n");
    disc.add("scripts/other/Friend.def", "actor Friend {\n}\n");
    // "Helper" is the import's last name and "A" is the base: neither is
    // looked for as scripts/Helper.def or scripts/A.def of its own; the
    // dotted name is compiled.
    disc.add("scripts/d.def", "import scripts.lib.Helper\n"
                              "actor D extends A {\n"
                              "    actor Helper helper(\"h\")\n"
                              "    actor A twin(\"t\")\n"
                              "    actor scripts.other.Friend friend(\"f\")\n"
                              "}\n");
    Script* d = scriptOf("scripts/d.def");
    ASSERT_NE(d, nullptr);
    EXPECT_NE(theFactory.find("scripts/lib/helper.def", &parseActor), nullptr);
    EXPECT_NE(theFactory.find("scripts/other/friend.def", &parseActor), nullptr);
    EXPECT_EQ(d->nodePaths.length(), 4); // "me" from the base, then the three
}

TEST(ScriptLoad, NamesOfBasesAndDependencies)
{
    struct Case
    {
        const char* path;
        const char* source;
        const char* base;
    };
    const Case cases[] = {
        {"scripts/enemies/orc.def", "actor Orc extends Foo {\n}\n", "scripts/enemies/Foo"},
        {"scripts/enemies/orc.def", "actor Orc extends lib.Foo {\n}\n", "lib/Foo"},
        {"orc.def", "actor Orc extends Foo {\n}\n", "Foo"},
        {"scripts/orc.def", "actor Orc {\n}\n", "scripts/Actor"},
        {"scripts/Actor.def", "actor Actor {\n}\n", ""},
        {"scripts/thing.def", "class Thing {\n}\n", "scripts/Object"},
        {"scripts/Object.def", "class Object {\n}\n", ""},
        {"?actor Orc extends Foo {\n}\n", nullptr, "Foo"},
    };
    ScriptDisc disc;
    for (const Case& c : cases)
    {
        if (c.source)
            disc.add(c.path, c.source);
        DependencyRecord r(c.path);
        EXPECT_EQ(r.getFullSuperNameNoExt(), eString(c.base)) << c.path << " " << (c.source ? c.source : "");
    }
    EXPECT_EQ(DependencyRecord::appendScriptNameToBase("Foo", "a/b\\c\\orc.def"), eString("a/b\\c/Foo"));
    EXPECT_EQ(DependencyRecord::expandDottedName("a.b.C", "x/y.def"), eString("a/b/C"));
    EXPECT_EQ(DependencyRecord::expandDottedName("C", "x/y.def"), eString("x/C"));
}

#include "engine/scene/Node.h"
#include "engine/compiler/ExtType.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/StaticPool.h"

TEST(ScriptLoad, StaticPoolCompilesTheGlobalActorScripts)
{
    ScriptDisc disc;
    disc.add("scripts/hero.def", "actor Hero {\n    int _lives\n}\n");
    disc.add("scripts/menu.def", "actor Menu extends Hero {\n}\n");
    ASSERT_EQ(theStaticPool.numNodes(), 0);
    eNode* hero = nullptr;
    eNode* menu = nullptr;
    eNode* light = nullptr;
    theStaticPool.registerNode("hero", &Actor::_TypeInfo, "scripts/hero", &hero);
    theStaticPool.registerNode("a_menu", &Actor::_TypeInfo, "scripts/menu", &menu);
    theStaticPool.registerNode("sun", &eNode::_TypeInfo, nullptr, &light);
    theStaticPool.loadExtTypes();
    Script* heroScript = static_cast<Script*>(theFactory.find("scripts/hero.def", &parseActor));
    Script* menuScript = static_cast<Script*>(theFactory.find("scripts/menu.def", &parseActor));
    ASSERT_NE(heroScript, nullptr);
    ASSERT_NE(menuScript, nullptr);
    EXPECT_EQ(menuScript->superScript.get(), heroScript); // the shared base compiled once
    ExtType* t = theStaticPool.getNodeSlot(0).resolvedType;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->_name, eString("scripts/hero"));
    EXPECT_EQ(t->_script.get(), heroScript);
    ASSERT_NE(theStaticPool.getNodeSlot(2).resolvedType, nullptr);
    EXPECT_EQ(theStaticPool.getNodeSlot(2).resolvedType->_name, eString("eNode"));
    theStaticPool.unlinkExtTypes();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(theStaticPool.getNodeSlot(i).resolvedType, nullptr);
    // Freeing the compiler's types at level end unlinks them too.
    theStaticPool.postAddExternalFn();
    ASSERT_NE(theStaticPool.getNodeSlot(0).resolvedType, nullptr);
    ScriptDisc::reset();
    EXPECT_EQ(theStaticPool.getNodeSlot(0).resolvedType, nullptr);
    theStaticPool.clearNodes();
}

TEST(ScriptLoad, AStateThatCannotBeLeftStopsTheLoad)
{
    ScriptDisc disc;
    disc.add("scripts/stuck.def", "actor Stuck {\n    state Idle {\n    }\n    state Run {\n    }\n}\n");
    disc.add("scripts/free.def", "actor Free {\n    default state Idle {\n    }\n    state Run {\n    }\n}\n");
    const std::string report = FATAL_TEXT(factoryScript("scripts/stuck.def"));
    EXPECT_EQ(report.rfind("Possible deadlock in state 'Stuck'.\nFile: Stuck\n", 0), 0u) << report;
    EXPECT_NE(factoryScript("scripts/free.def").get(), nullptr);
}


// Compiled code as its listing and its script dump: a base with a gadget and
// a function, and a derived actor whose nested states inherit the gadget,
// declare their own and hold code of every kind the generator emits most.
TEST(ScriptLoad, CompiledScriptsListAsTheirGoldenText)
{
    ScriptDisc disc;
    disc.add("scripts/walker.def", "actor Walker {\n"
                                   "    int _steps\n"
                                   "    float _speed\n"
                                   "    gadget Timer clock\n"
                                   "    int pace(int n) { return n * 2 + _steps }\n"
                                   "    enter { _speed = 1.5 }\n"
                                   "}\n");
    disc.add("scripts/trotter.def", "actor Trotter extends Walker {\n"
                                    "    vec3f _at\n"
                                    "    update { _steps = pace(_steps) }\n"
                                    "    default state Calm {\n"
                                    "        gadget Timer wait\n"
                                    "        default state Grazing {\n"
                                    "            while (!wait.elapsed(10.0)) { yield }\n"
                                    "            shift Trotting[2]\n"
                                    "        }\n"
                                    "        state Trotting {\n"
                                    "            enter {\n"
                                    "                _at = vec3f(1.0, 2.0, _speed)\n"
                                    "                after (4.0) { _speed = _speed * 0.5 }\n"
                                    "            }\n"
                                    "            if (_steps > 3) { shift Grazing } else { _steps++ }\n"
                                    "        }\n"
                                    "    }\n"
                                    "}\n");
    eArray<eString> paths;
    paths.add("scripts/trotter.def");
    compileMultiple(paths, [] {}, "golden");
    Script* walker = scriptOf("scripts/walker.def");
    Script* trotter = scriptOf("scripts/trotter.def");
    ASSERT_NE(walker, nullptr);
    ASSERT_NE(trotter, nullptr);

    Fnct* pace = nullptr;
    for (const eRef<Fnct>& f : walker->functions)
        if (f && f->name == "pace")
            pace = f.get();
    ASSERT_NE(pace, nullptr);
    std::ostringstream listing;
    pace->dump(walker, walker, listing, 0, false);
    EXPECT_EQ(listing.str(), goldenText("compiled_listing.txt", listing.str()));

    std::ostringstream dump;
    dumpScript(trotter, dump);
    EXPECT_EQ(dump.str(), goldenText("compiled_script_dump.txt", dump.str()));
}

// States a derived script takes over from its base keep their shifts: the
// base's code names its targets by the entries of its states' tables, in the
// derived script as well, whether the state is left as it is (B) or given a
// block of its own that adds a shift of its own (C).
TEST(ScriptLoad, InheritedStatesShiftInTheDerivedScript)
{
    ScriptDisc disc;
    disc.add("scripts/a.def", "actor A {\n"
                              "    int _fast\n"
                              "    int _slow\n"
                              "    default state Slow {\n"
                              "        gadget Timer wait\n"
                              "        enter { _slow = _slow + 1 }\n"
                              "        while (!wait.elapsed(2.0)) { yield }\n"
                              "        shift Fast\n"
                              "    }\n"
                              "    state Fast {\n"
                              "        gadget Timer wait\n"
                              "        enter { _fast = _fast + 1 }\n"
                              "        while (!wait.elapsed(2.0)) { yield }\n"
                              "        shift Slow\n"
                              "    }\n"
                              "    state Stop {\n"
                              "    }\n"
                              "}\n");
    disc.add("scripts/b.def", "actor B extends A {\n    int _b\n}\n");
    disc.add("scripts/c.def", "actor C extends A {\n"
                              "    overridden state Fast {\n"
                              "        enter {\n"
                              "            _fast = _fast + 10\n"
                              "            if (_fast > 15) { shift Stop }\n"
                              "        }\n"
                              "    }\n"
                              "}\n");
    struct Case
    {
        const char* path;
        int fast, slow; // after 13 steps of 1/60 s
        const char* leaf;
    };
    const Case cases[] = {
        // C compiles with its base; B copies the compiled base.
        {"scripts/c.def", 20, 2, "Stop"},
        {"scripts/b.def", 2, 2, "Fast"},
        {"scripts/a.def", 2, 2, "Fast"},
    };
    for (const Case& k : cases)
    {
        eRef<eScene> scene = new eScene();
        eScene* previous = eScene::current();
        scene->setAsCurrent();
        eRef<Actor> a = factoryActor(k.path);
        ASSERT_TRUE(a) << k.path;
        scene->attachChild(a.get(), -1);
        testing::internal::CaptureStdout();
        const std::string fatal = FATAL_TEXT({
            a->begin();
            scene->restart(nullptr);
            a->launch();
            float t = 0.0f;
            for (int i = 0; i < 13; ++i)
            {
                t += 0.5f;
                scene->update(0.5f, t);
            }
        });
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(fatal, "<no fatal error>") << k.path;
        const Script* s = a->getScript();
        EXPECT_EQ(a->fields[s->fields[s->findField("_fast")].firstCell].i, k.fast) << k.path;
        EXPECT_EQ(a->fields[s->fields[s->findField("_slow")].firstCell].i, k.slow) << k.path;
        EXPECT_STREQ(a->activeStates[a->activeStateCount - 1]->name.c_str(), k.leaf) << k.path;
        a->end();
        scene->detachChild(a.get());
        eScene::currentScene = previous;
    }
}
