// The Actor: archive form, messages and listeners, gadgets, throwers,
// signals and native member calls.

#include "engine/script/support/ScriptAsm.h"
#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"

#include "engine/core/Archive.h"
#include "engine/core/FS.h"
#include "engine/core/Msg.h"
#include "engine/script/classes/CreateGadgetsAction.h"
#include "engine/script/actor/DumpMgr.h"
#include "engine/core/FloatPair.h"
#include "engine/core/Gadget.h"
#include "engine/script/vm/NativeMember.h"
#include "engine/script/codegen/ScriptLoad.h"
#include "engine/core/Factory.h"

namespace
{
// It inherits its clone, so each actor that gets this gadget from a script receives an instance of
// its own.
class PlainGadget : public Gadget
{
    E_TYPE(PlainGadget)
};

// A class whose clone answers itself shares one instance among actors.
class SharedGadget : public Gadget
{
    E_TYPE(SharedGadget)
public:
    eObject* clone(eCloner&) override { return this; }
};

// eActorThrower itself cannot be instantiated, as GadgetsPerActorAndShared checks, so the tests
// need a concrete class.
class Thrower : public eActorThrower
{
    E_TYPE(Thrower)
};

// Counts its calls in the eInt it is registered with. Its return value of 1 comes back from
// vhandler, whereas -1 there means that nothing took the message.
int takeAll(eObject* o, eMsg*)
{
    static_cast<eInt*>(o)->setValue(int(numberIn(o)) + 1);
    return 1;
}
} // namespace

E_TYPE_IMPL(PlainGadget, Gadget, 0x7ea9f01u, TYPE_CLASS, eObject::handler, nullptr, 0)
E_TYPE_IMPL(SharedGadget, Gadget, 0xFFFFFFFFu, TYPE_CLASS, eObject::handler, nullptr, 0)
E_TYPE_IMPL(Thrower, eActorThrower, 0xFFFFFFFFu, TYPE_CLASS, eObject::handler, nullptr, 0)

TEST(Actor, ArchiveRoundTripNormalMode)
{
    eRef<Script> script(new Script());
    script->name = "Horse";
    // Two slots but only one description, so slot 1 stays empty and the round trip has to carry a
    // null gadget as well.
    script->gadgetCount = 2;
    GadgetDesc d;
    d.name = "plain";
    d.type = &PlainGadget::_TypeInfo;
    d.index = 0;
    script->gadgets.add(d);
    script->nodePaths.add("head");
    eRef<Actor> a(new Actor());
    a->setName("horse");
    a->scriptPath = "scripts/horse.def";
    a->setScript(script);
    ASSERT_EQ(a->gadgets.length(), 2);
    // The actor has no child called "head"; the node table still gets one entry for each path the
    // script lists.
    ASSERT_EQ(a->nodes.length(), 1);

    eRef<Actor> back = loadRootAs<Actor>(saveRoot(a, 177), 0, 177, "actor.ar");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getName(), "horse");
    EXPECT_EQ(back->scriptPath, "scripts/horse.def");
    ASSERT_TRUE(back->script);
    EXPECT_EQ(back->nodes.length(), 1);
    ASSERT_EQ(back->gadgets.length(), 2);
    ASSERT_TRUE(back->gadgets[0]);
    // Comparing the type shows that the gadget was created again as its own class and not as a
    // plain Gadget.
    EXPECT_EQ(back->gadgets[0]->getType(), &PlainGadget::_TypeInfo);
    EXPECT_FALSE(back->gadgets[1]);
}

TEST(Actor, ArchiveRoundTripQuickSaveIsByteExact)
{
    eRef<Actor> a(new Actor());
    a->localSRP.position = ePoint3(1, 2, 3);
    a->localSRP.rotation = eQuat(0, 0, 0, 1);
    a->scriptPath = "?inline";
    eArchive ar;
    // The flag selects the quick save form, which writes much less than the normal one. The reader
    // must pass the same flag to loadBegin.
    ar.saveBegin(177, true);
    a->serialize(ar);
    ar.saveClose();

    // The record: position, rotation, a zero count of strings, the path.
    eArchive expected;
    expected.saveBegin(177, true);
    // Position x, y, z come first, then rotation x, y, z, w, matching the values set on the actor
    // above.
    float v[7] = {1, 2, 3, 0, 0, 0, 1};
    for (float& f : v)
        expected << f;
    int zero = 0;
    expected << zero;
    eString path = "?inline";
    expected << path;
    expected.saveClose();
    // The lengths must agree before the bytes are compared, or memcmp could run past the end of
    // the shorter archive.
    ASSERT_EQ(ar.length(), expected.length());
    EXPECT_EQ(0, std::memcmp(ar.data(), expected.data(), ar.length()));

    // The archive reads from memory the test provides, so the copy is kept in a vector that
    // outlives the load.
    std::vector<unsigned char> bytes(ar.data(), ar.data() + ar.length());
    eArchive in;
    in.loadFromMemory(bytes.data(), bytes.size());
    in.loadBegin(0, 177, true);
    eRef<Actor> b(new Actor());
    b->serialize(in);
    in.loadClose();
    EXPECT_EQ(b->scriptPath, "?inline");
    EXPECT_EQ(b->localSRP.position.y, 2.0f);
    EXPECT_EQ(b->localSRP.rotation.w, 1.0f);

    // A cut record is an error, not a read past the buffer.
    std::vector<unsigned char> cut(bytes.begin(), bytes.end() - 5);
    eArchive shortIn;
    shortIn.loadFromMemory(cut.data(), cut.size());
    eRef<Actor> c(new Actor());
    // The path comes last in the record and has seven characters, so dropping five bytes cuts into
    // it. The test asks only that some fatal error is raised and leaves its wording open.
    EXPECT_NE(FATAL_TEXT(shortIn.loadBegin(0, 177, true); c->serialize(shortIn)), "<no fatal error>");
}

TEST(Actor, ListenersFilterByNameAndCarriedType)
{
    ScriptFixture fx;
    eRef<eInt> any(new eInt(0)), typed(new eInt(0)), plain(new eInt(0));
    // A listener with a type wants a message that carries an object of that type; one with a null
    // type, like the next, wants a message that carries none.
    fx.actor->addListener(typed, takeAll, "hit", &eFloat::_TypeInfo);
    fx.actor->addListener(plain, takeAll, "ping", nullptr);
    eRef<eFloat> f(new eFloat(1.0f));
    eRef<eInt> i(new eInt(1));
    eRefMsg withFloat("hit", f), withInt("hit", i), withNull("hit", nullptr);
    eMsg bare("hit"), ping("ping");
    eRefMsg pingWithValue("ping", f);
    EXPECT_EQ(fx.actor->vhandler(&withFloat), 1);
    // A reference message holding null still counts as carrying an object and passes the type
    // filter, while the eInt below does not. Together with the eFloat that makes the two calls
    // counted in "typed".
    EXPECT_EQ(fx.actor->vhandler(&withNull), 1);
    EXPECT_EQ(fx.actor->vhandler(&withInt), -1);
    EXPECT_EQ(fx.actor->vhandler(&bare), -1);
    EXPECT_EQ(numberIn(typed.get()), 2);
    EXPECT_EQ(fx.actor->vhandler(&ping), 1);
    // The name fits, but this listener was registered for messages without an object, so the value
    // keeps it from being called.
    EXPECT_EQ(fx.actor->vhandler(&pingWithValue), -1);
    EXPECT_EQ(numberIn(plain.get()), 1);
    // Only exactly a reference message carries an object: an object message
    // counts as one without, whatever it holds.
    eObjectMsg hitObject("hit", f), pingObject("ping", f);
    EXPECT_EQ(fx.actor->vhandler(&hitObject), -1);
    EXPECT_EQ(numberIn(typed.get()), 2);
    EXPECT_EQ(fx.actor->vhandler(&pingObject), 1);
    EXPECT_EQ(numberIn(plain.get()), 2);
    // Without a name a listener takes everything, but only on actors with a
    // script; the actor's own messages still answer without one.
    fx.actor->addListener(any, takeAll, nullptr, nullptr);
    eMsg other("other");
    EXPECT_EQ(fx.actor->vhandler(&other), 1);
    // This actor has no script, so its listener that takes everything is skipped. setSelected is
    // answered by the actor itself, and "any" stays at the 1 it got from "other".
    eRef<Actor> bareActor(new Actor());
    bareActor->addListener(any, takeAll, nullptr, nullptr);
    eMsg sel("setSelected");
    EXPECT_EQ(bareActor->vhandler(&sel), 1);
    EXPECT_TRUE(bareActor->isSelected());
    EXPECT_EQ(numberIn(any.get()), 1);
}

TEST(Actor, MessageDumpLeavesOutTheExcludedNames)
{
    eRef<Actor> a(new Actor());
    a->setName("horse");
    a->actorFlags |= Actor::DUMP_MESSAGES;
    // The part before the colon is the actor's name, followed by message names parted by
    // semicolons. "Awake" also has to exclude the message "awake", so case does not count.
    theDumpMgr.setMDMask("horse:sleep;Awake");
    eMsg sleep("sleep"), awake("awake"), sel("setSelected");
    testing::internal::CaptureStderr();
    a->vhandler(&sleep);
    a->vhandler(&awake);
    a->vhandler(&sel);
    const std::string out = testing::internal::GetCapturedStderr();
    // The mask is global state and is replaced before the checks, so that it does not reach later
    // tests.
    theDumpMgr.setMDMask("");
    EXPECT_EQ(out.find("\"sleep\""), std::string::npos) << out;
    EXPECT_EQ(out.find("\"awake\""), std::string::npos) << out;
    EXPECT_NE(out.find("message \"setSelected\""), std::string::npos) << out;
}

TEST(Actor, GadgetsPerActorAndShared)
{
    eRef<Script> base(new Script());
    // Slots 0 and 1 are described below; slot 2 has no description and must stay null.
    base->gadgetCount = 3;
    GadgetDesc plain, shared;
    plain.name = "p";
    plain.type = &PlainGadget::_TypeInfo;
    plain.index = 0;
    shared.name = "s";
    shared.type = &SharedGadget::_TypeInfo;
    shared.index = 1;
    base->gadgets.add(plain);
    base->gadgets.add(shared);
    // A derived script whose root overrides the base root and redeclares
    // slot 0.
    eRef<Script> derived(new Script());
    derived->gadgetCount = 3;
    derived->inherited = base.get();
    derived->superScript = base;
    GadgetDesc again = plain;
    again.name = "p2";
    derived->gadgets.add(again);

    eRef<Actor> a(new Actor()), b(new Actor());
    a->setScript(derived);
    b->setScript(derived);
    ASSERT_TRUE(a->gadgets[0] && b->gadgets[0]);
    // Slot 0 holds a separate clone for each actor, while slot 1 below is the same object in both
    // because SharedGadget's clone returns itself.
    EXPECT_NE(a->gadgets[0].get(), b->gadgets[0].get());
    // The derived script describes slot 0 again, and its "p2" wins over the "p" of the base. Slot
    // 1 is described only in the base and is inherited.
    EXPECT_EQ(a->gadgets[0]->getName(), "p2");
    EXPECT_EQ(a->gadgets[1].get(), b->gadgets[1].get());
    EXPECT_FALSE(a->gadgets[2]);
    EXPECT_EQ(a->findGadget(&SharedGadget::_TypeInfo), a->gadgets[1].get());
    // Both gadgets are of kind Gadget, so the query for the base class answers with the lowest
    // slot.
    EXPECT_EQ(a->findGadget(&Gadget::_TypeInfo), a->gadgets[0].get());
    EXPECT_EQ(a->findGadget(&eActorThrower::_TypeInfo), nullptr);
    EXPECT_TRUE(a->isKindOf(base.get()));
    // An actor without a script is not of any script's kind.
    EXPECT_FALSE(eRef<Actor>(new Actor())->isKindOf(base.get()));

    GadgetDesc abstract;
    abstract.name = "t";
    abstract.type = &eActorThrower::_TypeInfo;
    abstract.index = 2;
    derived->gadgets.add(abstract);
    // The gadgets are created inside setScript, so a class that cannot be instantiated shows up
    // there and not when the description is added.
    EXPECT_FATAL(a->setScript(derived), "Class eActorThrower cannot be instantiated.");
}

TEST(Actor, ThrowerRegistryHas512Slots)
{
    // The registry is global, so it is emptied first; otherwise the slot numbers checked below
    // would depend on earlier tests.
    theActorThrowerMgr.purge();
    std::vector<eRef<Thrower>> t;
    // One thrower more than there are slots, kept for the reuse and overflow cases.
    for (int i = 0; i < 513; ++i)
        t.push_back(eRef<Thrower>(new Thrower()));
    for (int i = 0; i < 512; ++i)
        theActorThrowerMgr.registerThrower(t[size_t(i)]);
    EXPECT_EQ(t[511]->registryIndex, 511);
    theActorThrowerMgr.unregisterThrower(t[7]);
    // An unregistered thrower carries this marker instead of a slot number.
    EXPECT_EQ(t[7]->registryIndex, int(0xdeadbeef));
    theActorThrowerMgr.registerThrower(t[512]);
    // The freed slot 7 is filled again and the others do not move: t[8] is still at 8. A
    // registered index therefore stays valid until its own thrower leaves.
    EXPECT_EQ(t[512]->registryIndex, 7);
    EXPECT_EQ(t[8]->registryIndex, 8);
    // The registry is full again, since t[512] took the place t[7] had given up.
    EXPECT_FATAL(theActorThrowerMgr.registerThrower(t[7]), "Too many throwers (512).");
    theActorThrowerMgr.purge();
    theActorThrowerMgr.registerThrower(t[7]);
    // After a purge the numbering starts at 0 again, whatever index the thrower had before.
    EXPECT_EQ(t[7]->registryIndex, 0);
    theActorThrowerMgr.purge();
}

// A thrower's hold sets the owner and the thrower index together; the
// restart lets go of both, the end of the owner; an owner freed while the
// actor it held lives on reads as none instead of dangling.
TEST(Actor, HoldAndItsRelease)
{
    eRef<Actor> held(new Actor());
    eRef<Actor> thrower(new Actor());
    held->takeHold(thrower.get(), 7);
    EXPECT_EQ(held->getOwner(), thrower.get());
    EXPECT_EQ(held->throwerIndex, 7);
    held->restart(nullptr);
    EXPECT_EQ(held->getOwner(), nullptr);
    EXPECT_EQ(held->throwerIndex, -1);

    // The restart cleared the hold, so it is taken anew to test the other way of letting go.
    held->takeHold(thrower.get(), 7);
    held->end();
    EXPECT_EQ(held->getOwner(), nullptr);

    held->takeHold(thrower.get(), 3);
    // This drops the last reference to the thrower. The held actor must neither keep its owner
    // alive nor return a pointer to freed memory.
    thrower = nullptr;
    EXPECT_EQ(held->getOwner(), nullptr);
}

TEST(Actor, StateCodeRunsInUpdatePivotAndStates)
{
    eRef<Script> script(new Script());
    script->name = "Walker";
    script->addField("steps", stdExtType(T_INT), 0, 0);
    eRef<State> walk(new State());
    walk->name = "walk";
    // The default modifier makes this the state that launch enters.
    walk->modifiers = State::MOD_DEFAULT;
    script->addChild(walk);
    script->registerState(walk);
    // State code: count a step, yield, count another.
    ScriptAsm code;
    // Reads field 0 of the actor, adds one and stores it back. Each run up to the yield or the end
    // of the code thus raises "steps" by one.
    code.op(E_OP_PUSH_ME).op(E_OP_GET_FIELD).x(0).op(E_OP_PUSH_I1).op(E_OP_IADD).toField(0);
    code.op(E_OP_YIELD);
    code.op(E_OP_PUSH_ME).op(E_OP_GET_FIELD).x(0).op(E_OP_PUSH_I1).op(E_OP_IADD).toField(0);
    eRef<Fnct> fn(new Fnct("code", stdExtType(T_VOID)));
    fn->index = FN_STATECODE;
    fn->setData(code.b.data(), int(code.b.size()));
    // The function carries its slot number in index and must also sit at that slot in the state's
    // table.
    walk->standardFunctions[FN_STATECODE] = fn;

    eRef<Actor> a(new Actor());
    a->setScript(script);
    a->begin();
    // One state is active after begin; launch then adds "walk", which makes two.
    EXPECT_EQ(a->activeStateCount, 1);
    a->launch();
    EXPECT_EQ(a->activeStateCount, 2);
    EXPECT_TRUE(a->isInState("walk"));
    // A longer path does not match: being in "walk" says nothing about a state inside it.
    EXPECT_FALSE(a->isInState("walk::fast"));
    EXPECT_FALSE(a->isInState("run"));
    // The first update runs the code up to the yield and the second resumes behind it, giving 1
    // and then 2. After that the code has ended, and the third update must not start it over.
    a->updatePivot(1.0f);
    EXPECT_EQ(a->fields[0].i, 1);
    a->updatePivot(1.0f);
    EXPECT_EQ(a->fields[0].i, 2);
    EXPECT_FALSE(a->actorFlags & Actor::UPDATE_PENDING);
    a->updatePivot(1.0f);
    EXPECT_EQ(a->fields[0].i, 2);
    a->end();
}

namespace
{
class Counter : public Gadget
{
    E_TYPE(Counter)
public:
    int add(int a, float b)
    {
        // The float is cut down to an int before it is added, and the sum carries over from one
        // call to the next.
        total += a + int(b);
        return total;
    }
    // Takes and returns a string, so a call from script code has to manage string references on
    // both sides.
    eString label(const eString& prefix) { return prefix + "!"; }
    int total = 0;
};
} // namespace

E_TYPE_IMPL(Counter, Gadget, 0xFFFFFFFFu, TYPE_CLASS, eObject::handler, nullptr, 0)

TEST(Actor, NativeMemberCalls)
{
    ScriptFixture fx;
    eRef<Counter> counter(new Counter());
    // The first gadget of the fixture's actor, which the script code below fetches by index 0.
    fx.actor->gadgets.add(eRef<Gadget>(counter.get()));
    struct Collect : eEnumMsg
    {
    } unused;
    (void)unused;
    struct AddDecl : eEnumMsg
    {
        int index = -1;
        void enumStackExProc(const char* name, eNativeMethod m, const eTypeInfo*, eNativeThunk t, int n,
                             const eScriptTypeDesc* types) override
        {
            // Records where the method sits in the table of native members; the bytecode refers to
            // it by that index.
            index = indexOfNativeMemberFnct(name, m, t, n, types);
        }
    } addDecl, addAgain, labelDecl;
    enumMethod<&Counter::add>(&addDecl, "add", &Counter::_TypeInfo);
    enumMethod<&Counter::add>(&addAgain, "add", &Counter::_TypeInfo);
    enumMethod<&Counter::label>(&labelDecl, "label", &Counter::_TypeInfo);
    // Enumerating the same method twice gives the same entry, so the table does not grow with
    // duplicates.
    EXPECT_EQ(addDecl.index, addAgain.index);
    EXPECT_EQ(g_nativeMembers.fncts[addDecl.index].argCells(), 2);
    int hi = Script::addString("hi");

    ScriptAsm s;
    // Arguments go on the stack first and the object last. The call computes 3 + int(4.5) = 7,
    // which ends up in field 0.
    s.pushI(3).pushF(4.5f).op(E_OP_GET_GADGET).x(0).op(E_OP_INVOKE_STACK_MEMBER).x(addDecl.index).toField(0);
    // On a null object: the arguments go and the result is a zero.
    s.pushI(3).pushF(4.5f).op(E_OP_PUSH_0).op(E_OP_INVOKE_STACK_MEMBER).x(addDecl.index).toField(1);
    s.op(E_OP_PUSH_T).x(hi).op(E_OP_GET_GADGET).x(0).op(E_OP_INVOKE_STACK_MEMBER).x(labelDecl.index);
    s.op(E_OP_STORE_T).x(16);
    // The same string call on a null object: its result still has to be taken off the stack.
    s.op(E_OP_PUSH_T).x(hi).op(E_OP_PUSH_0).op(E_OP_INVOKE_STACK_MEMBER).x(labelDecl.index).op(E_OP_POP_T);
    Fnct* f = new Fnct("calls", stdExtType(T_VOID));
    // The fixture holds a reference so that the function lives until the run is over.
    fx.keep.push_back(eRef<Fnct>(f));
    f->index = FN_HANDLER_A;
    f->addLocal(stdExtType(T_STR));
    f->setData(s.b.data(), int(s.b.size()));
    EXPECT_EQ(fx.run(f), EXEC_DONE);
    EXPECT_EQ(fx.fieldInt(0), 7);
    EXPECT_EQ(fx.fieldInt(1), 0);
    // Still 7, so the call on the null object never reached the counter.
    EXPECT_EQ(counter->total, 7);
    // Only the pool itself may still refer to "hi". A higher count would mean that a call or a pop
    // had failed to release its string.
    EXPECT_EQ(Script::_stringPool[hi].buffer()->refCount, 1);
}

TEST(Actor, LoadFromAScriptPath)
{
    eRef<Script> script(new Script());
    script->name = "Cart";
    script->gadgetCount = 1;
    GadgetDesc d;
    d.name = "wheel";
    d.type = &PlainGadget::_TypeInfo;
    d.index = 0;
    script->gadgets.add(d);
    cacheScript("scripts/cart.def", script);
    // The script names no mesh, so this gives a bare actor with just the script's name, path and
    // gadgets.
    eRef<eNode> n = Actor::load("scripts/cart.def");
    ASSERT_TRUE(n);
    ASSERT_TRUE(n->instanceOf(&Actor::_TypeInfo));
    Actor* a = static_cast<Actor*>(n.get());
    EXPECT_EQ(a->getName(), "Cart");
    EXPECT_EQ(a->scriptPath, "scripts/cart.def");
    EXPECT_EQ(a->script.get(), script.get());
    ASSERT_TRUE(a->gadgets[0]);
    EXPECT_EQ(a->gadgets[0]->getName(), "wheel");
    // Sample paths resolve next to the first script file of the chain.
    eRef<Script> inlineScript(new Script());
    // A source that starts with '?' is not a file, so the search goes on to the script it extends,
    // whose cart.def then gives the folder.
    inlineScript->sourceName = "?actor Inline extends Cart";
    inlineScript->superScript = script;
    script->sourceName = "scripts/cart.def";
    a->setScript(inlineScript);
    EXPECT_EQ(a->expandRelativePath("wheel.wav", ""), eFS::expandRelativePath("scripts/cart.def", "wheel.wav", ""));
    a->modelNames.add("Body");
    a->modelNames.add("Wheel");
    // The name is matched without regard to case and gives its position in the list, or -1 when
    // there is none.
    EXPECT_EQ(a->findModel("wheel"), 1);
    EXPECT_EQ(a->findModel("tail"), -1);
    // Caching null under a name makes the lookup come back without a script, which the load treats
    // as fatal.
    cacheScript("?inline", nullptr);
    EXPECT_FATAL(Actor::load("?inline"), "?inline: script not found.");
    theFactory.purge();
}
