// The contact history on a compiled character: the events of contact
// changes, the landing sounds, and the replicated record with its checks.
#include "ControllerWorld.h"

#include "engine/core/Msg.h"
#include "engine/scene/Geometry.h"
#include "engine/scene/MPGame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace
{
// Has no replication client besides the history itself, so its packed record ends after the base
// part.
const char* const kHistoryOnly = "actor Keeper {\n"
                                  "  gadget eHistory hist\n"
                                  "}\n";
// The pad attaches itself to the history: rplClientCount() is already 1 before a test adds a
// client. The packing and client-limit tests count on that.
const char* const kHistoryAndPad = "actor Keeper {\n"
                                   "  gadget eHistory hist\n"
                                   "  gadget ePadGadget pad\n"
                                   "}\n";

// One physics step as the controller writes it: the history's update, the
// contacts, then the commit; the events it sent.
std::string commit(ControllerWorld& w, int ground, int ceil = -1, unsigned int env = 0)
{
    eHistory* h = w.history();
    h->update(nullptr);
    h->setGroundType(ground);
    h->setCeilType(ceil);
    h->toggleEnvFlagOn(env);
    h->sendEnviromentEvents();
    // Reading the events also empties them, so each step is compared with its own events alone. A
    // flag given through env must not carry into the next step either: the water row passes 0x4,
    // 0x4, 0 and expects outofWaterFall on the third.
    return w.events();
}

// Sounds played through the history, written down.
struct SoundLog
{
    struct Play
    {
        std::string sample;
        float volume, pitch;
    };
    // The play hook below is a lambda without captures, so it can reach the list only through a
    // static. All SoundLogs share the one list, which is why the constructor clears it.
    static std::vector<Play>& plays()
    {
        static std::vector<Play> p;
        return p;
    }
    // Member initialisers run before the constructor's body, so this copy holds the hooks as they
    // were before being replaced.
    eHistory::Hooks saved = eHistory::_Hooks;
    eRef<eTransform> emitter = new eTransform(eString("emitter"), nullptr);

    SoundLog()
    {
        plays().clear();
        // Static so that the captureless findEmitter lambda can name it. It is assigned anew for
        // each log, because the emitter lives only as long as the log that holds it.
        static eTransform* theEmitter;
        theEmitter = emitter.get();
        // The landing tests still expect plays with these hooks null, so the history has to manage
        // without them.
        eHistory::_Hooks.modelEmitter = nullptr;
        eHistory::_Hooks.findEmitter = [](Actor*) { return theEmitter; };
        eHistory::_Hooks.loadSample = nullptr;
        eHistory::_Hooks.setMaterialType = nullptr;
        eHistory::_Hooks.play = [](eTransform*, const eString& s, float v, float p) {
            plays().push_back({s.c_str(), v, p});
        };
    }
    ~SoundLog() { eHistory::_Hooks = saved; }
};

// Sets the global network role for one scope. The destructor puts the old role back even when a
// failed ASSERT returns from the test early, so later tests don't inherit it.
struct NetworkRole
{
    int viewport = theMPGame.activeViewport;
    bool server = theMPGame.isServer;
    NetworkRole(int v, bool s)
    {
        theMPGame.activeViewport = v;
        theMPGame.isServer = s;
    }
    ~NetworkRole()
    {
        theMPGame.activeViewport = viewport;
        theMPGame.isServer = server;
    }
};

// Fills a client slot with a one-byte record and ignores what it is given to read.
class FakeClient : public eReplicationClient
{
public:
    int packBytes(unsigned char* out) override
    {
        out[0] = 7;
        return 1;
    }
    void unpackBytes(const unsigned char*, int) override {}
    void dumpBytes(std::ostream&, const unsigned char*, int) override {}
};
} // namespace

// Each row is a run of steps from NORMAL ground; the events of each step.
TEST(History, ContactChangesBecomeEvents)
{
    // As an int, DESTROYABLE is the most negative value, not -1. Ground types can thus be negative
    // without meaning "no ground"; only -1 gives ground_noGround in the rows.
    const unsigned int ICE = 1, HURT_GROUND = 0x20000006, KILL_WATER = 0x30000009, DESTROYABLE = 0x80000000u;
    struct Row
    {
        const char* what;
        bool skipWater;
        std::vector<int> grounds;
        // May be shorter than grounds: missing steps count as 0. The events list has no such
        // fallback and needs an entry for every step.
        std::vector<unsigned int> env;
        std::vector<std::string> events;
    };
    // Ordinary contacts are reported once, on the change. Hurting ground, the lava wall and
    // skipped killing water repeat in each step of contact, while killing water that is stood on
    // is reported once like ice.
    const Row rows[] = {
        {"onto ice and back", true, {int(ICE), int(ICE), int(ICE), 0}, {}, {"ground_ice", "", "", "ground_normal"}},
        {"hurting ground", true, {int(HURT_GROUND), int(HURT_GROUND), int(HURT_GROUND)}, {},
         {"ground_hurtGround", "ground_hurtGround", "ground_hurtGround"}},
        {"killing water, skipped", true, {int(KILL_WATER), int(KILL_WATER)}, {},
         {"ground_killWater", "ground_killWater"}},
        {"killing water, stood on", false, {int(KILL_WATER), int(KILL_WATER)}, {}, {"ground_killWater", ""}},
        {"lava wall", true, {0, 0, 0}, {0x400, 0x400, 0x400}, {"wall_hurtLava", "wall_hurtLava", "wall_hurtLava"}},
        {"into water and out", true, {0, 0, 0}, {0x4, 0x4, 0}, {"intoWaterFall", "", "outofWaterFall"}},
        {"destroyable floor", true, {int(ICE), int(DESTROYABLE)}, {}, {"ground_ice", "ground_normal"}},
        {"off the ground", true, {-1, 0}, {}, {"ground_noGround", "ground_normal"}},
    };
    for (const Row& r : rows)
    {
        // A new world for each row, so that the first step is always a change from the starting
        // ground and not from the previous row's last one.
        ControllerWorld w(kHistoryOnly);
        eHistory* h = w.history();
        ASSERT_TRUE(h);
        h->skipWater = r.skipWater;
        // Throws away what was sent while the world started, which would otherwise show up in step
        // 0.
        w.events();
        for (size_t i = 0; i < r.grounds.size(); ++i)
            EXPECT_EQ(commit(w, r.grounds[i], -1, i < r.env.size() ? r.env[i] : 0u), r.events[i])
                << r.what << " step " << i;
    }
}

TEST(History, StatusesReportTheCommittedStep)
{
    ControllerWorld w(kHistoryOnly);
    eHistory* h = w.history();
    commit(w, int(0x80000000u), 2, eHistory::ENV_EDGE);
    EXPECT_TRUE(h->getStatus(eString("ground_normal"), nullptr));
    // The flag bit is not a surface of its own here: the type reports as NORMAL in the statuses
    // just as it does in the events.
    EXPECT_FALSE(h->getStatus(eString("ground_destroyable"), nullptr));
    EXPECT_TRUE(h->getStatus(eString("ceil_climb"), nullptr));
    EXPECT_TRUE(h->getStatus(eString("edge"), nullptr));
    EXPECT_FALSE(h->getStatus(eString("isLinked"), nullptr));
    // Written but not committed: the statuses still tell the last step.
    h->setGroundType(-1);
    EXPECT_FALSE(h->getStatus(eString("ground_noGround"), nullptr));
}

// Landing on NORMAL ground from the air plays landingSound0 with a volume
// from the falling speed; slow landings and landings on ice play nothing.
TEST(History, LandingSoundsFollowTheFallingSpeed)
{
    SoundLog log;
    struct Row
    {
        float vz;
        int ground;
        int plays;
        float volume;
    };
    // The volumes fit a line from 0.3 at rest to 1 at speed 35, held there beyond it: at 7 it is
    // 0.3 + 0.7 * 7 / 35 = 0.44. The row at -0.005 shows a cutoff, since the line alone would
    // still give about 0.3.
    const Row rows[] = {{-35.0f, 0, 1, 1.0f}, {-50.0f, 0, 1, 1.0f}, {-7.0f, 0, 1, 0.44f}, {-0.005f, 0, 0, 0.0f},
                        {-35.0f, 1, 0, 0.0f}};
    for (const Row& r : rows)
    {
        ControllerWorld w(kHistoryOnly);
        eHistory* h = w.history();
        h->landingSounds[0] = "land";
        h->landingSoundID = 0;
        // A step without ground first, so that the next commit is a landing and not continued
        // standing.
        commit(w, -1);
        SoundLog::plays().clear();
        // Has to be set before the landing step, since the sound and its volume are decided within
        // that commit.
        h->setVelocity(ePoint3(0.0f, 0.0f, r.vz));
        commit(w, r.ground);
        ASSERT_EQ(int(SoundLog::plays().size()), r.plays) << r.vz;
        if (r.plays)
        {
            EXPECT_EQ(SoundLog::plays()[0].sample, "land");
            EXPECT_NEAR(SoundLog::plays()[0].volume, r.volume, 1e-5f);
            // The pitch may vary between plays, so its range is tested and not a value.
            EXPECT_GE(SoundLog::plays()[0].pitch, 0.9f);
            EXPECT_LE(SoundLog::plays()[0].pitch, 1.1f);
        }
    }
}

// A network client plays no landing of its own; the server's event value
// index + volume / 2 plays on it, and values out of range are dropped.
TEST(History, ClientsPlayTheServersLandings)
{
    SoundLog log;
    ControllerWorld w(kHistoryOnly);
    eHistory* h = w.history();
    h->landingSounds[0] = "land0";
    h->landingSounds[1] = "land1";
    h->landingSoundID = 0;
    // Declared after the world: the world is built under the usual role, and the role is restored
    // before the world goes.
    NetworkRole client(0, false);
    commit(w, -1);
    h->setVelocity(ePoint3(0.0f, 0.0f, -35.0f));
    commit(w, 0);
    EXPECT_TRUE(SoundLog::plays().empty());

    // 1.35 is index 1 with volume 0.35 * 2 = 0.7. 3.2 and -0.5 fall outside the indices, and 2.9
    // would mean index 2 at volume 1.8. 1e30 doesn't fit an int, so the range has to be tested
    // before the conversion, which would be undefined.
    const float values[] = {1.35f, 3.2f, -0.5f, 2.9f, 1e30f};
    const int expected[] = {1, 0, 0, 0, 0};
    for (int i = 0; i < 5; ++i)
    {
        SoundLog::plays().clear();
        eRef<eFloat> v = new eFloat(values[i]);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // A dropped value still counts as handled and returns 1; the -1 further down is for an
        // event number the history doesn't know.
        EXPECT_EQ(h->dispatch(1, v.get()), 1);
        // Ends the capture although the text isn't needed: gtest allows one capture of a stream at
        // a time, and the next round starts another.
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(int(SoundLog::plays().size()), expected[i]) << values[i];
    }
    SoundLog::plays().clear();
    eRef<eFloat> v = new eFloat(1.35f);
    h->dispatch(1, v.get());
    ASSERT_EQ(SoundLog::plays().size(), 1u);
    EXPECT_EQ(SoundLog::plays()[0].sample, "land1");
    EXPECT_NEAR(SoundLog::plays()[0].volume, 0.7f, 1e-5f);
    EXPECT_EQ(h->dispatch(2, v.get()), -1);
}

// Without an edge or clients the record is 38 bytes, big-endian field by
// field.
TEST(History, PacksTheGoldenRecord)
{
    ControllerWorld w(kHistoryOnly);
    eHistory* h = w.history();
    h->setVelocity(ePoint3(1.0f, 2.0f, 3.0f));
    h->yawRate = 0.5f;
    h->pitchRate = -0.25f;
    h->rollRate = 0.0f;
    h->ceilType = -1;
    h->groundType = 0x40000004;
    h->envState = 0x204;
    unsigned char out[128];
    ASSERT_EQ(h->packBytes(out), 38);
    // Velocity takes bytes 0-11, yaw, pitch and roll rates 12-23, then ceiling, ground and
    // environment flags four bytes each, and a two-byte edge index: 12 + 12 + 12 + 2 = 38.
    // 0xBE800000 is -0.25, and the closing 0xFFFF stands for no edge.
    const unsigned char golden[38] = {0x3F, 0x80, 0, 0, 0x40, 0, 0, 0, 0x40, 0x40, 0, 0, 0x3F, 0, 0, 0, 0xBE, 0x80, 0,
                                      0,    0,    0, 0, 0,    0xFF, 0xFF, 0xFF, 0xFF, 0x40, 0, 0, 0x04, 0, 0, 0x02, 0x04,
                                      0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(out, golden, 38), 0);
    EXPECT_EQ(h->packedSize(), 38);
}

// With an edge and the pad as client: 86 + 1 + the pad's bytes. Read back,
// the state comes back and the next commit sends no change events; short,
// long and out-of-range records change nothing.
TEST(History, RecordsRoundTripAndBadOnesAreDropped)
{
    ControllerWorld w(kHistoryAndPad, ePoint3(0.0f), false);
    eRef<eGeoEdge> edges = new eGeoEdge();
    edges->attachTo(w.scene, -1);
    // Called by hand, after the edge node has joined the scene; the edge set is counted on right
    // after it.
    w.begin();
    eHistory* h = w.history();
    ASSERT_EQ(h->rplClientCount(), 1);
    ASSERT_EQ(eHistory::edgeSetCount(), 1);
    h->edgeOwner = eHistory::edgeSet(0);
    h->edgeNormal = ePoint3(0.0f, 1.0f, 0.0f);
    h->edgeNavyPoint = ePoint3(5.0f, 6.0f, 7.0f);
    h->groundType = 1;
    h->ceilType = 2;
    h->envState = 0x4;
    h->setVelocity(ePoint3(0.0f, 0.0f, -4.0f));
    w.pad()->padState = 0x12345678u;
    unsigned char rec[128];
    const int n = h->packBytes(rec);
    // The edge adds 48 bytes to the 38 of the base. Byte 86 then holds the length of the pad's
    // record, which starts at 87.
    ASSERT_EQ(n, 86 + 1 + ePadGadget::RECORD_SIZE);
    EXPECT_EQ(rec[36], 0);
    EXPECT_EQ(rec[37], 0);
    EXPECT_EQ(rec[86], ePadGadget::RECORD_SIZE);

    // Another machine's history of the same scene reads it.
    h->groundType = h->lastGroundType = 0;
    // The same history plays the receiver. Contacts, edge owner and pad state are moved away from
    // the packed values, so finding those again proves they came from the record.
    h->ceilType = h->lastCeilType = -1;
    h->envState = h->lastEnvState = 0;
    h->edgeOwner = nullptr;
    w.pad()->padState = 0;
    h->unpackBytes(rec, n);
    EXPECT_EQ(h->groundType, 1);
    EXPECT_EQ(h->edgeOwner, eHistory::edgeSet(0));
    EXPECT_EQ(h->edgeNavyPoint.y, 6.0f);
    EXPECT_EQ(h->getVelocity().z, -4.0f);
    EXPECT_EQ(w.pad()->padState, 0x12345678u);
    w.events();
    h->envState = 0x4;
    // Silence here means that unpacking also set the last-step values: with lastGroundType still
    // 0, ground 1 would send ground_ice.
    h->sendEnviromentEvents();
    EXPECT_EQ(w.events(), "");

    struct Bad
    {
        const char* what;
        int length;
        int edgeIndex; // -1: as packed
    };
    // 37 is one byte under the base, 60 ends inside the edge part, and n - 1 cuts the pad's
    // record. With one edge set, index 1 is the first invalid one.
    const Bad bad[] = {{"short base", 37, -1}, {"short edge", 60, -1}, {"short client", n - 1, -1},
                       {"trailing byte", n + 1, -1}, {"edge index past the count", n, 1}, {"empty", 0, -1}};
    for (const Bad& b : bad)
    {
        // Larger than the record and zeroed, so the row with n + 1 bytes reads a defined trailing
        // byte.
        unsigned char copy[128] = {};
        std::memcpy(copy, rec, size_t(n));
        // The low byte of the big-endian index at 36 and 37.
        if (b.edgeIndex >= 0)
            copy[37] = (unsigned char)b.edgeIndex;
        // 25 differs from the packed ground type 1, and the owner from the packed edge, so even a
        // partly applied record shows.
        h->groundType = h->lastGroundType = 25;
        h->edgeOwner = nullptr;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        h->unpackBytes(copy, b.length);
        const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_EQ(h->groundType, 25) << b.what;
        EXPECT_EQ(h->edgeOwner, nullptr) << b.what;
        EXPECT_NE(out.find("dropped"), std::string::npos) << b.what;
    }
    std::ostringstream dump;
    h->dumpBytes(dump, rec, n);
    EXPECT_NE(dump.str().find("history.groundType = 1"), std::string::npos);
    EXPECT_NE(dump.str().find("history.edgeNormal     = "), std::string::npos);
    EXPECT_NE(dump.str().find("pad.padState"), std::string::npos);
}

TEST(History, ANinthClientIsRefused)
{
    ControllerWorld w(kHistoryAndPad);
    eHistory* h = w.history();
    FakeClient clients[8];
    // The pad already holds one slot, so these seven bring the count to eight and clients[7] is
    // the ninth.
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(h->attachRplClient(&clients[i]));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(h->attachRplClient(&clients[7]));
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("refused"), std::string::npos);
    EXPECT_EQ(h->rplClientCount(), 8);
}
