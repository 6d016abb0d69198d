// The scene dump: the whole text of a written scene against a golden text,
// the layout rules, and the record items node by node.
#include "engine/core/EventSys.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/Quat.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Light.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/XRef.h"
#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"
#include "game/tools/SceneDumper.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace
{
// The name has 31 characters, and the class table must print it whole, with its count following
// directly and no padding between.
class eAVeryLongNodeClassNameForDumps : public eNode
{
    E_TYPE(eAVeryLongNodeClassNameForDumps)
public:
    eAVeryLongNodeClassNameForDumps() = default;
};
E_TYPE_IMPL(eAVeryLongNodeClassNameForDumps, eNode, 0x7E57D001, TYPE_CLASS, nullptr, nullptr, 0)

// Enabled, visible, drawn in the first pass with its companion flag, not
// updatable, a sphere of radius 1.
void plain(eNode* n, const char* name)
{
    n->setName(name);
    // Assigned, not or-ed, so calling this again on a used node clears whatever flags a previous
    // case left. The mask and alpha are not reset.
    n->flags = eNode::ENABLED | eNode::VISIBLE | eNode::D1 | eNode::HAS_DRAW_PASS;
    n->setSphBound(eSphere(ePoint3(0.0f), 1.0f));
}

std::string dumpOf(eNode* root)
{
    std::ostringstream os;
    dumpScene(root, os);
    return os.str();
}

// The "created:" line holds the time of the dump.
std::string withoutTimestamp(std::string text)
{
    // The label takes 9 characters and the time after it a fixed 24, so the line's end stays in
    // place. Text without the label comes back unchanged.
    const size_t at = text.find("created: ");
    if (at != std::string::npos)
        text.replace(at + 9, 24, "<time>");
    return text;
}

std::string readText(const std::string& path)
{
    // Binary mode keeps line ends as they are stored, since the comparison is byte for byte. A
    // file that cannot be opened reads as an empty string, which then fails against the dump.
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Every key the dump reads, off for the test, restored after.
struct KeysOff
{
    int saved[5];
    const char keys[5] = {'A', 'v', 'g', 'J', ':'};
    KeysOff()
    {
        for (int i = 0; i < 5; ++i)
        {
            // The count itself is saved, not just on or off, and must be read before the next line
            // zeroes it.
            saved[i] = egetKeyToggleCount(keys[i]);
            esetKeyToggleCount(keys[i], 0);
        }
        esetKeyToggleCount('"', 0);
    }
    // Runs however the test ends, and also undoes the 'g' that a test switches on for itself.
    ~KeysOff()
    {
        for (int i = 0; i < 5; ++i)
            esetKeyToggleCount(keys[i], saved[i]);
    }
};
} // namespace

// A level as the archive writer leaves it: an environment with a light, a
// one-child group, a disabled group, a proxy, a long class name.
TEST(SceneDump, WrittenSceneMatchesTheGoldenText)
{
    KeysOff keys;
    eScene* before = eScene::current();
    eRef<eScene> written = new eScene();
    written->sourceName = "levels\\dump\\dump.max";
    // The two line ends in a row come out as one: the dump drops the blank line between and
    // indents both remaining lines by four.
    written->auxName = "first line\r\n\r\nsecond line";
    // Set explicitly, like the light's colours below, so the golden text does not hang on default
    // values.
    written->backgroundColor[0] = written->backgroundColor[1] = written->backgroundColor[2] = 0.0f;
    eEnvironment* env = new eEnvironment(eString("global_env"));
    env->attachTo(written, -1);
    eDirectionalLight* sun = new eDirectionalLight(eString("sun"), env);
    sun->diffuse = ePoint4(1.0f, 1.0f, 1.0f, 1.0f);
    sun->ambient = ePoint4(0.0f, 0.0f, 0.0f, 1.0f);
    sun->specular = ePoint4(0.0f, 0.0f, 0.0f, 1.0f);
    sun->direction = ePoint3(0.0f, 0.0f, -1.0f);
    env->addLight(sun);
    eGroup* one = new eGroup(eString("one"), env);
    new eGroup(eString("only"), one);
    eGroup* off = new eGroup(eString("off"), env);
    // Sits below a disabled group, whose children the dump leaves out; the test later checks that
    // this name is absent.
    new eGroup(eString("hidden below"), off);
    off->setEnable(false);
    eProxy* tree = new eProxy();
    tree->setName("tree01");
    tree->setTargetName("objects\\tree");
    tree->attachTo(env, -1);
    eNode* longName = new eAVeryLongNodeClassNameForDumps();
    longName->setName("long");
    longName->attachTo(env, -1);

    // The dump runs on the scene read back from the archive, not on the one built above, so the
    // text also covers what saving and loading preserve.
    eRef<eScene> scene = loadRootAs<eScene>(saveRoot(written, eScene::AR_VERSION_CURRENT), eScene::AR_VERSION_MINIMAL,
                                            eScene::AR_VERSION_CURRENT);
    written = nullptr;
    // The shared sub-scenes' manager is made at run time, never archived.
    eRef<eXRefManager> xrefs = new eXRefManager();
    xrefs->setName("xrefs");
    xrefs->attachTo(scene, -1);

    const std::string text = withoutTimestamp(dumpOf(scene));
    const std::string golden = sourceDir() + "/tests/game/tools/data/scene_dump.txt";
    // With this variable set, the fresh dump replaces the golden file just before it is read back,
    // so the comparison then proves nothing and the new file has to be checked by eye.
    if (std::getenv("ENGINE_WRITE_GOLDEN"))
        writeTestFile(golden, text);
    EXPECT_EQ(text, readText(golden));

    // Layout rules the golden text holds.
    EXPECT_NE(text.find("\n/*\n    first line\n    second line\n*/\n"), std::string::npos);
    EXPECT_NE(text.find("  total:"), std::string::npos);
    EXPECT_NE(text.find("    0 rejected"), std::string::npos); // "total" rejects nothing
    EXPECT_NE(text.find("eAVeryLongNodeClassNameForDumps - 1\n"), std::string::npos);
    // The separator ends in a space: 3 characters, 77 dashes and 4 more make the 84 checked next.
    EXPECT_NE(text.find("\n// " + std::string(77, '-') + " // \n"), std::string::npos);
    EXPECT_EQ(std::string(kDumpSeparator).size(), 84u);
    EXPECT_EQ(text.find("hidden below"), std::string::npos);
    xrefs->detach();
    eScene::currentScene = before;
}

TEST(SceneDump, HeaderStatisticsAndClassTableOnlyForAScene)
{
    KeysOff keys;
    eRef<eGroup> g = new eGroup();
    plain(g, "root");
    eNode* leaf = new eNode();
    plain(leaf, "leaf");
    leaf->attachTo(g, -1);
    // A root that is not a scene gets neither header nor tables, just the records, each level
    // indented by four.
    EXPECT_EQ(dumpOf(g), "eGroup \"root\"\n    eNode \"leaf\"\n");

    // An empty description is one empty line; a group with no children
    // writes nothing below its record.
    eScene* before = eScene::current();
    eRef<eScene> s = new eScene();
    const std::string text = dumpOf(s);
    // Searching backwards from position 0 can only match at the very start, so this is a test for
    // a prefix.
    EXPECT_EQ(text.rfind(".esd.\n\ncreated: ", 0), 0u) << text;
    EXPECT_NE(text.find("\noptions: lightingConnections dumpActions\nsource:  \"\"\n\n/*\n\n*/\n"), std::string::npos)
        << text;
    eScene::currentScene = before;
}

TEST(SceneDump, RecordItems)
{
    KeysOff keys;
    // Writes only what follows the class name, hence the leading space in the expected texts. A
    // new dumper is made per call and 'g' is read each time, so a later toggle takes effect at
    // once.
    auto record = [](eNode* n) {
        std::ostringstream os;
        eSceneDumper d(os);
        d.dumpTransformations = eisKeyToggled('g');
        d.writeNodeInfo(os, n);
        return os.str();
    };
    eRef<eNode> n = new eNode();
    plain(n, "n");
    EXPECT_EQ(record(n), " \"n\"\n");

    const struct
    {
        // Bits to add to and take from the plain flags. The plain state itself prints nothing, so
        // each text shows just the departures from it, in the dumper's fixed order.
        unsigned int set, clear;
        const char* text;
    } flagCases[] = {
        {eNode::D3, 0, " \"n\", D1H\n"},
        {0, eNode::D1 | eNode::HAS_DRAW_PASS, " \"n\", D0\n"},
        {eNode::D2, eNode::D1 | eNode::HAS_DRAW_PASS, " \"n\", D2, !DA\n"},
        {eNode::UPDATABLE, eNode::ENABLED | eNode::VISIBLE, " \"n\", updatable, disabled, invisible\n"},
        {eNode::NO_VFC, 0, " \"n\", inhVFC\n"},
    };
    for (const auto& c : flagCases)
    {
        plain(n, "n");
        n->flags = (n->flags | c.set) & ~c.clear;
        EXPECT_EQ(record(n), c.text);
    }
    plain(n, "n");
    n->setSphBound(eSphere(ePoint3(0.0f), -1.0f));
    EXPECT_EQ(record(n), " \"n\", invBS\n");
    n->flags |= eNode::NO_VFC;
    // The radius is still negative, but NO_VFC takes precedence and only one of the two marks is
    // written.
    EXPECT_EQ(record(n), " \"n\", inhVFC\n");
    plain(n, "n");
    // Comes last for this node, because plain() would not undo the mask or the alpha.
    n->visMask = 0x5;
    n->setAlpha(0.5f);
    EXPECT_EQ(record(n), " \"n\", vis=0x00000005, alpha = 0.5\n");

    // Lights: all black; two equal colours; colours that differ.
    eRef<eDirectionalLight> light = new eDirectionalLight();
    plain(light, "l");
    // The alpha of 1 does not count: a light is null when the red, green and blue of all three
    // colours are 0.
    light->ambient = light->diffuse = light->specular = ePoint4(0.0f, 0.0f, 0.0f, 1.0f);
    light->direction = ePoint3(0.0f, 0.0f, -1.0f);
    EXPECT_EQ(record(light), " \"l\", dir: (0, 0, -1) <null light>\n");
    light->ambient = light->diffuse = ePoint4(0.5f, 0.25f, 1.0f, 1.0f);
    EXPECT_EQ(record(light), " \"l\", dir: (0, 0, -1), amb/dfs = (0.5, 0.25, 1)\n");
    // Ambient and diffuse are still equal, but with a specular that is not black each colour is
    // listed under its own label.
    light->specular = ePoint4(0.1f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(record(light), " \"l\", dir: (0, 0, -1), amb = (0.5, 0.25, 1), dfs = (0.5, 0.25, 1), spc = (0.1, 0, 0)\n");

    // Rotations under 'g'.
    eRef<eTransform> t = new eTransform();
    plain(t, "t");
    const float h = 0.78539819f; // 45 degrees, half of the turn
    // A quaternion holds the half angle: sine and cosine of 45 degrees about z make a turn of 90.
    t->localSRP.rotation = eQuat(0.0f, 0.0f, std::sin(h), std::cos(h));
    EXPECT_EQ(record(t), " \"t\"\n");
    esetKeyToggleCount('g', 1);
    EXPECT_EQ(record(t), " \"t\", rot = ((0, 0, 1), 90)\n");
    // By its w alone this would be a turn of 120 degrees, but the axis part is too short to give a
    // direction, so the dump falls back to the z axis and angle 0.
    t->localSRP.rotation = eQuat(1e-8f, 0.0f, 0.0f, 0.5f);
    EXPECT_EQ(record(t), " \"t\", rot = ((0, 0, 1), 0)\n");
    // An exact identity rotation drops the item altogether, unlike the near-zero axis above.
    t->localSRP.rotation = eQuat(0.0f, 0.0f, 0.0f, 1.0f);
    t->localSRP.scale = 2.0f;
    t->localSRP.position = ePoint3(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(record(t), " \"t\", scl = 2, trn = (1, 2, 3)\n");
    t->localSRP.scale = 0.0f;
    t->localSRP.position = ePoint3(0.0f);
    EXPECT_EQ(record(t), " \"t\", degenerated, scl = 0\n");
}

TEST(SceneDump, ActionTablesAndRelativeAddresses)
{
    KeysOff keys;
    eActionTable table;
    eRef<eGroup> top = new eGroup(eString("top"), nullptr);
    eGroup* child = new eGroup(eString("child"), top);
    eGroup* grandchild = new eGroup(eString("grandchild"), child);
    eAction a(child, eString("show"), nullptr, 0.0f, false);
    eAction hero(nullptr, eString("hide"), nullptr, 2.5f, false);
    // With no node but a target name, the action is listed as "meta" and the name; with neither,
    // as "null-ref". A delay is written only when it is not 0.
    hero.setTargetName("$hero");
    eAction none(nullptr, eString("kill"), nullptr, 0.0f, false);
    table.add(a);
    table.add(hero);
    table.add(none);
    std::ostringstream os;
    eSceneDumper d(os);
    d.dumpActions(os, "enter", table);
    EXPECT_EQ(os.str(), "[enter]\n"
                        "        (1):                 show to            top/child\n"
                        "        (2):                 hide to           meta $hero delay(2.5)\n"
                        "        (3):                 kill to             null-ref\n");
    eActionTable empty;
    std::ostringstream nothing;
    // An empty table writes nothing, not even its bracketed title.
    d.dumpActions(nothing, "leave", empty);
    EXPECT_EQ(nothing.str(), "");

    EXPECT_EQ(eSceneDumperBase::findRelativeAddrOfNode(top, top), ".");
    EXPECT_EQ(eSceneDumperBase::findRelativeAddrOfNode(top, child), "child");
    EXPECT_EQ(eSceneDumperBase::findRelativeAddrOfNode(top, grandchild), "child/grandchild");
    // The child lies above the grandchild, not below it, so no relative path exists and the full
    // name is returned.
    EXPECT_EQ(eSceneDumperBase::findRelativeAddrOfNode(grandchild, child), child->getFullName());
}

TEST(SceneDump, WriterIndentsLinesAndEndsThemOnAnyManipulator)
{
    std::ostringstream os;
    eDumpAction out(&os);
    out += 4;
    // Flush ends the line just as endl does, and the indent is written once per line, not before
    // each item.
    out << "a" << 1 << std::flush;
    // The width object does not end the line, and it pads the 7 rather than the indent: four
    // spaces, then two more, then the digit.
    out << std::setw(3) << 7 << std::endl;
    out -= 4;
    out.line();
    out << std::endl;
    EXPECT_EQ(os.str(), "    a1\n      7\n" + std::string(kDumpSeparator) + "\n\n");
}
