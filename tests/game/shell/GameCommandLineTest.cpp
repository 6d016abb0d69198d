// The game program as a person meets it on the host: its help, the messages
// for a wrong disc or shot folder, and how reset, quit and the signals end it.

#include "support/TestSupport.h"

#include "platform/options/options.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
std::string game()
{
    return binaryDir() + "/main/game";
}

std::string disc()
{
    return binaryDir() + "/disc";
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the game with the arguments (a shell fragment); answers the exit
// status and leaves both output streams, in order, in *out.
int runGame(const std::string& args, std::string* out, const std::string& env = "")
{
    const std::string log = makeTempDir("gamecmd") + "/log.txt";
    const std::string cmd = env + "'" + game() + "' " + args + " > '" + log + "' 2>&1";
    const int raw = std::system(cmd.c_str());
    *out = readFile(log);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

int countOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}
} // namespace

TEST(GameCommandLine, HelpListsEveryOptionAndExits)
{
    int count = 0;
    const optInfo* table = optTable(&count);
    for (const char* ask : {"--help", "-h", "-H"})
    {
        std::string out;
        EXPECT_EQ(runGame(std::string("-disc=/nowhere ") + ask, &out), 0) << out;
        for (int i = 0; i < count; ++i)
            EXPECT_NE(out.find(table[i].name), std::string::npos) << table[i].name;
        EXPECT_NE(out.find("-frames=N"), std::string::npos);
        EXPECT_NE(out.find("0 runs until the game is quit"), std::string::npos);
        EXPECT_EQ(out.find(".launch."), std::string::npos) << "nothing starts";
    }
    std::string out;
    EXPECT_EQ(runGame("-disc='" + disc() + "' -frames=1 -nosuchoption", &out), 0) << out;
    EXPECT_NE(out.find("WARNING: option \"-nosuchoption\" not recognized by any class. See --help.\n"),
              std::string::npos)
        << out;
}

// Three wrong discs: each names the folder searched and what it expected, and
// the cause once.
TEST(GameCommandLine, DiscErrorsNameTheFolderAndTheExpectedFile)
{
    const std::string base = makeTempDir("baddisc");
    const std::string empty = base + "/empty", flat = base + "/flat";
    makeFolders(empty);
    ASSERT_TRUE(writeTestFile(flat + "/morlakin2.ini", readFile(disc() + "/media/morlakin2.ini")));
    struct Case
    {
        std::string folder, says;
    };
    const Case cases[] = {
        {base + "/missing", "The disc folder " + base + "/missing does not exist"},
        {empty, "The disc folder " + empty + " is empty; expected " + empty + "/media/morlakin2.ini."},
        {flat, "The disc folder " + flat + " has no media/ folder; expected " + flat + "/media/morlakin2.ini."},
    };
    for (const Case& c : cases)
    {
        std::string out;
        EXPECT_EQ(runGame("-disc='" + c.folder + "' -frames=1", &out), 1) << out;
        EXPECT_EQ(countOf(out, "Error: " + c.says), 1) << out;
    }
}

// Every refusal of what the command line gives names the option or the file
// and the cause, on the error stream, once (the log has it too), and ends the
// run with status 1 there: no part of a bad value is taken, and nothing plays
// on after the refusal. Switches that mean nothing without a network game,
// and a player count past the slots, are warned about in the log.
TEST(GameCommandLine, HostRefusalsSayWhatAndWhyOnTheErrorStreamOnce)
{
    const std::string dir = makeTempDir("hostrefusals");
    const std::string missing = dir + "/none.txt";
    // A UDP port held by another program.
    const int held = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(held, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t length = sizeof a;
    ASSERT_EQ(::getsockname(held, reinterpret_cast<sockaddr*>(&a), &length), 0);
    const std::string port = std::to_string(ntohs(a.sin_port));
    // A pipe nobody reads, where a file is to be written.
    const std::string pipe = dir + "/pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Case
    {
        std::string args;
        int status;
        std::string says; // once on stderr, or once in the log when warned
        bool warning;
        bool last = true; // a refusal is the log's last line: nothing plays on after it
    };
    const Case cases[] = {
        {"-netport=27351x", 1, "Error: -netport=27351x: bad value; accepted values: a UDP port number, 1 to 65535.",
         false},
        {"-netport=4294994646", 1,
         "Error: -netport=4294994646: bad value; accepted values: a UDP port number, 1 to 65535.", false},
        {"-netport=0", 1, "Error: -netport=0: bad value; accepted values: a UDP port number, 1 to 65535.", false},
        {"-x=" + std::string(100000, 'a'), 1,
         "incease OPTS_SIZE(2048): option \"-x=" + std::string(37, 'a') + "...\" (100003 characters)", false},
        {"-pads='" + missing + "'", 1, "Error: input script " + missing + ": cannot be read (No such file or directory)",
         false},
        {"-pads='" + dir + "'", 1, "Error: input script " + dir + ": not a file (Is a directory)", false},
        {"-keymap='" + missing + "'", 0,
         "WARNING: " + missing + "(0): cannot be read (No such file or directory); the default keys stay", false},
        {"-disc='" + missing + "'", 1, "Error: The disc folder " + missing + " does not exist", false},
        {"-net -netport=" + port, 1,
         "Error: net: cannot serve on UDP port " + port +
             ": Address already in use (another program uses it; -netport=PORT serves on another)",
         false, false},
        {"-np=3x", 1, "Error: -np=3x: bad value; accepted values: a number of players, 1 to 8.", false},
        {"-np=", 1, "Error: -np=: bad value; accepted values: a number of players, 1 to 8.", false},
        {"-np=12", 0, "WARNING: [-np=12]: player count out of range, 8 used.", true},
        {"-net=127.0.0.1:0", 1,
         "Error: -net=127.0.0.1:0: bad value; accepted values: HOST, HOST:PORT or [IPV6HOST]:PORT, PORT a UDP port 1 "
         "to 65535.",
         false},
        {"-net=[::1]:27351x", 1,
         "Error: -net=[::1]:27351x: bad value; accepted values: HOST, HOST:PORT or [IPV6HOST]:PORT, PORT a UDP port 1 "
         "to 65535.",
         false},
        {"-frames=abc", 1, "Error: -frames=abc: a number of frames expected (0 runs until the game is quit).", false},
        {"-textbounds='" + pipe + "'", 1,
         "Error: -textbounds=" + pipe + ": cannot be written (not a plain file (a pipe, a device or a socket)).", false},
        {"-textbounds=/dev/full", 1,
         "Error: -textbounds=/dev/full: cannot be written (not a plain file (a pipe, a device or a socket)).", false},
        {"-wav='" + pipe + "'", 1,
         "Error: -wav=" + pipe + ": cannot be written (not a plain file (a pipe, a device or a socket)).", false},
        {"-gfxstats='" + pipe + "'", 1,
         "ERROR: cannot write " + pipe + ": not a plain file (a pipe, a device or a socket)", false},
        {"-record", 0, "WARNING: -record is ignored: a demo is recorded by a client of a network game (-net=HOST).",
         true},
        {"-dedicated", 0, "WARNING: -dedicated is ignored: it serves a network game without a player (-net).", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.args.substr(0, 60));
        const std::string out = dir + "/out.txt", err = dir + "/err.txt";
        std::string args = c.args;
        if (c.args.find("-disc=") == std::string::npos)
            args = "-disc='" + disc() + "' " + args;
        // The bound ends a game that hangs (it once waited on the pipe for
        // ever); the runs take seconds.
        const std::string cmd = "timeout -s KILL 300 '" + game() + "' -savedir='" + dir + "/saves' -frames=2 " + args +
                                " levels/gallery > '" + out + "' 2> '" + err + "'";
        const int raw = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), c.status);
        const std::string logText = readFile(out), errText = readFile(err);
        if (c.warning)
        {
            EXPECT_EQ(countOf(logText, c.says), 1) << logText;
            EXPECT_EQ(countOf(errText, c.says), 0) << errText;
        }
        else
        {
            EXPECT_EQ(countOf(errText, c.says), 1) << errText.substr(0, 4000);
            EXPECT_EQ(countOf(logText, c.says), 1) << logText.substr(0, 4000);
        }
        if (c.status == 1 && c.last)
        {
            const size_t end = logText.find_last_not_of('\n');
            const size_t begin = end == std::string::npos ? 0 : logText.rfind('\n', end);
            const std::string lastLine = logText.substr(begin == std::string::npos ? 0 : begin + 1);
            EXPECT_NE(lastLine.find(c.says), std::string::npos)
                << logText.substr(logText.size() > 2000 ? logText.size() - 2000 : 0);
        }
    }
    ::close(held);
}

// A window where no display exists is refused with the reason and status 1,
// rather than played unseen on SDL's offscreen driver.
TEST(GameCommandLine, AWindowWithoutADisplayIsRefused)
{
    std::string out;
    const std::string env = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER LSAN_OPTIONS=suppressions='" +
                            sourceDir() + "/tests/window-leaks.supp' ";
    const int status = runGame("-disc='" + disc() + "' -frames=5 -window -noaudio", &out, env);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("-window: no window can be opened (no display to show it on"), std::string::npos) << out;
}

TEST(GameCommandLine, ShotFolderIsMadeCleanedOrRefused)
{
    const std::string base = makeTempDir("shotfolder");
    // Missing: made, with the folders above it.
    std::string out;
    ASSERT_EQ(runGame("-disc='" + disc() + "' -frames=2 levels/gallery -shots='" + base + "/new/sub'", &out), 0) << out;
    EXPECT_TRUE(fs::exists(base + "/new/sub/frame_000001.png")) << out;

    // Used: the earlier run's shots go, everything else stays.
    const std::string used = base + "/used";
    for (const char* name : {"frame_000007.png", "panic.png", "notes.txt", "frame_7.png", "frame_000007.png.txt"})
        ASSERT_TRUE(writeTestFile(used + "/" + name, "x"));
    ASSERT_EQ(runGame("-disc='" + disc() + "' -frames=1 levels/gallery -shots='" + used + "'", &out), 0) << out;
    EXPECT_NE(out.find("INFO: removed 2 shot file(s) of an earlier run from " + used + "."), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(used + "/frame_000007.png"));
    EXPECT_FALSE(fs::exists(used + "/panic.png"));
    EXPECT_TRUE(fs::exists(used + "/frame_000000.png"));
    for (const char* kept : {"notes.txt", "frame_7.png", "frame_000007.png.txt"})
        EXPECT_TRUE(fs::exists(used + "/" + kept)) << kept;

    // A folder that cannot be made or written: status 1 before any frame.
    ASSERT_TRUE(writeTestFile(base + "/file", "x"));
    EXPECT_EQ(runGame("-disc='" + disc() + "' -frames=2 levels/gallery -shots='" + base + "/file/sub'", &out), 1) << out;
    EXPECT_NE(out.find("-shots=" + base + "/file/sub: cannot make the folder " + base + "/file/sub"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find(".launch."), std::string::npos) << out;
    if (geteuid() != 0)
    {
        const std::string locked = base + "/locked";
        makeFolders(locked);
        chmod(locked.c_str(), 0500);
        EXPECT_EQ(runGame("-disc='" + disc() + "' -frames=2 levels/gallery -shots='" + locked + "'", &out), 1) << out;
        EXPECT_NE(out.find("cannot write in " + locked), std::string::npos) << out;
        EXPECT_FALSE(fs::exists(locked + "/frame_000000.png"));
        chmod(locked.c_str(), 0700);
    }
}

// A shot that cannot be written (its name taken by a folder) does not stop
// the game, but the run fails at its end and names the file, whether it ends
// by its frame count or by Quit from the menu; the other shots are written.
TEST(GameCommandLine, AShotThatCannotBeWrittenFailsTheRun)
{
    const std::string base = makeTempDir("shotlost");
    const std::string quit = base + "/quit.txt";
    ASSERT_TRUE(writeTestFile(quit, "3 0 press HOME\n4 0 release HOME\n6 0 press DOWN\n7 0 release DOWN\n"
                                    "8 0 press DOWN\n9 0 release DOWN\n11 0 press A\n12 0 release A\n"));
    const struct
    {
        const char* name;
        std::string args;
    } ends[] = {{"frames", "-frames=4"}, {"quit", "-frames=60 -pads='" + quit + "'"}};
    for (const auto& end : ends)
    {
        SCOPED_TRACE(end.name);
        const std::string dir = base + "/" + end.name;
        makeFolders(dir + "/frame_000002.png");
        std::string out;
        EXPECT_EQ(runGame("-disc='" + disc() + "' levels/gallery -shots='" + dir + "' " + end.args, &out), 1) << out;
        EXPECT_EQ(countOf(out, "ERROR: cannot write " + dir + "/frame_000002.png"), 1) << out;
        for (const char* written : {"/frame_000001.png", "/frame_000003.png"})
            EXPECT_TRUE(fs::exists(dir + written)) << written;
    }
}

// HOME, then the menu's entries by the input script: Reset starts the game
// again and it runs on to -frames; Quit ends it normally.
TEST(GameCommandLine, ResetStartsAgainAndQuitEndsNormally)
{
    const std::string dir = makeTempDir("resetquit");
    const std::string reset = dir + "/reset.txt", quit = dir + "/quit.txt";
    ASSERT_TRUE(writeTestFile(reset, "3 0 press HOME\n4 0 release HOME\n6 0 press DOWN\n7 0 release DOWN\n"
                                     "9 0 press A\n10 0 release A\n"));
    ASSERT_TRUE(writeTestFile(quit, "3 0 press HOME\n4 0 release HOME\n6 0 press DOWN\n7 0 release DOWN\n"
                                    "8 0 press DOWN\n9 0 release DOWN\n11 0 press A\n12 0 release A\n"));
    std::string out;
    EXPECT_EQ(runGame("-disc='" + disc() + "' -frames=30 -shots='" + dir + "/shots' -pads='" + reset + "' levels/gallery", &out), 0)
        << out;
    EXPECT_EQ(countOf(out, "Reseting...\n"), 1) << out;
    EXPECT_EQ(countOf(out, ".launch."), 2) << out;
    EXPECT_EQ(countOf(out, "theEnd\n"), 1) << out;
    // The restarted game numbers its shots on, none written twice: 30 game
    // frames and the black one the reset showed.
    EXPECT_TRUE(fs::exists(dir + "/shots/frame_000030.png"));
    EXPECT_FALSE(fs::exists(dir + "/shots/frame_000031.png"));

    EXPECT_EQ(runGame("-disc='" + disc() + "' -frames=60 -pads='" + quit + "' levels/gallery", &out), 0) << out;
    EXPECT_EQ(countOf(out, "Back to WII system browser...\n"), 1) << out;
    EXPECT_EQ(countOf(out, ".launch."), 1) << out;
}

// Whether the process has a handler of its own for the signal (its SigCgt
// mask in /proc).
bool catches(pid_t pid, int signal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1u;
    return false;
}

// SIGTERM is the power button (status 0); Ctrl-C ends the game with 130.
// The handler is there from the start: a SIGTERM in the first moments of
// start-up, long before the first frame, still ends the game in order. To be
// sure the signal comes before the first frame on a machine of any speed, the
// early game writes its log into a pipe of one page that nobody reads until
// the signal is sent: it cannot get past the first page of its start-up
// (files opened, the level loading), which comes before its first frame.
TEST(GameCommandLine, SignalsEndTheGameInOrder)
{
    struct Case
    {
        int signal;
        int status;
        bool early;
    };
    for (const Case c : {Case{SIGTERM, 0, false}, Case{SIGINT, 130, false}, Case{SIGTERM, 0, true}})
    {
        SCOPED_TRACE(std::to_string(c.signal) + (c.early ? " early" : ""));
        const std::string dir = makeTempDir("signals");
        const std::string log = dir + "/log.txt";
        int held[2] = {-1, -1};
        if (c.early)
        {
            ASSERT_EQ(::pipe2(held, O_CLOEXEC), 0);
            ASSERT_GE(::fcntl(held[1], F_SETPIPE_SZ, 4096), 0);
        }
        const std::string discArg = "-disc=" + disc(), shots = "-shots=" + dir;
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            if (c.early ? ::dup2(held[1], 1) < 0 || ::dup2(held[1], 2) < 0
                        : !std::freopen(log.c_str(), "w", stdout) || dup2(fileno(stdout), 2) < 0)
                _exit(99);
            // -evf names every file opened: pages of log before the first frame.
            execl(game().c_str(), game().c_str(), discArg.c_str(), shots.c_str(), "-frames=0", "-realtime", "-evf",
                  "levels/gallery", static_cast<char*>(nullptr));
            _exit(98);
        }
        // Bounds on a game that never gets there, not pauses.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        std::string out;
        if (c.early)
        {
            ::close(held[1]);
            // Once the program (not the shell of exec) runs, the handler is
            // installed; the game is held before its first frame.
            while (!catches(pid, c.signal) && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_TRUE(catches(pid, c.signal));
            EXPECT_FALSE(fs::exists(dir + "/frame_000000.png")) << "the signal should come before the first frame";
            kill(pid, c.signal);
            // Now the log is read, and the game goes on to end in order.
            char buf[65536];
            for (ssize_t n; (n = ::read(held[0], buf, sizeof buf)) != 0;)
                if (n > 0)
                    out.append(buf, size_t(n));
                else if (errno != EINTR)
                    break;
            ::close(held[0]);
        }
        else
        {
            // Once frames come, the signal; the game serves it at the frame's end.
            while (!fs::exists(dir + "/frame_000003.png") && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            kill(pid, c.signal);
        }
        int raw = 0;
        pid_t ended = 0;
        while ((ended = waitpid(pid, &raw, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!c.early)
            out = readFile(log);
        if (ended == 0)
        {
            kill(pid, SIGKILL);
            waitpid(pid, &raw, 0);
            FAIL() << "the game did not end on signal " << c.signal << ":\n" << out;
        }
        ASSERT_TRUE(WIFEXITED(raw)) << out;
        EXPECT_EQ(WEXITSTATUS(raw), c.status) << out;
        EXPECT_NE(out.find("Power off going DOWN, Down, down...\n"), std::string::npos) << out;
    }
}
