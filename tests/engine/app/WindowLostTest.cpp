// The game in a window whose display goes away: the X server killed, or the
// window destroyed by another program. The game ends in order with one line
// saying why and status 1 (as closing the window ends it with 0), never with
// Xlib's own lines, an abort or a hang, whichever renderer SDL draws with. Each case runs the game program on an X
// server of its own, which the test kills; it runs in the window test, under
// xvfb-run, and skips elsewhere.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
bool windowTests()
{
    const char* on = std::getenv("ENGINE_WINDOW_TESTS");
    return on && on[0] == '1';
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int countOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Polls until done() holds; false when it did not within the limit, which is
// a failure's bound, not a wait the test relies on.
template <class F>
bool pollUntil(F done, int seconds = 240)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// An X server of the test's own; the display's name once it is ready.
struct OwnServer
{
    pid_t pid = -1;
    std::string display;
    OwnServer()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        pid = ::fork();
        if (pid == 0)
        {
            ::dup2(fds[1], 3);
            ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "800x600x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (!number.empty())
            display = ":" + number;
    }
    void kill()
    {
        if (pid > 0)
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
    ~OwnServer() { kill(); }
};

// The game on its own server, until its level has loaded; renderer names
// SDL's renderer, or null for SDL's own choice (its OpenGL one where the
// server offers GLX, as Xvfb does).
struct WindowedGame
{
    pid_t pid = -1;
    std::string log;
    WindowedGame(const std::string& display, const char* tag, const char* renderer)
    {
        // Everything the child needs is made before the fork: it only
        // redirects its output and starts the game.
        const std::string dir = makeTempDir(tag);
        log = dir + "/log.txt";
        const std::string game = binaryDir() + "/main/game", disc = "-disc=" + binaryDir() + "/disc",
                          saves = "-savedir=" + dir + "/saves", displayVar = "DISPLAY=" + display,
                          rendererVar = std::string("SDL_RENDER_DRIVER=") + (renderer ? renderer : "");
        std::vector<char*> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "SDL_RENDER_DRIVER=", 18) != 0)
                env.push_back(*e);
        env.push_back(const_cast<char*>(displayVar.c_str()));
        if (renderer)
            env.push_back(const_cast<char*>(rendererVar.c_str()));
        env.push_back(nullptr);
        const char* argv[] = {game.c_str(), disc.c_str(), saves.c_str(), "-window", "-noaudio", "levels/gallery",
                              nullptr};
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        pid = ::fork();
        if (pid == 0)
        {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::execve(game.c_str(), const_cast<char* const*>(argv), env.data());
            ::_exit(127);
        }
        ::close(fd);
    }
    bool loaded() const { return fileText(log).find("TIMEINFO:") != std::string::npos; }
    // The exit status, or -1 when it did not end (it is then killed).
    int status()
    {
        int raw = 0;
        const bool ended = pollUntil([&] { return ::waitpid(pid, &raw, WNOHANG) == pid; });
        if (!ended)
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &raw, 0);
            return -1;
        }
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }
};

// Another program's connection destroys the game's window.
bool destroyWindowOf(const std::string& display)
{
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return false;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    bool destroyed = false;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
    {
        for (unsigned int i = 0; i < count; ++i)
        {
            char* name = nullptr;
            if (XFetchName(d, children[i], &name) && name)
            {
                if (std::strcmp(name, "morlakin2") == 0)
                {
                    XDestroyWindow(d, children[i]);
                    destroyed = true;
                }
                XFree(name);
            }
        }
        if (children)
            XFree(children);
    }
    XSync(d, False);
    XCloseDisplay(d);
    return destroyed;
}
} // namespace

TEST(WindowGameLost, TheDisplayGoingAwayEndsTheGameWithOneLine)
{
    if (!windowTests())
        GTEST_SKIP() << "needs a display: the window test runs under xvfb-run";
    // With SDL's own renderer (OpenGL) the graphics library's exit handler
    // once waited for ever on the dead connection after the game had ended
    // in order; the software renderer never showed it.
    struct Case
    {
        const char* what;
        bool killServer;
        const char* renderer;
        const char* says;
    };
    const Case cases[] = {
        {"the X server killed, SDL's own renderer", true, nullptr,
         "Error: -window: the connection to the X server was lost; the game ends."},
        {"the X server killed, the software renderer", true, "software",
         "Error: -window: the connection to the X server was lost; the game ends."},
        {"the window destroyed by another program", false, nullptr,
         "Error: -window: the window was destroyed by another program; the game ends."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OwnServer server;
        ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
        WindowedGame game(server.display, "windowlost", c.renderer);
        ASSERT_TRUE(pollUntil([&] { return game.loaded(); })) << fileText(game.log);
        if (c.killServer)
            server.kill();
        else
            ASSERT_TRUE(destroyWindowOf(server.display)) << fileText(game.log);
        const int status = game.status();
        const std::string text = fileText(game.log);
        EXPECT_EQ(status, 1) << text;
        EXPECT_EQ(countOf(text, c.says), 1) << text;
        EXPECT_EQ(countOf(text, "Error:"), 1) << text;
        EXPECT_NE(text.find("theEnd"), std::string::npos) << text; // ended in order
        EXPECT_EQ(text.find("XIO"), std::string::npos) << text;
        EXPECT_EQ(text.find("terminate"), std::string::npos) << text;
    }
}
