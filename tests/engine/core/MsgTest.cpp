/*
 * Checks how messages travel from a sender to a target's handler and what an archive keeps of
 * them. A typed send builds a message, often around a counted value box, hands it to the target
 * and returns the handler's answer, or -1 when no handler knew the name. The tests look on from
 * inside the handler through eTestTarget's callback, and from outside through the global instance
 * and send counters, which they compare as differences. The eLevel classes exercise the handler
 * chain, and roundTrip saves an object and loads it again.
 */
#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/Ref.h"
#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Records what reaches it.
class eTestTarget : public eRefCounter
{
    E_TYPE(eTestTarget)
public:
    // Messages arrive through this virtual method, so the callback sees them although the type
    // record below names eObject's handler.
    int vhandler(eMsg* msg) override
    {
        if (onMessage)
            return onMessage(msg);
        return -1;
    }
    // The tests bind this to lambdas that capture locals by reference, so a target must get no
    // message once those locals are gone.
    std::function<int(eMsg*)> onMessage;
};

E_TYPE_IMPL(eTestTarget, eRefCounter, 0x7E5B0001, TYPE_CLASS, &eObject::handler, nullptr, 0)

// Four levels of handlers, each knowing two names, each falling back to its
// base class's handler.
class eLevel1 : public eRefCounter
{
    E_TYPE(eLevel1)
    E_HANDLER(eLevel1)
};
class eLevel2 : public eLevel1
{
    E_TYPE(eLevel2)
    E_HANDLER(eLevel2)
};
class eLevel3 : public eLevel2
{
    E_TYPE(eLevel3)
    E_HANDLER(eLevel3)
};
class eLevel4 : public eLevel3
{
    E_TYPE(eLevel4)
    E_HANDLER(eLevel4)
};

// Each handler tries its own names first and then calls the base class's handler directly. A
// derived answer therefore hides a base one, and an unknown name runs down to eObject::handler,
// which gives -1.
int eLevel1::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("one"))
        return 1;
    if (msg->equals("shared"))
        return 10;
    return eObject::handler(self, msg);
}
int eLevel2::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("two"))
        return 2;
    return eLevel1::handler(self, msg);
}
int eLevel3::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("three"))
        return 3;
    if (msg->equals("shared"))
        return 30; // shadows the base class's answer
    return eLevel2::handler(self, msg);
}
int eLevel4::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("four"))
        return 4;
    return eLevel3::handler(self, msg);
}

E_TYPE_IMPL(eLevel1, eRefCounter, 0x7E5B0011, TYPE_CLASS, &eLevel1::handler, nullptr, 0)
E_TYPE_IMPL(eLevel2, eLevel1, 0x7E5B0012, TYPE_CLASS, &eLevel2::handler, nullptr, 0)
E_TYPE_IMPL(eLevel3, eLevel2, 0x7E5B0013, TYPE_CLASS, &eLevel3::handler, nullptr, 0)
E_TYPE_IMPL(eLevel4, eLevel3, 0x7E5B0014, TYPE_CLASS, &eLevel4::handler, nullptr, 0)

template <class T>
eRef<T> roundTrip(T* msg)
{
    // This reference keeps a newly made message alive while it is saved and frees it on return;
    // for a message that the caller already holds it is just one more count.
    eRef<T> keep(msg);
    eObject* o = loadRoot(saveRoot(msg, 177), 139, 177);
    // static_cast checks nothing at run time, so the type is compared first. A failure is only
    // recorded, and a null pointer passes through as an empty eRef.
    EXPECT_TRUE(o && o->getType() == msg->getType());
    return eRef<T>(static_cast<T*>(o));
}

} // namespace

TEST(Msg, RegisteredClasses)
{
    struct Row
    {
        const char* name;
        unsigned uid;
        const eTypeInfo* parent;
    };
    const Row rows[] = {
        {"eMsg", 0x1020F040, &eRefCounter::_TypeInfo},   {"eFloatMsg", 0x1020F041, &eMsg::_TypeInfo},
        {"eStringMsg", 0x1020F042, &eMsg::_TypeInfo},    {"eEnumMsg", 0x1020F043, &eMsg::_TypeInfo},
        {"eBoolMsg", 0x1020F045, &eMsg::_TypeInfo},      {"eIntMsg", 0x1020F046, &eMsg::_TypeInfo},
        {"eRefMsg", 0x1020F049, &eMsg::_TypeInfo},       {"eObjectMsg", 0x1020F050, &eRefMsg::_TypeInfo},
        {"eRangeMsg", 0x1020F051, &eMsg::_TypeInfo},     {"eFloat", 0x1020F152, &eRefCounter::_TypeInfo},
        {"eInt", 0x1020F156, &eRefCounter::_TypeInfo},   {"ePoint3Msg", 0x1020F044, &eMsg::_TypeInfo},
        {"eBoxMsg", 0x1020F047, &eMsg::_TypeInfo},       {"eQuatMsg", 0x1020F048, &eMsg::_TypeInfo},
        {"eFloatTriple", 0x1020F154, &eRefCounter::_TypeInfo},
    };
    // Parents are compared by address, since a class has one type record. eObjectMsg is the one
    // row that derives from eRefMsg.
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.name);
        const eTypeInfo* t = eTypeInfo::getTypeInfoByName(r.name);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->UID, r.uid);
        EXPECT_EQ(t->parent, r.parent);
    }
    EXPECT_EQ(eTypeInfo::getTypeInfoByName("eEnumMsg")->factory(), nullptr);
    eRef<eRefMsg> m = static_cast<eRefMsg*>(eTypeInfo::getTypeInfoByName("eRefMsg")->factory());
    EXPECT_TRUE(m->name.isEmpty());
    EXPECT_EQ(m->getParam(), nullptr);
    EXPECT_EQ(m->sender, nullptr);
}

TEST(Msg, SendvReachesTheHandlerWithItsSender)
{
    eObject plain;
    eRef<eTestTarget> target = new eTestTarget;
    EXPECT_EQ(plain.sendv(&plain, "anything"), -1);

    eObject* seenSender = nullptr;
    std::string seenName;
    target->onMessage = [&](eMsg* m) {
        seenSender = m->sender;
        // Copied as text, because it is read after the send has returned.
        seenName = m->name.c_str();
        return 7;
    };
    EXPECT_EQ(plain.sendv(target, "hello"), 7);
    EXPECT_EQ(seenSender, &plain);
    EXPECT_EQ(seenName, "hello");

    // A message answers every message with -1.
    eMsg m(eString("x"));
    EXPECT_EQ(plain.sendv(&m, "x"), -1);
}

TEST(Msg, TypedSendsCarryCountedBoxes)
{
    eObject sender;
    eRef<eTestTarget> target = new eTestTarget;
    // Taken once sender and target exist, so an equal count after a send shows that message and
    // box are both gone.
    int instances = eObject::_InstanceCount;

    int seenValue = 0, seenCount = 0;
    const eTypeInfo* seenMsgType = nullptr;
    const eTypeInfo* seenBoxType = nullptr;
    target->onMessage = [&](eMsg* m) {
        seenMsgType = m->getType();
        auto* r = static_cast<eRefMsg*>(m);
        seenBoxType = r->getParam()->getType();
        seenCount = r->getParam()->getRefCount();
        if (seenBoxType == &eInt::_TypeInfo)
            seenValue = int(numberIn(r->getParam()));
        return 1;
    };
    EXPECT_EQ(sender.sendi(target, "m", 5), 1);
    EXPECT_EQ(seenMsgType, &eRefMsg::_TypeInfo);
    EXPECT_EQ(seenBoxType, &eInt::_TypeInfo);
    EXPECT_EQ(seenValue, 5);
    // Two references exist while the handler runs. Neither may be left after the send, or the box
    // would stay in the instance count.
    EXPECT_EQ(seenCount, 2);
    EXPECT_EQ(eObject::_InstanceCount, instances); // nothing of it remains

    float seenFloat = 0;
    target->onMessage = [&](eMsg* m) {
        auto* box = static_cast<eFloat*>(static_cast<eRefMsg*>(m)->getParam());
        EXPECT_EQ(box->getType(), &eFloat::_TypeInfo);
        seenFloat = numberIn(box);
        return 1;
    };
    sender.sendf(target, "f", 2.5f);
    EXPECT_EQ(seenFloat, 2.5f);
    EXPECT_EQ(eObject::_InstanceCount, instances);

    ePoint3 seenPoint(0.0f);
    target->onMessage = [&](eMsg* m) {
        auto* box = static_cast<eFloatTriple*>(static_cast<eRefMsg*>(m)->getParam());
        EXPECT_EQ(box->getType(), &eFloatTriple::_TypeInfo);
        // Takes a copy, because the box is destroyed before the values are checked.
        seenPoint = *box;
        return 1;
    };
    sender.send3f(target, "p", ePoint3(1, 2, 3));
    EXPECT_EQ(seenPoint.x, 1.0f);
    EXPECT_EQ(seenPoint.y, 2.0f);
    EXPECT_EQ(seenPoint.z, 3.0f);
    EXPECT_EQ(eObject::_InstanceCount, instances);
}

TEST(Msg, SendrHoldsItsObjectForTheCall)
{
    eObject sender;
    eRef<eTestTarget> target = new eTestTarget;

    bool sawNull = false;
    target->onMessage = [&](eMsg* m) {
        sawNull = static_cast<eRefMsg*>(m)->getParam() == nullptr;
        return 1;
    };
    sender.sendr(target, "r", nullptr);
    EXPECT_TRUE(sawNull);

    // The handler drops the only other reference: the message keeps the
    // object alive until the send returns, then it goes.
    eRef<eTestTarget> value = new eTestTarget;
    // value holds the only reference here, so the handler sees 2 with the message's own. Clearing
    // value inside the handler leaves 1, and the end of the send brings it to 0: one instance
    // fewer than before.
    int destroyedBefore = eObject::_InstanceCount;
    int countSeen = 0;
    target->onMessage = [&](eMsg* m) {
        countSeen = static_cast<eRefMsg*>(m)->getParam()->getRefCount();
        value = nullptr;
        return 1;
    };
    sender.sendr(target, "r", value);
    EXPECT_EQ(countSeen, 2);
    EXPECT_EQ(eObject::_InstanceCount, destroyedBefore - 1);
}

TEST(Msg, EverySendIsCounted)
{
    eObject sender;
    eRef<eTestTarget> target = new eTestTarget;
    eMsg m(eString("direct"));
    int before = eObject_SendCount;
    sender.send(target, &m);
    sender.sendv(target, "v");
    sender.sendi(target, "i", 1);
    sender.sendf(target, "f", 1.0f);
    sender.send3f(target, "p", ePoint3(0.0f));
    sender.sendr(target, "r", nullptr);
    // One direct send and five typed ones give exactly 6, so a typed send must not count once for
    // itself and again for the send it goes through.
    EXPECT_EQ(eObject_SendCount - before, 6);
}

// A class that overrides send sees the messages its typed sends build.
TEST(Msg, TypedSendsGoThroughTheVirtualSend)
{
    struct Spy : eObject
    {
        std::vector<std::string> sent;
        // Notes the name, then passes the message to the base class, so that delivery still takes
        // place.
        int send(eObject* target, eMsg* msg) override
        {
            sent.push_back(msg->name.c_str());
            return eObject::send(target, msg);
        }
    } spy;
    eObject target;
    spy.sendv(&target, "a");
    spy.sendi(&target, "b", 1);
    spy.sendr(&target, "c", nullptr);
    EXPECT_EQ(spy.sent, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(Msg, HandlersCompareNamesInOrderAndFallBack)
{
    eRef<eLevel4> obj = new eLevel4;
    eObject sender;
    // "shared" is unknown to eLevel4, so eLevel3 answers 30 before eLevel1's 10 is reached; the
    // eLevel2 object further down starts below eLevel3 and gets 10. "Four" fails because names are
    // compared with their case.
    const std::pair<const char*, int> cases[] = {
        {"one", 1}, {"two", 2}, {"three", 3}, {"four", 4}, {"shared", 30}, {"Four", -1}, {"", -1},
    };
    for (auto& c : cases)
        EXPECT_EQ(sender.sendv(obj, c.first), c.second) << c.first;
    eRef<eLevel2> base = new eLevel2;
    EXPECT_EQ(sender.sendv(base, "shared"), 10);
    EXPECT_EQ(sender.sendv(base, "three"), -1);
}

TEST(Msg, MessagesArchiveAndComeBack)
{
    eRef<eIntMsg> i = roundTrip(new eIntMsg(eString("abc"), 3));
    EXPECT_STREQ(i->name, "abc");
    EXPECT_EQ(i->sender, nullptr);
    EXPECT_EQ(numberIn(i.get()), 3);

    eRef<eFloatMsg> f = roundTrip(new eFloatMsg(eString("f"), -1.5f));
    EXPECT_EQ(numberIn(f.get()), -1.5f);
    eRef<eStringMsg> s = roundTrip(new eStringMsg(eString("s"), eString("text")));
    EXPECT_STREQ(s->value, "text");
    eRef<eBoolMsg> b = roundTrip(new eBoolMsg(eString("b"), true));
    EXPECT_TRUE(b->value);

    // Maths values and ranges are not archived beyond the name and sender.
    eRef<ePoint3Msg> p = roundTrip(new ePoint3Msg(eString("pt"), ePoint3(1, 2, 3)));
    EXPECT_STREQ(p->name, "pt");
    EXPECT_EQ(p->getParam()->x, 0.0f);
    EXPECT_EQ(p->value.z, 0.0f);
    eRef<eQuatMsg> q = roundTrip(new eQuatMsg(eString("q"), eQuat(0, 0, 0, 1)));
    // A quaternion saved with w = 1 comes back with w = 0: the loaded message holds zeros, not the
    // identity rotation.
    EXPECT_EQ(q->value.w, 0.0f);
    eRef<eBoxMsg> bx = roundTrip(new eBoxMsg(eString("b"), eBox3(ePoint3(1), ePoint3(2))));
    EXPECT_EQ(bx->value.max.x, 0.0f);
    eRef<eRangeMsg> r = roundTrip(new eRangeMsg(eString("r"), 1.0f, 2.0f));
    EXPECT_STREQ(r->name, "r");
    EXPECT_EQ(r->value[0], 0.0f);
    EXPECT_EQ(r->value[1], 0.0f);

    // Object messages hold their value: the loaded value has one reference.
    eRef<eObjectMsg> o = roundTrip(new eObjectMsg(eString("o"), new eInt(12)));
    ASSERT_NE(o->getParam(), nullptr);
    EXPECT_EQ(o->getParam()->getType(), &eInt::_TypeInfo);
    EXPECT_EQ(numberIn(o->getParam()), 12);
    // Only the loaded message holds the value; a reference left behind by the loader would make
    // this 2.
    EXPECT_EQ(o->getParam()->getRefCount(), 1);

    // The sender is an object reference; a message that sent itself refers
    // back to its own record.
    eRef<eFloat> box = new eFloat(0.25f);
    eRef<eRefMsg> selfSent = new eRefMsg(eString("me"), box);
    selfSent->setSender(selfSent.get());
    eRef<eRefMsg> back = roundTrip(selfSent.get());
    // The original is still alive at its own address, so this also shows that the reference was
    // resolved to the loaded message and not to the old one.
    EXPECT_EQ(back->sender, back.get());
    EXPECT_EQ(numberIn(back->getParam()), 0.25f);
}

TEST(Msg, RefMessageValueMustBeCounted)
{
    // An object message whose value record is a plain eObject (not counted)
    // cannot be held: the archive refuses it.
    std::vector<unsigned char> img = {'q', 'u', 'i', 'b', 177, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0x49, 0xF0, 0x20,
                                      0x10, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    eArchive in;
    // The failure is reported as a read error of the archive, under the name given here, rather
    // than by the message class.
    EXPECT_FATAL(in.loadFromMemory(img.data(), img.size(), 139, 177, "m.ar"), "archive m.ar failed to read.");
}

TEST(Msg, ValueBoxesCloneAndArchiveTheirValues)
{
    eCloner cloner;
    eRef<eInt> i = new eInt(-4);
    eRef<eInt> ic = static_cast<eInt*>(i->clone(cloner));
    EXPECT_EQ(numberIn(ic.get()), -4);
    // The cloner remembers which copy belongs to which original. One cloner can serve all three
    // boxes of this test because each is a different original.
    EXPECT_EQ(cloner.findInstance(i.get()), ic.get());
    eRef<eFloat> f = new eFloat(3.5f);
    eRef<eFloat> fc = static_cast<eFloat*>(f->clone(cloner));
    EXPECT_EQ(numberIn(fc.get()), 3.5f);
    // clone gives back an object without a reference left over from the copying; fc holds the only
    // one.
    EXPECT_EQ(fc->getRefCount(), 1);

    eRef<eInt> ib = roundTrip(i.get());
    EXPECT_EQ(numberIn(ib.get()), -4);
    eRef<eFloat> fb = roundTrip(f.get());
    EXPECT_EQ(numberIn(fb.get()), 3.5f);

    eRef<eFloatTriple> t = new eFloatTriple(ePoint3(1, -2, 3));
    eRef<eFloatTriple> tc = static_cast<eFloatTriple*>(t->clone(cloner));
    EXPECT_EQ(tc->y, -2.0f);
    eArchive out;
    out.saveBegin(177, false);
    eFloatTriple* tp = t.get();
    out.serializeObject(tp);
    out.saveClose();
    // Tag, class id, then x, y, z.
    const unsigned char tail[] = {0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0, 0, 0, 0x40, 0x40};
    // 12 bytes stand before the record, 8 hold the tag and class id, and 12 hold three floats of 4
    // bytes each, so the values start at offset 20.
    ASSERT_EQ(out.length(), 12u + 8u + 12u);
    EXPECT_EQ(std::vector<unsigned char>(out.data() + 20, out.data() + 32), std::vector<unsigned char>(tail, tail + 12));
    eRef<eFloatTriple> tb = roundTrip(t.get());
    EXPECT_EQ(ePoint3(*tb).z, 3.0f);
}

TEST(Msg, EnumMessageDeclaresNothingByItself)
{
    struct Recorder : eEnumMsg
    {
        std::vector<std::string> seen;
        // The base class's enumAutoCProp3 ends up in this override, so colour and int declarations
        // are recorded in the same place.
        void enumAutoIProp3(const char* name, int offset, int def) override
        {
            seen.push_back(std::string(name) + ":" + std::to_string(offset) + ":" + std::to_string(def));
        }
    } rec;
    // Recorder passes no name, so "enum" comes from the base class's own constructor.
    EXPECT_STREQ(rec.name, "enum");
    EXPECT_EQ(rec.sender, nullptr);
    // 0x00FF8040 is 255 * 65536 + 128 * 256 + 64 = 16744512, the number expected in the record;
    // the offset 8 goes through unchanged.
    rec.enumAutoCProp3("colour", 8, 0x00FF8040u); // a colour is declared as an int
    rec.enumMsg("x", nullptr);
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"colour:8:16744512"}));
}
