// Demo recording and playback: the recorder wraps a client's driver and
// writes what it receives; the player replays the file with no network.
#include "game/net/NetSupport.h"

#include "platform/save/save.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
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
    std::string kept = saveGetRoot();
    DemoFolder() { saveSetRoot(makeTempDir("demo").c_str()); }
    ~DemoFolder() { saveSetRoot(kept.c_str()); }
};

std::vector<unsigned char> fileBytes()
{
    std::ifstream in(netDemoPath(), std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
    for (int f = 1; f <= 3; ++f)
        clientEnd->inbox.push_back(eNetDatagram{f, std::vector<unsigned char>(size_t(10 * f), (unsigned char)f)});
    unsigned char buf[E_NET_PKT_SIZE];
    for (int i = 0; i < 4; ++i)
    {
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
    // Records without a client frame (older files) go by scene time alone.
    player.clientFrame = [] { return 1000; };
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
    ASSERT_EQ(player.recv(id, frame, buf, sizeof buf), 20); // two due in one frame
    EXPECT_EQ(buf[19], 2);
    EXPECT_EQ(player.recv(id, frame, buf, sizeof buf), 0);
    player.notifyConnect(&notices);
    now = 3.0f;
    ASSERT_EQ(player.recv(id, frame, buf, sizeof buf), 30);
    player.notifyConnect(&notices);
    player.notifyConnect(&notices);
    EXPECT_EQ(notices.seen, (std::vector<std::string>{"connect 2 [demo]", "disconnect 2"}));
}

// Records with the recording client's net frame come in that frame of the
// replaying client, whatever its scene clock says; a short one stops.
TEST(Demo, RecordsWithTheClientsFrameComeInThatFrame)
{
    DemoFolder folder;
    netLog([] {
        eNetLoopback link;
        eNetDrv* serverEnd = link.makeServerEnd();
        eNetLoopback::End* clientEnd = link.makeClientEnd();
        eNetDemoRecorder rec(clientEnd);
        int frame = 0;
        rec.sceneTime = [] { return 0.0f; };
        rec.clientFrame = [&] { return frame; };
        ASSERT_EQ(rec.startClient("x", false), 1);
        const int frames[] = {0, 5, 5, 7};
        unsigned char buf[E_NET_PKT_SIZE];
        for (int i = 0; i < 4; ++i)
        {
            frame = frames[i];
            clientEnd->inbox.push_back(eNetDatagram{i == 0 ? -1 : i, std::vector<unsigned char>(size_t(10 + i), (unsigned char)i)});
            int id, tag;
            ASSERT_GT(rec.recv(id, tag, buf, sizeof buf), 0);
        }
        rec.disconnect();
        delete serverEnd;
    });
    const std::vector<unsigned char> good = fileBytes();
    ASSERT_EQ(good.size(), 4 * 20 + 10 + 11 + 12 + 13 + 16 + 4u);
    EXPECT_EQ(std::string(good.begin(), good.begin() + 4), "dfrc");

    eNetDemoPlayer player;
    int clientFrame = 0;
    player.sceneTime = [] { return 100.0f; }; // due by time, every one
    player.clientFrame = [&] { return clientFrame; };
    netLog([&] { ASSERT_EQ(player.startClient("", false), 1); });
    unsigned char buf[E_NET_PKT_SIZE];
    int id = 0, tag = 0;
    std::vector<std::string> got;
    for (clientFrame = 0; clientFrame <= 8; ++clientFrame)
        for (int n; (n = player.recv(id, tag, buf, sizeof buf)) > 0;)
            got.push_back(std::to_string(clientFrame) + ":" + std::to_string(tag) + "/" + std::to_string(n));
    EXPECT_EQ(got, (std::vector<std::string>{"0:-1/10", "5:1/11", "5:2/12", "7:3/13"}));

    // Cut inside a record's head: the client frame is part of what must be there.
    writeFile(std::vector<unsigned char>(good.begin(), good.begin() + 4 + 10));
    eNetDemoPlayer cut;
    std::string text;
    netLog([&] { text = FATAL_TEXT(cut.startClient("", false)); });
    EXPECT_EQ(text, "eNetDemoPlayer.readBytes(): unable to read 12 bytes.");

    // The end record, cut or followed by anything but the end.
    std::vector<unsigned char> afterEnd = good;
    std::memcpy(&afterEnd[afterEnd.size() - 4], "dfrc", 4);
    const std::pair<std::vector<unsigned char>, const char*> ends[] = {
        {std::vector<unsigned char>(good.begin(), good.end() - 8), "eNetDemoPlayer.readBytes(): unable to read 12 bytes."},
        {afterEnd, "Wrong magic 'dfrc' after the end record."},
    };
    for (const auto& [bytes, fatal] : ends)
    {
        writeFile(bytes);
        eNetDemoPlayer damaged;
        damaged.clientFrame = [] { return 100; };
        netLog([&] {
            text = FATAL_TEXT({
                damaged.startClient("", false);
                for (int i = 0; i < 4; ++i)
                    damaged.recv(id, tag, buf, sizeof buf);
            });
        });
        EXPECT_EQ(text, fatal);
    }
}

TEST(Demo, DamagedFilesStopWithTheirReason)
{
    DemoFolder folder;
    netLog([] { recordFour(); });
    const std::vector<unsigned char> good = fileBytes();
    ASSERT_EQ(good.size(), 4 * 16 + 296 + 60 + 4u);
    struct Case
    {
        const char* what;
        std::vector<unsigned char> bytes;
        int reads; // recv calls before the fatal one
        const char* fatal;
    };
    std::vector<unsigned char> magic = good;
    std::memcpy(&magic[16 + 296], "xxxx", 4);
    std::vector<unsigned char> cut(good.begin(), good.end() - 2);
    std::vector<unsigned char> longRecord = good;
    longRecord[12] = 0;
    longRecord[13] = 0;
    longRecord[14] = 0x4E;
    longRecord[15] = 0x20; // 20,000 bytes
    std::vector<unsigned char> negative = good;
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
    EXPECT_EQ(empty.recv(id, frame, buf, sizeof buf), 0);
}

// The demo file is opened as the save slots are: a link (out of the save
// folder, to a system file, or as the demos folder itself), a pipe, a folder
// or a file longer than a demo may be is refused at once with its path and
// the reason, and never followed, waited on or written through.
TEST(Demo, TheFileIsOnlyEverAPlainFileOfTheSaveFolder)
{
    DemoFolder folder;
    const std::string demos = std::string(saveGetRoot()) + "/demos", path = netDemoPath();
    const std::string outside = makeTempDir("demooutside") + "/target";
    netLog([] { recordFour(); });
    const std::vector<unsigned char> good = fileBytes();
    namespace fs = std::filesystem;
    struct Case
    {
        const char* what;
        std::function<void()> make;
        const char* reason;
    };
    const Case cases[] = {
        {"a link out of the folder",
         [&] {
             writeTestFile(outside, good.data(), good.size());
             fs::create_symlink(outside, path);
         },
         "a symbolic link, which is not followed"},
        {"a link to a system file", [&] { fs::create_symlink("/etc/passwd", path); },
         "a symbolic link, which is not followed"},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "not a plain file"},
        {"a folder", [&] { fs::create_directory(path); }, "not a plain file"},
        {"the demos folder a link",
         [&] {
             fs::remove_all(demos);
             fs::create_directories(fs::path(outside).parent_path() / "demos");
             fs::create_symlink(fs::path(outside).parent_path() / "demos", demos);
         },
         "a symbolic link, which is not followed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove_all(demos);
        fs::create_directories(demos);
        c.make();
        for (bool record : {false, true})
        {
            std::string text;
            netLog([&] {
                if (record)
                {
                    eNetLoopback link;
                    eNetDrv* serverEnd = link.makeServerEnd();
                    eNetDemoRecorder rec(link.makeClientEnd());
                    text = FATAL_TEXT(rec.startClient("x", false));
                    delete serverEnd;
                }
                else
                {
                    eNetDemoPlayer player;
                    text = FATAL_TEXT(player.startClient("", false));
                }
            });
            EXPECT_EQ(text.find(std::string(record ? "unable to create file '" : "unable to open file '") + path +
                                "': "),
                      0u)
                << text;
            EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        }
        // What the link pointed at is untouched.
        if (fs::exists(outside))
        {
            std::ifstream in(outside, std::ios::binary);
            EXPECT_EQ(std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {}), good);
        }
    }

    // Longer than a demo may be (a sparse file of 1 GiB and a byte).
    fs::remove_all(demos);
    fs::create_directories(demos);
    writeFile(good);
    ASSERT_EQ(::truncate(path.c_str(), (1LL << 30) + 1), 0);
    eNetDemoPlayer player;
    std::string text;
    netLog([&] { text = FATAL_TEXT(player.startClient("", false)); });
    EXPECT_EQ(text, "unable to open file '" + path + "': longer than a demo may be (1073741824 bytes).");
    // A plain file plays, and the recorder makes the missing folders (the
    // save folder's too).
    writeFile(good);
    eNetDemoPlayer plays;
    netLog([&] { EXPECT_EQ(plays.startClient("", false), 1); });
    fs::remove_all(saveGetRoot());
    netLog([] { recordFour(); });
    EXPECT_EQ(fileBytes(), good);
}

// A client records a match; a third manager replays it with -play, with no
// network, and its actors stand where the live client's stood, frame by
// frame. The live client first waits four frames at scene time 0 while the
// server's first packets are on their way, as a client across a network
// does, and the replay's clock stands at 0 just the same: the packets must
// come in the client's own frames, not merely at its scene times.
TEST(Demo, AReplayedMatchGivesTheClientTheSameFrames)
{
    DemoFolder folder;
    NetActors world(3);
    const int kWaiting = 4, kFrames = 40;
    std::vector<float> live, replayed;
    std::vector<float> times;
    for (int f = 0; f < kWaiting; ++f)
        times.push_back(0.0f);
    for (int f = 0; f < kFrames; ++f)
        times.push_back(float(f));
    float now = 0.0f;
    {
        NetPair p;
        p.client._recordDemo = true;
        netLog([&] {
            p.play();
            static_cast<eNetDemoRecorder*>(p.client._netDrv)->sceneTime = [&] { return now; };
            std::deque<eNetDatagram> inFlight;
            for (size_t f = 0; f < times.size(); ++f)
            {
                now = times[f];
                world.actors[2]->localSRP.position.x = float(3 + f * f % 17);
                if (f < size_t(kWaiting))
                {
                    p.server.preUpdate(1.0f / 30.0f);
                    p.server.postUpdate(1.0f / 30.0f);
                    for (eNetDatagram& d : p.clientEnd->inbox)
                        inFlight.push_back(std::move(d));
                    p.clientEnd->inbox.clear();
                    p.client.preUpdate(1.0f / 30.0f);
                    p.client.postUpdate(1.0f / 30.0f);
                }
                else
                {
                    p.clientEnd->inbox.insert(p.clientEnd->inbox.begin(), inFlight.begin(), inFlight.end());
                    inFlight.clear();
                    p.frame();
                }
                live.push_back(world.actors[2]->localSRP.position.x);
            }
            p.client.stop();
        });
        EXPECT_GT(p.client.pktsReceived, 30);
    }
    // The recorder wrote the client's frame with every record.
    const std::vector<unsigned char> bytes = fileBytes();
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "dfrc");
    eNetMgr replay;
    replay._playDemo = true;
    replay.setHostName("[demo]");
    const int kept = theMPGame.numPlayers, keptRequested = theMPGame.requestedPlayers;
    netLog([&] {
        ASSERT_TRUE(replay.start(false));
        EXPECT_EQ(replay.getClientIndex(), 1);
        static_cast<eNetDemoPlayer*>(replay._netDrv)->sceneTime = [&] { return now; };
        world.actors[2]->localSRP.position.x = 0.0f; // the level as loaded
        replay.postBegin();
        replay.restart();
        for (float t : times)
        {
            now = t;
            world.actors[2]->localSRP.position.x = 0.0f;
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

// The server's last packets may come frames before the recording client
// stops, or before it notices the server leave (a loaded machine, a slow
// network): the replay keeps the match as long as the client did, and
// loses it at the same connection notice (the manager's update or the
// shell's end of frame) of the same frame.
TEST(Demo, AReplayLosesTheMatchWhenTheRecordingClientDid)
{
    struct Case
    {
        const char* what;
        int silentFrom; // the server sends nothing from this frame on
        int leavesAt;   // the server leaves after the client's update of this frame (-1: never)
    };
    const Case cases[] = {
        {"the server falls silent before the client stops", 12, -1},
        {"the server falls silent, then leaves", 12, 17},
        {"the server leaves while it still sends", 30, 15},
    };
    const int kFrames = 22;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        DemoFolder folder;
        NetActors world(3);
        // After each frame's update and after its end: "." playing, "L" lost.
        std::string live, replayed;
        {
            NetPair p;
            p.client._recordDemo = true;
            netLog([&] {
                p.play();
                for (int f = 0; f < kFrames; ++f)
                {
                    if (f < c.silentFrom)
                    {
                        p.server.preUpdate(1.0f / 30.0f);
                        p.server.postUpdate(1.0f / 30.0f);
                    }
                    p.client.preUpdate(1.0f / 30.0f);
                    live += p.client.isMatchLost() ? "L" : ".";
                    p.client.postUpdate(1.0f / 30.0f);
                    if (f == c.leavesAt)
                        p.server.stop();
                    p.client.handleConnections();
                    live += p.client.isMatchLost() ? "L" : ".";
                }
                p.client.stop();
            });
            EXPECT_GT(p.client.pktsReceived, 5);
        }
        eNetMgr replay;
        replay._playDemo = true;
        replay.setHostName("[demo]");
        const int kept = theMPGame.numPlayers, keptRequested = theMPGame.requestedPlayers;
        theMPGame.numPlayers = 2;
        netLog([&] {
            ASSERT_TRUE(replay.start(false));
            replay.postBegin();
            replay.restart();
            for (int f = 0; f < kFrames; ++f)
            {
                replay.preUpdate(1.0f / 30.0f);
                replayed += replay.isMatchLost() ? "L" : ".";
                replay.postUpdate(1.0f / 30.0f);
                replay.handleConnections();
                replayed += replay.isMatchLost() ? "L" : ".";
            }
            // A replay that runs on past the recording loses the match.
            replay.preUpdate(1.0f / 30.0f);
        });
        EXPECT_EQ(replayed, live);
        EXPECT_EQ(live.find('L'), c.leavesAt < 0 ? std::string::npos : size_t(2 * c.leavesAt + 1));
        EXPECT_TRUE(replay.isMatchLost());
        replay.stop();
        theMPGame.numPlayers = kept;
        theMPGame.requestedPlayers = keptRequested;
    }
}

// A replay's server leaves for the cause the recording client heard (it
// said bye, or went silent), so that the replay tells the player what the
// client told; an older end record without the cause leaves for none.
TEST(Demo, TheReplaysServerLeavesForTheRecordedCause)
{
    struct Leaving : eNetDrv
    {
        eNetLeave cause = NET_LEAVE_UNKNOWN;
        bool gone = false;
        void notifyConnect(eNetConnectNotify* n) override
        {
            if (!gone)
                n->connection(1, "server");
            else
                n->disconnectionBecause(1, cause);
        }
        int startServer() override { return 0; }
        int startClient(const char*, bool) override { return 1; }
        void disconnect() override {}
        void setServerInfo(const void*, int) override {}
        void send(int, int, const void*, int) override {}
        int recv(int&, int&, void*, int) override { return 0; }
    };
    struct Causes : Notices
    {
        std::vector<int> why;
        void disconnectionBecause(int netID, eNetLeave cause) override
        {
            why.push_back(int(cause));
            disconnection(netID);
        }
    };
    DemoFolder folder;
    for (const eNetLeave cause : {NET_LEAVE_BYE, NET_LEAVE_SILENCE})
    {
        SCOPED_TRACE(int(cause));
        Leaving* drv = new Leaving();
        drv->cause = cause;
        eNetDemoRecorder rec(drv);
        int frame = 3;
        rec.clientFrame = [&] { return frame; };
        Causes live;
        netLog([&] { ASSERT_EQ(rec.startClient("x", false), 1); });
        rec.notifyConnect(&live);
        frame = 5;
        drv->gone = true;
        rec.notifyConnect(&live);
        rec.disconnect();
        EXPECT_EQ(live.why, std::vector<int>{int(cause)});

        eNetDemoPlayer player;
        player.clientFrame = [&] { return frame; };
        netLog([&] { ASSERT_EQ(player.startClient("", false), 1); });
        Causes replayed;
        for (frame = 3; frame <= 6; ++frame)
            player.notifyConnect(&replayed);
        EXPECT_EQ(replayed.why, std::vector<int>{int(cause)});
        EXPECT_EQ(replayed.seen, (std::vector<std::string>{"connect 2 [demo]", "disconnect 2"}));
    }
    // "dend", frame 5, notice 1, "end!": written before the cause was kept.
    writeFile({'d', 'e', 'n', 'd', 0, 0, 0, 5, 0, 0, 0, 1, 'e', 'n', 'd', '!'});
    eNetDemoPlayer older;
    int frame = 0;
    older.clientFrame = [&] { return frame; };
    netLog([&] { ASSERT_EQ(older.startClient("", false), 1); });
    Causes replayed;
    for (frame = 3; frame <= 6; ++frame)
        older.notifyConnect(&replayed);
    EXPECT_EQ(replayed.why, std::vector<int>{int(NET_LEAVE_UNKNOWN)});
}
