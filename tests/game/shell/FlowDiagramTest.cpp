// Flow diagrams read from ".vfd" text and run: the file's elements, events
// skipped with their warnings, outputs firing in file order, and every node
// kind (timer, condition, setter, barrier, randomizer, log, question, exit
// and send) driven through its inputs and the event queue.
#include "SaveSupport.h"

#include "engine/app/StartupStages.h"
#include "engine/core/NgCustomFileMgr.h"
#include "engine/core/NgEventSys.h"
#include "game/shell/LevelList.h"
#include "game/shell/NgNodes.h"
#include "game/shell/PfaPool.h"

#include <cstring>
#include <string>
#include <vector>

// A node that records its hits, in one list shared by every probe.
class eNgTestProbe : public eNgObject
{
    E_TYPE(eNgTestProbe)
public:
    // The probe notes its own name, so one list shows both which probes were hit and in what
    // order.
    void hit() { hits.push_back(getName().c_str()); }
    static std::vector<std::string> hits;
};
// The list is static and outlives each diagram; the fixture's SetUp empties it, and tests clear it
// again between their steps.
std::vector<std::string> eNgTestProbe::hits;
// An event finds its target by the text in this table: targetInput="hit" leads to the method. A
// probe without this entry could not be wired.
static const ePropDesc s_probeProps[] = {ePropDesc::input("hit", &eNgTestProbe::hit)};
// Registering the class lets the loader create a probe from the type name in the text, in the same
// way as the real nodes.
E_TYPE_IMPL(eNgTestProbe, eNgObject, 0x7E57F001, TYPE_CLASS, &eObject::handler, s_probeProps,
            E_COUNTOF(s_probeProps))

namespace
{
// These helpers only join strings and escape nothing, so a value that holds a special XML
// character must come in already escaped, such as "&lt;" for the less-than sign.
std::string object(const char* type, const std::string& props = "")
{
    return std::string("<object type=\"") + type + "\">" + props + "</object>";
}
std::string prop(const char* name, const char* type, const std::string& value)
{
    return std::string("<property name=\"") + name + "\" type=\"" + type + "\" value=\"" + value + "\"/>";
}
std::string probe(const char* name)
{
    return object("eNgTestProbe", prop("_name", "string", name));
}
// Both indices are positions in the objects list, counted from 0. They are signed so that a test
// can write -1 on purpose.
std::string event(int source, const char* output, int target, const char* input)
{
    return "<event sourceObjectIdx=\"" + std::to_string(source) + "\" sourceOutput=\"" + output +
           "\" targetObjectIdx=\"" + std::to_string(target) + "\" targetInput=\"" + input + "\"/>";
}
std::string diagram(const std::string& objects, const std::string& events)
{
    return "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<interaction><objects>" + objects +
           "</objects><events>" + events + "</events></interaction>\n";
}

// The diagram is kept together with the load result and the text printed while loading, so a test
// can check the warnings of a load that succeeded as well as those of one that failed.
struct Loaded
{
    eRef<eNgInteraction> d = new eNgInteraction();
    bool ok = false;
    std::string printed;
    template <class T>
    T* at(int i)
    {
        // The cast is unchecked: the index must lie inside the list and T must be the class
        // written at that position in the text. Adding an object in the middle of a diagram moves
        // the indices of those behind it.
        return static_cast<T*>(d->_objects[i].get());
    }
};

Loaded load(const std::string& text)
{
    Loaded l;
    l.printed = printedBy([&] { l.ok = l.d->loadXmlText("test.vfd", text.data(), text.size(), nullptr); });
    return l;
}

// Delivers what is due.
void deliver()
{
    // No time passes here, so what runs is what is already due. An input that fires an output of
    // its own can need a further call before the next node is reached.
    theNgEventSys.update(0.0f);
}

struct FlowDiagram : ::testing::Test
{
    void SetUp() override
    {
        // The event queue is global; anything left in it could still be aimed at nodes of an
        // earlier test's diagram.
        theNgEventSys.clear();
        eNgTestProbe::hits.clear();
        // The pool gives the names used in the diagrams their indices: "speed" becomes 7 and
        // "hasSaddle" 12. Tests that read persistent value 7 directly rely on these numbers.
        const std::string names = "#define PFA_speed 7\n#define PFA_hasSaddle 12\n";
        thePfaPool.loadText("persistent_floats.def", names.c_str(), (long long)names.size());
    }
    void TearDown() override
    {
        theNgEventSys.clear();
        thePfaPool.loadText("persistent_floats.def", "", 0);
        theGame.setPersistentFloat(7, 0.0f);
        theGame.setPersistentFloat(12, 0.0f);
        // The handlers that tests install are local objects, so the static pointers must be
        // cleared before the next test can reach them.
        eNgQuestion::_Talking = nullptr;
        eNgExternalSend::_Talking = nullptr;
    }
};
} // namespace

TEST_F(FlowDiagram, ElementsInTheirPlaces)
{
    // Each row pairs a broken text with part of the message it must print. The type errors are
    // told apart: an unknown name, an abstract class, and a registered class that is not a node.
    struct Case
    {
        std::string text;
        const char* message;
    } cases[] = {
        {"<x><objects/><events/></x>", "FATAL: Tag 'interaction' expected. Found 'x'."},
        {"<interaction><events/></interaction>", "FATAL: Tag 'objects' expected. Found 'events'."},
        {"<interaction><objects/></interaction>", "FATAL: Tag 'events' expected. Found '<null>'."},
        {"<interaction><objects><obj/></objects><events/></interaction>",
         "FATAL: Tag 'object' expected. Found 'obj'."},
        {diagram(object("eNgNothing"), ""), "FATAL: Type 'eNgNothing' not registered."},
        {diagram(object("eNgObject"), ""), "FATAL: Type 'eNgObject' is now abstract."},
        {diagram(object("eLevelList"), ""), "not derived from 'eNgObject'"},
        // A cut document keeps what was read before the cut.
        {"<interaction><objects>", "FATAL: Tag 'events' expected. Found '<null>'."},
        {"", "FATAL: xml syntax error in file 'test.vfd'."},
    };
    for (const Case& c : cases)
    {
        Loaded l = load(c.text);
        EXPECT_FALSE(l.ok) << c.text;
        EXPECT_NE(l.printed.find(c.message), std::string::npos) << c.text << "\n" << l.printed;
    }
    // The asset loader gives no diagram for a file that does not load.
    std::string printed = printedBy(
        [] { EXPECT_EQ(eNgInteraction::load("no/such.vfd", &eNgInteraction::_TypeInfo).get(), nullptr); });
    EXPECT_NE(printed.find("FATAL: flow diagram 'no/such.vfd' not found."), std::string::npos) << printed;

    // An empty diagram loads and does nothing.
    Loaded empty = load(diagram("", ""));
    EXPECT_TRUE(empty.ok);
    empty.d->restart();
    empty.d->launch();
    empty.d->update(1.0f);
    EXPECT_EQ(theNgEventSys.events.count, 0);
}

TEST_F(FlowDiagram, BadEventsAreSkippedAndOutputsFireInFileOrder)
{
    // The objects are the starter at 0, "a" at 1, "b" at 2 and the timer at 3, so 4 is the first
    // index out of range.
    const std::string objects = object("eNgStarter") + probe("a") + probe("b") + object("eNgTimer");
    // Of these ten events three are usable: the second (to "b"), the seventh (to "a") and the
    // ninth, which lacks its source index (to "b"). The rest fail on an index or on a name.
    // "_name" exists on the starter but is a property, not an output, so it is refused too.
    const std::string events = event(-1, "_onStart", 1, "hit") + event(0, "_onStart", 2, "hit") +
                               event(4, "_onStart", 1, "hit") + event(0, "_onStart", 7, "hit") +
                               event(3, "x", 1, "hit") + event(0, "_onStart", 1, "nope") +
                               event(0, "_onStart", 1, "hit") + event(0, "_name", 1, "hit") +
                               "<event sourceOutput=\"_onStart\" targetObjectIdx=\"2\" targetInput=\"hit\"/>" +
                               event(2147483647, "_onStart", 99999999, "hit");
    Loaded l = load(diagram(objects, events));
    // A bad event costs only itself: the load still succeeds, and the good events around it stay
    // wired.
    ASSERT_TRUE(l.ok) << l.printed;
    for (const char* w : {"Warning: Event parsing: sourceObjectIdx '-1' out of range.",
                          "Warning: Event parsing: sourceObjectIdx '4' out of range.",
                          "Warning: Event parsing: targetObjectIdx '7' out of range.",
                          "Warning: Event parsing: sourceOutput [eNgTimer].'x' not found.",
                          "Warning: Event parsing: targetInput [eNgTestProbe].'nope' not found.",
                          "Warning: Event parsing: sourceOutput [eNgStarter].'_name' not found.",
                          "Warning: property 'sourceObjectIdx' not defined at node 'event'.",
                          "Warning: Event parsing: sourceObjectIdx '2147483647' out of range."})
        EXPECT_NE(l.printed.find(w), std::string::npos) << w << "\n" << l.printed;
    // The missing index reads as 0: the starter's output, to "b" again.
    l.d->restart();
    l.d->launch();
    deliver();
    // The order is that of the events in the file, not that of the target objects, which would
    // have put "a" first.
    EXPECT_EQ(eNgTestProbe::hits, (std::vector<std::string>{"b", "a", "b"}));
}

TEST_F(FlowDiagram, TimerTicksWhenTheTimePassesThePeriod)
{
    Loaded l = load(diagram(object("eNgTimer", prop("_isAutoStart", "bool", "1")) + probe("tick"),
                            event(0, "_onTick", 1, "hit")));
    ASSERT_TRUE(l.ok) << l.printed;
    eNgTimer* timer = l.at<eNgTimer>(0);
    // The text sets neither count nor period, so these are the defaults that the tick numbers
    // below depend on.
    EXPECT_EQ(timer->_count, 3);
    EXPECT_EQ(timer->_period, 1.0f);
    l.d->restart();
    l.d->launch();
    std::vector<int> ticks;
    // Steps of 0.25 are exact in binary, so the comparison with the period is exact as well. After
    // update 4 the elapsed time equals 1.0 and nothing fires; update 5 brings 1.25, which ticks
    // and leaves 0.25. Every fourth update after that ticks again, at 9 and 13.
    for (int update = 1; update <= 20; ++update)
    {
        const size_t before = eNgTestProbe::hits.size();
        l.d->update(0.25f);
        deliver();
        if (eNgTestProbe::hits.size() > before)
            ticks.push_back(update);
    }
    EXPECT_EQ(ticks, (std::vector<int>{5, 9, 13}));
    // The third tick ends the run, and the remaining count is back at 3, ready for the next start.
    EXPECT_FALSE(timer->_isRunning);
    EXPECT_EQ(timer->_remaining, 3);

    // Started again: three more. One long update ticks once and keeps the rest.
    timer->start();
    // The elapsed time is set by hand so that the sums below start from zero, whatever the
    // finished run left behind.
    timer->_elapsed = 0.0f;
    // 2.5 covers the period of 1.0 twice, but one update gives one tick: 2.5 - 1.0 = 1.5 stays.
    // That is still above the period, so the following update of 0 ticks once more.
    timer->update(2.5f);
    EXPECT_EQ(timer->_remaining, 2);
    EXPECT_EQ(timer->_elapsed, 1.5f);
    timer->update(0.0f);
    EXPECT_EQ(timer->_remaining, 1);

    // Endless.
    timer->_count = eNgTimer::ENDLESS;
    // The count is changed on a timer that is already running, so it is stopped and started again
    // before the remaining count is expected to be ENDLESS.
    timer->stop();
    timer->start();
    // Each update is longer than the period and so ticks, yet the remaining count must not move
    // from ENDLESS in a hundred of them.
    for (int i = 0; i < 100; ++i)
        timer->update(2.0f);
    EXPECT_TRUE(timer->_isRunning);
    EXPECT_EQ(timer->_remaining, eNgTimer::ENDLESS);
}

TEST_F(FlowDiagram, ConditionAndSetterOnPersistentValues)
{
    auto condition = [](const char* item, const char* relation, const char* right) {
        return object("eNgCondition", prop("_leftItem", "enum", item) + prop("_relation", "enum", relation) +
                                          prop("_rightValue", "float", right));
    };
    // The positions are: 0 the condition on "speed", 1 and 2 the probes, 3 the condition on
    // "hasSaddle", 4 a condition on index 300, 5 the setter for "speed", and 6 a setter on index
    // -1. The last event chains setter 5 to condition 0.
    Loaded l = load(diagram(condition("speed", "&lt;", "3.0") + probe("then") + probe("else") +
                                condition("hasSaddle", "&lt;", "5.0") + condition("300", "&lt;", "1") +
                                object("eNgSetPFA", prop("_item", "enum", "speed") + prop("_value", "float", "2")) +
                                object("eNgSetPFA", prop("_item", "enum", "-1")),
                            event(0, "_onThen", 1, "hit") + event(0, "_onElse", 2, "hit") +
                                event(3, "_onThen", 1, "hit") + event(3, "_onElse", 2, "hit") +
                                event(4, "_onThen", 1, "hit") + event(4, "_onElse", 2, "hit") +
                                event(5, "_next", 0, "compare")));
    ASSERT_TRUE(l.ok) << l.printed;
    // An item out of range disables its node but does not fail the load, which is why the warning
    // is checked beside a successful result.
    EXPECT_NE(l.printed.find("persistent float 300 out of range; the node is disabled."), std::string::npos)
        << l.printed;
    EXPECT_NE(l.printed.find("persistent float -1 out of range"), std::string::npos) << l.printed;
    eNgCondition* c = l.at<eNgCondition>(0);
    EXPECT_EQ(c->_leftItem, 7);
    EXPECT_EQ(c->_relation, 1);

    // The setter writes 2.0 and then the condition compares: 2 < 3.
    l.at<eNgSetPFA>(5)->set();
    // The chain has two hops: the setter's output leads to the compare, and the compare's output
    // leads to the probe. Each hop gets its own delivery.
    deliver();
    deliver();
    EXPECT_EQ(theGame.getPersistentFloat(7), 2.0f);
    EXPECT_EQ(eNgTestProbe::hits, (std::vector<std::string>{"then"}));
    // The right value stays 3 throughout. The results fit a relation built from three bits: 1 for
    // less, 2 for equal, 4 for greater. So 3 holds at 3 and fails at 4, 5 fails at 3 because it
    // means "not equal", 0 fails and 7 holds.
    struct Case
    {
        float left;
        int relation;
        const char* fired;
    } cases[] = {{3.0f, 1, "else"}, {3.0f, 3, "then"}, {4.0f, 3, "else"}, {4.0f, 4, "then"}, {0.0f, 0, "else"},
                 {9.0f, 7, "then"}, {3.0f, 2, "then"}, {3.0f, 5, "else"}};
    for (const Case& k : cases)
    {
        // The list is emptied for each row, so the comparison below also proves that the other
        // output stayed silent.
        eNgTestProbe::hits.clear();
        theGame.setPersistentFloat(7, k.left);
        c->_relation = k.relation;
        c->compare();
        deliver();
        EXPECT_EQ(eNgTestProbe::hits, (std::vector<std::string>{k.fired})) << k.left << " " << k.relation;
    }

    // A boolean item tests whether the value is set.
    eNgCondition* b = l.at<eNgCondition>(3);
    // The text asked for "less than 5.0" on this item; loading replaced both the relation and the
    // right value, giving "not equal to 0".
    EXPECT_EQ(b->_relation, eNgCondition::NOT_EQUAL);
    EXPECT_EQ(b->_rightValue, 0.0f);
    EXPECT_TRUE(b->formatLongDesc() == eStringW(eString("hasSaddle?")));
    // The relation is still 5 from the last row of the table, hence "!=". A whole number is shown
    // without decimals and 2.5 with two, as "2.50".
    EXPECT_TRUE(c->formatLongDesc() == eStringW(eString("speed != 3")));
    c->_rightValue = 2.5f;
    EXPECT_TRUE(c->formatLongDesc() == eStringW(eString("speed != 2.50")));
    EXPECT_TRUE(l.at<eNgSetPFA>(5)->formatLongDesc() == eStringW(eString("speed = 2")));

    // Disabled nodes fire nothing and write nothing.
    eNgTestProbe::hits.clear();
    // Both outputs of this condition are wired to probes, so an empty list shows that neither
    // branch is taken, not even "else".
    l.at<eNgCondition>(4)->compare();
    l.at<eNgSetPFA>(6)->set();
    deliver();
    EXPECT_TRUE(eNgTestProbe::hits.empty());
}

TEST_F(FlowDiagram, BarrierWaitsForItsInputs)
{
    // The barriers stand at 0, 2, 3 and 4. The first has no count in the text and so shows the
    // default; the others ask for 9, -3 and 0.
    Loaded l = load(diagram(object("eNgBarrier") + probe("all") + object("eNgBarrier", prop("_count", "int", "9")) +
                                object("eNgBarrier", prop("_count", "int", "-3")) +
                                object("eNgBarrier", prop("_count", "int", "0")),
                            event(0, "_onAllExecuted", 1, "hit") + event(4, "_onAllExecuted", 1, "hit")));
    ASSERT_TRUE(l.ok) << l.printed;
    eNgBarrier* b = l.at<eNgBarrier>(0);
    b->restart();
    // The inputs may come in any order: 3 and 2 are not enough, and 1 completes the set.
    b->in3();
    b->in2();
    deliver();
    EXPECT_TRUE(eNgTestProbe::hits.empty());
    b->in1();
    deliver();
    EXPECT_EQ(eNgTestProbe::hits.size(), 1u);
    // Once complete, the barrier stays open: a single further input fires it again, until
    // restart() makes it wait for the full set once more.
    b->in1();
    deliver();
    EXPECT_EQ(eNgTestProbe::hits.size(), 2u);
    b->restart();
    b->in1();
    deliver();
    EXPECT_EQ(eNgTestProbe::hits.size(), 2u);
    // These lookups go by position in the node's property table, so reordering that table changes
    // which property is asked about.
    EXPECT_TRUE(b->isFeatureActive(&eNgBarrier::_TypeInfo.properties[1]));
    EXPECT_FALSE(b->isFeatureActive(&eNgBarrier::_TypeInfo.properties[2]));
    // Counts outside the five inputs are kept to them; 0 fires at once.
    EXPECT_EQ(l.at<eNgBarrier>(2)->_count, 5);
    EXPECT_EQ(l.at<eNgBarrier>(3)->_count, 0);
    EXPECT_NE(l.printed.find("_count 9 kept to 5."), std::string::npos) << l.printed;
    eNgTestProbe::hits.clear();
    l.at<eNgBarrier>(4)->in5();
    deliver();
    EXPECT_EQ(eNgTestProbe::hits.size(), 1u);
}

TEST_F(FlowDiagram, RandomizerDrawsFromItsOwnGenerator)
{
    std::string objects = object("eNgRandomizer");
    for (int i = 0; i < 5; ++i)
        objects += probe(("out" + std::to_string(i)).c_str());
    // This randomizer stands at 6 and the next one at 7, behind the five probes. Randomizers 0 and
    // 7 share the probes in the events below.
    objects += object("eNgRandomizer", prop("_probabilities[0]", "int", "0") + prop("_probabilities[1]", "int", "0"));
    objects += object("eNgRandomizer", prop("_probabilities[0]", "int", "2147483647") +
                                           prop("_probabilities[1]", "int", "2147483647"));
    std::string events;
    for (int i = 0; i < 5; ++i)
        events += event(0, ("_outputs[" + std::to_string(i) + "]").c_str(), 1 + i, "hit") +
                  event(7, ("_outputs[" + std::to_string(i) + "]").c_str(), 1 + i, "hit");
    Loaded l = load(diagram(objects, events));
    ASSERT_TRUE(l.ok) << l.printed;
    eNgRandomizer* r = l.at<eNgRandomizer>(0);
    EXPECT_EQ(r->_total, 3);

    // The expected picks, from the generator's own formula.
    std::vector<std::string> expected;
    // Worked for the first draw: 1 * 1103515245 + 12345 = 1103527590, its upper half is 16838, and
    // 16838 % 3 = 2, so "out1" is picked. The weights are 2 and 1, so remainders 0 and 1 give
    // "out0". The unsigned type makes the later products wrap instead of overflowing.
    unsigned int s = 1;
    for (int i = 0; i < 12; ++i)
    {
        s = s * 1103515245u + 12345u;
        expected.push_back(int((s >> 16) & 0x7FFF) % 3 < 2 ? "out0" : "out1");
    }
    // The seed is static, shared by all randomizers, so it must be set right before the draws for
    // the sequence to match the one worked out above.
    eNgRandomizer::_Seed = 1;
    for (int i = 0; i < 12; ++i)
    {
        r->start();
        deliver();
    }
    EXPECT_EQ(eNgTestProbe::hits, expected);
    eNgRandomizer::_Seed = 1;
    EXPECT_EQ(eNgRandomizer::rand(), 16838);

    // All weights 0: nothing. Weights at the int range do not overflow.
    eNgTestProbe::hits.clear();
    l.at<eNgRandomizer>(6)->start();
    deliver();
    EXPECT_TRUE(eNgTestProbe::hits.empty());
    // Two weights of 2147483647 would add up to more than an int holds; the total stops at that
    // limit.
    EXPECT_EQ(l.at<eNgRandomizer>(7)->_total, 2147483647);
    l.at<eNgRandomizer>(7)->start();
    deliver();
    // Which probe was hit depends on where the generator stands by now, so only the number of hits
    // is checked.
    EXPECT_EQ(eNgTestProbe::hits.size(), 1u);
    EXPECT_FALSE(r->isFeatureActive(&eNgRandomizer::_TypeInfo.properties[3]));
    EXPECT_TRUE(r->formatFeature(&eNgRandomizer::_TypeInfo.properties[1]) == eStringW(eString("2 (of 3)")));
}

namespace
{
// The handler plays back a list of answers and records each call. An empty list answers -1, which
// the question takes as "no answer yet", so a test need not supply an answer for every update.
struct Talking : eINgTalking
{
    std::vector<int> answers;
    std::vector<std::string> calls;
    eNgQuestion* nested = nullptr;
    int ask(eNgQuestion* q) override
    {
        calls.push_back("ask " + std::string(q->getName().c_str()));
        // The second question is updated from inside the first one's call, which is the re-entry
        // that the nested part of the test needs.
        if (nested)
            nested->update(0.0f); // another question's update while this one asks
        if (answers.empty())
            return -1;
        const int a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    void exit(eNgExit* e) override { calls.push_back("exit " + std::to_string(e->_score)); }
    void sendMessage(eNgExternalSend* s) override { calls.push_back("send " + std::string(s->_text.c_str())); }
};
} // namespace

TEST_F(FlowDiagram, QuestionsExitsAndMessagesGoThroughTheTalkingHandler)
{
    // Answers A and C have text and the others are left out. The probes at 1 to 7 are wired to the
    // outputs "_a" to "_g" in order, so answer n reaches the probe at n + 1. The exit node is at
    // 8, the sender at 9 and the other question at 10.
    std::string objects = object("eNgQuestion", prop("_name", "string", "q") + prop("_answerA", "string", "A") +
                                                    prop("_answerC", "string", "C"));
    const char* letters[] = {"_a", "_b", "_c", "_d", "_e", "_f", "_g"};
    for (const char* letter : letters)
        objects += probe(letter);
    objects += object("eNgExit", prop("_score", "int", "-4") + prop("_meaning", "enum", "POSITIVE"));
    objects += object("eNgExternalSend", prop("_text", "string", "hello"));
    objects += object("eNgQuestion", prop("_name", "string", "other"));
    std::string events;
    for (int i = 0; i < 7; ++i)
        events += event(0, letters[i], 1 + i, "hit");
    Loaded l = load(diagram(objects, events));
    ASSERT_TRUE(l.ok) << l.printed;
    eNgQuestion* q = l.at<eNgQuestion>(0);
    eNgExit* exitNode = l.at<eNgExit>(8);
    eNgExternalSend* send = l.at<eNgExternalSend>(9);
    EXPECT_EQ(exitNode->_meaning, eNgExit::POSITIVE);
    EXPECT_TRUE(exitNode->formatLongDesc() == eStringW(eString(" [-4]")));

    // Without a handler: one warning each, nothing fires.
    std::string printed = printedBy([&] {
        // Two rounds are needed to show that the warning is printed once and not on each update.
        for (int i = 0; i < 2; ++i)
        {
            q->ask();
            q->update(0.0f);
            exitNode->exit();
            send->sendMessage();
        }
        deliver();
    });
    EXPECT_TRUE(eNgTestProbe::hits.empty());
    size_t first = printed.find("eNgQuestion node without a talking handler");
    EXPECT_NE(first, std::string::npos) << printed;
    EXPECT_EQ(printed.find("eNgQuestion node without a talking handler", first + 1), std::string::npos) << printed;

    Talking talk;
    eNgQuestion::_Talking = &talk;
    eNgExternalSend::_Talking = &talk;
    // The answers are used up in this order: -1 keeps the question waiting, 2 fires "_c", -2
    // cancels, 9 is out of range and ignored, and 0 fires "_a".
    talk.answers = {-1, 2, -2, 9, 0};
    q->restart();
    // This update must not reach the handler: it would use up the -1 and shift every later answer
    // by one.
    q->update(0.0f); // not asked: nothing
    q->ask();
    q->update(0.0f); // waiting
    q->update(0.0f); // answer 2
    deliver();
    EXPECT_EQ(eNgTestProbe::hits, (std::vector<std::string>{"_c"}));
    EXPECT_TRUE(q->_visited[2]);
    EXPECT_TRUE(q->_isAnswered);
    q->ask();
    printed = printedBy([&] { q->update(0.0f); });
    EXPECT_NE(printed.find("Canceled by user."), std::string::npos) << printed;
    q->ask();
    printed = printedBy([&] { q->update(0.0f); });
    EXPECT_NE(printed.find("answer 9 out of range ignored"), std::string::npos) << printed;
    // Visited choices that stay active are not marked.
    q->_areVisitedChoicesAlwaysActive = true;
    q->ask();
    q->update(0.0f);
    // Answer 0 fired its output but was not marked, while the mark on answer 2 from before stays
    // until restart().
    EXPECT_FALSE(q->_visited[0]);
    deliver();
    EXPECT_EQ(eNgTestProbe::hits, (std::vector<std::string>{"_c", "_a"}));
    q->restart();
    EXPECT_FALSE(q->_visited[2]);
    EXPECT_TRUE(q->isFeatureActive(&eNgQuestion::_TypeInfo.properties[3]));
    EXPECT_FALSE(q->isFeatureActive(&eNgQuestion::_TypeInfo.properties[2]));

    // A question reached while another asks waits for a later update.
    eNgQuestion* other = l.at<eNgQuestion>(10);
    other->ask();
    talk.nested = other;
    // With -1 the first question stays open, so its own outcome does not get in the way of what is
    // checked about the second.
    talk.answers = {-1};
    talk.calls.clear();
    q->ask();
    q->update(0.0f);
    // One entry proves that the nested update returned without calling the handler; the request
    // itself is kept, as the flag shows, and is served by the update further down.
    EXPECT_EQ(talk.calls, (std::vector<std::string>{"ask q"}));
    EXPECT_TRUE(other->_isAsked);
    // This must be cleared first, or the handler would update the second question from within its
    // own call.
    talk.nested = nullptr;
    other->update(0.0f);
    EXPECT_EQ(talk.calls.back(), "ask other");

    talk.calls.clear();
    exitNode->exit();
    send->sendMessage();
    // No delivery comes before this check: exits and messages reach the handler directly, not
    // through the event queue.
    EXPECT_EQ(talk.calls, (std::vector<std::string>{"exit -4", "send hello"}));
}

TEST_F(FlowDiagram, LogAndRegistration)
{
    Loaded l = load(diagram(object("eNgStarter") + object("eNgLog", prop("_text", "string", "hi there")),
                            event(0, "_onStart", 1, "start")));
    ASSERT_TRUE(l.ok);
    std::string printed = printedBy([&] {
        l.d->launch();
        deliver();
    });
    EXPECT_NE(printed.find("eNgLog::start(): \"hi there\"\n"), std::string::npos) << printed;

    // The start-up stage registers the file type once.
    vfdRegistration();
    // The count is taken after a first call instead of being compared with a fixed number, so
    // handlers registered by other code do not disturb the test.
    const int count = theNgCustomFileMgr.handlers.count;
    vfdRegistration();
    EXPECT_EQ(theNgCustomFileMgr.handlers.count, count);
    const eNgCustomFileHandler* h = theNgCustomFileMgr.findHandler(&eNgInteraction::_TypeInfo);
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(h->description, "Visual Flow Diagram");
    EXPECT_STREQ(h->mask, "*.vfd");
    int found = 0;
    for (int i = 0; i < theNgCustomFileMgr.handlers.count; ++i)
        found += theNgCustomFileMgr.handlers[i].type == &eNgInteraction::_TypeInfo;
    EXPECT_EQ(found, 1);

    // Node classes and ids.
    struct Case
    {
        // The ids are written out as literals, so a changed id or base class shows up here. The
        // timer is the one node in the list that derives from eNgAnimatable.
        const char* name;
        unsigned int uid;
        const char* parent;
    } cases[] = {{"eNgObject", 0x09011021, "eRefCounter"},       {"eNgAnimatable", 0x09010924, "eNgObject"},
                 {"eNgInteraction", 0x09011120, "eNgObject"},   {"eNgStarter", 0x09011019, "eNgObject"},
                 {"eNgTimer", 0x09010923, "eNgAnimatable"},     {"eNgCondition", 0x09061111, "eNgObject"},
                 {"eNgSetPFA", 0x09061211, "eNgObject"},        {"eNgBarrier", 0x09070422, "eNgObject"},
                 {"eNgRandomizer", 0x09070419, "eNgObject"},    {"eNgLog", 0x09011020, "eNgObject"},
                 {"eNgExternalSend", 0x09073017, "eNgObject"},  {"eNgExit", 0x09060515, "eNgObject"},
                 {"eNgQuestion", 0x09060514, "eNgObject"}};
    for (const Case& c : cases)
    {
        const eTypeInfo* t = eTypeInfo::getTypeInfoByName(c.name);
        // This has to stop the test, since the checks below read through the pointer.
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(t->UID, c.uid) << c.name;
        EXPECT_STREQ(t->parent->name, c.parent) << c.name;
    }
}
