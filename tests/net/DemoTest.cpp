// Demo recording and playback: the recorder wraps a client's driver and
// writes what it receives; the player replays the file with no network.
#include "NetSupport.h"

#include "platform/save/save.h"

#include <fstream>
#include <iterator>

namespace
{
// Proves that a recorded demo file replays with the same bytes, times and actor positions as the
// live session. recordFour() drives a recorder over a loopback link and leaves a small file of
// known layout in a temporary save folder, which the tests then replay or damage through
// fileBytes() and writeFile(). The scene clock is a local variable captured by reference in each
// sceneTime, so a test sets it before calling recv(). The last test does the same with whole
// managers instead of bare drivers.
struct Notices : eNetConnectNotify
{
    std::vector<std::string> seen;
    int connection(int netID, const char* name) override
    {
        seen.push_back("connect " + std::to_string(netID) + " " + name);
        return 1;
    }
    void disconnection(int netID) override { seen.push_back("disconnect " + std::to_string(netID)); }
};

// A save folder of the test's own.
struct DemoFolder
{
    // Initialised before the constructor's body runs, so it holds the old root by the time the
    // root is changed; the destructor puts that back.
    std::string kept = saveGetRoot();
    DemoFolder() { saveSetRoot(makeTempDir("demo").c_str()); }
    ~DemoFolder() { saveSetRoot(kept.c_str()); }
};

std::vector<unsigned char> fileBytes()
{
    std::ifstream in(netDemoPath(), std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Opening for output truncates, so a short case keeps no tail of a longer one before it. The
// temporary stream closes at the end of the statement, so the bytes are in the file before a
// player opens it.
void writeFile(const std::vector<unsigned char>& b)
{
    std::ofstream(netDemoPath(), std::ios::binary).write(reinterpret_cast<const char*>(b.data()), long(b.size()));
}

// Records the join block and three frames at scene times 0, 1, 2, 3.
void recordFour()
{
    eNetLoopback link;
    eNetDrv* serverEnd = link.makeServerEnd();
    eNetLoopback::End* clientEnd = link.makeClientEnd();
    float now = 0.0f;
    eNetDemoRecorder rec(clientEnd);
    rec.sceneTime = [&] { return now; };
    ASSERT_EQ(rec.startClient("x", false), 1);
    clientEnd->inbox.push_back(eNetDatagram{-1, std::vector<unsigned char>(296, 0x23)});
    // Sizes 10, 20 and 30, each filled with its own frame number, so a replayed datagram is known
    // by its length and by its bytes.
    for (int f = 1; f <= 3; ++f)
        clientEnd->inbox.push_back(eNetDatagram{f, std::vector<unsigned char>(size_t(10 * f), (unsigned char)f)});
    unsigned char buf[E_NET_PKT_SIZE];
    for (int i = 0; i < 4; ++i)
    {
        // Set before recv(), so datagram i is stamped with scene time i.
        now = float(i);
        int id, frame;
        ASSERT_GT(rec.recv(id, frame, buf, sizeof buf), 0);
    }
    rec.disconnect();
    delete serverEnd;
}
} // namespace

TEST(Demo, RecordedDatagramsReplayAtTheirTimes)
{
    DemoFolder folder;
    netLog([] { recordFour(); });
    eNetDemoPlayer player;
    float now = 0.0f;
    player.sceneTime = [&] { return now; };
    netLog([&] { ASSERT_EQ(player.startClient("ignored", false), 1); });
    Notices notices;
    player.notifyConnect(&notices);
    unsigned char buf[E_NET_PKT_SIZE];
    int id = 0, frame = 0;
    // The join block at once, whatever the time.
    now = -5.0f;
    ASSERT_EQ(player.recv(id, frame, buf, sizeof buf), 296);
    EXPECT_EQ(frame, -1);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(buf[295], 0x23);
    EXPECT_EQ(player.recv(id, frame, buf, sizeof buf), 0); // frame 1 is due at 1
    now = 2.0f;
    ASSERT_EQ(player.recv(id, frame, buf, sizeof buf), 10);
    EXPECT_EQ(frame, 1);
    // At time 2 the records of times 1 and 2 are both due; each recv() hands over one, and the
    // next gives 0 because the third is due at 3.
    ASSERT_EQ(player.recv(id, frame, buf, sizeof buf), 20); // two due in one frame
    EXPECT_EQ(buf[19], 2);
    EXPECT_EQ(player.recv(id, frame, buf, sizeof buf), 0);
    player.notifyConnect(&notices);
    now = 3.0f;
    ASSERT_EQ(player.recv(id, frame, buf, sizeof buf), 30);
    player.notifyConnect(&notices);
    player.notifyConnect(&notices);
    // Four notifyConnect() calls leave two notices: neither the connection nor its end is told
    // twice.
    EXPECT_EQ(notices.seen, (std::vector<std::string>{"connect 2 [demo]", "disconnect 2"}));
}

TEST(Demo, DamagedFilesStopWithTheirReason)
{
    DemoFolder folder;
    netLog([] { recordFour(); });
    const std::vector<unsigned char> good = fileBytes();
    // Four records with a 16-byte header each, payloads of 296 and 10 + 20 + 30 bytes, then the
    // four bytes "end!".
    ASSERT_EQ(good.size(), 4 * 16 + 296 + 60 + 4u);
    struct Case
    {
        const char* what;
        std::vector<unsigned char> bytes;
        int reads; // recv calls before the fatal one
        const char* fatal;
    };
    std::vector<unsigned char> magic = good;
    // Offset 312 is where the second record's header starts, with its magic. The first recv()
    // already stops on it, since the player reads the next header once it has handed over a
    // payload.
    std::memcpy(&magic[16 + 296], "xxxx", 4);
    // Leaves two bytes of "end!". Three reads succeed, and the fourth fails when it looks for what
    // follows the last record.
    std::vector<unsigned char> cut(good.begin(), good.end() - 2);
    std::vector<unsigned char> longRecord = good;
    longRecord[12] = 0;
    longRecord[13] = 0;
    longRecord[14] = 0x4E;
    longRecord[15] = 0x20; // 20,000 bytes
    std::vector<unsigned char> negative = good;
    // The length is big-endian and signed: 296 is 00 00 01 28, and FF 00 01 28 reads as -16777216
    // + 296 = -16776920.
    negative[12] = 0xFF;
    const Case cases[] = {
        {"bad magic", magic, 0, "Wrong frame magic 'xxxx'."},
        {"cut short", cut, 3, "eNetDemoPlayer.readBytes(): unable to read 4 bytes."},
        {"record too long", longRecord, 0, "bad demo record length 20000"},
        {"negative length", negative, 0, "bad demo record length -16776920"},
        {"empty", {}, -1, "eNetDemoPlayer.readBytes(): unable to read 4 bytes."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        writeFile(c.bytes);
        eNetDemoPlayer player;
        // Later than every recorded time, so no record is held back and the count of reads alone
        // decides where the player stops.
        player.sceneTime = [] { return 100.0f; };
        unsigned char buf[E_NET_PKT_SIZE];
        int id, frame;
        std::string text;
        netLog([&] {
            text = FATAL_TEXT({
                player.startClient("", false);
                for (int i = 0; i < c.reads; ++i)
                    player.recv(id, frame, buf, sizeof buf);
                player.recv(id, frame, buf, sizeof buf);
            });
        });
        EXPECT_EQ(text, c.fatal);
    }
    // A demo of nothing but its end: no join block ever comes.
    writeFile({'e', 'n', 'd', '!'});
    eNetDemoPlayer empty;
    netLog([&] { empty.startClient("", false); });
    unsigned char buf[16];
    int id, frame;
    // A file that ends properly gives 0 here, where the empty one above is fatal.
    EXPECT_EQ(empty.recv(id, frame, buf, sizeof buf), 0);
}

// A client records a match; a third manager replays it with -play, with no
// network, and its actors stand where the live client's stood, frame by
// frame.
TEST(Demo, AReplayedMatchGivesTheClientTheSameFrames)
{
    DemoFolder folder;
    NetActors world(3);
    std::vector<float> live, replayed;
    float now = 0.0f;
    {
        NetPair p;
        p.client._recordDemo = true;
        netLog([&] {
            p.play();
            static_cast<eNetDemoRecorder*>(p.client._netDrv)->sceneTime = [&] { return now; };
            for (int f = 0; f < 40; ++f)
            {
                now = float(f);
                // Frames 4, 5 and 6 give 16, 8 and 2: the position jumps about, so a replay that
                // lags by a frame does not match.
                world.actors[2]->localSRP.position.x = float(f * f % 17);
                p.frame();
                live.push_back(world.actors[2]->localSRP.position.x);
            }
            p.client.stop();
        });
        EXPECT_GT(p.client.pktsReceived, 30);
    }
    eNetMgr replay;
    replay._playDemo = true;
    replay.setHostName("[demo]");
    // Starting the replay may change these globals, so they are kept here and put back at the end
    // for the tests that follow.
    const int kept = theMPGame.numPlayers, keptRequested = theMPGame.requestedPlayers;
    netLog([&] {
        ASSERT_TRUE(replay.start(false));
        EXPECT_EQ(replay.getClientIndex(), 1);
        static_cast<eNetDemoPlayer*>(replay._netDrv)->sceneTime = [&] { return now; };
        world.actors[2]->localSRP.position.x = 0.0f; // the level as loaded
        replay.postBegin();
        replay.restart();
        for (int f = 0; f < 40; ++f)
        {
            now = float(f);
            // A value the recording never sets (it stays within 0 to 16), so a frame the replay
            // fails to place shows up as -1 in the comparison.
            world.actors[2]->localSRP.position.x = -1.0f;
            replay.preUpdate(1.0f / 30.0f);
            replay.postUpdate(1.0f / 30.0f);
            replayed.push_back(world.actors[2]->localSRP.position.x);
        }
        replay.handleConnections();
    });
    EXPECT_EQ(replayed, live);
    EXPECT_EQ(replay.malformedPackets, 0);
    EXPECT_TRUE(replay.isMatchLost()); // "end!": the recorded server left
    replay.stop();
    theMPGame.numPlayers = kept;
    theMPGame.requestedPlayers = keptRequested;
}
