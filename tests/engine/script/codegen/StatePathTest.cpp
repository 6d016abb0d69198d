#include "engine/compiler/StxNode.h"
#include "engine/compiler/errmgr.h"
#include "engine/script/classes/Script.h"
#include "engine/script/classes/State.h"
#include "engine/script/codegen/StatePath.h"
#include "support/TestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace {

const yyltype kLoc{4, 2, 4, 2, "paths.def", nullptr};

// The report of the errors noted so far, without position prefixes.
std::vector<std::string> takeMessages()
{
    testing::internal::CaptureStdout();
    std::string report = FATAL_TEXT(errmgrEnd("test"));
    testing::internal::GetCapturedStdout();
    return reportMessages(report);
}

// Root { A { B { C } X } B { C } C { X { Y } } }
struct Tree
{
    eRef<Script> script{new Script()};
    State *a, *ab, *abc, *ax, *b, *bc, *c, *cx;
    std::vector<std::unique_ptr<StxNode>> paths;

    Tree()
    {
        takeMessages();
        a = child(script, "A");
        ab = child(a, "B");
        abc = child(ab, "C");
        ax = child(a, "X");
        b = child(script, "B");
        bc = child(b, "C");
        c = child(script, "C");
        cx = child(c, "X");
        child(cx, "Y");
    }
    State* child(State* owner, const char* name)
    {
        State* s = new State();
        s->name = name;
        owner->addChild(s);
        script->registerState(s);
        return s;
    }
    // "A::B" with a step per element: {"A", 0}, {"B", 1} ...
    StxNode* path(std::vector<std::pair<const char*, int>> elems)
    {
        StxNode* first = nullptr;
        StxNode* last = nullptr;
        for (auto& e : elems)
        {
            StxNode* n = new StxNode(kLoc, K_IDENTIFIER, e.first);
            n->value.i = e.second;
            if (!first)
            {
                paths.emplace_back(n);
                first = n;
            }
            else
                last->next = n;
            last = n;
        }
        return first;
    }
    State* find(State* from, std::vector<std::pair<const char*, int>> elems, State** outer = nullptr)
    {
        State* o = nullptr;
        State* s = findStateByCatenatedNames(o, from, path(elems), script);
        if (outer)
            *outer = o;
        return s;
    }
};
} // namespace

TEST(StatePaths, NearestLevelWins)
{
    Tree t;
    // From A::B, "C" is B's own sub-state; from A::X (no C below) it is the
    // root's C, A having none.
    EXPECT_EQ(t.find(t.ab, {{"C", 0}}), t.abc);
    EXPECT_EQ(t.find(t.ax, {{"C", 0}}), t.c);
    EXPECT_EQ(t.find(t.ax, {{"X", 0}}), t.ax);
    EXPECT_EQ(t.find(t.bc, {{"C", 0}, {"X", 0}}), t.cx);
    State* outer = nullptr;
    EXPECT_EQ(t.find(t.abc, {{"B", 0}}, &outer), t.ab);
    EXPECT_EQ(outer, t.a);
    EXPECT_TRUE(takeMessages().empty());
}

TEST(StatePaths, PrefixMatchingStaysOnTheStartsBranch)
{
    Tree t;
    // From A::B::C, the full path A::B::C resolves at the root through the
    // very states enclosing the start.
    State* outer = nullptr;
    EXPECT_EQ(t.find(t.abc, {{"A", 0}, {"B", 0}, {"C", 0}}, &outer), t.abc);
    EXPECT_EQ(outer, t.ab);
    // B::C is found one level up, at A, on the start's own branch; the
    // root's B::C is never reached.
    EXPECT_EQ(t.find(t.abc, {{"B", 0}, {"C", 0}}), t.abc);
    // Leaving the start's ancestry switches to ordinary lookups.
    EXPECT_EQ(t.find(t.abc, {{"A", 0}, {"X", 0}}), t.ax);
    EXPECT_EQ(t.find(t.bc, {{"B", 0}, {"C", 0}}), t.bc);
    EXPECT_TRUE(takeMessages().empty());
}

TEST(StatePaths, StepsWrapAmongSiblings)
{
    Tree t;
    // The root's sub-states are A, B, C.
    EXPECT_EQ(t.find(t.script, {{"C", 1}}), t.a);
    EXPECT_EQ(t.find(t.script, {{"A", -1}}), t.c);
    EXPECT_EQ(t.find(t.script, {{"A", 2}}), t.c);
    EXPECT_EQ(t.find(t.script, {{"A", 7}}), t.b);
    EXPECT_EQ(t.find(t.script, {{"A", 1}, {"C", 0}}), t.bc);
    EXPECT_EQ(t.find(t.ab, {{"B", 1}}), t.ax);
    EXPECT_TRUE(takeMessages().empty());
}

TEST(StatePaths, MissingPathsAndDepthLimit)
{
    Tree t;
    EXPECT_EQ(t.find(t.ab, {{"X", 0}, {"Y", 2}}), nullptr);
    EXPECT_EQ(t.find(t.script, {{"Nowhere", 0}}), nullptr);
    EXPECT_EQ(takeMessages(),
              (std::vector<std::string>{"state 'X::Y' cannot be found.", "state 'Nowhere' cannot be found."}));

    // Eleven levels of nesting are looked through up to the root; a missing
    // path written one level deeper stops at the limit.
    State* deep = t.script;
    for (int i = 0; i < 11; ++i)
        deep = t.child(deep, "D");
    EXPECT_EQ(t.find(deep, {{"A", 0}}), t.a);
    EXPECT_EQ(t.find(deep, {{"Nowhere", 0}}), nullptr);
    EXPECT_EQ(takeMessages(), std::vector<std::string>{"state 'Nowhere' cannot be found."});
    deep = t.child(deep, "D");
    EXPECT_EQ(t.find(deep, {{"Nowhere", 0}}), nullptr);
    EXPECT_EQ(takeMessages(), std::vector<std::string>{"actor too deep."});
}
