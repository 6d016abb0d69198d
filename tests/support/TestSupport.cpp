/*
 * Supports tests with fatal errors that can be caught, temporary folders and files, numbers read
 * out of engine objects, and a cap on file size. Several helpers act on the whole process: the
 * fatal handler stays installed, errno is cleared on purpose, and FileSizeLimit changes a resource
 * limit and a signal until it is destroyed. Folders from makeTempDir are listed in g_tempDirs,
 * whose destructor deletes them at exit.
 */
#include "support/TestSupport.h"

#include "engine/core/Log.h"
#include "engine/core/Msg.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include <sys/resource.h>

namespace {
[[noreturn]] void throwingHandler(const char* message)
{
    // The report has given its cause. A test goes on after the fatal error,
    // which the game never does: the cause must not show again in a later report.
    errno = 0;
    // Unwinds to the test, where FATAL_TEXT catches it, so control never returns to the code that
    // failed.
    throw eFatalError(message);
}

// Tests that run two games at once (the network's peers) make their folders
// from two threads.
struct TempDirs
{
    std::mutex lock;
    std::vector<std::string> dirs;
    ~TempDirs()
    {
        // Taking an error code keeps the destructor from throwing when a folder cannot be removed.
        std::error_code ec;
        for (const std::string& d : dirs)
            std::filesystem::remove_all(d, ec);
    }
};
TempDirs g_tempDirs;
} // namespace

void installThrowingFatalHandler()
{
    setFatalHandler(&throwingHandler);
}

std::string sourceDir()
{
    const char* s = std::getenv("ENGINE_SOURCE_DIR");
    // A variable set to nothing counts as unset.
    return s && *s ? s : ENGINE_TEST_SOURCE_DIR;
}

std::string binaryDir()
{
    const char* s = std::getenv("ENGINE_BINARY_DIR");
    return s && *s ? s : ENGINE_TEST_BINARY_DIR;
}

std::string makeTempDir(const char* tag)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string("engine-") + tag + "-XXXXXX")).string();
    // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated copy.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data()))
        throw std::runtime_error("mkdtemp failed");
    std::lock_guard<std::mutex> hold(g_tempDirs.lock);
    g_tempDirs.dirs.push_back(buf.data());
    return buf.data();
}

void makeFolders(const std::string& path)
{
    std::filesystem::create_directories(path);
    errno = 0;
}

bool writeTestFile(const std::string& path, const void* bytes, size_t n)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty())
        makeFolders(folder.string());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = n == 0 || std::fwrite(bytes, 1, n, f) == n;
    // Buffered bytes may fail to reach the disk only at the close, so its result counts too. It
    // stands first so that the file is closed even after a short write.
    return std::fclose(f) == 0 && ok;
}

bool writeTestFile(const std::string& path, const std::string& text)
{
    return writeTestFile(path, text.data(), text.size());
}

std::vector<std::string> reportMessages(const std::string& report)
{
    std::vector<std::string> out;
    for (size_t pos = 0; pos < report.size();)
    {
        size_t end = report.find('\n', pos);
        if (end == std::string::npos)
            end = report.size();
        std::string line = report.substr(pos, end - pos);
        // The mark is four characters long: "a(3,7):  bad name" gives "bad name".
        size_t at = line.find("):  ");
        if (at != std::string::npos)
            out.push_back(line.substr(at + 4));
        pos = end + 1;
    }
    return out;
}

float numberIn(eObject* valueOrMessage)
{
    float out = NAN;
    if (valueOrMessage && valueOrMessage->instanceOf(&eMsg::_TypeInfo))
        eGetMessageNumber(static_cast<eMsg*>(valueOrMessage), out);
    else
        eGetNumber(valueOrMessage, out);
    return out;
}

int intIn(eObject* valueOrMessage)
{
    int out = INT_MIN;
    if (valueOrMessage && valueOrMessage->instanceOf(&eMsg::_TypeInfo))
    {
        eGetMessageInt(static_cast<eMsg*>(valueOrMessage), out);
        return out;
    }
    // The cast below holds only for counted objects; others keep INT_MIN.
    if (!valueOrMessage || !valueOrMessage->instanceOf(&eRefCounter::_TypeInfo))
        return out;
    // A value alone, carried by a message that holds no count on it.
    eRefMsg carrier;
    carrier.value = static_cast<eRefCounter*>(valueOrMessage);
    eGetMessageInt(&carrier, out);
    // Emptied before the carrier is destroyed, so that it does not release a count it never took.
    carrier.value = nullptr;
    return out;
}

FileSizeLimit::FileSizeLimit(unsigned long bytes)
{
    rlimit r{};
    ::getrlimit(RLIMIT_FSIZE, &r);
    savedCur = r.rlim_cur;
    savedMax = r.rlim_max;
    // Ignored before the limit drops, since the signal's default action ends the process.
    savedSignal = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered; the hard one stays, so the destructor can raise it again
    // without privileges.
    r.rlim_cur = bytes;
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &r), 0);
}

FileSizeLimit::~FileSizeLimit()
{
    // The limit goes back before the signal handler, so no write meets the low limit with the
    // signal active. Nested limits must end in reverse order.
    rlimit r{};
    r.rlim_cur = savedCur;
    r.rlim_max = savedMax;
    ::setrlimit(RLIMIT_FSIZE, &r);
    std::signal(SIGXFSZ, savedSignal);
}
