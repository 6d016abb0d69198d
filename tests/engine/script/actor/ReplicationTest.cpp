// Replication frames: the recorder's bytes, their replay on fixture actors
// and objects, and frames that do not fit what the player holds.

#include "engine/app/Application.h"
#include "engine/core/KeyToggles.h"
#include "engine/script/support/ScriptAsm.h"
#include "support/TestSupport.h"

#include "engine/core/FloatPair.h"
#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "engine/script/actor/Replicator.h"
#include "engine/script/classes/ShiftLink.h"

#include <vector>

namespace
{
// Counts what reaches it and whether it came from the player.
class Receiver : public eRefCounter
{
public:
    int vhandler(eMsg* msg) override
    {
        last = msg->name.c_str();
        sender = msg->sender;
        fromReplicator = eReplicator::_FromReplicator;
        if (msg->instanceOf(&eRefMsg::_TypeInfo) && static_cast<eRefMsg*>(msg)->getParam())
        {
            eRefCounter* p = static_cast<eRefMsg*>(msg)->getParam();
            if (p->instanceOf(&eFloatTriple::_TypeInfo))
                z = static_cast<eFloatTriple*>(p)->z;
            if (p->instanceOf(&eString2::_TypeInfo))
                text = static_cast<eString2*>(p)->value.c_str();
        }
        ++count;
        return 1;
    }
    std::string last, text;
    eObject* sender = nullptr;
    int count = 0;
    float z = 0.0f;
    unsigned char fromReplicator = 0;
};

// theObjects and theActors as the test sets them up, restored afterwards.
struct World
{
    eArray<eRefCounter*> savedObjects;
    eArray<Actor*> savedActors;
    std::vector<eRef<Receiver>> receivers;
    std::vector<ScriptFixture*> actors;

    World(int nActors, int nObjects)
    {
        savedObjects = theObjects;
        savedActors = Actor::theActors;
        theObjects = eArray<eRefCounter*>();
        Actor::theActors = eArray<Actor*>();
        for (int i = 0; i < nObjects; ++i)
        {
            receivers.push_back(eRef<Receiver>(new Receiver()));
            registerObjectInTheObjects(receivers.back());
        }
        for (int i = 0; i < nActors; ++i)
        {
            ScriptFixture* fx = new ScriptFixture();
            // The root is state 0 of its script's table.
            for (int s = 0; s < 5; ++s)
            {
                State* st = new State();
                st->name = eString("s") + eString(s);
                fx->script->registerState(st);
                fx->script->addChild(st);
            }
            actors.push_back(fx);
            Actor::theActors.add(fx->actor);
        }
    }
    ~World()
    {
        for (auto& r : receivers)
            unregisterObjectInTheObjects(r);
        for (ScriptFixture* fx : actors)
            delete fx;
        theObjects = savedObjects;
        Actor::theActors = savedActors;
    }
    // The actor's innermost state becomes the root's sub-state i (state
    // table index i + 1: the root is 0 when registered first).
    void setState(int actor, int sub)
    {
        Actor* a = actors[actor]->actor;
        a->activeStates[1] = a->script->children[sub];
        a->activeStateCount = 2;
    }
};
} // namespace

namespace
{
std::vector<unsigned char> frameBytes(const eRplBuffer& b) { return std::vector<unsigned char>(b.data, b.data + b.frameSize); }

std::vector<unsigned char> beFloat(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return {(unsigned char)(u >> 24), (unsigned char)(u >> 16), (unsigned char)(u >> 8), (unsigned char)u};
}
} // namespace

TEST(Replication, RecordsCompactDeltaCodedFrames)
{
    World w(4, 6);
    eRplBuffer buf;
    buf.reset();
    EXPECT_EQ(frameBytes(buf), (std::vector<unsigned char>{0x00, 0x02}));

    // Not recording: nothing happens.
    theReplicator.record(w.actors[0]->actor, w.receivers[0], 7, nullptr, RPL_MESSAGE);

    theReplicator.beginFrame(&buf);
    // Actor 0 in its root (state 0) to object 0: flags and call only.
    theReplicator.record(w.actors[0]->actor, w.receivers[0], 7, nullptr, RPL_MESSAGE);
    theReplicator.record(w.actors[0]->actor, w.receivers[0], 7, nullptr, RPL_DISPATCH);
    // On the statistics plot's page 7 each closed frame shows its size / 4.
    esetKeyToggleCount(92, 13 + 7);
    g_application.userYData = 0.0f;
    g_application.userYName = nullptr;
    theReplicator.endFrame();
    esetKeyToggleCount(92, 0);
    EXPECT_EQ(frameBytes(buf), (std::vector<unsigned char>{0x00, 0x08, 0x00, 0x00, 0x07, 0x01, 0x00, 0x07}));
    EXPECT_EQ(g_application.userYData, 2.0f);
    EXPECT_STREQ(g_application.userYName, "dataSize / 4");

    // Actor 3 in state 4 to object 5 with a point: all three indices.
    w.setState(3, 3);
    eRef<eFloatTriple> p(new eFloatTriple());
    p->x = 1.0f;
    p->y = -2.0f;
    p->z = 0.5f;
    eRef<eString2> empty(new eString2(eString("")));
    theReplicator.beginFrame(&buf);
    theReplicator.record(w.actors[3]->actor, w.receivers[5], 0x0102, p, RPL_MESSAGE);
    theReplicator.record(w.actors[3]->actor, w.receivers[5], 0x0102, empty, RPL_MESSAGE);
    theReplicator.endFrame();
    std::vector<unsigned char> want = {0x00, 0x00, 0xEA, 0x01, 0x02, 0x00, 0x04, 0x00, 0x03, 0x00, 0x05};
    for (float f : {1.0f, -2.0f, 0.5f})
        for (unsigned char c : beFloat(f))
            want.push_back(c);
    for (unsigned char c : {0x04, 0x01, 0x02, 0x00}) // bits 5-7 clear, an empty text is its length byte
        want.push_back(c);
    want[1] = (unsigned char)want.size();
    EXPECT_EQ(frameBytes(buf), want);

    // A number travels as a float, in whatever form it came.
    std::vector<std::vector<unsigned char>> numbers;
    for (eRef<eRefCounter> n : {eRef<eRefCounter>(new eFloat(7.0f)), eRef<eRefCounter>(new eInt(7))})
    {
        theReplicator.beginFrame(&buf);
        theReplicator.record(w.actors[0]->actor, w.receivers[0], 1, n, RPL_MESSAGE);
        theReplicator.endFrame();
        numbers.push_back(frameBytes(buf));
    }
    EXPECT_EQ(numbers[0], numbers[1]);

    // A registered object travels by its index, before its class is asked.
    theReplicator.beginFrame(&buf);
    eRefCounter* asObject = w.receivers[2];
    theReplicator.record(w.actors[0]->actor, w.receivers[0], 1, asObject, RPL_MESSAGE);
    eRef<eMsg> bad(new eMsg("x"));
    EXPECT_FATAL(theReplicator.record(w.actors[0]->actor, w.receivers[0], 1, bad, RPL_MESSAGE),
                 "Unknown param type: eMsg.");
    theReplicator.endFrame();
    EXPECT_EQ(frameBytes(buf), (std::vector<unsigned char>{0x00, 0x07, 0x02, 0x00, 0x01, 0x00, 0x02}));

    // A text too long for its length byte is left out, with a warning.
    theReplicator.beginFrame(&buf);
    eRef<eString2> longText(new eString2(eString(std::string(256, 'x').c_str())));
    testing::internal::CaptureStdout();
    theReplicator.record(w.actors[0]->actor, w.receivers[0], 1, longText, RPL_MESSAGE);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("not recorded"), std::string::npos);
    theReplicator.endFrame();
    EXPECT_EQ(buf.frameSize, 2);

    // A full frame stops the program; nothing is cut silently.
    eRef<eFloatPair> pair(new eFloatPair(1.0f, 2.0f));
    theReplicator.beginFrame(&buf);
    EXPECT_FATAL(
        for (int i = 0; i < 1000; ++i) theReplicator.record(w.actors[0]->actor, w.receivers[0], 1, pair, RPL_MESSAGE),
        "eRplBuffer::put: buffer overrun (E_MAX_RPL_BUFFER_SIZE = 4096).");
    theReplicator.endFrame();
}

TEST(Replication, ReplaysRecordsOnTheSameActorsAndObjects)
{
    World w(2, 3);
    int hello = Script::addString(eString("hello"));
    eRef<eFloatTriple> p(new eFloatTriple());
    p->z = 3.5f;
    eRef<eString2> text(new eString2(eString("hay")));

    std::vector<unsigned char> data;
    eRplBuffer buf;
    auto frame = [&](int actor, int sub, int object, eRefCounter* param) {
        w.setState(actor, sub);
        theReplicator.beginFrame(&buf);
        theReplicator.record(w.actors[actor]->actor, w.receivers[object], hello, param, RPL_MESSAGE);
        theReplicator.endFrame();
        data.insert(data.end(), buf.data, buf.data + buf.frameSize);
    };
    frame(1, 2, 1, p);
    frame(0, 0, 2, text);
    frame(1, 4, 0, nullptr);

    // Back at their roots, as on a client that has not seen the calls.
    for (ScriptFixture* fx : w.actors)
        fx->actor->activeStateCount = 1;
    eRplBufferPlayer player;
    player.play(data.data(), int(data.size()), 2, 1);
    EXPECT_EQ(w.receivers[1]->count, 0);
    EXPECT_EQ(w.receivers[2]->count, 0);
    EXPECT_EQ(w.receivers[0]->count, 1);
    EXPECT_EQ(w.receivers[0]->last, "hello");
    EXPECT_EQ(w.receivers[0]->fromReplicator, 1);
    EXPECT_EQ(eReplicator::_FromReplicator, 0);
    EXPECT_EQ(w.receivers[0]->sender, w.actors[1]->actor.get());
    EXPECT_EQ(getActorStateIndex(w.actors[1]->actor), 5u);

    player.play(data.data(), int(data.size()), 0, 2);
    EXPECT_EQ(w.receivers[1]->z, 3.5f);
    EXPECT_EQ(w.receivers[2]->text, "hay");

    // The local player's actor keeps its state but still gets the call.
    bool (*saved)(Actor*) = Actor::_IsLocalPlayerActor;
    Actor::_IsLocalPlayerActor = [](Actor*) { return true; };
    w.actors[1]->actor->activeStateCount = 1;
    player.play(data.data(), int(data.size()), 0, 1);
    Actor::_IsLocalPlayerActor = saved;
    EXPECT_EQ(w.actors[1]->actor->activeStateCount, 1);
    EXPECT_EQ(w.receivers[1]->count, 2);
}

TEST(Replication, RefusesFramesThatDoNotFit)
{
    World w(1, 2);
    int hello = Script::addString(eString("hello"));
    unsigned char hi = (unsigned char)(hello >> 8), lo = (unsigned char)hello;
    testing::internal::CaptureStdout();
    struct Case
    {
        const char* what;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"frame length 0", {0x00, 0x00, 0x00}},
        {"frame length past the data", {0x00, 0x40, 0x00, hi, lo}},
        {"cut record", {0x00, 0x04, 0x00, hi}},
        {"actor index past the actors", {0x00, 0x07, 0x40, hi, lo, 0x00, 0x09}},
        {"object index past the table", {0x00, 0x07, 0x80, hi, lo, 0x01, 0x00}},
        {"state index past the script", {0x00, 0x07, 0x20, hi, lo, 0x00, 0x63}},
        {"call past the names", {0x00, 0x05, 0x00, 0x7F, 0xFF}},
        {"kind 6", {0x00, 0x05, 0x0C, hi, lo}},
        {"text longer than the frame", {0x00, 0x07, 0x04, hi, lo, 0x09, 'a'}},
        {"float cut", {0x00, 0x07, 0x06, hi, lo, 0x3F, 0x80}},
    };
    eRplBufferPlayer player;
    for (const Case& c : cases)
    {
        player.play(c.bytes.data(), int(c.bytes.size()), 0, 1);
        EXPECT_EQ(w.receivers[0]->count + w.receivers[1]->count, 0) << c.what;
    }
    // Asking for more frames than there are plays what is there.
    std::vector<unsigned char> one = {0x00, 0x05, 0x00, hi, lo};
    player.play(one.data(), int(one.size()), 0, 3);
    EXPECT_EQ(w.receivers[0]->count, 1);
    testing::internal::GetCapturedStdout();
}

TEST(Replication, ShiftsActorsAlongTheirStatePaths)
{
    World w(1, 0);
    Script* s = w.actors[0]->script;
    Actor* a = w.actors[0]->actor;
    State* s0 = s->children[0];
    State* s1 = s->children[1];
    State* deep = new State();
    deep->name = "deep";
    s->registerState(deep);
    s0->addChild(deep);

    shiftActorToState(a, deep->index);
    EXPECT_EQ(a->activeStateCount, 3);
    EXPECT_EQ(a->activeStates[2], deep);
    shiftActorToState(a, deep->index); // already innermost: nothing
    EXPECT_EQ(a->activeStateCount, 3);
    shiftActorToState(a, s1->index);
    EXPECT_EQ(a->activeStateCount, 2);
    EXPECT_EQ(a->activeStates[1], s1);
    EXPECT_EQ(getActorState(a), s1);

    EXPECT_EQ(findCommonParent(a, deep, s1), s);
    EXPECT_EQ(findCommonParent(a, deep, s0), s0);
    EXPECT_EQ(findCommonParent(a, s0, s0), s); // a shift to itself leaves and re-enters it
}
