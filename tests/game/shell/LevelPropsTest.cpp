// Level property stores on a small disc: which store each actor's script
// chain asks for, stores shared by a class and by a level, a file per
// instance, missing files, wrong roots, gadgets that keep their saved
// values, and actor names that would leave the script's folder.
#include "SaveSupport.h"

#include "engine/core/FS.h"
#include "game/shell/LevelProps.h"
#include "game/shell/NgDiagramGadget.h"
#include "platform/disc/disc.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Property.h"
#include "engine/script/classes/Script.h"

#include <cctype>
#include <string>
#include <vector>

namespace
{
// A gadget whose values come from the save game.
struct SavedGadget : eNgDiagramGadget
{
    // Loading a property file has to pass over a gadget that answers true here, which the tests
    // see by its _file staying as it was.
    bool isPersistentToSavegame() override { return true; }
};

// Gives each test an empty disc folder and an empty global actor list. A test builds scripts and
// actors with the helpers below, writes property files with put, runs load and then reads the
// gadgets' fields.
struct LevelPropsTest : ::testing::Test
{
    // Read while the fixture is constructed, before SetUp points the disc at the temporary folder,
    // so TearDown can put the old root back.
    std::string savedRoot = discGetRoot();
    std::string media;
    std::vector<eRef<Actor>> actors;
    eArray<Actor*> keptActors;

    void SetUp() override
    {
        const std::string disc = makeTempDir("levelprops");
        media = disc + "/media";
        makeFolders(media);
        discSetRoot(disc.c_str());
        eFS::shutdown();
        // Actors that already exist are set aside, since the stores are collected from the global
        // list and theirs would show up among the expected ones.
        keptActors = Actor::theActors;
        Actor::theActors.empty();
    }
    void TearDown() override
    {
        // The global list holds bare pointers to this test's actors, so it is put back before
        // clear drops the references that keep them.
        Actor::theActors = keptActors;
        actors.clear();
        eFS::shutdown();
        discSetRoot(savedRoot.c_str());
    }
    // The disc keeps its names in lower case.
    void put(std::string path, const std::string& text)
    {
        // The cast matters because tolower is undefined for a negative char.
        for (char& c : path)
            c = char(std::tolower((unsigned char)c));
        // A failed assertion leaves only this helper; the test itself runs on.
        ASSERT_TRUE(writeTestFile(media + "/" + path, text));
    }

    // Builds a script with an optional parent. A null store adds no property at all, so what such
    // a script uses must come from its parents, which is different from giving it an unknown word.
    eRef<Script> script(const char* source, const char* store, Script* base = nullptr)
    {
        eRef<Script> s = new Script();
        s->sourceName = source;
        s->superScript = base;
        if (store)
        {
            // Property names and string values are both held as indices into the script string
            // table, so each text is added there first.
            Property* p = new Property(short(Script::addString("propertyStore")));
            p->setStringValue(Script::addString(store));
            s->addProp(p);
        }
        return s;
    }
    // An actor of the script with two gadgets, "flow" and "saved".
    Actor* actor(const char* name, Script* s)
    {
        // The gadgets' order is relied on below: flow() casts entry 0 and saved() entry 1 without
        // checking the type. Anything added must go after them.
        eRef<Actor> a = new Actor();
        a->setName(name);
        a->script = s;
        eRef<Gadget> flow = new eNgDiagramGadget();
        flow->setName("flow");
        eRef<Gadget> saved = new SavedGadget();
        saved->setName("saved");
        a->gadgets.add(flow);
        a->gadgets.add(saved);
        // This reference keeps the actor alive until TearDown; the global list gets only the
        // pointer. The order of calls to actor() is also the order in which stores are found.
        actors.push_back(a);
        Actor::theActors.add(a.get());
        return a.get();
    }
    static eNgDiagramGadget* flow(Actor* a) { return static_cast<eNgDiagramGadget*>(a->gadgets[0].get()); }
    static eNgDiagramGadget* saved(Actor* a) { return static_cast<eNgDiagramGadget*>(a->gadgets[1].get()); }

    int load(const char* level, std::string* printed = nullptr)
    {
        // Begins at -1, which is neither of the results the tests expect, 1 for a finished load
        // and 0 for one that was ended.
        int result = -1;
        std::string out = printedBy([&] { result = levelProps_load(level); });
        if (printed)
            *printed = out;
        return result;
    }
};

// Writes one gadget element setting _file and _timeScale. The text goes in unescaped, so names
// must not hold quotes or angle brackets.
std::string gadget(const char* name, const char* file, const char* scale = "2.5")
{
    return std::string("<g name=\"") + name + "\"><property name=\"_file\" type=\"string\" value=\"" + file +
           "\"/><property name=\"_timeScale\" type=\"float\" value=\"" + scale + "\"/></g>";
}
} // namespace

TEST_F(LevelPropsTest, StoresFollowTheScriptChain)
{
    // With "class" the store is named after the script that declares it, so both Horse actors
    // share Animal's. With "subclass" it is named after the actor's own script: Pony, not Base.
    eRef<Script> base = script("scripts\\demo\\Animal.def", "class");
    eRef<Script> horse = script("scripts\\demo\\Horse.def", nullptr, base.get());
    // With "instance" each actor has a file of its own, the script's name followed by an
    // underscore and the actor's name: Keeper_k1 and Keeper_k2.
    eRef<Script> single = script("scripts\\demo\\Keeper.def", "instance");
    eRef<Script> sub = script("scripts\\demo\\Pony.def", nullptr, script("scripts\\demo\\Base.def", "subclass").get());
    // The word is matched without regard to case, and two unrelated scripts that both say "level"
    // share the level's single store.
    eRef<Script> levelA = script("scripts\\demo\\Bell.def", "Level");
    eRef<Script> levelB = script("scripts\\demo\\Star.def", "LEVEL");
    // An inline script has no file to name a store after, so the nearest parent with one, Gate,
    // lends its name.
    eRef<Script> inlined = script("?inline source", nullptr, script("scripts\\demo\\Gate.def", "subclass").get());
    eRef<Script> none = script("scripts\\demo\\Rock.def", nullptr);
    eRef<Script> odd = script("scripts\\demo\\Odd.def", "everywhere");
    actor("h1", horse.get());
    actor("h2", horse.get());
    actor("k1", single.get());
    actor("k2", single.get());
    actor("p1", sub.get());
    actor("b1", levelA.get());
    actor("s1", levelB.get());
    actor("g1", inlined.get());
    actor("r1", none.get());
    actor("o1", odd.get());

    eArray<eRef<ePropertyStoreDesc>> stores;
    std::string printed = printedBy([&] { levelProps_collectStores(stores, "levels/demo1"); });
    // An unknown word is reported with the actor's name and adds no store, so the actor goes
    // without one, just like r1 whose script names none.
    EXPECT_NE(printed.find("Unknown misc.propertyStore = 'everywhere' in actor 'o1'.\nUse one of the following: "
                           "level, instance, class, subclass."),
              std::string::npos)
        << printed;
    struct Expected
    {
        const char* file;
        bool level;
        std::vector<std::string> actors;
    } expected[] = {
        {"scripts\\demo\\Animal.exaprops", false, {"h1", "h2"}},
        {"scripts\\demo\\Keeper_k1.exaprops", false, {"k1"}},
        {"scripts\\demo\\Keeper_k2.exaprops", false, {"k2"}},
        {"scripts\\demo\\Pony.exaprops", false, {"p1"}},
        {"levels/demo1\\levelProps.exlprops", true, {"b1", "s1"}},
        {"scripts\\demo\\Gate.exaprops", false, {"g1"}},
    };
    // Asserted rather than expected, since the loop indexes the expected table by the store's
    // position. Stores stand in the order in which their first actor was made.
    ASSERT_EQ(stores.count, int(std::size(expected)));
    for (int i = 0; i < stores.count; ++i)
    {
        SCOPED_TRACE(expected[i].file);
        EXPECT_STREQ(stores[i]->_fileName.c_str(), expected[i].file);
        EXPECT_EQ(stores[i]->_isLevelStore, expected[i].level ? 1 : 0);
        std::vector<std::string> names;
        for (int k = 0; k < stores[i]->_actors.count; ++k)
            names.push_back(stores[i]->_actors[k]->getName().c_str());
        EXPECT_EQ(names, expected[i].actors);
    }
    // The lookup behind the file names gives the path without its extension.
    EXPECT_STREQ(getStoreNameFromScript(inlined.get(), "").c_str(), "scripts\\demo\\Gate");
}

TEST_F(LevelPropsTest, FilesLoadIntoTheNamedGadgets)
{
    eRef<Script> cls = script("scripts/demo/Animal.def", "class");
    eRef<Script> lvl = script("scripts/demo/Bell.def", "level");
    eRef<Script> inst = script("scripts/demo/Keeper.def", "instance");
    Actor* h1 = actor("h1", cls.get());
    Actor* h2 = actor("h2", cls.get());
    Actor* b1 = actor("b1", lvl.get());
    Actor* b2 = actor("b2", lvl.get());
    Actor* k1 = actor("k1", inst.get());
    // Set before the load, so a value that was kept can be told from one never written.
    saved(h1)->_file = "kept.vfd";
    // Three entries for two gadgets: "flow" is taken, "saved" is passed over because it belongs to
    // the save game, and "nothing" matches no gadget without failing the load.
    put("scripts/demo/Animal.exaprops",
        "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<actorProps>" + gadget("flow", "class.vfd") +
            gadget("saved", "file.vfd") + gadget("nothing", "x.vfd") + "</actorProps>");
    // The entry for "gone" has no actor and is passed over as well. b1 has no entry, so its gadget
    // must stay empty although b2 shares the same store.
    put("levels/demo1/levelProps.exlprops",
        "<levelProps><actorProps name=\"b2\">" + gadget("flow", "b2.vfd", "0.5") +
            "</actorProps><actorProps name=\"gone\">" + gadget("flow", "gone.vfd") + "</actorProps></levelProps>");
    std::string printed;
    // Neither of the Keeper actors has a file, yet the load succeeds: a missing store is only an
    // INFO line.
    EXPECT_EQ(load("levels/demo1", &printed), 1);
    EXPECT_NE(printed.find("Loading exprops file scripts/demo/Animal.exaprops\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("INFO: scripts/demo/Keeper_k1.exaprops not found. Using default properties...\n"),
              std::string::npos)
        << printed;
    // Both actors of the class read the one file; the saved gadget keeps
    // its value.
    for (Actor* a : {h1, h2})
    {
        EXPECT_STREQ(flow(a)->_file.c_str(), "class.vfd");
        EXPECT_EQ(flow(a)->_timeScale, 2.5f);
    }
    EXPECT_STREQ(saved(h1)->_file.c_str(), "kept.vfd");
    EXPECT_STREQ(flow(b2)->_file.c_str(), "b2.vfd");
    EXPECT_EQ(flow(b2)->_timeScale, 0.5f);
    EXPECT_TRUE(flow(b1)->_file.isEmpty());
    EXPECT_TRUE(flow(k1)->_file.isEmpty());

    // Loading again with the file now present fills the same actor, so the earlier miss is not
    // remembered.
    put("scripts/demo/Keeper_k1.exaprops", "<actorProps>" + gadget("flow", "k1.vfd") + "</actorProps>");
    EXPECT_EQ(load("levels/demo1"), 1);
    EXPECT_STREQ(flow(k1)->_file.c_str(), "k1.vfd");
}

TEST_F(LevelPropsTest, WrongElementsEndTheLoad)
{
    eRef<Script> lvl = script("scripts/demo/Bell.def", "level");
    eRef<Script> cls = script("scripts/demo/Animal.def", "class");
    // The order counts: b1 is made first, which puts the level's store ahead of the class store
    // that h1 asks for.
    Actor* b1 = actor("b1", lvl.get());
    Actor* h1 = actor("h1", cls.get());
    put("scripts/demo/Animal.exaprops", "<actorProps>" + gadget("flow", "class.vfd") + "</actorProps>");
    // One wrong element at each depth: the root, an actor's entry and a gadget's property.
    struct Case
    {
        std::string level;
        const char* message;
    } cases[] = {
        {"<x/>", "FATAL: Tag 'levelProps' expected. Found 'x'."},
        {"<levelProps><actor name=\"b1\"/></levelProps>", "FATAL: Tag 'actorProps' expected. Found 'actor'."},
        {"<levelProps><actorProps name=\"b1\"><g name=\"flow\"><p/></g></actorProps></levelProps>",
         "FATAL: Tag 'property' expected. Found 'p'."},
    };
    for (const Case& c : cases)
    {
        put("levels/demo1/levelProps.exlprops", c.level);
        // Emptied each round, so a class store read after the failed one would show up as
        // "class.vfd".
        flow(h1)->_file = "";
        std::string printed;
        EXPECT_EQ(load("levels/demo1", &printed), 0) << c.level;
        EXPECT_NE(printed.find(c.message), std::string::npos) << c.level << "\n" << printed;
        // The class store comes after the level's and is not read.
        EXPECT_TRUE(flow(h1)->_file.isEmpty()) << c.level;
    }
    (void)b1;
    // A document without an element is passed over.
    put("levels/demo1/levelProps.exlprops", "");
    // The level's file is now empty, and the load goes on to the class store, unlike after a wrong
    // root.
    EXPECT_EQ(load("levels/demo1"), 1);
    EXPECT_STREQ(flow(h1)->_file.c_str(), "class.vfd");
    // A class store must have actorProps as its root; the root of a level store is refused here
    // and ends the load too.
    put("scripts/demo/Animal.exaprops", "<levelProps/>");
    std::string printed;
    EXPECT_EQ(load("levels/demo1", &printed), 0);
    EXPECT_NE(printed.find("FATAL: Tag 'actorProps' expected. Found 'levelProps'."), std::string::npos) << printed;
}

TEST_F(LevelPropsTest, InstanceNamesStayInTheScriptFolder)
{
    eRef<Script> inst = script("scripts/demo/Keeper.def", "instance");
    put("scripts/secret.exaprops", "<actorProps>" + gadget("flow", "stolen.vfd") + "</actorProps>");
    put("scripts/demo/Keeper_ok.exaprops", "<actorProps>" + gadget("flow", "ok.vfd") + "</actorProps>");
    // Steps to a parent folder, both kinds of slash and an empty name are all refused, because the
    // name becomes part of the file's path.
    Actor* bad[] = {actor("../../secret", inst.get()), actor("..", inst.get()), actor("a/b", inst.get()),
                    actor("a\\b", inst.get()), actor("", inst.get())};
    // Made last, so its values show that the load went on past the five refused names.
    Actor* ok = actor("ok", inst.get());
    std::string printed;
    // A refused name is reported but does not fail the load.
    EXPECT_EQ(load("levels/demo1", &printed), 1);
    for (Actor* a : bad)
        EXPECT_TRUE(flow(a)->_file.isEmpty()) << a->getName().c_str();
    EXPECT_NE(printed.find("Actor name '../../secret' cannot name a property file"), std::string::npos) << printed;
    EXPECT_STREQ(flow(ok)->_file.c_str(), "ok.vfd");
}

// A diagram a property file names is read while the level loads, so the
// level's first update starts it from what was read, with nothing taken
// from the disc in play; a diagram that cannot be made, or a name the disc
// does not know, neither fails the property file nor stops the stores after
// it: each is reported when its gadget starts. A name set once the level
// runs is read then, and reported as such.
TEST_F(LevelPropsTest, DiagramsAreReadWhileTheLevelLoads)
{
    // A small diagram with a visible effect: the starter, object 0, fires _onStart into the start
    // input of object 1, which logs "lit". The log line proves that the diagram ran.
    const std::string lamp = "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<interaction><objects>"
                             "<object type=\"eNgStarter\"/><object type=\"eNgLog\"><property name=\"_text\" "
                             "type=\"string\" value=\"lit\"/></object></objects><events><event "
                             "sourceObjectIdx=\"0\" sourceOutput=\"_onStart\" targetObjectIdx=\"1\" "
                             "targetInput=\"start\"/></events></interaction>\n";
    put("levels/demo1/lamp.vfd", lamp);
    put("levels/demo1/late.vfd", lamp);
    // Breaks off after the opening tags, so the reader finds no events element.
    put("levels/demo1/bad.vfd", "<interaction><objects>");
    eRef<Script> lvl = script("scripts/demo/Bell.def", "level");
    eRef<Script> cls = script("scripts/demo/Animal.def", "class");
    Actor* good = actor("good", lvl.get());
    Actor* bad = actor("bad", lvl.get());
    Actor* gone = actor("gone", lvl.get());
    // Its class store comes after the level's, so this actor shows that the stores behind the bad
    // and the missing diagram were still read.
    Actor* after = actor("after", cls.get());
    put("levels/demo1/levelProps.exlprops",
        "<levelProps><actorProps name=\"good\">" + gadget("flow", "levels/demo1/lamp.vfd") +
            "</actorProps><actorProps name=\"bad\">" + gadget("flow", "levels/demo1/bad.vfd") +
            "</actorProps><actorProps name=\"gone\">" + gadget("flow", "levels/demo1/gone.vfd") +
            "</actorProps></levelProps>");
    put("scripts/demo/Animal.exaprops", "<actorProps>" + gadget("flow", "levels/demo1/lamp.vfd") + "</actorProps>");

    // Marks the time in which files may be read without being reported; after endLoad a read
    // prints a line ending in "in RUNTIME."
    eFS::startLoad();
    std::string printed;
    EXPECT_EQ(load("levels/demo1", &printed), 1) << printed;
    eFS::endLoad();
    // The broken and the missing diagram must stay quiet here; their messages are expected from
    // update below.
    EXPECT_EQ(printed.find("FATAL"), std::string::npos) << printed;
    // What was read is all the first update needs.
    std::filesystem::remove(media + "/levels/demo1/lamp.vfd");

    struct Case
    {
        Actor* actor;
        int loaded;
        const char* says;
    } cases[] = {
        {good, 1, "eNgLog::start(): \"lit\""},
        {after, 1, "eNgLog::start(): \"lit\""},
        {bad, 0, "FATAL: Tag 'events' expected. Found '<null>'."},
        {gone, 0, "FATAL: flow diagram 'levels/demo1/gone.vfd' not found."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.actor->getName().c_str());
        // The first update starts the diagram, so both its log line and any error kept from the
        // load come out here.
        const std::string said = printedBy([&] { flow(c.actor)->update(nullptr); });
        EXPECT_EQ(flow(c.actor)->getStatus("isLoaded", nullptr), c.loaded);
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        // A runtime read would print this text. For the lamp it could not succeed either, as its
        // file has been removed.
        EXPECT_EQ(said.find(" in RUNTIME."), std::string::npos) << said;
    }

    // A changed name is noticed at the next update, which reads the new file from the disc and
    // says so.
    flow(good)->_file = "levels/demo1/late.vfd";
    const std::string said = printedBy([&] { flow(good)->update(nullptr); });
    EXPECT_NE(said.find("Loading file 'levels/demo1/late.vfd' in RUNTIME.\n"), std::string::npos) << said;
    EXPECT_EQ(flow(good)->getStatus("isLoaded", nullptr), 1);
    // Goes back to the loading state that endLoad left, since eFS is shared with the tests that
    // follow.
    eFS::startLoad();
}
