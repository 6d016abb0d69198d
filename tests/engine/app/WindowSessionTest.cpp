// The game as a player picks it up, in a window on the virtual X display,
// driven by real X key and mouse events (xdotool's XTEST), with a key map of
// the player's own, every hint naming the keyboard's keys: the start-up
// pictures skipped with Space, the title over the gallery, Space for the
// start menu, "New game", the slot chooser's right arrow twice and its "New
// game" button clicked, the rider named on the keyboard, the jumping course
// ridden with the keys its hint names (Up, then Space in front of the first
// obstacle, pressed until the horse takes off) and cleared, the
// popup opened with 2 and drawn, HOME's menu opened with Escape and Quit
// clicked, which ends the game with status 0.
//
// The game runs in real time, so a step lands on no fixed frame: each step
// waits for its line in the log, and the picture the game showed then (its
// newest shot) is compared with a reference looked at beforehand by the
// mean colour of a coarse grid of blocks, which the scene's large shapes
// decide and the moment does not (tests/engine/app/data/session_*.png):
//   session_title.png: the title, its sky picture and the loading
//     screen's logo;
//   session_menu.png: the start menu over the gallery, its dusk meadow,
//     logos and framed entries on the left;
//   session_riding.png: the jumping course from the camera beside the first
//     obstacle, the hint panel naming the keys at the top;
//   session_jumped.png: behind the horse on the course, past the first
//     obstacle;
//   session_popup.png: the course stood still under the popup's panel;
//   session_home.png: the HOME menu, white entries on black.
#include "support/FrameSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
bool windowTests()
{
    const char* on = std::getenv("ENGINE_WINDOW_TESTS");
    return on && on[0] == '1';
}

std::string readText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The game in a window of its own process, its log and shots in dir.
struct Session
{
    std::string dir, log, shots, keys, drawn;
    pid_t pid = -1;
    int status = -1;    // the game's exit status, once it ended
    std::string window; // the X window's id, once found

    // The player's key map moves the Nunchuk's C to Q; the texts drawn are
    // logged.
    explicit Session(const std::string& folder)
        : dir(folder), log(folder + "/log.txt"), shots(folder + "/shots"), keys(folder + "/keys.ini"),
          drawn(folder + "/texts.txt")
    {
        std::ofstream(keys) << "c = Q\n";
        pid = fork();
        if (pid == 0)
        {
            if (!std::freopen(log.c_str(), "w", stdout) || dup2(fileno(stdout), 2) < 0)
                _exit(99);
            const std::string game = binaryDir() + "/main/game", disc = "-disc=" + binaryDir() + "/disc",
                              shotArg = "-shots=" + shots, saves = "-savedir=" + dir + "/saves",
                              keymap = "-keymap=" + keys, texts = "-textbounds=" + drawn;
            execl(game.c_str(), game.c_str(), disc.c_str(), "-window=640x480", "-noaudio", shotArg.c_str(),
                  "-shotevery=10", saves.c_str(), keymap.c_str(), texts.c_str(), static_cast<char*>(nullptr));
            _exit(98);
        }
    }
    ~Session()
    {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0)
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // Waits for a line of the log after byte from (at most two minutes by
    // default: the sanitizer build starts slowly); false when it never comes
    // or the game ended.
    bool waitFor(const std::string& line, size_t from = 0, int seconds = 120)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until)
        {
            if (readText(log).find(line, from) != std::string::npos)
                return true;
            if (pid <= 0 || waitpid(pid, &status, WNOHANG) != 0)
            {
                pid = -1;
                return readText(log).find(line, from) != std::string::npos;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    bool findWindow()
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        const std::string out = dir + "/window.txt";
        while (std::chrono::steady_clock::now() < until)
        {
            if (std::system(("xdotool search --name '^morlakin2$' > '" + out + "' 2>/dev/null").c_str()) == 0)
            {
                std::istringstream ids(readText(out));
                if (ids >> window)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // Real X input through the XTEST extension.
    void xdo(const std::string& args) const
    {
        const int status = std::system(("xdotool " + args + " >/dev/null 2>&1").c_str());
        EXPECT_EQ(status, 0) << "xdotool " << args;
    }
    // A key pressed and held for a moment, as a person's finger does.
    void key(const char* name) const
    {
        xdo(std::string("keydown ") + name);
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        xdo(std::string("keyup ") + name);
    }
    // The pointer at (x, y) of the 640 x 480 picture, then the left button.
    void click(int x, int y) const
    {
        xdo("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y));
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        // Held for a moment like a key: a screen that reads the button once a
        // frame (the hub) misses a press and release inside one frame.
        xdo("mousedown 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        xdo("mouseup 1");
    }
    // A click that must bring a new line into the log. A screen still
    // unfolding takes no input, and on a loaded machine no fixed pause is
    // long enough: the click is repeated until the line comes (a screen
    // that took it has moved on, so a repeat lands on nothing of it).
    bool clickUntil(int x, int y, const std::string& line)
    {
        const size_t from = readText(log).size();
        for (int attempt = 0; attempt < 8; ++attempt)
        {
            click(x, y);
            if (waitFor(line, from, 15))
                return true;
            if (pid <= 0)
                return false;
        }
        return false;
    }

    // A key pressed again and again until its line comes into the log: for
    // a moment of the game that the press must meet (a jump zone passes in
    // real time), presses that come too early do nothing, and the first that
    // meets it acts, however late a loaded machine runs the test or the
    // game. Waiting for the game to say the moment has come, then pressing,
    // could miss it. The bound ends a failure.
    bool pressUntil(const char* name, const std::string& line, int seconds = 120)
    {
        const size_t from = readText(log).size();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until)
        {
            key(name);
            if (readText(log).find(line, from) != std::string::npos)
                return true;
            if (pid <= 0 || waitpid(pid, &status, WNOHANG) != 0)
            {
                pid = -1;
                return false;
            }
        }
        return false;
    }

    // The newest complete shot whose name sorts after `after` (shots are
    // numbered by frame), or "": the game may still be writing the newest
    // file, so a shot that does not read whole gives way to the one before.
    std::string newestShot(const std::string& after = "") const
    {
        std::vector<std::string> names;
        std::error_code missing;
        for (const auto& e : fs::directory_iterator(shots, missing))
        {
            const std::string name = e.path().filename().string();
            if (name.rfind("frame_", 0) == 0 && name > after)
                names.push_back(name);
        }
        std::sort(names.rbegin(), names.rend());
        for (const std::string& name : names)
        {
            std::vector<uint8_t> rgb;
            int w = 0, h = 0;
            if (readPng(shots + "/" + name, rgb, w, h))
                return name;
        }
        return "";
    }
};

// The mean colour of each block of an 8 x 6 grid; the share of blocks whose
// means lie within 40 of the reference's on every channel (three in five
// must: the horse, the hints and the fades move between runs; another scene
// matches in few blocks).
double blocksAlike(const std::string& shot, const std::string& reference, const std::string& keep)
{
    std::error_code ignored;
    fs::copy_file(shot, keep, fs::copy_options::overwrite_existing, ignored);
    std::vector<uint8_t> a, b;
    int aw = 0, ah = 0, bw = 0, bh = 0;
    if (!readPng(shot, a, aw, ah) || !readPng(reference, b, bw, bh) || aw != bw || ah != bh)
        return 0.0;
    const int gx = 8, gy = 6;
    int alike = 0;
    for (int by = 0; by < gy; ++by)
        for (int bx = 0; bx < gx; ++bx)
        {
            double ma[3] = {}, mb[3] = {};
            int n = 0;
            for (int y = by * ah / gy; y < (by + 1) * ah / gy; ++y)
                for (int x = bx * aw / gx; x < (bx + 1) * aw / gx; ++x, ++n)
                    for (int c = 0; c < 3; ++c)
                    {
                        ma[c] += a[size_t(3 * (y * aw + x) + c)];
                        mb[c] += b[size_t(3 * (y * aw + x) + c)];
                    }
            bool same = true;
            for (int c = 0; c < 3; ++c)
                same = same && std::fabs(ma[c] - mb[c]) / n <= 40.0;
            alike += same ? 1 : 0;
        }
    return double(alike) / double(gx * gy);
}

// Waits for the window to show what `reference` shows: each shot the game
// writes after the call is compared until one looks like it, so a screen
// that fades in or unfolds slowly on a loaded machine is waited for, not
// given a fixed time. The deadline only bounds a failure.
void expectLooksLike(Session& s, const char* reference)
{
    const std::string ref = sourceDir() + "/tests/engine/app/data/" + reference + ".png";
    const std::string keep = binaryDir() + "/" + reference + "_actual.png";
    std::string seen = s.newestShot();
    double best = 0.0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < until)
    {
        const std::string shot = s.newestShot(seen);
        if (!shot.empty())
        {
            seen = shot;
            const double alike = blocksAlike(s.shots + "/" + shot, ref, keep);
            if (alike >= 0.6)
                return;
            best = std::max(best, alike);
        }
        else if (s.pid <= 0 || waitpid(s.pid, &s.status, WNOHANG) != 0)
        {
            s.pid = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ADD_FAILURE() << reference << ": no shot looked like it (at best " << best << "); the last one is " << keep;
}
} // namespace

TEST(WindowSession, TitleNewRiderHubRidingJumpPopupHomeQuit)
{
    if (!windowTests())
        GTEST_SKIP() << "needs a display: the window test runs under xvfb-run";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is missing (scripts/setup.sh installs it)";
    Session s(makeTempDir("session"));
    ASSERT_TRUE(s.findWindow()) << readText(s.log);
    // The start-up pictures: Space (A) every two seconds skips them as they
    // allow, until the first level loads behind the title.
    for (int i = 0; i < 90 && !s.waitFor("Loading level 'levels/gallery'", 0, 2); ++i)
        s.key("space");
    ASSERT_TRUE(s.waitFor("Loading level 'levels/gallery'")) << readText(s.log);
    ASSERT_TRUE(s.waitFor(".launch.")) << readText(s.log);
    expectLooksLike(s, "session_title"); // the title fades in

    // Space (A) opens the start menu; "New game", the third slot, then OK.
    s.key("space");
    expectLooksLike(s, "session_menu"); // the menu unfolds
    ASSERT_TRUE(s.clickUntil(60, 103, "front end: newGame")) << readText(s.log);
    // The chooser's stands rise; its right arrow twice moves to the third
    // stand, an empty one, and its "New game" button starts there.
    ASSERT_TRUE(s.waitFor("eUISlotSelection::loadStates(): ")) << readText(s.log);
    ASSERT_TRUE(s.clickUntil(600, 33, "front end: slots right")) << readText(s.log);
    ASSERT_TRUE(s.clickUntil(600, 33, "front end: slots right")) << readText(s.log);
    ASSERT_TRUE(s.clickUntil(319, 453, "front end: new game in slot 2")) << readText(s.log);
    // The new rider: "Next" on the girl-or-boy screen, her name typed on
    // the keyboard (a mistake erased with BackSpace) and Return, and "OK" on
    // her customisation menu saves her into the slot and opens the contest
    // hub.
    ASSERT_TRUE(s.clickUntil(460, 372, "front end: new rider next")) << readText(s.log);
    ASSERT_TRUE(s.waitFor("eUINameEntry: waiting for the name")) << readText(s.log);
    s.xdo("type --delay 120 Mix");
    s.key("BackSpace");
    s.xdo("type --delay 120 a");
    s.key("Return");
    ASSERT_TRUE(s.waitFor("eUINameEntry: the name is 'Mia'")) << readText(s.log);
    ASSERT_TRUE(s.waitFor("new rider: dressing")) << readText(s.log);
    ASSERT_TRUE(s.clickUntil(70, 443, "new rider: saved in slot 2")) << readText(s.log);
    ASSERT_TRUE(s.waitFor("levels/hub: a: ")) << readText(s.log);
    // The hub's "Show jumping" loads the course.
    ASSERT_TRUE(s.clickUntil(190, 163, "Loading level 'levels/jumping'")) << readText(s.log);
    ASSERT_TRUE(s.waitFor("MEMINFO:                 levels/jumping")) << readText(s.log);
    // The hint names the keyboard's keys (the headless road names the
    // remote's buttons: tests/demo/contest/DemoRoadTest.cpp).
    ASSERT_TRUE(s.waitFor("_textToDisplayUp arrow: canter. W/A/S/D: steer. Space in front of a jump: jump."))
        << readText(s.log);
    expectLooksLike(s, "session_riding");

    // Ride as the hint says: Up, then Space in front of the obstacle (pressed
    // from the canter on: Space before the jump zone does nothing).
    s.key("Up");
    ASSERT_TRUE(s.waitFor("jumping: canter")) << readText(s.log);
    ASSERT_TRUE(s.pressUntil("space", "jumping: take-off")) << readText(s.log);
    ASSERT_TRUE(s.waitFor("jumping: landed, good 1.000000 right jumps 1.000000 penalties 0.000000 ;"))
        << readText(s.log);
    expectLooksLike(s, "session_jumped");

    s.key("2");
    ASSERT_TRUE(s.waitFor("popup: open")) << readText(s.log);
    expectLooksLike(s, "session_popup");
    s.key("2");
    ASSERT_TRUE(s.waitFor("popup: closed")) << readText(s.log);

    // HOME, then a click on its last entry, Quit.
    s.key("Escape");
    ASSERT_TRUE(s.waitFor("mpegPlaybackPause")) << readText(s.log);
    expectLooksLike(s, "session_home");
    s.click(320, 312);
    ASSERT_TRUE(s.waitFor("Back to WII system browser...")) << readText(s.log);
    if (s.pid > 0)
    {
        waitpid(s.pid, &s.status, 0);
        s.pid = -1;
    }
    EXPECT_TRUE(WIFEXITED(s.status) && WEXITSTATUS(s.status) == 0) << readText(s.log);
    // Every hint on the way named the key the player's key map binds: the
    // title's, the hub's signs (the Nunchuk's C on Q as keys.ini has it),
    // the HOME menu's.
    const std::string texts = readText(s.drawn);
    for (const char* line : {"\"Press Space to begin.\"", "\"Q: Results\"", "\"Left Shift: Meadow\"", "\"2: Stable\"",
                             "\"Mouse or Up arrow and Down arrow: choose. Space: confirm."})
        EXPECT_NE(texts.find(line), std::string::npos) << line;
    // No tag is left for a picture: no "#NAME#" (a key of the name keyboard
    // may well be "#").
    for (size_t at = texts.find('#'); at != std::string::npos; at = texts.find('#', at + 1))
    {
        size_t end = at + 1;
        while (end < texts.size() && (std::isupper((unsigned char)texts[end]) || std::isdigit((unsigned char)texts[end]) ||
                                      texts[end] == '_'))
            ++end;
        EXPECT_FALSE(end > at + 1 && end < texts.size() && texts[end] == '#') << texts.substr(at, end - at + 1);
    }
}
