// The state machine through a small tree: Root, Walk (default) with Idle
// (default) and Run. Each state declares a gadget that logs what it is told,
// and enter and leave blocks append a digit to the field "trace".
#include "engine/script/support/ScriptAsm.h"
#include "engine/script/classes/CreateGadgetsAction.h"
#include "engine/core/Gadget.h"
#include "support/TestSupport.h"

#include "engine/app/Crc.h"
#include "engine/core/Cloner.h"
#include "engine/core/Msg.h"
#include "engine/script/classes/Property.h"
#include "engine/script/codegen/PropertyPasses.h"
#include "engine/script/classes/ShiftLink.h"
#include "engine/script/gadgets/StateDumper.h"
#include "engine/script/classes/When.h"

#include <algorithm>
#include <cmath>

#include <sstream>
#include <string>
#include <vector>

namespace
{
// Shared by every LogGadget and by the replacement hooks of one test below. The States constructor
// clears it, so a fixture starts with an empty log; a test that cares only about a later step
// clears it again just before that step.
std::vector<std::string> theLog;

// Writes one log entry for each notification: "walk<Idle" means the gadget named walk was told
// that Idle is entered, "walk>Idle" that it is left, and "root~Idle1" that a shift from Idle
// carries one parameter. The gadget's name comes first, so an entry shows both who was told and
// about which state.
class LogGadget : public Gadget
{
    E_TYPE(LogGadget)
public:
    void enter(State* s) override { theLog.push_back(std::string(name.c_str()) + "<" + s->name.c_str()); }
    void leave(State* s) override { theLog.push_back(std::string(name.c_str()) + ">" + s->name.c_str()); }
    // Updates are counted, not logged, so stepping the actor does not disturb the enter and leave
    // order the tests compare.
    void update(eAnimate*) override { ++updates; }
    void shift(State* s, ShiftInfo2& i) override
    {
        theLog.push_back(std::string(name.c_str()) + "~" + s->name.c_str() + std::to_string(i.count));
    }
    bool isSimulated() override { return simulated; }
    int updates = 0;
    bool simulated = false;
};
} // namespace

E_TYPE_IMPL(LogGadget, Gadget, 0xFFFFFFFFu, TYPE_CLASS, eObject::handler, nullptr, 0)

namespace
{
// trace = trace * 10 + digit
ScriptAsm traceDigit(int digit)
{
    // The block multiplies field 0 by ten and adds the digit, so the decimal digits of the field
    // read as the order in which blocks ran: 12 followed by digit 3 gives 123. Only digits 1 to 9
    // leave a readable trail, and field 0 must be "trace".
    ScriptAsm a;
    a.op(E_OP_PUSH_ME).op(E_OP_GET_FIELD).x(0).pushI(10).op(E_OP_IMUL).pushI(digit).op(E_OP_IADD).toField(0);
    return a;
}

// The operand is a position in the shifting state's own shiftTargets table, not a state index. The
// same code therefore goes to different places depending on which state runs it and what that
// table holds at the time.
ScriptAsm shiftTo(int entry)
{
    ScriptAsm a;
    a.op(E_OP_SHIFT0).x(entry);
    return a;
}

// Builds the tree, its code and one actor, ready for begin. Registration order gives the indices
// the tests use as numbers: Root 0, Walk 1, Idle 2, Run 3; a state added later, such as "Away",
// gets 4.
struct States
{
    eRef<Script> script;
    State *walk, *idle, *run;
    eRef<Actor> actor;
    // Holds a reference to each block made here. Blocks made with slot 7 are not stored in a
    // state, so this is what keeps the raw pointer returned by block() valid while the fixture
    // lives.
    std::vector<eRef<Fnct>> keep;

    States()
    {
        theLog.clear();
        script = new Script();
        script->name = "Root";
        // The order of the two fields matters: the byte code addresses them by number, trace as 0
        // and updates as 1. Fields a test adds must come after them.
        script->addField("trace", stdExtType(T_INT), 0, 0);
        script->addField("updates", stdExtType(T_INT), 0, 0);
        walk = child(script, "Walk", State::MOD_DEFAULT);
        idle = child(walk, "Idle", State::MOD_DEFAULT);
        run = child(walk, "Run", 0);
        // The position in this array serves as gadget slot and as digit source. Enter blocks
        // append 1 to 4 and leave blocks 5 to 8, so Root is 1 and 5, Walk 2 and 6, Idle 3 and 7,
        // Run 4 and 8.
        State* all[] = {script.get(), walk, idle, run};
        for (int i = 0; i < 4; ++i)
        {
            GadgetDesc d;
            d.name = eString(i == 0 ? "root" : i == 1 ? "walk" : i == 2 ? "idle" : "run");
            d.type = &LogGadget::_TypeInfo;
            d.index = i;
            all[i]->gadgets.add(d);
            block(all[i], FN_ENTER, traceDigit(1 + i));
            block(all[i], FN_LEAVE, traceDigit(5 + i));
        }
        // Must cover the slots 0 to 3 handed out above, and be set before setScript: tests read
        // actor->gadgets straight after construction, without a begin.
        script->gadgetCount = 4;
        // Entry 0 of Idle's table goes to Run with Walk as the common state. Walk stays active
        // during that shift, so neither its leave digit 6 nor its enter digit 2 shows up in the
        // trace.
        idle->shiftTargets.add(ShiftTarget{(unsigned short)run->index, (unsigned short)walk->index});
        ScriptAsm count;
        count.op(E_OP_PUSH_ME).op(E_OP_GET_FIELD).x(1).op(E_OP_PUSH_I1).op(E_OP_IADD).toField(1);
        block(walk, FN_UPDATE, count);
        // Idle's state code runs on the first update after launch, not during launch. That is why
        // tests find the actor in Idle after launch and in Run one step later.
        block(idle, FN_STATECODE, shiftTo(0));
        actor = new Actor();
        actor->setName("rider");
        actor->setScript(script);
    }

    // The state has to be registered with the script as well as added to its owner, since shift
    // entries are built from the index that registration assigns. The owner keeps the state alive;
    // callers get a plain pointer.
    State* child(State* owner, const char* n, unsigned short mods)
    {
        State* s = new State();
        s->name = n;
        s->modifiers = mods;
        owner->addChild(s);
        script->registerState(s);
        return s;
    }

    Fnct* block(State* s, int slot, const ScriptAsm& code)
    {
        eRef<Fnct> f(new Fnct("block", stdExtType(T_VOID)));
        f->index = (unsigned short)slot;
        f->setData(code.b.data(), int(code.b.size()));
        // Slots 0 to 6 replace the state's standard block, including one the constructor
        // installed. Slot 7 marks a free body that a test runs through executeCode or attaches to
        // a handler.
        if (slot < 7)
            s->standardFunctions[slot] = f;
        keep.push_back(f);
        return f;
    }

    // Joins the active states from the root down, as in "Root/Walk/Idle". An empty place on the
    // path is printed as "-" instead of being dereferenced, so a half-built path shows up in the
    // failure text.
    std::string path() const
    {
        std::string p;
        for (int i = 0; i < actor->activeStateCount; ++i)
            p += std::string(i ? "/" : "") + (actor->activeStates[i] ? actor->activeStates[i]->name.c_str() : "-");
        return p;
    }
    int trace() const { return actor->fields[0].i; }
    int updates(int slot) const { return static_cast<LogGadget*>(actor->gadgets[slot].get())->updates; }
};

std::string joined()
{
    std::string s;
    for (const std::string& e : theLog)
        s += (s.empty() ? "" : " ") + e;
    return s;
}
} // namespace

// Begin puts only the root on the path and runs no enter block; launch then enters Root, Walk and
// Idle, which gives 1, 2, 3. The first update adds Idle's leave digit 7 and Run's enter digit 4,
// so 123 becomes 12374.
TEST(StateMachine, EnterLeaveOrderAndPathThroughLaunchAndUpdates)
{
    States f;
    f.actor->begin();
    EXPECT_EQ(f.path(), "Root");
    EXPECT_EQ(f.trace(), 0);

    f.actor->launch();
    EXPECT_EQ(f.path(), "Root/Walk/Idle");
    EXPECT_EQ(f.trace(), 123);
    // Entering a state tells the gadgets of the state and of its owners.
    EXPECT_EQ(joined(), "root<Root walk<Walk root<Walk idle<Idle walk<Idle root<Idle");

    theLog.clear();
    f.actor->updatePivot(1.0f); // Idle's state code shifts to Run
    EXPECT_EQ(f.path(), "Root/Walk/Run");
    EXPECT_EQ(f.trace(), 12374);
    EXPECT_EQ(joined(), "idle>Idle walk>Idle root>Idle run<Run walk<Run root<Run");
    f.actor->updatePivot(1.0f);
    f.actor->updatePivot(1.0f);
    EXPECT_EQ(f.path(), "Root/Walk/Run");
    // Run has no state code, so the two further steps shift nowhere and the trace stands still.
    EXPECT_EQ(f.trace(), 12374);
    EXPECT_FALSE(f.actor->actorFlags & Actor::UPDATE_PENDING);
    // Every gadget of the active path each step; only Walk has an update block.
    EXPECT_EQ(f.actor->fields[1].i, 3);
    EXPECT_EQ(f.updates(0), 3);
    EXPECT_EQ(f.updates(1), 3);
    // The step that ends in Run still counts for Idle's gadget and not for Run's. Of three steps
    // Idle therefore gets one and Run two, while Root and Walk, active throughout, get three.
    EXPECT_EQ(f.updates(2), 1);
    EXPECT_EQ(f.updates(3), 2);
    f.actor->end();
}

// The yielding block takes the place of the digit block States installed in the same slot. An
// enter block is reached during launch; a leave block only when the first update shifts out of
// Idle, so that launch has to pass without complaint.
TEST(StateMachine, YieldInEnterOrLeaveBlockIsFatal)
{
    ScriptAsm y;
    y.op(E_OP_YIELD);
    {
        States f;
        f.block(f.idle, FN_ENTER, y);
        f.actor->begin();
        EXPECT_FATAL(f.actor->launch(), "Can't yield obj inside <enter> block.\nState: 'Root::Walk::Idle'.");
    }
    {
        States f;
        f.block(f.idle, FN_LEAVE, y);
        f.actor->begin();
        f.actor->launch();
        EXPECT_FATAL(f.actor->updatePivot(1.0f), "Can't yield obj inside <leave> block.\nState: 'Root::Walk::Idle'.");
    }
}

// Runs shift code by hand from states other than the deepest one. The expected traces start from
// 123 and append the digits of what is left, deepest first, then of what is entered, outermost
// first.
TEST(StateMachine, ShiftEdges)
{
    // Table: the state whose code shifts, its shift table entry, and the
    // path and trace afterwards (launch left trace 123, path Root/Walk/Idle).
    struct Case
    {
        const char* what;
        int from;   // 0 root, 1 walk, 2 idle
        int target; // state index
        int common;
        int execResult;
        const char* path;
        int trace;
    };
    // Second row: Walk shifts to itself with Root as the common state, so Idle and Walk are left
    // (7, 6), then Walk and its default Idle entered (2, 3), giving 1237623. The third row ends in
    // Run instead, so its last digit is 4. In the first row the target is already on the path, no
    // block runs and the code reaches its end.
    const Case cases[] = {
        {"already active below: nothing", 1, 2, 1, EXEC_DONE, "Root/Walk/Idle", 123},
        {"self shift leaves and re-enters", 1, 1, 0, 0, "Root/Walk/Idle", 1237623},
        {"from the root down to Run", 0, 3, 0, 0, "Root/Walk/Run", 1237624},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        States f;
        f.actor->begin();
        f.actor->launch();
        State* from = f.script->getState(c.from);
        // The new entry is the last in the table, so its number is taken from the length. For Root
        // and Walk that is 0; for Idle it would be 1, because the constructor already gave Idle an
        // entry.
        from->shiftTargets.add(ShiftTarget{(unsigned short)c.target, (unsigned short)c.common});
        // Slot 7 leaves the state's standard blocks alone, so the trace holds only digits from
        // enter and leave blocks.
        Fnct* fn = f.block(from, 7, shiftTo(from->shiftTargets.length() - 1));
        EXPECT_EQ(from->executeCode(fn, f.actor, false), c.execResult);
        EXPECT_EQ(f.path(), c.path);
        EXPECT_EQ(f.trace(), c.trace);
    }
}

// A shift carrying a parameter calls shift() on a gadget before anything is left. Only the first
// slot's gadget, root, hears it, with Idle as the state and a count of 1.
TEST(StateMachine, ShiftWithParametersTellsTheFirstGadgetOnly)
{
    States f;
    f.actor->begin();
    f.actor->launch();
    ScriptAsm withBlend;
    withBlend.op(E_OP_SHIFT1).x(0).p(5);
    // Takes the place of the plain shift in Idle's state code. It uses the same table entry 0, so
    // the path still ends in Run and only the extra notification differs.
    f.block(f.idle, FN_STATECODE, withBlend);
    theLog.clear();
    f.actor->updatePivot(1.0f);
    EXPECT_EQ(f.path(), "Root/Walk/Run");
    ASSERT_FALSE(theLog.empty());
    EXPECT_EQ(theLog[0], "root~Idle1");
    // One shift entry, then three leave and three enter entries, as for a shift without
    // parameters. A second gadget hearing the shift would make it eight.
    EXPECT_EQ(theLog.size(), 7u);
}

// Idle's leave block starts a shift of its own while the shift to Away is under way. The inner one
// wins: Away is not entered and Idle's gadgets are told of leaving once, not twice.
TEST(StateMachine, LeaveBlockThatShiftsStopsTheOuterShift)
{
    States f;
    State* away = f.child(f.script, "Away", 0);
    f.actor->begin();
    f.actor->launch();
    // Idle's code goes to Away; Idle's leave block goes to Run instead.
    f.idle->shiftTargets.empty();
    // The table was emptied just before, so this entry becomes number 0, the one Idle's state code
    // names, and the next becomes number 1, the one the leave block names. Swapping the two lines
    // would swap the shifts.
    f.idle->shiftTargets.add(ShiftTarget{(unsigned short)away->index, 0});
    f.idle->shiftTargets.add(ShiftTarget{(unsigned short)f.run->index, (unsigned short)f.walk->index});
    f.block(f.idle, FN_LEAVE, shiftTo(1));
    theLog.clear();
    f.actor->updatePivot(1.0f);
    EXPECT_EQ(f.path(), "Root/Walk/Run");
    // Idle's leave block now holds the shift instead of digit 7, so the trace goes from 123
    // straight to 1234 with Run's enter digit.
    EXPECT_EQ(f.trace(), 1234);
    EXPECT_EQ(joined(), "idle>Idle walk>Idle root>Idle run<Run walk<Run root<Run");
}

// Calls the notification functions directly on a state that is not in the script's tree. The state
// has no owner, so only its own declarations and those of the state it inherits from are told.
TEST(StateMachine, InheritedDeclarationsAreNotifiedFirstAndSimulatedFilter)
{
    States f;
    eRef<State> derived(new State());
    derived->name = "Idle2";
    derived->inherited = f.idle;
    GadgetDesc own;
    own.name = "own";
    own.type = &LogGadget::_TypeInfo;
    // The declaration points at slot 0, whose gadget was made from the root's declaration and is
    // named root. The log shows that gadget's own name, which is why "own" does not appear in it.
    own.index = 0;
    derived->gadgets.add(own);
    State::enterStateOnGadgets(f.actor, derived, derived);
    State::leaveStateOnGadgets(f.actor, derived, derived);
    EXPECT_EQ(joined(), "idle<Idle2 root<Idle2 idle>Idle2 root>Idle2");

    // Of the two gadgets the derived state reaches, slots 2 and 0, only slot 2 now answers true to
    // isSimulated. The filtered update must therefore count once for slot 2 and not at all for
    // slot 0.
    static_cast<LogGadget*>(f.actor->gadgets[2].get())->simulated = true;
    State::updateStateOnSimulatedGadgets(f.actor, derived);
    EXPECT_EQ(f.updates(2), 1);
    EXPECT_EQ(f.updates(0), 0);
}

// Child names are matched with case, a state counts as an inner state of itself, and an owner is
// not an inner state of its child.
TEST(StateMachine, TreeQueries)
{
    States f;
    EXPECT_EQ(f.walk->getChild("Run"), f.run);
    EXPECT_EQ(f.walk->getChild("run"), nullptr);
    EXPECT_TRUE(f.idle->isInnerStateOf(f.script, f.script));
    EXPECT_TRUE(f.idle->isInnerStateOf(f.idle, f.script));
    EXPECT_FALSE(f.walk->isInnerStateOf(f.idle, f.script));
    // The first sub-state marked default, not the first sub-state.
    f.idle->modifiers = 0;
    f.run->modifiers = State::MOD_DEFAULT;
    // The answer is the position among Walk's children, so Run gives 1 although its state index is
    // 3.
    EXPECT_EQ(f.walk->findDefaultState(), 1);
    f.actor->begin();
    f.actor->launch();
    EXPECT_EQ(f.path(), "Root/Walk/Run");
}

TEST(Gadget, FindsTheNearestBegunCompanion)
{
    States f;
    // Gadgets are begun one by one without beginning the actor. The search needs gadgets bound to
    // their actor, and this does that without entering any state.
    Gadget* idleG = f.actor->gadgets[2];
    for (int i = 0; i < 4; ++i)
        f.actor->gadgets[i]->begin(f.actor, nullptr);
    // Idle's own declaration first, then the enclosing states'.
    EXPECT_EQ(idleG->findGadget(f.idle, &LogGadget::_TypeInfo), idleG);
    EXPECT_EQ(idleG->findGadget(f.walk, &LogGadget::_TypeInfo), f.actor->gadgets[1].get());
    EXPECT_EQ(idleG->findGadget(f.idle, &eActorThrower::_TypeInfo), nullptr);
    // A gadget that is declared but not begun is a fatal error in the search. It is neither
    // skipped in favour of one further out nor reported as null, the answer for a type nobody
    // declares.
    f.actor->gadgets[1]->end(f.actor, nullptr);
    EXPECT_FATAL(idleG->findGadget(f.walk, &LogGadget::_TypeInfo),
                 "Gadget not initialized correctly. Check hierarchy! State: Root::Walk. Gadget: LogGadget.");
    // The path set here appears in the error text beside the actor's and the gadget's names, so
    // the expected message depends on it.
    f.actor->scriptPath = "actors\\rider.def";
    EXPECT_FATAL(idleG->error("lost %i", 3),
                 "lost 3\n\nactor:  rider\nscript: actors\\rider.def\ngadget: LogGadget idle");
}

namespace
{
// Creates a handler of class W from the given arguments and appends it to the state's list; call
// order is therefore the order in which handlers are asked. The body appends one digit, so the
// trace tells which handler ran. The list owns the handler.
template <class W, class... A>
When* handler(State* s, States& f, int digit, A... args)
{
    When* w = new W(args...);
    w->body = f.block(s, 7, traceDigit(digit));
    s->whens.add(eRef<When>(w));
    return w;
}
} // namespace

// With Root/Walk/Idle active and trace 123, "hit" runs only Idle's first matching handler, giving
// 1238. Idle's second handler and the root's are not reached, because routing stops at the first
// match.
TEST(Routing, DeepestActiveStateFirstThenListOrder)
{
    States f;
    f.actor->begin();
    f.actor->launch();
    int hit = Script::addString("hit"), miss = Script::addString("miss");
    handler<WhenWorld>(f.script, f, 1, hit);
    handler<WhenWorld>(f.run, f, 4, hit); // not active: never asked
    handler<WhenWorld>(f.idle, f, 8, hit);
    handler<WhenMe>(f.idle, f, 9, hit);
    handler<WhenMe>(f.walk, f, 2, miss);
    eRef<eMsg> m(new eMsg("hit"));
    EXPECT_EQ(f.script->routeMsg(m, f.actor), 1);
    EXPECT_EQ(f.trace(), 1238);
    // The same message object is renamed and sent again. Idle has no handler for "miss", so it
    // moves outward to Walk, which appends 2. A name nobody handles gives -1 and leaves the trace
    // alone.
    m->name = "miss";
    EXPECT_EQ(Actor::_RouteMsg(f.script, m, f.actor), 1);
    EXPECT_EQ(f.trace(), 12382);
    m->name = "other";
    EXPECT_EQ(f.script->routeMsg(m, f.actor), -1);
    // A handler without body consumes and runs nothing.
    f.idle->whens[0]->body = nullptr;
    m->name = "hit";
    EXPECT_EQ(f.script->routeMsg(m, f.actor), 1);
    EXPECT_EQ(f.trace(), 12382);
}

// The class handler accepts an actor whose script is B or extends it; the gadget handler accepts
// one slot's gadget, whatever its class. A message without sender matches neither.
TEST(Routing, SenderTests)
{
    States f;
    f.actor->begin();
    f.actor->launch();
    int hit = Script::addString("hit");
    eRef<Script> b(new Script()), c(new Script()), d(new Script());
    b->name = "B";
    c->name = "C";
    // C reaches B through superScript alone. D has no such link, so its actor is refused although
    // it is set up the same way.
    c->superScript = b;
    d->name = "D";
    handler<WhenActorClass>(f.idle, f, 1, Script::addString("B"), hit);
    handler<WhenGadget>(f.idle, f, 2, 1, hit);
    eRef<Actor> fromC(new Actor()), fromD(new Actor());
    fromC->setScript(c);
    fromD->setScript(d);
    struct Case
    {
        eObject* sender;
        int result;
    };
    const Case cases[] = {
        {fromC.get(), 1}, // C extends B
        {fromD.get(), -1},
        {nullptr, -1},
        {f.actor->gadgets[1].get(), 1},  // the gadget of the handler's slot
        {f.actor->gadgets[2].get(), -1}, // same class, other slot
    };
    for (const Case& k : cases)
    {
        eRef<eMsg> m(new eMsg("hit"));
        m->sender = k.sender;
        EXPECT_EQ(f.script->routeMsg(m, f.actor), k.result);
    }
    // Two of the five messages ran a body: the actor of C appended 1 and the gadget in slot 1
    // appended 2, turning 123 into 12312.
    EXPECT_EQ(f.trace(), 12312);

    // The dump names the gadget by what the actor holds in the slot at that moment, so the new
    // name has to appear in the text instead of "walk".
    f.actor->gadgets[1]->setName("pad");
    std::ostringstream out;
    f.idle->whens[1]->dump(f.actor, f.idle, out, 2);
    f.idle->whens[0]->dump(f.actor, f.idle, out, 0);
    // Each handler line is followed by its body's listing.
    auto body = [](const char* pad, int add) {
        std::string b;
        // The addresses follow from the instruction sizes: get_field takes two bytes, push_i five,
        // the arithmetic ones and push_me one each. The second push_i thus starts at 0x009 and
        // iadd at 0x00E.
        for (const char* l : {"numLocals = 0, index = 7", "| 0x000: push_me", "| 0x001: get_field #0",
                              "| 0x003: push_i 10", "| 0x008: imul", "| 0x009: push_i ?", "| 0x00E: iadd",
                              "| 0x00F: push_me", "| 0x010: put_field #0"})
        {
            // The question mark stands for the digit the body appends, the only part in which the
            // two listings differ. It holds a single character, so the digit must be 0 to 9.
            std::string t = l;
            if (t.back() == '?')
                t.back() = char('0' + add);
            b += pad + t + "\n";
        }
        return b;
    };
    EXPECT_EQ(out.str(), "  when pad.hit()\n" + body("      ", 2) + "when <actor B>.hit()\n" + body("    ", 1));
    eRef<When> me1(new WhenMe(hit)), me2(new WhenMe(hit)), world(new WhenWorld(hit));
    eRef<When> g1(new WhenGadget(1, hit)), g2(new WhenGadget(2, hit));
    // Handlers are equal when class, message name and slot agree. Two WhenMe for "hit" are, a
    // WhenWorld for the same name is not, and neither are two gadget handlers on different slots.
    EXPECT_TRUE(me1->equals(me2));
    EXPECT_FALSE(me1->equals(world));
    EXPECT_FALSE(g1->equals(g2));
}

// A handler names its producers in a comma-separated mask and fires once as many signals have
// arrived as producers were linked. The body runs only if the state that declares the handler is
// active when the count is reached.
TEST(Signals, JoinProducersAndFireOnlyInTheDeclaringState)
{
    eRef<Script> producer(new Script()), mute(new Script());
    producer->name = "Producer";
    producer->addSignalSource("tick");
    // Sources are numbered in the order they are added: tick 0, ding 1. Adding a name again
    // returns its existing number, and raiseSignal takes that number.
    EXPECT_EQ(producer->addSignalSource("ding"), 1);
    EXPECT_EQ(producer->addSignalSource("tick"), 0);
    EXPECT_EQ(producer->findSignalSource("dong"), -1);
    mute->name = "Mute";
    mute->addSignalSource("tick");
    eRef<Actor> p1(new Actor()), p2(new Actor()), q(new Actor()), lonely(new Actor());
    p1->setName("p1");
    p2->setName("p2");
    q->setName("q");
    lonely->setName("lonely");
    p1->setScript(producer);
    p2->setScript(producer);
    q->setScript(mute);
    lonely->setScript(producer);
    for (Actor* a : {p1.get(), p2.get(), q.get(), lonely.get()})
        a->begin();

    States f;
    // Masks are node paths relative to the receiving actor.
    for (Actor* a : {p1.get(), p2.get(), q.get(), lonely.get()})
        f.actor->attachChild(a, -1);
    Fnct* body = f.block(f.idle, 7, traceDigit(9));
    // The mask covers the parsing cases: blanks and a tab around names, an empty entry, a name
    // that does not exist and an actor without the signal. Only p1 and p2 can be linked, so the
    // threshold becomes 2 and not the number of entries.
    f.script->signalHandlers.add(SignalHandlerDesc{" p1,\tp2 ,, p3, q ", "ding", f.idle->index, body});
    f.script->signalHandlers.add(SignalHandlerDesc{"p1", "ding", 0, nullptr});
    // Linking happens inside begin, so the capture has to start before it. The producers must
    // already be attached, since names are looked up below the receiving actor.
    testing::internal::CaptureStdout();
    f.actor->begin();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "rider: Node(s) '' not found (while linking signal 'ding').\n"
              "Failed to link: Actor [p3.ding] (\"p3\").\n\nreason: Node not found.\n\nactor:  rider\nscript: \n"
              "rider: Node(s) 'p3' not found (while linking signal 'ding').\n"
              "rider: Signal mask 'q' does NOT produce signal 'ding' (1 source(s)).\n");
    EXPECT_EQ(f.actor->signalCounters[0].threshold, 2);
    ASSERT_EQ(p1->signalCasters.length(), 2);
    ASSERT_EQ(p1->signalCasters[1].receivers.length(), 2); // both handlers, in link order
    EXPECT_EQ(p1->signalCasters[1].receivers[1].handler, 1);
    EXPECT_TRUE(lonely->signalCasters.isEmpty());
    // No mask names this actor, so it has no casters at all. Raising a signal the script does
    // declare must cope with the empty list.
    lonely->raiseSignal(1);
    f.actor->launch();

    // First of two needed signals, so the trace stays 123. The next one, from p2, reaches the
    // threshold, runs the body and starts the count again from zero.
    p1->raiseSignal(1);
    EXPECT_EQ(f.trace(), 123);
    p2->raiseSignal(1);
    EXPECT_EQ(f.trace(), 1239);
    p1->raiseSignal(1); // one producer twice counts as well
    p1->raiseSignal(1);
    EXPECT_EQ(f.trace(), 12399);
    p1->raiseSignal(0); // another signal of the producer
    EXPECT_EQ(f.trace(), 12399);

    f.actor->updatePivot(1.0f); // to Run: Idle is no longer active
    EXPECT_EQ(f.trace(), 1239974);
    // Counting goes on while Idle is inactive. The first two signals reach the threshold and reset
    // the counter without running the body; the third is then the first of a new round, which is
    // why the count ends at 1.
    p1->raiseSignal(1);
    p2->raiseSignal(1); // count reached, firing lost
    p2->raiseSignal(1);
    EXPECT_EQ(f.trace(), 1239974);
    EXPECT_EQ(f.actor->signalCounters[0].count, 1);

    // An ended receiver is taken off its producers' lists.
    f.actor->end();
    EXPECT_TRUE(p1->signalCasters[1].receivers.isEmpty());
    // The producer outlives the receiver's session, so raising with the emptied receiver list must
    // work.
    p1->raiseSignal(1);
}

TEST(ScriptClass, FieldsNamesAndSaveGameCrc)
{
    eRef<Script> a(new Script()), b(new Script()), c(new Script());
    EXPECT_EQ(Script::_stringPool[0], "");
    EXPECT_EQ(Script::_stringPool[1], "disable");
    EXPECT_EQ(Script::_stringPool[2], "enable");
    a->name = "A";
    b->name = "B";
    c->name = "C";
    b->superScript = a;
    c->superScript = b;
    EXPECT_EQ(c->getFullInheritancePath(), "C extends B extends A");
    EXPECT_EQ(Script::getFullInheritancePath(nullptr), "<none>");

    // An arbitrary start value shows that without persistent fields the function returns false and
    // leaves the caller's checksum as it was.
    unsigned int crc = 0x1234;
    EXPECT_FALSE(c->computeSaveGameCrc(&crc));
    EXPECT_EQ(crc, 0x1234u);
    EXPECT_FALSE(c->hasAnyPersistentFields());

    // Each field takes as many cells as its type is wide: speed is cell 0, pos cells 1 to 3, inner
    // cell 4. The last argument is the declaring state, and the root's own lookup finds only
    // fields declared with 0.
    c->addField("speed", stdExtType(T_FLOAT), Script::FIELD_PERSISTENT, 0);
    c->addField("pos", stdExtType(T_VEC3F), 0, 0);
    c->addField("inner", stdExtType(T_INT), 0, 1);
    c->addField("name", stdExtType(T_STR), Script::FIELD_PERSISTENT, 0);
    EXPECT_EQ(c->fields[1].firstCell, 1);
    EXPECT_EQ(c->fields[2].firstCell, 4);
    int before = c->cellCount;
    c->addField("nothing", stdExtType(T_VOID), 0, 0); // a width-0 kind takes one cell
    EXPECT_EQ(c->cellCount, before + 1);
    EXPECT_EQ(c->findField("pos"), 1);
    // With a length given, only that many characters of the name are used: "position" cut to 3 is
    // "pos" and matches. The stored name must end there too, so "po" does not match "pos".
    EXPECT_EQ(c->findField("position", 3), 1);
    EXPECT_EQ(c->findField("inner"), -1); // declared in a sub-state
    EXPECT_EQ(c->findField("po", 2), -1);

    unsigned int expect, got;
    // Repeats the checksum by hand: type, then name, for each persistent field in order of
    // declaration. The fields pos and inner are left out, so changing them keeps the value, while
    // renaming or reordering persistent ones changes it.
    crcStart(&expect);
    crcNext(&expect, (unsigned int)T_FLOAT);
    crcNext(&expect, eString("speed"));
    crcNext(&expect, (unsigned int)T_STR);
    crcNext(&expect, eString("name"));
    crcStart(&got);
    EXPECT_TRUE(c->computeSaveGameCrc(&got));
    EXPECT_EQ(got, expect);
}

// The second-level name needs two folders before the file and is empty otherwise. The pva name
// puts "#pva" after the first folder; a value without a folder is placed under "characters", even
// when the script's own path has no folder.
TEST(ScriptClass, AssetNames)
{
    EXPECT_EQ(generateSecondLevelAssetName("characters\\horse\\horse.def"), "characters\\horse");
    EXPECT_EQ(generateSecondLevelAssetName("horse.def"), "");
    EXPECT_EQ(generateSecondLevelAssetName("characters\\horse.def"), "");
    EXPECT_EQ(generatePvaFileName("characters\\horse\\horse.def", "auto"), "characters\\#pva\\horse.def");
    EXPECT_EQ(generatePvaFileName("characters\\horse\\horse.def", "anims\\walk"), "anims\\#pva\\walk");
    EXPECT_EQ(generatePvaFileName("horse.def", "trot"), "characters\\#pva\\trot");
}

namespace
{
// Receives properties both ways: speed and label are written at their offsets, while properties
// without an offset arrive as "propChanged" and are recorded here. The change counter makes
// repeated application visible.
class PropGadget : public Gadget
{
    E_TYPE(PropGadget)
public:
    int vhandler(eMsg* msg) override
    {
        if (msg->equals("propChanged"))
        {
            auto* m = static_cast<ePropChangedMsg*>(msg);
            ++changes;
            lastKey = *m->key;
            fromProperty = msg->sender == m->property;
            // The value is read through the actor because a property may be bound to one of its
            // fields instead of holding a literal.
            mood = m->property->getIntValue(m->actor);
            return 1;
        }
        return Gadget::vhandler(msg);
    }
    template <class T>
    int offsetOf(T PropGadget::*member)
    {
        // Measures the member from the Gadget base, the address the property offsets are counted
        // from in these tests, and not from the derived object's start.
        return int(reinterpret_cast<char*>(&(this->*member)) - reinterpret_cast<char*>(static_cast<Gadget*>(this)));
    }
    float speed = 0.0f;
    eString label;
    int changes = 0, mood = 0;
    eString lastKey;
    bool fromProperty = false;
};
} // namespace

E_TYPE_IMPL(PropGadget, Gadget, 0xFFFFFFFFu, TYPE_CLASS, eObject::handler, nullptr, 0)

namespace
{
// Gadget slot and offset are set before the property is added, because a state tells its
// properties apart by key and gadget. The state owns the result; the caller sets the value through
// the returned pointer.
Property* prop(State* s, const char* key, int gadget, int offset)
{
    Property* p = new Property(short(Script::addString(key)));
    p->setGadgetIdx(gadget);
    p->memberOffset = offset;
    s->addProp(p);
    return p;
}
} // namespace

// One gadget receives a float from two nested states, a string with no outer value, a
// message-delivered int and a misc property. Leaving a state gives a member the parent property's
// value; without a parent the member stays as it is.
TEST(StateProperties, ApplyOnEntryRestoreOnLeave)
{
    States f;
    State* away = f.child(f.script, "Away", 0);
    int pace = f.script->addField("pace", stdExtType(T_FLOAT), 0, 0);
    GadgetDesc d;
    d.name = "body";
    d.type = &PropGadget::_TypeInfo;
    d.index = 4;
    f.script->gadgets.add(d);
    f.script->gadgetCount = 5;
    // The script is set a second time so that the actor gets the gadget in slot 4 and a cell for
    // pace; the fixture had set it before either was declared.
    f.actor->setScript(f.script);
    auto* g = static_cast<PropGadget*>(f.actor->gadgets[4].get());
    int speedAt = g->offsetOf(&PropGadget::speed), labelAt = g->offsetOf(&PropGadget::label);

    Property* rootSpeed = prop(f.script, "speed", 4, speedAt);
    rootSpeed->setFloatValue(1.0f);
    Property* walkSpeed = prop(f.walk, "speed", 4, speedAt);
    walkSpeed->setField(PTYPE_FLOAT, f.script->fields[pace].firstCell);
    // The parent supplies the value written when Walk is left. It is linked by hand here;
    // linkProperties does this for the property pass tests.
    walkSpeed->setParent(rootSpeed);
    prop(f.idle, "label", 4, labelAt)->setStringValue(Script::addString("idle"));
    prop(f.run, "mood", 4, Property::OFFSET_MESSAGE)->setIntValue(7);
    // Aimed at the same member as speed but marked as a misc property. If it were applied to the
    // gadget, the speed checks would see 99.
    Property* misc = prop(f.script, "speed2", Property::MISC_GADGET, speedAt);
    misc->setFloatValue(99.0f);

    f.actor->begin();
    g->begin(f.actor, f.script);
    // Set between begin and launch, so the value is in place when Walk is entered and its
    // field-bound speed is read.
    setFloat(f.actor->fields[f.script->fields[pace].firstCell], 2.5f);
    f.actor->launch();
    EXPECT_EQ(g->speed, 2.5f);
    EXPECT_EQ(g->label, "idle");
    EXPECT_FLOAT_EQ(f.script->getFloatProp(g, "speed", 9.0f), 1.0f);
    // The lookup stays within the state asked: Idle sets no speed of its own, so the default 9
    // comes back although both owners set one.
    EXPECT_FLOAT_EQ(f.idle->getFloatProp(g, "speed", 9.0f), 9.0f);
    EXPECT_EQ(f.idle->getStringProp(g, "label", "-"), "idle");

    // Begin and launch each applied Run's value once while notifying.
    EXPECT_EQ(g->changes, 2);
    f.actor->updatePivot(1.0f); // Idle -> Run
    EXPECT_EQ(g->label, "idle"); // no parent: left as it was
    EXPECT_EQ(g->changes, 3);
    EXPECT_EQ(g->lastKey, "mood");
    EXPECT_TRUE(g->fromProperty);
    EXPECT_EQ(g->mood, 7);

    f.run->shiftTargets.add(ShiftTarget{(unsigned short)away->index, 0});
    f.run->shiftTargets.add(ShiftTarget{(unsigned short)f.run->index, 0});
    Fnct* toAway = f.block(f.run, 7, shiftTo(0));
    Fnct* toRun = f.block(away, 7, shiftTo(0));
    // Added after the code that refers to it, which works because the entry number is looked up
    // only when the code runs.
    away->shiftTargets.add(ShiftTarget{(unsigned short)f.run->index, 0});
    f.run->executeCode(toAway, f.actor, false);
    EXPECT_EQ(f.path(), "Root/Away");
    EXPECT_EQ(g->speed, 1.0f); // Walk's value gave way to the root's
    setFloat(f.actor->fields[f.script->fields[pace].firstCell], 4.0f);
    away->executeCode(toRun, f.actor, false);
    EXPECT_EQ(f.path(), "Root/Walk/Run");
    EXPECT_EQ(g->speed, 4.0f); // the field as it is now
    // Only entering Run sends the message again. The shift to Away applied none, so the count goes
    // from 3 to 4.
    EXPECT_EQ(g->changes, 4);
}

// A property with the same key and gadget takes the existing one's place, so the list keeps its
// length. addProp returns 1 for a new entry and 0 for a replaced one.
TEST(StateProperties, AddReplaceEqualsAndMiscKeys)
{
    eRef<State> s(new State());
    int k = Script::addString("size");
    eRef<Property> a(new Property(short(k))), b(new Property(short(k))), c(new Property(short(Script::addString("other"))));
    a->setGadgetIdx(2);
    b->setGadgetIdx(2);
    c->setGadgetIdx(2);
    EXPECT_EQ(s->addProp(a), 1);
    EXPECT_EQ(s->addProp(c), 1);
    EXPECT_EQ(s->addProp(a), 0);
    // Here the result tells about the property that was displaced: 1 if it was explicit, 0 if it
    // was only a default. Hence b later replaces the non-explicit a with 0.
    EXPECT_EQ(s->addPropAndRetDup(b), 1); // a was written in the source
    EXPECT_EQ(s->properties[0].get(), b.get());
    a->setExplicit(false);
    EXPECT_EQ(s->addPropAndRetDup(a), 1);
    EXPECT_EQ(s->addPropAndRetDup(b), 0);
    EXPECT_EQ(s->properties.length(), 2);

    struct Case
    {
        const char* what;
        void (*setA)(Property&);
        void (*setB)(Property&);
        bool equal;
    };
    // Equality looks at kind, offset and whether the value is a literal or a field, not just at
    // the raw number. Floats are compared as floats, so two NaN values differ and such properties
    // would not be shared.
    const Case cases[] = {
        {"literal 5 and field cell 5", [](Property& p) { p.setIntValue(5); },
         [](Property& p) { p.setField(PTYPE_INT, 5); }, false},
        {"field cells", [](Property& p) { p.setField(PTYPE_INT, 5); }, [](Property& p) { p.setField(PTYPE_INT, 5); },
         true},
        {"NaN", [](Property& p) { p.setFloatValue(NAN); }, [](Property& p) { p.setFloatValue(NAN); }, false},
        {"bool byte", [](Property& p) { p.setBoolValue(true); }, [](Property& p) { p.setBoolValue(true); }, true},
        {"kinds", [](Property& p) { p.setIntValue(1); }, [](Property& p) { p.setColorValue(1); }, false},
        {"offsets", [](Property& p) { p.memberOffset = 8; }, [](Property&) {}, false},
    };
    for (const Case& t : cases)
    {
        SCOPED_TRACE(t.what);
        Property x{short(k)}, y{short(k)};
        t.setA(x);
        t.setB(y);
        EXPECT_EQ(Property::equals(&x, &y), t.equal);
    }

    const char* keys[] = {"box.x", "box.y", "box.z", "buildStaticALBox", "childName", "cylinder.height",
                          "cylinder.radius", "desc", "light", "mesh", "model", "models", "multiplayerType",
                          "propertyStore", "pva", "savegameStore", "sphere.radius", "stat", "xml", "xref"};
    for (const char* key : keys)
        EXPECT_TRUE(findMiscProp(key) != nullptr) << key;
    EXPECT_EQ(findMiscProp("mesh")->type, PTYPE_STRING);
    EXPECT_EQ(findMiscProp("Mesh"), nullptr);
}

// Follows the misc keys of a script and its base. Setting a key again replaces the earlier value,
// which is how one script serves for several mesh, model and pva cases.
TEST(ScriptClass, MiscSectionAndAssets)
{
    eRef<Script> base(new Script()), s(new Script());
    s->superScript = base;
    auto misc = [](Script* sc, const char* key, const char* text) {
        Property* p = new Property(short(Script::addString(key)));
        p->setStringValue(Script::addString(text));
        sc->addProp(p);
    };
    auto flag = [](Script* sc, const char* key, bool on) {
        Property* p = new Property(short(Script::addString(key)));
        p->setBoolValue(on);
        sc->addProp(p);
    };
    EXPECT_EQ(s->getActorMeshPath(), "");
    EXPECT_EQ(s->getPvaFileName(), "");
    flag(s, "xml", false);
    flag(base, "xml", true);
    // A false value does not make a script the owner: the derived one is passed over and the
    // search goes on to its base.
    EXPECT_EQ(s->findMiscXmlOwner(), base.get());
    EXPECT_EQ(s->getMiscIntProp("stat", -4), -4);

    s->sourceName = "actors\\dog\\dog.def";
    misc(s, "mesh", "m.ar");
    // A bare file name is placed in the first folder of the script's path, "actors", not beside
    // the script in "actors\\dog". A name that already has a folder is used as written.
    EXPECT_EQ(s->getActorMeshPath(), "actors\\m.ar");
    misc(s, "mesh", "x/m.ar");
    EXPECT_EQ(s->getActorMeshPath(), "x/m.ar");

    misc(s, "model", "$(PlayerModel)");
    EXPECT_EQ(s->getActorModel(), "Boy");
    // The hook is static and shared with other tests, so it is kept here and put back after the
    // last model check.
    float (*saved)() = Script::_PlayerModelChoice;
    Script::_PlayerModelChoice = [] { return -0.0f; };
    EXPECT_EQ(s->getActorModel(), "Boy");
    // The choice is a comparison with zero and not a rounding: negative zero still gives "Boy",
    // while a value as small as 1e-30 gives "Girl".
    Script::_PlayerModelChoice = [] { return 1e-30f; };
    EXPECT_EQ(s->getActorModel(), "Girl");
    Script::_PlayerModelChoice = saved;

    s->sourceName = "characters\\horse\\horse.def";
    misc(s, "pva", "auto");
    EXPECT_EQ(s->getPvaFileName(), "characters\\#pva\\horse.pva");
    misc(s, "pva", "anims\\walk");
    EXPECT_EQ(s->getPvaFileName(), "anims\\#pva\\walk.pva");
    // "$(Asset)" becomes "characters\\horse", the script's second-level name. "#pva" then goes
    // after the first folder and the extension is added, giving
    // "characters\\#pva\\horse\\trot.pva".
    misc(s, "pva", "$(Asset)\\trot");
    EXPECT_EQ(s->getPvaFileName(), "characters\\#pva\\horse\\trot.pva");
}

namespace
{
// A gadget class declaring automatic properties: a member float and colour,
// a message-delivered int no script names, and a member nobody names.
class EnumGadget : public Gadget
{
    E_TYPE(EnumGadget)
public:
    static int handler(eObject* self, eMsg* msg)
    {
        // Answers the enumeration only when there is no instance, as a question to the class.
        // Anything else goes on to the base handler.
        if (!self && msg->equals("enum"))
        {
            auto* e = static_cast<eEnumMsg*>(msg);
            // With no object at hand, a temporary one supplies the member offsets.
            EnumGadget probe;
            e->enumAutoFProp3("speed", probe.offsetOfSpeed(), 1.5f);
            e->enumAutoCProp3("tint", probe.offsetOfTint(), 0xFF00FF00u);
            e->enumAutoIProp3("moodOfNobody", Property::OFFSET_MESSAGE, 3);
            e->enumAutoFProp3("memberOfNobody", probe.offsetOfSpeed(), 0.0f);
            return 1;
        }
        return eObject::handler(self, msg);
    }
    int vhandler(eMsg* msg) override
    {
        if (msg->equals("propChanged"))
        {
            auto* m = static_cast<ePropChangedMsg*>(msg);
            moods.push_back(m->property->getIntValue(m->actor));
            return 1;
        }
        return Gadget::vhandler(msg);
    }
    int offsetOfSpeed() { return int(reinterpret_cast<char*>(&speed) - reinterpret_cast<char*>(static_cast<Gadget*>(this))); }
    int offsetOfTint() { return int(reinterpret_cast<char*>(&tint) - reinterpret_cast<char*>(static_cast<Gadget*>(this))); }
    float speed = 0.0f;
    unsigned int tint = 0;
    std::vector<int> moods;
};
} // namespace

E_TYPE_IMPL(EnumGadget, Gadget, 0xFFFFFFFFu, TYPE_CLASS, EnumGadget::handler, nullptr, 0)

TEST(PropertyPasses, CompletionAddsDefaultsAndLinkingRestoresThem)
{
    eRef<Script> s(new Script());
    s->name = "Rider";
    eRef<State> walk(new State()), run(new State());
    walk->name = "Walk";
    walk->modifiers = State::MOD_DEFAULT;
    run->name = "Run";
    s->addChild(walk);
    s->registerState(walk);
    s->addChild(run);
    s->registerState(run);
    GadgetDesc d;
    d.name = "body";
    d.type = &EnumGadget::_TypeInfo;
    d.index = 0;
    s->gadgets.add(d);
    s->gadgetCount = 1;
    EnumGadget probe;
    Property* fast = prop(walk, "speed", 0, probe.offsetOfSpeed());
    fast->setFloatValue(3.0f);
    prop(walk, "tint", 0, probe.offsetOfTint())->setColorValue(0x12345678u);
    // Same key and gadget as the numeric speed, but a string that is only queried. It is not
    // written to the float member, which is why entering Run later leaves speed at its default.
    Property* label = prop(run, "speed", 0, Property::OFFSET_QUERIED);
    label->setStringValue(Script::addString("fast"));

    StrPoolHelper pool{s};
    // Adds to the root a default for each automatic property that needs one, so a state that
    // overrides a member has something to restore. A member no script names is left out, and its
    // key does not enter the string pool; the message-delivered one is added even though nobody
    // names it.
    completeProperties(s, &pool);
    EXPECT_EQ(Script::findString("memberOfNobody"), -1);
    ASSERT_EQ(s->properties.length(), 3);
    struct Want
    {
        const char* key;
        PropertyType kind;
        unsigned int value;
    };
    float dflt = 1.5f;
    unsigned int dfltBits;
    // Property values are kept as raw 32-bit words, so the float 1.5 has to be compared by its
    // bits.
    std::memcpy(&dfltBits, &dflt, 4);
    const Want want[] = {{"speed", PTYPE_FLOAT, dfltBits}, {"tint", PTYPE_COLOR, 0xFF00FF00u},
                         {"moodOfNobody", PTYPE_INT, 3u}};
    for (int i = 0; i < 3; ++i)
    {
        const Property* p = s->properties[i];
        EXPECT_EQ(p->getKey(s), want[i].key);
        EXPECT_EQ(p->getKind(), want[i].kind);
        EXPECT_EQ(p->value, want[i].value);
        EXPECT_FALSE(p->isExplicit());
        EXPECT_EQ(p->getGadgetIdx(), 0);
    }
    // The array is cut to exactly what it holds, leaving no spare room after completion.
    EXPECT_EQ(s->properties.capacity, 3);
    EXPECT_EQ(walk->properties.length(), 2);
    // Completing again adds nothing: the state now sets them.
    completeProperties(s, &pool);
    EXPECT_EQ(s->properties.length(), 3);

    // Must follow completion, since the parents it links to are the defaults just added to the
    // root. The root's own properties have nothing further out and get no parent.
    linkProperties(s);
    EXPECT_EQ(fast->getParent(), s->properties[0].get());
    EXPECT_EQ(label->getParent(), s->properties[0].get()); // kinds are not compared
    EXPECT_EQ(s->properties[0]->getParent(), nullptr);

    eRef<Actor> a(new Actor());
    a->setScript(s);
    auto* g = static_cast<EnumGadget*>(a->gadgets[0].get());
    a->begin();
    a->launch();
    EXPECT_EQ(g->speed, 3.0f);
    EXPECT_EQ(g->tint, 0x12345678u);
    // Begin and launch each apply the root's values while they notify the
    // gadgets; entering the root applies them once more.
    EXPECT_EQ(g->moods, (std::vector<int>{3, 3, 3}));
    run->shiftTargets.add(ShiftTarget{(unsigned short)run->index, 0});
    ShiftInfo2 toRun;
    toRun.target = (unsigned short)run->index;
    // Leaving Walk writes the root's 1.5 and default colour back. The root itself stays active, so
    // its message property is not sent again and the count of moods stays at 3.
    State::shift(walk, toRun, a);
    EXPECT_EQ(g->speed, 1.5f);
    EXPECT_EQ(g->tint, 0xFF00FF00u);
    EXPECT_EQ(g->moods.size(), 3u);
}

// A derived script's property that equals the one in the matching base state is replaced by the
// base's object. Here x is shared and y, 7 against 2, stays; the inner state's x is shared for 5
// and kept for 6.
TEST(PropertyPasses, DerivedScriptSharesEqualProperties)
{
    for (int inner : {5, 6})
    {
        SCOPED_TRACE(inner);
        eRef<Script> base(new Script()), derived(new Script());
        eRef<State> a(new State()), a2(new State());
        base->addChild(a);
        base->registerState(a);
        derived->addChild(a2);
        derived->registerState(a2);
        derived->inherited = base.get();
        // Inheritance is linked for the states as well as for the scripts, so that each state can
        // be compared with its counterpart.
        a2->inherited = a;
        auto set = [](State* s, const char* key, int v) {
            Property* p = prop(s, key, 0, 8);
            p->setIntValue(v);
            return p;
        };
        Property* bx = set(base, "x", 1);
        set(base, "y", 2);
        Property* ax = set(a, "x", 5);
        set(derived, "x", 1);
        Property* dy = set(derived, "y", 7);
        Property* a2x = set(a2, "x", inner);
        linkProperties(base);
        linkProperties(derived);
        // The pass may drop this property from the state's array; the reference keeps the object
        // alive through it.
        eRef<Property> keep(a2x);
        optimizeProperties(derived);
        EXPECT_EQ(derived->properties[0].get(), bx);
        EXPECT_EQ(derived->properties[1].get(), dy);
        if (inner == 5)
            EXPECT_EQ(a2->properties[0].get(), ax);
        else
        {
            EXPECT_EQ(a2->properties[0].get(), a2x);
            // Its parent was the derived root's own x, which the pass has replaced. The link must
            // move to the object now in the array, or it would point at one that is gone.
            EXPECT_EQ(a2x->getParent(), bx); // redirected to the shared object
        }
    }
}

// Registration gives Tmpl 1, T1 2, T2 3, Other 4, Holder 5, Copy 6, C1 7 and C2 8. Targets inside
// the template must move to the copy's states, its owner becomes the copy's owner, and targets
// elsewhere stay.
TEST(ShiftLinking, TablesAndTemplateCopies)
{
    eRef<Script> s(new Script());
    auto add = [&](State* owner, const char* n) {
        State* st = new State();
        st->name = n;
        owner->addChild(st);
        s->registerState(st);
        return st;
    };
    State* tmpl = add(s, "Tmpl");
    State* t1 = add(tmpl, "T1");
    add(tmpl, "T2");
    State* other = add(s, "Other");
    State* holder = add(s, "Holder");
    State* copy = add(holder, "Copy");
    State* c1 = add(copy, "C1");
    State* c2 = add(copy, "C2");
    State* untouched = add(s, "Plain");

    EXPECT_EQ(addShiftTarget(t1, 3, 1), 0);
    EXPECT_EQ(addShiftTarget(t1, other->index, 0), 1);
    EXPECT_EQ(addShiftTarget(t1, 3, 1), 0); // the same target shares its entry
    addShiftTarget(tmpl, 0, 0);              // to the template's owner
    EXPECT_EQ(findCommonParent(s, c1, c2), copy);
    // A state counts as its own parent here, so for a state and its owner the owner is the answer.
    EXPECT_EQ(findCommonParent(s, c1, holder), holder);

    // T1's entry 3>1 becomes 8>6 in C1, its 4>0 stays, and the template's 0>0 becomes 5>0 in Copy.
    // The entries keep their order, because shift code refers to them by position.
    linkTemplateShifts(s, holder, copy, tmpl);
    linkTemplateShifts(s, s, untouched, s);
    auto entries = [](State* st) {
        std::string out;
        for (const ShiftTarget& t : st->shiftTargets)
            out += std::to_string(t.target) + ">" + std::to_string(t.using_) + " ";
        return out;
    };
    EXPECT_EQ(entries(copy), std::to_string(holder->index) + ">0 ");
    EXPECT_EQ(entries(c1), std::to_string(c2->index) + ">" + std::to_string(copy->index) + " " +
                               std::to_string(other->index) + ">0 ");
    EXPECT_EQ(entries(untouched), "");
}

TEST(ScriptClass, DerivedScriptStartsAsACopyOfItsBase)
{
    // Counts taken before the inner scope. After it they must be back to these values, which shows
    // that the references between copy, base, states and properties do not keep each other alive.
    int states = State::_InstanceCount, scripts = Script::_InstanceCount, props = Property::_InstanceCount;
    {
    States f;
    auto misc = [&](const char* key, bool on) {
        Property* p = new Property(short(Script::addString(key)));
        p->setBoolValue(on);
        f.script->addProp(p);
    };
    misc("xml", true);
    misc("propertyStore", true);
    misc("light", true);
    Property* rootSpeed = prop(f.script, "speed", 0, 8);
    Property* walkSpeed = prop(f.walk, "speed", 0, 8);
    walkSpeed->setParent(rootSpeed);
    f.walk->whens.add(eRef<When>(new WhenMe(Script::addString("hit"))));
    f.walk->shiftTargets.add(ShiftTarget{1, 0});

    eCloner cloner;
    // Cloning a script makes a script that extends it: the source becomes both superScript and
    // inherited. The flags "xml" and "propertyStore" stay with the source, while "light" is
    // copied.
    eRef<Script> d(static_cast<Script*>(cloner.cloneObject(f.script)));
    EXPECT_EQ(d->superScript.get(), f.script.get());
    EXPECT_EQ(d->getInherited(), f.script.get());
    EXPECT_FALSE(d->getMiscBoolProp("xml", false));
    EXPECT_FALSE(d->getMiscBoolProp("propertyStore", false));
    EXPECT_TRUE(d->getMiscBoolProp("light", false));
    EXPECT_EQ(d->findMiscXmlOwner(), f.script.get());
    ASSERT_EQ(d->states.length(), 4);
    State* w = d->states[1];
    EXPECT_NE(w, f.walk);
    EXPECT_EQ(w, d->children[0].get());
    EXPECT_EQ(w->getInherited(), f.walk);
    // The copy declares no gadgets itself and reaches them through the inherited state, so copying
    // the declarations too would list each gadget twice.
    EXPECT_TRUE(w->gadgets.isEmpty());
    // The shared code's shifts keep their entries.
    ASSERT_EQ(w->shiftTargets.length(), 1);
    EXPECT_EQ(w->shiftTargets[0].target, 1);
    // Handlers and code blocks are shared with the base, not copied. Properties are copied,
    // because each needs a parent within its own script.
    EXPECT_EQ(w->whens[0].get(), f.walk->whens[0].get());
    EXPECT_EQ(w->standardFunctions[FN_ENTER].get(), f.walk->standardFunctions[FN_ENTER].get());
    ASSERT_EQ(w->properties.length(), 1);
    EXPECT_NE(w->properties[0].get(), walkSpeed);
    // The speed property was added to the root last, so its copy is the last in the list. Walk's
    // copy must point there and not at the base's property.
    EXPECT_EQ(w->properties[0]->getParent(), d->properties[d->properties.length() - 1].get());
    EXPECT_EQ(d->getFullInheritancePath(), "Root extends Root");

    // Declarations are reached through the base: an actor of the copy gets
    // the base's gadgets and they hear the copy's states.
    eRef<Actor> a(new Actor());
    a->setName("copy");
    a->setScript(d);
    theLog.clear();
    a->begin();
    a->launch();
    EXPECT_EQ(joined(), "root<Root walk<Walk root<Walk idle<Idle walk<Idle root<Idle");

    NodeDesc n("me", &Actor::_TypeInfo, 0, nullptr, true, 0);
    EXPECT_FATAL(n.clone(cloner), "< NOT implemented!!! >");
    EXPECT_EQ(Script::_InstanceCount, scripts + 2);
    EXPECT_EQ(State::_InstanceCount, states + 8); // the scripts count as states
    }
    EXPECT_EQ(State::_InstanceCount, states);
    EXPECT_EQ(Script::_InstanceCount, scripts);
    EXPECT_EQ(Property::_InstanceCount, props);
}

// The hooks run only for actors carrying the DUMP_STATES flag: the launch without it logs no
// "+Root". Once it is set, leaving is reported ahead of the gadgets, so "-Idle" comes first.
TEST(StateMachine, StateDumperHearsOnlyReportedActors)
{
    States f;
    auto* installedEnter = State::_Hooks.enterState;
    auto* installedLeave = State::_Hooks.leaveState;
    State::_Hooks.enterState = [](ScriptInstance*, State* s) { theLog.push_back(std::string("+") + s->name.c_str()); };
    State::_Hooks.leaveState = [](ScriptInstance*, State* s) { theLog.push_back(std::string("-") + s->name.c_str()); };
    f.actor->begin();
    f.actor->launch();
    EXPECT_EQ(std::count(theLog.begin(), theLog.end(), "+Root"), 0);
    f.actor->actorFlags |= Actor::DUMP_STATES;
    theLog.clear();
    f.actor->updatePivot(1.0f);
    EXPECT_EQ(theLog.front(), "-Idle");
    EXPECT_EQ(std::count(theLog.begin(), theLog.end(), "+Run"), 1);
    // The hooks are static, and the next test checks that the installed dumper is in place, so
    // they have to be put back.
    State::_Hooks.enterState = installedEnter;
    State::_Hooks.leaveState = installedLeave;
}

// The installed dumper is silent: an actor whose state changes are reported
// walks the same states, runs the same blocks and ends in the same place.
TEST(StateMachine, ReportedActorsBehaveAsOthers)
{
    EXPECT_EQ(State::_Hooks.enterState, &StateDumper_notifyEnterState);
    EXPECT_EQ(State::_Hooks.leaveState, &StateDumper_notifyLeaveState);
    const eTypeInfo* t = eTypeInfo::getTypeInfoByName("StateDumper");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->UID, 0x7EA1234u);
    EXPECT_EQ(t->parent, &Gadget::_TypeInfo);
    eRef<Gadget> made(static_cast<Gadget*>(t->factory()));
    EXPECT_TRUE(made->instanceOf(&StateDumper::_TypeInfo));

    // Sums up a whole run as text: notifications, final path, trace and the number of Walk's
    // updates. Each run builds its own States, which clears the log, so neither run sees the
    // other's entries.
    auto run = [](bool reported) {
        States f;
        if (reported)
            f.actor->actorFlags |= Actor::DUMP_STATES;
        f.actor->begin();
        f.actor->launch();
        for (int i = 0; i < 3; ++i)
            f.actor->updatePivot(1.0f);
        return joined() + " | " + f.path() + " " + std::to_string(f.trace()) + " " +
               std::to_string(f.actor->fields[1].i);
    };
    EXPECT_EQ(run(true), run(false));
}

// findString answers from an index of the pool; whatever is done to the pool
// directly, each name must still be found at its first position, as a scan
// of the pool finds it.
TEST(ScriptClass, StringLookupFollowsThePoolThroughDirectChanges)
{
    // The pool is shared by the whole program and other code holds positions in it, so the test
    // works on its own contents and puts the saved ones back at the end.
    eArray<eString> saved = Script::_stringPool;
    // The plain search the index is measured against: first matching position, or -1. "nowhere" is
    // in the list of names so that misses are compared as well.
    auto scan = [](const eString& s) {
        for (int i = 0; i < Script::_stringPool.length(); ++i)
            if (Script::_stringPool[i] == s)
                return i;
        return -1;
    };
    const char* names[] = {"", "disable", "enable", "alpha", "beta", "gamma", "dup", "x", "alphabet", "nowhere"};
    auto agree = [&](const char* step) {
        for (const char* n : names)
            EXPECT_EQ(Script::findString(eString(n)), scan(eString(n))) << step << ": \"" << n << "\"";
    };

    Script::_stringPool = eArray<eString>();
    for (const char* n : {"alpha", "beta", "gamma"})
        Script::addString(eString(n));
    agree("added");
    // Appended past addString, twice: the first stays the one found.
    Script::_stringPool.add(eString("dup"));
    Script::_stringPool.add(eString("dup"));
    Script::_stringPool.add(eString("alpha"));
    agree("appended directly");
    // Positions are now alpha 0, beta 1, gamma 2, dup 3 and 4, alpha 5. Adding "dup" again must
    // return 3 and not append a third one.
    EXPECT_EQ(Script::addString(eString("dup")), 3);
    // Cut back below what was indexed, then grown with other names.
    Script::_stringPool.resize(1);
    agree("cut");
    // "x" takes position 1, which belonged to "beta". An index still trusting its old entry would
    // find "beta" there, so a position has to be checked against the pool.
    Script::_stringPool.add(eString("x"));
    agree("cut and grown");
    // Replaced by a pool as long or longer with other names at the places.
    eArray<eString> other;
    for (const char* n : {"", "disable", "enable", "gamma", "beta", "alphabet"})
        other.add(eString(n));
    Script::_stringPool = other;
    agree("replaced");
    Script::trimStringPool();
    agree("trimmed");
    // Many names: the index grows and every one is still found.
    for (int i = 0; i < 3000; ++i)
        Script::addString(eString(std::to_string(i % 1500).c_str()));
    // The loop adds 3000 names of which 1500 are distinct; the second round finds them all
    // present. With the six from before, the name "0" sits at 6 and "7" at 13.
    EXPECT_EQ(Script::_stringPool.length(), 6 + 1500);
    for (int i = 0; i < 1500; i += 7)
        EXPECT_EQ(Script::findString(eString(std::to_string(i).c_str())), 6 + i);
    agree("grown");
    Script::_stringPool = saved;
    agree("restored");
}
