// Node paths resolved against a small scene: the actor, its groups, a
// transparent "#" group, and sibling actors of two scripts.

#include "engine/script/support/ScriptAsm.h"
#include "support/TestSupport.h"

#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "engine/scene/Group.h"
#include "engine/script/classes/NodeRefLinker.h"
#include "engine/script/vm/ScriptArray.h"

#include <cstdio>

namespace
{
eGroup* group(const char* n, eGroup* parent) { return new eGroup(eString(n), parent); }

// root
//   act (actor of Tester)        lamp1, sub/lamp0, #grp/hidden, items/{b, a, c}
//   other (actor of Other)
struct LinkScene
{
    eRef<eGroup> root;
    ScriptFixture fx;
    eRef<Script> otherScript;
    eRef<Actor> other;
    eGroup *lamp1, *sub, *lamp0, *grp, *hidden, *items;

    LinkScene()
    {
        root = group("root", nullptr);
        fx.actor->setName("act");
        root->attachChild(fx.actor, -1);
        lamp1 = group("lamp1", fx.actor);
        sub = group("sub", fx.actor);
        lamp0 = group("lamp0", sub);
        grp = group("#grp", fx.actor);
        hidden = group("hidden", grp);
        items = group("items", fx.actor);
        for (const char* n : {"b", "a", "c"})
            group(n, items);
        otherScript = new Script();
        otherScript->name = "Other";
        other = new Actor();
        other->setName("other");
        other->setScript(otherScript);
        root->attachChild(other, -1);
        NodeRefLinker::_LinkMode = 0;
    }
    ~LinkScene()
    {
        NodeRefLinker::_LinkMode = 0;
        root->detachChild(fx.actor);
        root->detachChild(other);
    }
    eNode* one(const char* path, const eTypeInfo* type = &eGroup::_TypeInfo, const Script* script = nullptr)
    {
        return NodeRefLinker::link(root, fx.actor, eString("ref"), eString(path), type, script, false, nullptr);
    }
};

std::string names(TRefArray* a)
{
    std::string s;
    for (int i = 0; i < a->length(); ++i)
        s += std::string(i ? "," : "") + static_cast<eNode*>(a->get(i))->name.c_str();
    return s;
}

int parseOption(const char* o)
{
    eRef<eString2> v(new eString2(eString(o)));
    eRefMsg msg("parseOption", v);
    return NodeRefLinker::_TypeInfo.handler(nullptr, &msg);
}
} // namespace

TEST(NodeRefLinker, ResolvesEachPathForm)
{
    LinkScene s;
    testing::internal::CaptureStdout();
    struct Case
    {
        const char* path;
        eNode* want;
    } cases[] = {
        {"", nullptr},
        {".", s.fx.actor},
        {"..", s.root},
        {"../", s.root},
        {"/", s.root},
        {"/act/sub/lamp0", s.lamp0},
        {"lamp*", s.lamp1},   // a direct child that matches the pattern
        {"*/lamp?", s.lamp1}, // directly below before anything deeper
        {"*/lamp0", s.lamp0}, // then inside each child in turn
        {"sub/../lamp1", s.lamp1},
        {"sub/..", s.fx.actor},
        {"../other", s.other},
        {"hidden", s.hidden}, // through the transparent group
        {"#grp/hidden", s.hidden},
        {"missing", nullptr},
        {"lamp1/x", nullptr}, // a leaf segment is not a group to descend into
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.one(c.path), c.want) << c.path;
    // "/" alone is the root only when the root is of the wanted class.
    EXPECT_EQ(s.one("/", &Actor::_TypeInfo), nullptr);
    // "..*": the nearest ancestor of the wanted class.
    EXPECT_EQ(s.one("sub/lamp0/..*", &Actor::_TypeInfo), s.fx.actor);
    // A reference that requires a script takes only its actors.
    EXPECT_EQ(s.one("../other", &Actor::_TypeInfo, s.otherScript), s.other);
    EXPECT_EQ(s.one("../other", &Actor::_TypeInfo, s.fx.script), nullptr);
    testing::internal::GetCapturedStdout();
}

TEST(NodeRefLinker, MultipleReferencesAreSortedWithoutDuplicates)
{
    LinkScene s;
    // Found as b, a, c; "*/?" reaches each item once, though "#grp" offers
    // "hidden" twice (by its own name and through the group).
    eNode* r = NodeRefLinker::link(s.root, s.fx.actor, eString("all"), eString("items/?"), &eGroup::_TypeInfo, nullptr,
                                   true, nullptr);
    TRefArray* arr = reinterpret_cast<TRefArray*>(r);
    ASSERT_TRUE(arr->instanceOf(&TRefArray::_TypeInfo));
    EXPECT_EQ(names(arr), "a,b,c");
    EXPECT_EQ(arr->getRefCount(), 1);
    unRefObject(arr);

    eArray<eNode*> out;
    NodeRefLinker::multiLink(&out, s.root, s.fx.actor, eString("h"), eString("*/hidden"), &eGroup::_TypeInfo);
    ASSERT_EQ(out.length(), 1);
    EXPECT_EQ(out[0], s.hidden);

    // Matches that are not actors of the required script are dropped; with
    // none left the report names the first match.
    testing::internal::CaptureStdout();
    r = NodeRefLinker::link(s.root, s.fx.actor, eString("all"), eString("silent:../*"), &Actor::_TypeInfo,
                            s.otherScript, true, nullptr);
    std::string quiet = testing::internal::GetCapturedStdout();
    arr = reinterpret_cast<TRefArray*>(r);
    EXPECT_EQ(names(arr), "other");
    EXPECT_EQ(quiet, "");
    unRefObject(arr);
}

TEST(NodeRefLinker, ReportsFailuresByLinkMode)
{
    LinkScene s;
    s.fx.script->sourceName = "scripts/tester.def";
    testing::internal::CaptureStdout();
    EXPECT_EQ(s.one("silent:missing"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    testing::internal::CaptureStdout();
    EXPECT_EQ(s.one("missing"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Failed to link: eGroup ref(\"missing\").\n\nreason: Node not found.\n\nactor:  root/act\n"
              "script: scripts/tester.def\n");

    // A parent missing on the way up names the rest of the path.
    testing::internal::CaptureStdout();
    EXPECT_EQ(NodeRefLinker::link(nullptr, s.other, eString("up"), eString("../../x"), &eGroup::_TypeInfo, nullptr,
                                  false, nullptr),
              nullptr);
    std::string noParent = testing::internal::GetCapturedStdout();
    EXPECT_NE(noParent.find("reason: No parent node for '..' command.\n"), std::string::npos) << noParent;
    EXPECT_NE(noParent.find("\nlinker context: <../x>."), std::string::npos) << noParent;

    // The wrong class for "..".
    testing::internal::CaptureStdout();
    EXPECT_EQ(s.one("..", &Actor::_TypeInfo), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("reason: node is not a Actor, found eGroup"),
              std::string::npos);

    // "-snrl" silences everything but syntax errors, which also reset the
    // mode; "-lnrl" frames the text as a banner.
    EXPECT_EQ(parseOption("-snrl"), 1);
    EXPECT_EQ(NodeRefLinker::_LinkMode, 2);
    EXPECT_EQ(parseOption("-other"), -1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(s.one("missing"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
    EXPECT_EQ(s.one("silent:sub//lamp0"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Failed to link: eGroup ref(\"sub//lamp0\").\n\nreason: noderef syntax error: syntax confused with "
              "\"/\"\n\nactor:  root/act\nscript: scripts/tester.def\nlinker context: </lamp0>.\n");
    EXPECT_EQ(NodeRefLinker::_LinkMode, 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(s.one("*/*/lamp0"), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("confused with '*/*/'"), std::string::npos);

    EXPECT_EQ(parseOption("-lnrl"), 1);
    testing::internal::CaptureStdout();
    s.one("missing");
    std::string banner = testing::internal::GetCapturedStdout();
    EXPECT_EQ(banner.rfind(" ------------------------------------------------\nWARNING: Failed to link:", 0), 0u);
    EXPECT_EQ(parseOption("-bonrl"), 1);
    EXPECT_EQ(NodeRefLinker::_LinkMode, 0);

    // A huge name is cut to the report's buffer, not overrun.
    std::string big(5000, 'n');
    testing::internal::CaptureStdout();
    NodeRefLinker::link(s.root, s.fx.actor, eString(big.c_str()), eString("missing"), &eGroup::_TypeInfo, nullptr,
                        false, nullptr);
    EXPECT_LT(testing::internal::GetCapturedStdout().size(), 2100u);
}
