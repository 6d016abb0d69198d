// Script arrays and the int-array gadget, value printing and property
// dumps, the reply-to-sender gadget, controller rumble, feature extraction
// and the instance-container base.

#include "engine/script/support/ScriptAsm.h"
#include "support/TestSupport.h"

#include "engine/anim/Animate.h"
#include "engine/app/GlobalSettings.h"
#include "engine/app/InputManager.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "platform/pad/pad.h"
#include "engine/compiler/ExtractEnumMsg.h"
#include "engine/script/actor/BackSender.h"
#include "engine/script/gadgets/InstanceContainer.h"
#include "engine/script/vm/ScriptArray.h"
#include "engine/script/codegen/ScriptFeatures.h"
#include "engine/script/vm/ValuePrint.h"
#include "engine/script/gadgets/Vibrate.h"
#include "engine/script/classes/When.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace
{
// Runs f with stdout captured and returns what it wrote. It takes a plain function pointer, so
// only a lambda without captures can be passed. GoogleTest allows one stdout capture at a time, so
// f must not start its own, and printed must not be called between a CaptureStdout and its
// GetCapturedStdout.
std::string printed(void (*f)())
{
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// Gadget used both by the property dump and by the feature extraction. The scalar and text members
// start with values that differ from the defaults declared in the handler, so a dump that showed
// the declared default instead of the member would fail.
class Listening : public Gadget
{
    E_TYPE(Listening)
    E_HANDLER(Listening)
public:
    static int on(eObject*, eMsg*) { return -1; }
    float speed = 2.5f;
    int laps = -3;
    bool fast = true;
    eString label = "blue";
    eNode* target = nullptr;
    Gadget* buddy = nullptr;
};

int Listening::handler(eObject* self, eMsg* msg)
{
    // The name alone does not prove the message's class, so the type is checked as well before the
    // cast below.
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumListener3("hit", &Listening::on, &eFloat::_TypeInfo);
        // Each property is declared by the byte offset of its member, so the dump reads the value
        // out of the object itself. A new member needs its own line here to show up.
        e->enumAutoFProp3("speed", int(offsetof(Listening, speed)), 0.0f);
        e->enumAutoIProp3("laps", int(offsetof(Listening, laps)), 0);
        e->enumAutoBProp3("fast", int(offsetof(Listening, fast)), false);
        e->enumAutoSProp3("label", int(offsetof(Listening, label)), "");
        e->enumAutoNProp3("target", int(offsetof(Listening, target)), nullptr);
        e->enumAutoGProp3("buddy", int(offsetof(Listening, buddy)), nullptr);
        // Offset 1 belongs to no int member of this class. DumpsDeclaredProperties expects no line
        // for this entry.
        e->enumAutoIProp3("hidden", 1, 0);
    }
    // "enum" goes on to the base class too, so its declarations join the ones made above.
    return Gadget::_TypeInfo.handler(self, msg);
}

// Supplies the two overrides that make the abstract container usable as an object; the memory
// figure is left to the base.
class Pool : public eInstanceContainer
{
public:
    int getNumInstances() const override { return 3; }
    eString getInstanceDescription() const override { return eString("3 eggs"); }
};

// Counts "thanks" messages over all Answering objects, so a test sets it to 0 before the reply it
// wants to measure.
int g_replies = 0;
class Answering : public eRefCounter
{
public:
    // 1 means handled and -1 not handled; eBackSender::reply turns these into true and false.
    int vhandler(eMsg* msg) override
    {
        if (msg->equals("thanks"))
        {
            ++g_replies;
            return 1;
        }
        return -1;
    }
};
} // namespace

E_TYPE_IMPL(Listening, Gadget, 0xFFFFFFFFu, TYPE_CLASS, Listening::handler, nullptr, 0)

TEST(ScriptArrays, EmptyReleasesWhatTheCellsHold)
{
    EXPECT_EQ(TArray(-5, 1).length(), 0);
    // A count whose cells do not fit is refused, not wrapped into a small block.
    EXPECT_FATAL(TArray(0x40000000, 4), "TArray: cannot allocate 1073741824 elements of 4 cells.");

    eRef<eInt> held(new eInt(1));
    held->setScriptManaged(true);
    {
        eRef<TRefArray> refs(new TRefArray(3));
        // The count goes from 1, held's own reference, to 2 with the array's cell. empty() must
        // give the cell's reference back at once, and the array's destruction must not give it
        // back a second time.
        refs->set(1, mkRefObject(held));
        EXPECT_EQ(held->getRefCount(), 2);
        refs->empty();
        EXPECT_EQ(refs->length(), 0);
        EXPECT_EQ(held->getRefCount(), 1);
    } // destroyed: nothing released twice
    EXPECT_EQ(held->getRefCount(), 1);

    eString live("shared text");
    {
        eRef<TStrArray> strs(new TStrArray(2, false));
        // What the cell holds from construction is released by hand before the test puts its own
        // text there.
        cellUnrefText(strs->data[0]);
        setText(strs->data[0], live);
        strs->empty();
    }
    // The string has its own hold on the text, so it must still read correctly after the cell and
    // then the whole array have let go.
    EXPECT_EQ(live, "shared text");

    eRef<eIntArray> ints(new eIntArray());
    for (int i = 0; i < 3; ++i)
        ints->set(i, 10 + i);
    // Reads outside the array, on either side, give 0 and do not grow it. A write past the end
    // does grow it: index 5 makes the length 6. A write at a negative index is ignored.
    EXPECT_EQ(ints->get(7), 0);
    EXPECT_EQ(ints->get(-1), 0);
    ints->set(5, 55);
    EXPECT_EQ(ints->values.length(), 6);
    EXPECT_EQ(ints->get(4), 0); // grown, never written
    EXPECT_EQ(ints->get(5), 55);
    ints->set(-2, 1);
    EXPECT_EQ(ints->values.length(), 6);
    testing::internal::CaptureStdout();
    // Growing to this index would take more than a billion elements, so the write is refused with
    // a message instead.
    ints->set(1 << 30, 1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("out of range"), std::string::npos);
    ints->restart();
    EXPECT_EQ(ints->get(1), 0);
}

TEST(ValuePrint, ValuesArraysAndActors)
{
    // Nothing but printNL and print_vi ends a line here, so the other values run together in the
    // expected text.
    EXPECT_EQ(printed([] {
                  printI(-4);
                  printF(0.5f);
                  printZ(true);
                  float v3[3] = {1, 2, 3};
                  printV3(v3);
                  float pl[4] = {0, 0, 1, -2};
                  printPl(pl);
                  printNL();
                  // An identity rotation has no axis of its own; (0, 0, 1) is printed for it with
                  // angle 0.
                  float id[4] = {0, 0, 0, 1};
                  printQ(id);
                  // w is the cosine of half the angle: sqrt(0.5) is cos 45, so 90 degrees is
                  // printed.
                  float turn[4] = {0, 0, std::sqrt(0.5f), std::sqrt(0.5f)};
                  printQ(turn);
                  // The arc cosine of 3 does not exist, so the expected angle is 0, the same as
                  // for w = 1, and not a NaN.
                  float wild[4] = {0, 0, 1, 3}; // |w| > 1
                  printQ(wild);
                  print_vi(7);
              }),
              "-40.5true(1, 2, 3)(0, 0, 1)  -2\n((0, 0, 1), 0)((0, 0, 1), 90)((0, 0, 1), 0)** 7\n");

    ExtType intT(T_INT, "int"), intArr(T_ARRAY, "int[]"), refT(T_REF, "ref"), refArr(T_ARRAY, "ref[]");
    // printR picks the way to print an element by the array's element type, so these links must be
    // set before any dump.
    intArr._elemType = &intT;
    refArr._elemType = &refT;
    eRef<TArray> ints(new TArray(3, 1));
    ints->arrayType = &intArr;
    setInt(ints->data[0], 4);
    setInt(ints->data[2], -1);
    eRef<TArray> none(new TArray(0, 1));
    none->arrayType = &intArr;
    eRef<TRefArray> refs(new TRefArray(2));
    refs->arrayType = &refArr;
    // Element 0 is a nested array and is printed in place; element 1 stays unset and prints as
    // <null>. In the nested array the cell at index 1 is never written and prints as 0.
    refs->set(0, mkRefObject(ints));
    testing::internal::CaptureStdout();
    eArray<eRefCounter*> path;
    printR(refs, 0, path);
    printR(none, 0, path);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "{\n    #0: {4, 0, -1}\n    #1: <null>\n}{}");
    // Any other script object names its script type.
    ExtType listT(T_LIST, "list"), listArr(T_ARRAY, "list[]");
    listArr._elemType = &listT;
    eRef<TArray> lists(new TArray(1, 1));
    lists->arrayType = &listArr;
    eRef<TObject> bare(new TObject());
    testing::internal::CaptureStdout();
    printR(lists, 0, path);
    printR(bare, 0, path);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " unsupported type: list[]\n unsupported type: ???\n");

    // An actor whose field refers back to it.
    ScriptFixture fx;
    ExtType actorT(T_ACTOR, "actor");
    fx.script->addField("self", &actorT, 0, 0);
    fx.script->addField("speed", stdExtType(T_FLOAT), 0, 0);
    // This closes a cycle: without the check for objects already dumped, printing the actor would
    // never end.
    setPtr(fx.actor->fields[0], fx.actor.get());
    setFloat(fx.actor->fields[1], 1.5f);
    testing::internal::CaptureStdout();
    printR(fx.actor, 0, path);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Tester{\n    self = <skipping already dumped object>\n    speed = 1.5\n}");
    // Cleared before the fixture goes, so that the actor is not destroyed with a cell still
    // pointing at itself.
    fx.actor->fields[0] = Cell{};

    // With "-nolog" nothing prints, and the reference is still released.
    eRef<eInt> obj(new eInt(3));
    obj->setScriptManaged(true);
    // This is the reference that printR(obj) below takes over: the count goes from 1 to 2 here and
    // must be 1 again afterwards, even though nothing is printed.
    obj->addRef();
    // The setting is global, so it is saved and put back; otherwise later tests that read captured
    // output would see none.
    bool saved = theGlobalSettings.logging;
    theGlobalSettings.logging = false;
    EXPECT_EQ(printed([] { printI(1); }), "");
    testing::internal::CaptureStdout();
    printR(obj);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    theGlobalSettings.logging = saved;
    EXPECT_EQ(obj->getRefCount(), 1);
}

TEST(ValuePrint, DumpsDeclaredProperties)
{
    ScriptFixture fx;
    eRef<Listening> g(new Listening());
    g->setName("spurs");
    testing::internal::CaptureStdout();
    dumpProps(g); // not attached to an actor: nothing
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    g->begin(fx.actor, fx.script);
    eRef<eGroup> node(new eGroup(eString("stable"), nullptr));
    g->target = node;
    eRef<PropDumper> dumper(new PropDumper());
    eRefMsg ask("dumpProps", g);
    testing::internal::CaptureStdout();
    EXPECT_EQ(dumper->vhandler(&ask), 1);
    // The rule is 79 characters wide: three for the slashes and the space, then 76 dashes.
    std::string rule = "// " + std::string(76, '-') + "\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              rule + "dumping props for Listening spurs\nactor state: Tester\n\n"
                     " float speed = 2.5\n   int laps = -3\n  bool fast = true\n   str label = blue\n"
                     "  node target = stable\ngadget buddy = <none>\n" +
                  rule);
    g->end(fx.actor, fx.script);
}

TEST(BackSender, RemembersTheLastSenderAndReplies)
{
    ScriptFixture fx;
    eRef<eBackSender> b(new eBackSender());
    fx.actor->gadgets.add(eRef<Gadget>(b.get()));
    b->begin(fx.actor, fx.script);
    testing::internal::CaptureStdout();
    // Nothing has been sent to the actor yet, so there is no one to reply to: the call logs this
    // and returns false.
    EXPECT_FALSE(b->reply(eString("thanks")));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("msgSender is null"), std::string::npos);

    eRef<Answering> first(new Answering()), second(new Answering());
    eMsg m1("hello"), m2("hello");
    first->send(fx.actor, &m1);
    EXPECT_EQ(b->getMsgSender(), first.get());
    // While locked, the gadget keeps its sender, so the message from second does not replace
    // first. The reply then unlocks it.
    b->lock();
    second->send(fx.actor, &m2);
    EXPECT_EQ(b->getMsgSender(), first.get());
    g_replies = 0;
    EXPECT_TRUE(b->reply(eString("thanks")));
    EXPECT_EQ(g_replies, 1);
    EXPECT_FALSE(b->locked);
    b->lock();
    EXPECT_FALSE(b->reply(eString("unknown"))); // not handled, unlocked all the same
    EXPECT_FALSE(b->locked);
    EXPECT_EQ(b->getLastSenderZ(), 0.0f);

    // A registered sender destroyed since is not used.
    {
        eRef<Answering> gone(new Answering());
        registerObjectInTheObjects(gone);
        eMsg m3("hello");
        gone->send(fx.actor, &m3);
        EXPECT_EQ(b->getMsgSender(), gone.get());
        // Unregistered before its last owner lets go. From then on the gadget must answer null and
        // not the old address.
        unregisterObjectInTheObjects(gone);
    }
    EXPECT_EQ(b->getMsgSender(), nullptr);
    b->restart();
    EXPECT_EQ(b->getMsgSender(), nullptr);
    b->end(fx.actor, fx.script);
}

// An unregistered sender (most scene nodes) dropped by its owner after
// sending is still there when the script replies to it.
TEST(BackSender, UnregisteredSenderOutlivesItsOwner)
{
    ScriptFixture fx;
    eRef<eBackSender> b(new eBackSender());
    fx.actor->gadgets.add(eRef<Gadget>(b.get()));
    b->begin(fx.actor, fx.script);
    {
        eRef<Answering> node(new Answering());
        eMsg m("hello");
        node->send(fx.actor, &m);
    }
    // The owner's reference ended with the block above, so the one the gadget took is what keeps
    // the sender alive for the reply.
    ASSERT_NE(b->getMsgSender(), nullptr);
    g_replies = 0;
    EXPECT_TRUE(b->reply(eString("thanks")));
    EXPECT_EQ(g_replies, 1);
    // The next sender replaces it; a restart forgets it.
    eRef<Answering> next(new Answering());
    eMsg m("hello");
    next->send(fx.actor, &m);
    EXPECT_EQ(b->getMsgSender(), next.get());
    // One reference is next's own and one is the gadget's; restart gives up the second.
    EXPECT_EQ(next->getRefCount(), 2);
    b->restart();
    EXPECT_EQ(next->getRefCount(), 1);
    b->end(fx.actor, fx.script);
}

TEST(Vibrate, TimedRumblesPacksAndHolders)
{
    ScriptFixture fx;
    eRef<eVibrate> v(new eVibrate());
    eAnimate* clock = fx.actor->getAnimate();
    // One frame per update, so the number of update calls below equals the number of frames
    // passed.
    clock->setDelta(1.0f);
    eRef<eFloat> strong(new eFloat(1.5f)), negative(new eFloat(-1.0f));
    eRefMsg left("beginVibrateL", strong);
    v->vhandler(&left);
    EXPECT_TRUE(eInputManager::isVibrating());
    // isVibrating already answers for the requested state; the pad's motor is checked only after
    // the input manager's update has passed that state on.
    eInputManager::update();
    EXPECT_TRUE(padIsMotorOn(0));
    for (int i = 0; i < 4; ++i)
        v->update(clock);
    EXPECT_TRUE(v->leftOn);
    v->update(clock); // 5 frames: the default left time
    EXPECT_FALSE(v->leftOn);
    EXPECT_FALSE(eInputManager::isVibrating());
    eInputManager::update();
    EXPECT_FALSE(padIsMotorOn(0));

    eRefMsg weak("beginVibrateL", negative);
    v->vhandler(&weak);
    // leftOn tells that the timer is running, not that the motor is: with a negative power the
    // timer starts and the motor stays still.
    EXPECT_TRUE(v->leftOn);
    EXPECT_FALSE(eInputManager::isVibrating());

    // A looped pack with the default stages repeats every 25 frames.
    v->packTime[0] = 4;
    v->packTime[1] = 10;
    v->packTime[2] = 18;
    v->packTime[3] = 25;
    v->packPower[0] = 0.7f;
    v->packPower[1] = 0.0f; // a stage that truncates to 0 stops the motor
    v->packPower[2] = 0.3f;
    v->packPower[3] = 0.1f;
    v->packIsLooped = true;
    eMsg pack("beginPack");
    v->vhandler(&pack);
    std::string seen;
    for (int frame = 0; frame < 30; ++frame)
    {
        v->update(clock);
        seen += eInputManager::isVibrating() ? '1' : '0';
    }
    // Five frames on, six off for the zero stage, then on to the end; powers 0.3 and 0.1 still
    // count as on. With a period of 25 the next gap could start at frame 31 at the earliest, just
    // past the 30 played here.
    EXPECT_EQ(seen, "11111000000111111111111111111" "1");
    eMsg endPack("endPack");
    v->vhandler(&endPack);
    EXPECT_FALSE(eInputManager::isVibrating());

    // Two holders: the motor runs until both let go.
    Gadget a, b;
    // The holders are told apart by the gadget passed in, and the state is shared by all eVibrate
    // objects, so a letting go must not stop the motor while b still holds it.
    eVibrate::turnVibration(&a, true);
    eVibrate::turnVibration(&b, true);
    eVibrate::turnVibration(&a, false);
    EXPECT_TRUE(eInputManager::isVibrating());
    eVibrate::turnVibration(&b, false);
    EXPECT_FALSE(eInputManager::isVibrating());

    // "-novbr": nothing rumbles any more.
    eRef<eString2> opt(new eString2(eString("-novbr")));
    eRefMsg parse("parseOption", opt);
    // The option is handled by the type and not by an object, hence the null self.
    EXPECT_EQ(eVibrate::_TypeInfo.handler(nullptr, &parse), 1);
    eVibrate::turnVibration(&a, true);
    v->vhandler(&left);
    EXPECT_FALSE(eInputManager::isVibrating());
    // The timer still starts while rumble is disabled; only the motor is held back.
    EXPECT_TRUE(v->leftOn);
    // The switch is static, so it is turned on again for the tests that follow, and killVibrations
    // clears what the calls above may have left running.
    eVibrate::_isVibrationEnabled = 1;
    eVibrate::killVibrations();
    EXPECT_FALSE(eInputManager::isVibrating());
    clock->setDelta(0.0f);
}

TEST(ScriptFeatures, MessagesWithTheirSenderClasses)
{
    eRef<Script> base(new Script());
    base->name = "Base";
    base->gadgets.add(GadgetDesc(eString("ears"), &Listening::_TypeInfo, 0));
    eRef<Script> s(new Script());
    s->name = "Horse";
    s->inherited = base.get();
    int self = Script::addString(eString("selfOnly"));
    int both = Script::addString(eString("fromTwo"));
    int any = Script::addString(eString("fromAny"));
    int mine = Script::addString(eString("gadgetOnly"));
    int rider = Script::addString(eString("Rider"));
    int groom = Script::addString(eString("Groom"));
    // A message from the script itself is listed with "." as its sender class.
    s->whens.add(eRef<When>(new WhenMe(self)));
    // Two handlers of one message with different sender classes give one feature that lists both
    // classes, in the order added.
    s->whens.add(eRef<When>(new WhenActorClass(rider, both)));
    s->whens.add(eRef<When>(new WhenActorClass(groom, both)));
    s->whens.add(eRef<When>(new WhenActorClass(rider, any)));
    // A handler open to any sender removes the class limit for the whole message. It stands
    // between two limited ones to show that a later class does not bring the limit back.
    s->whens.add(eRef<When>(new WhenWorld(any)));
    s->whens.add(eRef<When>(new WhenActorClass(groom, any)));
    // A message awaited from a gadget is not among the features: "gadgetOnly" is missing from the
    // expected list.
    s->whens.add(eRef<When>(new WhenGadget(0, mine)));

    // The caller owns the returned list, as it does those from extractFeatures; all three are
    // deleted at the end.
    ClassInfo* ci = extractScriptFeatures(s);
    // The list starts from the actor class's own (native) features; the
    // script's messages join them. Only the script-made ones are listed.
    ClassInfo* native = extractFeatures(&Actor::_TypeInfo);
    ASSERT_TRUE(ci && native);
    // Compares the name's text and not its address, since every list has its own copies of the
    // names.
    auto isNative = [&](const Feature& f) {
        for (const Feature& n : native->features)
            if (n.kind == f.kind && n.typeInfo == f.typeInfo && std::strcmp(n.name, f.name) == 0)
                return true;
        return false;
    };
    std::string list;
    int made = 0;
    for (int i = 0; i < ci->features.length(); ++i)
    {
        const Feature& f = ci->features[i];
        // Sorted by name over the whole list, native and script-made alike.
        if (i > 0)
        {
            EXPECT_LE(std::strcmp(ci->features[i - 1].name, f.name), 0) << f.name;
        }
        if (isNative(f))
            continue;
        ++made;
        list += std::string(f.name) + (f.typeInfo ? "<" + std::string(f.typeInfo->name) + ">" : "") + "[";
        // A null class list means that any sender will do, which is written as "*" here.
        if (f.actorClasses())
            for (const eString& n : *f.actorClasses())
                list += std::string(n.c_str()) + ";";
        else
            list += "*";
        list += "] ";
        EXPECT_EQ(f.kind, FK_MSG);
        EXPECT_EQ(f.type, T_VOID);
    }
    // The base root's gadget listener is there too; no native one was lost.
    EXPECT_EQ(list, "fromAny[*] fromTwo[Rider;Groom;] hit<eFloat>[*] selfOnly[.;] ");
    // Together with the text above, this shows that script messages were added without dropping or
    // doubling a native feature.
    EXPECT_EQ(ci->features.length(), native->features.length() + made);

    // Every script's list starts from the actor's features afresh: none of
    // the first script's messages come with the next one, and no feature is
    // shared between the lists.
    eRef<Script> bare(new Script());
    bare->name = "Bare";
    ClassInfo* again = extractScriptFeatures(bare);
    ASSERT_TRUE(again);
    ASSERT_EQ(again->features.length(), native->features.length());
    for (int i = 0; i < again->features.length(); ++i)
    {
        const Feature& a = again->features[i];
        const Feature& n = native->features[i];
        EXPECT_STREQ(a.name, n.name);
        EXPECT_EQ(a.kind, n.kind);
        EXPECT_EQ(a.type, n.type);
        EXPECT_EQ(a.value, n.value) << a.name;
        EXPECT_EQ(a.typeInfo, n.typeInfo);
        EXPECT_EQ(a.defaultValue.i, n.defaultValue.i);
        // This compares the addresses of the names, not their text. The lists are deleted one by
        // one, so no name may belong to two of them.
        for (const Feature& f : ci->features)
            EXPECT_NE(a.name, f.name);
    }
    delete again;
    delete ci;
    delete native;
}

TEST(InstanceContainer, AbstractBaseKeepsTheMemoryFigure)
{
    Pool p;
    EXPECT_EQ(p.getUsedMemory(), 0);
    p.setUsedMemory(4096);
    EXPECT_EQ(p.getUsedMemory(), 4096);
    EXPECT_EQ(p.getNumInstances(), 3);
    EXPECT_EQ(eInstanceContainer::_TypeInfo.UID, 0x018BA2D0u);
    // An abstract type has no factory, so no object can be made from its type info.
    EXPECT_EQ(eInstanceContainer::_TypeInfo.factory(), nullptr);
}
