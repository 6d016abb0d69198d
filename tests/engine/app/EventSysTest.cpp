/*
 * Drives the timed event queue, single actions and action tables, and checks them mostly by what
 * their receivers record. The queue tests schedule work on a local eEventSys and step its clock
 * with update. Tests that run actions first build an ActionHooks, so that delayed actions wait in
 * its event system and player targets resolve to its slots. Being declared first, it is destroyed
 * last, after the actions and tables. The archive tests run no actions and need no hooks.
 */
#include "engine/core/EventSys.h"
#include "engine/core/Archive.h"
#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"

#include <string>
#include <vector>

namespace
{
// Records what it is asked to run.
struct Recorder : eExecable
{
    // Not owned: the vector must outlive the recorder. Recorders in a test share one, so the order
    // of its names is the order in which they ran.
    std::vector<std::string>* log;
    std::string name;
    Recorder(std::vector<std::string>* l, const char* n) : log(l), name(n) {}
    void immediateExec(eObject*, eObject*) override { log->push_back(name); }
};

// A counted object that records the messages it receives.
struct Receiver : eRefCounter
{
    std::vector<std::string> got;
    eObject* lastSender = nullptr;
    // Adds "+arg" only for an eRefMsg whose parameter is non-null, so "open" sent with an object
    // is recorded as "open+arg". The sender is kept as a bare pointer, usable only while the
    // sender lives.
    int vhandler(eMsg* msg) override
    {
        std::string text = msg->name.c_str();
        if (msg->instanceOf(&eRefMsg::_TypeInfo) && static_cast<eRefMsg*>(msg)->getParam())
            text += "+arg";
        got.push_back(text);
        lastSender = msg->sender;
        return 1;
    }
};

// Player slots for the "$hero" and "$observer" targets.
struct Slots
{
    // Bare pointers that own nothing; the tests hold the receivers in eRefs. The same index pairs
    // a hero with its observer, and null marks an empty slot.
    Receiver* heroes[3] = {};
    Receiver* observers[3] = {};
    int count = 3;
};
Slots* g_slots = nullptr;

// Replaces the global action hooks while it lives. The lambdas capture nothing and find their data
// through g_slots and s_es, so two instances alive at once would overwrite each other's.
struct ActionHooks
{
    eEventSys es;
    Slots slots;
    eAction::Hooks saved = eAction::_Hooks; // the product's, put back after
    ActionHooks()
    {
        g_slots = &slots;
        eAction::_Hooks.playerCount = [] { return g_slots->count; };
        eAction::_Hooks.playerHero = [](int i) -> eObject* { return g_slots->heroes[i]; };
        eAction::_Hooks.playerObserver = [](int i) -> eObject* { return g_slots->observers[i]; };
        eAction::_Hooks.currentEventSys = [] { return s_es; };
        s_es = &es;
    }
    ~ActionHooks()
    {
        // The destructor body runs before the members are destroyed, so the hooks let go of es and
        // slots while both still exist.
        eAction::_Hooks = saved;
        g_slots = nullptr;
        s_es = nullptr;
    }
    static eEventSys* s_es;
};
eEventSys* ActionHooks::s_es = nullptr;
} // namespace

TEST(EventSys, ImmediateAndDelayed)
{
    eEventSys es;
    std::vector<std::string> log;
    Recorder now(&log, "now"), negative(&log, "negative"), later(&log, "later");
    Receiver sender;
    // A delay of zero or less skips the queue: the recorder runs inside schedule, before any
    // update.
    es.schedule(&now, &sender, nullptr, 0.0f);
    es.schedule(&negative, &sender, nullptr, -3.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"now", "negative"}));
    EXPECT_EQ(es.pendingCount(), 0);

    // Scheduled at clock 2.0 with delay 0.5: a clock of exactly 2.5 does not
    // run it; the next update with any positive step does.
    es.update(2.0f);
    es.schedule(&later, &sender, nullptr, 0.5f);
    // 2.0, 0.5 and 2.5 are exact as floats, so the clock truly equals the due time here; other
    // fractions could round past the edge.
    es.update(0.5f);
    EXPECT_FLOAT_EQ(es.clock, 2.5f);
    EXPECT_EQ(log.size(), 2u);
    es.update(0.001f);
    EXPECT_EQ(log.back(), "later");
    EXPECT_EQ(es.pendingCount(), 0);
}

TEST(EventSys, EarliestFirstAndRestart)
{
    eEventSys es;
    std::vector<std::string> log;
    Recorder a(&log, "1.0"), b(&log, "0.5"), c(&log, "0.7"), d(&log, "9");
    Receiver sender;
    es.schedule(&a, &sender, nullptr, 1.0f);
    es.schedule(&b, &sender, nullptr, 0.5f);
    es.schedule(&c, &sender, nullptr, 0.7f);
    es.schedule(&d, &sender, nullptr, 9.0f);
    // One update passes three due times and runs them by due time, not in the order scheduled; the
    // entry due at 9 stays.
    es.update(1.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"0.5", "0.7", "1.0"}));
    EXPECT_EQ(es.pendingCount(), 1);

    es.restart();
    EXPECT_EQ(es.clock, 0.0f);
    EXPECT_EQ(es.pendingCount(), 0);
    // Goes far past 9, so the log would grow to 4 had restart kept the last entry.
    es.update(100.0f);
    EXPECT_EQ(log.size(), 3u);
}

TEST(EventSys, WorkScheduledWhileRunning)
{
    // An action that schedules more work and, once, restarts its event system.
    struct Chain : eExecable
    {
        eEventSys* es;
        std::vector<std::string>* log;
        int runs = 0;
        bool restartOnce = false;
        void immediateExec(eObject* s, eObject* t) override
        {
            log->push_back("run");
            if (restartOnce)
            {
                restartOnce = false;
                es->restart();
                return;
            }
            if (++runs < 3)
                es->schedule(this, s, t, 0.1f); // due after the running clock: waits
        }
    };
    eEventSys es;
    std::vector<std::string> log;
    Receiver sender;
    Chain chain;
    chain.es = &es;
    chain.log = &log;
    es.schedule(&chain, &sender, nullptr, 0.5f);
    // The clock is already 10 when the chain runs, so its follow-up is due at 10.1, not 0.6, and
    // misses this update. The next one moves to 20, runs it once and leaves another due at 20.1.
    es.update(10.0f);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(es.pendingCount(), 1);
    es.update(10.0f);
    EXPECT_EQ(log.size(), 2u);

    // A restart from inside a running action ends that update cleanly.
    chain.restartOnce = true;
    // The entry due at 20.1 runs at clock 30 and restarts the queue from within; its early return
    // schedules nothing more.
    es.update(10.0f);
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(es.pendingCount(), 0);
    EXPECT_EQ(es.clock, 0.0f);

    // An object destroyed with pending work has its entries dropped.
    es.schedule(&chain, &sender, nullptr, 1.0f);
    es.schedule(&chain, &sender, nullptr, 2.0f);
    eEventSys::cancelEverywhere(&chain);
    EXPECT_EQ(es.pendingCount(), 0);
}

TEST(EventSys, Options)
{
    eRef<eString2> on = new eString2(eString("-eslog"));
    eRef<eString2> off = new eString2(eString("-noeslog"));
    eRef<eString2> other = new eString2(eString("-other"));
    eRefMsg m1("parseOption", on.get()), m2("parseOption", off.get()), m3("parseOption", other.get());
    // The flag is static and outlives the test, so testing on before off leaves logging disabled.
    // An unknown option is answered with -1 instead of 1.
    EXPECT_EQ(eEventSys::handler(nullptr, &m1), 1);
    EXPECT_TRUE(eEventSys::_IsLogEnabled);
    EXPECT_EQ(eEventSys::handler(nullptr, &m2), 1);
    EXPECT_FALSE(eEventSys::_IsLogEnabled);
    EXPECT_EQ(eEventSys::handler(nullptr, &m3), -1);
}

TEST(Action, TargetsAndTriggers)
{
    ActionHooks hooks;
    eRef<Receiver> hero0 = new Receiver, hero2 = new Receiver, obs0 = new Receiver, obs2 = new Receiver;
    eRef<Receiver> target = new Receiver, stranger = new Receiver, sender = new Receiver;
    hooks.slots.heroes[0] = hero0;
    hooks.slots.heroes[2] = hero2;
    hooks.slots.observers[0] = obs0;
    hooks.slots.observers[2] = obs2;

    eAction toHero;
    toHero.message = "jump";
    toHero.setTargetName("$hero");
    EXPECT_EQ(toHero.targetType, eAction::TARGET_HERO);
    // The second argument picks the slot: hero2 sits in slot 2 and gets the message itself. The
    // stranger below is in no slot, so slot 0 is used.
    toHero.immediateExec(sender, hero2);
    EXPECT_EQ(hero2->got, (std::vector<std::string>{"jump"}));
    toHero.immediateExec(sender, stranger);
    EXPECT_EQ(hero0->got, (std::vector<std::string>{"jump"}));
    EXPECT_EQ(hero0->lastSender, sender.get());

    eAction toObserver;
    toObserver.message = "cut";
    toObserver.setTargetName("$observer");
    toObserver.immediateExec(sender, hero2);
    EXPECT_EQ(obs2->got, (std::vector<std::string>{"cut"}));

    // No hero in slot 0: nothing is sent.
    hooks.slots.heroes[0] = nullptr;
    toHero.immediateExec(sender, stranger);
    EXPECT_EQ(hero0->got.size(), 1u);

    // An object target with an argument; a null target sends nothing.
    eAction toObject(target, "open", stranger, 0.0f, false);
    toObject.immediateExec(sender, nullptr);
    EXPECT_EQ(target->got, (std::vector<std::string>{"open+arg"}));
    eAction none(nullptr, "open", nullptr, 0.0f, false);
    // No receiver exists to check; the test passes if this returns without touching the null
    // target.
    none.immediateExec(sender, nullptr);

    // The names are compared exactly.
    eAction upper;
    upper.setTargetName("$Hero");
    EXPECT_EQ(upper.targetType, eAction::TARGET_OBJECT);
}

TEST(ActionTable, OneShotAndRestart)
{
    ActionHooks hooks;
    eRef<Receiver> target = new Receiver, sender = new Receiver;
    eRef<eActionTable> table = new eActionTable;
    eAction once(target, "once", nullptr, 0.0f, true);
    eAction every(target, "every", nullptr, 0.0f, false);
    eAction delayed(target, "delayed", nullptr, 3.0f, false);
    table->add(once);
    table->add(every);
    table->add(delayed);

    table->exec(sender, nullptr);
    EXPECT_EQ(target->got, (std::vector<std::string>{"once", "every"}));
    hooks.es.update(4.0f);
    EXPECT_EQ(target->got.back(), "delayed");
    // The one-shot is spent and the delayed action waits again until 4 + 3 = 7, so the count goes
    // only from 3 to 4.
    table->exec(sender, nullptr);
    EXPECT_EQ(target->got.size(), 4u); // "every" only
    table->restart();
    table->exec(sender, nullptr);
    EXPECT_EQ(target->got[4], "once");

    // A table destroyed with a pending firing leaves nothing behind.
    table->exec(sender, nullptr);
    EXPECT_GT(hooks.es.pendingCount(), 0);
    // Clearing the test's only reference destroys the table, which has to withdraw its queued
    // entries, or a later update would run actions that are gone.
    table = nullptr;
    EXPECT_EQ(hooks.es.pendingCount(), 0);
}

TEST(ActionTable, ArchiveVersions)
{
    eRef<Receiver> unused;
    auto roundTrip = [](int version) {
        eRef<eActionTable> table = new eActionTable;
        eRef<eActionTable> targetObj = new eActionTable; // any archivable counted object
        eAction toObject(targetObj, "poke", nullptr, 1.5f, true);
        toObject.enabled = false;
        eAction toHero(nullptr, "jump", nullptr, 0.25f, false);
        toHero.setTargetName("$hero");
        table->add(toObject);
        table->add(toHero);

        return loadRootAs<eActionTable>(saveRoot(table.get(), version), version, version);
    };

    eRef<eActionTable> v104 = roundTrip(104);
    ASSERT_EQ(v104->actions.length(), 2);
    const eAction& a = v104->actions[0];
    EXPECT_NE(a.target.get(), nullptr);
    EXPECT_TRUE(a.targetName.isEmpty());
    EXPECT_EQ(a.message, "poke");
    EXPECT_EQ(a.delay, 1.5f);
    EXPECT_TRUE(a.oneShot);
    EXPECT_FALSE(a.enabled);
    EXPECT_EQ(v104->actions[1].targetName, "$hero");
    EXPECT_EQ(v104->actions[1].targetType, eAction::TARGET_HERO);

    // Below 104 a null target's name is not stored and reads as "$observer".
    eRef<eActionTable> v103 = roundTrip(103);
    ASSERT_EQ(v103->actions.length(), 2);
    // The default name applies only to a null target; this action has a real one, so its name
    // stays empty.
    EXPECT_TRUE(v103->actions[0].targetName.isEmpty());
    EXPECT_EQ(v103->actions[1].targetName, "$observer");
    EXPECT_EQ(v103->actions[1].targetType, eAction::TARGET_OBSERVER);
    EXPECT_EQ(v103->actions[1].message, "jump");
}

TEST(ActionTable, HostileCount)
{
    // A count that the archive cannot hold is refused before allocating.
    eArchive out;
    out.saveBegin(104, false);
    // Left empty so that the count is the last word written; with actions in the table, countAt
    // would point into their data.
    eRef<eActionTable> table = new eActionTable;
    eObject* root = table.get();
    out.serializeObject(root);
    out.saveClose();
    std::vector<unsigned char> bytes(out.data(), out.data() + out.length());
    // The body starts after the header, the root's tag and class id; its
    // first word is the count.
    const size_t countAt = bytes.size() - 4;
    bytes[countAt + 0] = 0xFF;
    bytes[countAt + 1] = 0xFF;
    bytes[countAt + 2] = 0xFF;
    // Read low byte first, the four bytes make 0x7FFFFFFF, or 2147483647, the largest signed
    // 32-bit count, with no data behind it.
    bytes[countAt + 3] = 0x7F;
    eArchive in;
    EXPECT_EQ(FATAL_TEXT(in.loadFromMemory(bytes.data(), bytes.size(), 104, 104)),
              "archive <memory> failed to read.");
}
