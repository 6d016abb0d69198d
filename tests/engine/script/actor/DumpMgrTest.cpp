// Dump masks from options, the switches they set on actors, the animation
// dumpers they make and remove, an actor's dump and the actor listing.
#include "engine/script/support/ScriptAsm.h"
#include "engine/core/String2.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/DumpMgr.h"
#include "support/TestSupport.h"

#include <sstream>
#include <string>

namespace {
// Flattens a set into "KIND:pattern " entries in stored order, each with a trailing space, so one
// string comparison checks the number, order, kind and text of the masks.
std::string kinds(const eDumpMaskSet& s)
{
    std::string r;
    for (const eDumpMask& m : s.masks)
        r += std::string(theDumpMaskAsString[m.kind]) + ":" + m.pattern.c_str() + " ";
    return r;
}
} // namespace

TEST(DumpMasks, ParsingAndMatching)
{
    eDumpMaskSet set;
    testing::internal::CaptureStderr();
    // Items are split at ';', trimmed and lowercased, and empty ones are dropped. Quotes on both
    // sides give an actor name, an item with ".def" a script path that gains a leading '*',
    // anything else a class name. The lone quote at the end has no partner, so it stays a class
    // name.
    set.reparse(" Rivuz* ; \"hero\";levels/*.def;; \" ");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(kinds(set), "CLASS_NAME:rivuz* ACTOR_NAME:hero SCRIPT_NAME:*levels/*.def CLASS_NAME:\" ");
    EXPECT_EQ(said, "CLASS_NAME: 'rivuz*'\nACTOR_NAME: 'hero'\nSCRIPT_NAME: '*levels/*.def'\nCLASS_NAME: '\"'\n");

    eRef<Script> base = new Script(), script = new Script();
    base->name = "RivuzBase";
    base->sourceName = "scripts/base.def";
    script->name = "Horse";
    script->sourceName = "data/levels/horse.def";
    // The base script lets "rivuz*" and "base.def" match an actor whose own script is Horse.
    script->superScript = base;
    eRef<Actor> a = new Actor();
    a->setName("Hero");
    a->setScript(script);
    struct Case
    {
        const char* masks;
        bool match;
    } cases[] = {
        {"\"hero\"", true},   {"\"her\"", false},     {"rivuz*", true},       {"horse", true},
        {"h?rse", true},      {"levels/*.def", true}, {"base.def", true},     {"other.def", false},
        {"pony;\"x\"", false}, {"", false},
    };
    // Parsing echoes each mask to stderr; the capture keeps that out of the test output.
    testing::internal::CaptureStderr();
    for (const Case& c : cases)
    {
        eDumpMaskSet s;
        s.reparse(c.masks);
        EXPECT_EQ(s.match(a), c.match) << c.masks;
    }
    testing::internal::GetCapturedStderr();

    eDumpMgr mgr;
    // Names after the colon are messages to hide, compared whole and without regard to case:
    // "touch" hides "TOUCH" but not "untouch".
    mgr.setMDMask("horse:tick;Touch");
    EXPECT_EQ(kinds(mgr.messageMasks), "CLASS_NAME:horse ");
    EXPECT_FALSE(mgr.canShowMDMessage("TOUCH"));
    EXPECT_TRUE(mgr.canShowMDMessage("untouch"));
    // A mask without a colon drops the earlier message list, so "touch" shows again.
    mgr.setMDMask("horse");
    EXPECT_TRUE(mgr.canShowMDMessage("touch"));
}

TEST(DumpMasks, SwitchesDumpersAndListing)
{
    eRef<eScene> scene = new eScene;
    eRef<Script> script = new Script();
    script->name = "Horse";
    script->sourceName = "levels/horse.def";
    script->addField("speed", stdExtType(T_FLOAT), Script::FIELD_EDITABLE, 0);
    eRef<Actor> actors[4];
    for (int i = 0; i < 4; ++i)
    {
        actors[i] = new Actor();
        actors[i]->setName(i == 3 ? "hero" : "horse");
        actors[i]->scriptPath = i == 3 ? "levels/hero.def" : "levels/horse.def?speed=2";
        actors[i]->setScript(script);
        scene->attachChild(actors[i], -1);
        actors[i]->begin();
    }
    testing::internal::CaptureStderr();
    EXPECT_TRUE(theDumpMgr.parseOption("-ad=horse"));
    EXPECT_TRUE(theDumpMgr.parseOption("-sd=\"hero\""));
    theDumpMgr.beginAll(scene);
    // Four, not three: "horse" is a class mask, and the actor named hero runs the Horse script
    // too.
    EXPECT_EQ(theDumpMgr.animDumpers.length(), 4);
    EXPECT_TRUE(actors[3]->actorFlags & Actor::DUMP_STATES);
    EXPECT_FALSE(actors[0]->actorFlags & Actor::DUMP_STATES);
    // Narrowed to one actor: exactly the others' dumpers go.
    theDumpMgr.setADMask("\"hero\"");
    theDumpMgr.retraverseScene();
    ASSERT_EQ(theDumpMgr.animDumpers.length(), 1);
    EXPECT_EQ(theDumpMgr.animDumpers[0]->getActor(), actors[3].get());
    EXPECT_FALSE(actors[0]->actorFlags & Actor::DUMP_ANIM);

    dumpTheActors();
    const std::string listing = testing::internal::GetCapturedStderr();
    EXPECT_NE(listing.find("theActors.length() = 4\n"), std::string::npos) << listing;
    // Editable values cut, paths in standard form, equal lines counted.
    EXPECT_NE(listing.find("  1 x                |     - levels\\hero.def\n  3 x                |     - levels\\horse.def\n"),
              std::string::npos)
        << listing;

    std::ostringstream out;
    // These switches are static, shared by all actors, hence set back after the dump.
    Actor::_IsDumpSubtreeEnabled = false;
    Actor::_IsDumpScriptEnabled = true;
    actors[3]->dump(out, 2);
    // rfind from position 0 tests for a prefix, so whatever follows the active path is left open.
    // The 2 passed to dump is the indent of the first line.
    EXPECT_EQ(out.str().rfind("  & Actor[Actor]: hero, script: levels/hero.def\n"
                              "     ---- dump subtree is disabled ----  \n    activePath( 1 item(s) ): Horse\n\n",
                              0),
              0u)
        << out.str();
    Actor::_IsDumpSubtreeEnabled = true;
    Actor::_IsDumpScriptEnabled = false;

    // The manager is global and outlives this test; masks and root are cleared so that later tests
    // don't inherit them.
    theDumpMgr.endAll();
    EXPECT_EQ(theDumpMgr.animDumpers.length(), 0);
    theDumpMgr.setADMask("");
    theDumpMgr.setSDMask("");
    theDumpMgr.root = nullptr;
    for (eRef<Actor>& a : actors)
        a->end();
}
