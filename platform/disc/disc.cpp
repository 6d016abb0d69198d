/*
 * Serves files below one root folder as if from a disc drive, with handles that index a fixed
 * table. A read is queued by the caller, carried out by a single worker thread started at the
 * first read, and then held in a finished list until discRunCallbacks or discGetDriveStatus
 * delivers it on the thread that calls them. One mutex guards the shared state; it is released
 * during the actual reading and while callbacks run. Closing or cancelling a handle drops its
 * undelivered reads, so their callbacks do not come. Injected statuses and read errors take the
 * place of real results.
 */
#include "platform/disc/disc.h"
#include "platform/os/osThreadStart.h"

#include "platform/os/os.h"
#include "platform/os/osFile.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

#ifndef ENGINE_DEFAULT_DISC_DIR
#define ENGINE_DEFAULT_DISC_DIR "disc"
#endif

namespace {

// Passed by value from the queue to the worker to the finished list. dst is written from the
// worker thread, so the caller must keep it alive until the callback comes or the handle is closed
// or cancelled.
struct Request
{
    int handle;
    void* dst;
    uint32_t length;
    uint64_t offset;
    discCallback callback;
    void* context;
    int result;
};

// The answer to a cancel, held back so that it too is delivered by discRunCallbacks and not from
// inside discCancelAsync.
struct CancelDone
{
    discCallback callback;
    void* context;
};

// A slot is free when fd is negative.
struct File
{
    int fd = -1;
    int64_t size = 0;
    int inFlight = 0; // queued, running or awaiting its callback
};

// All state of the drive. The mutex guards everything the worker touches.
struct Drive
{
    std::mutex mutex;
    std::condition_variable workReady;
    std::condition_variable workDone;
    std::deque<Request> queue;
    std::deque<Request> done;
    std::deque<CancelDone> cancels;
    // The handle being read while the mutex is free, or -1. dropRequests waits on it before a
    // descriptor may be closed.
    int runningHandle = -1;
    bool stop = false;
    std::thread worker;

    File files[DISC_MAX_FILES];
    int openCount = 0;

    std::string root;
    std::string rootReal; // resolved, without a trailing separator
    int rootFd = -1;
    // Remembers a failure as well, so a folder that cannot be opened is not tried again until
    // discSetRoot.
    bool rootTried = false;
    bool kernelConfinement = true;

    std::deque<int> statuses;
    int readErrors = 0;
    int readErrorResult = DISC_RESULT_FATAL;

    Drive()
    {
        const char* env = std::getenv("ENGINE_DISC");
        root = env && *env ? env : ENGINE_DEFAULT_DISC_DIR;
    }

    ~Drive()
    {
        {
            // Set under the mutex so that the worker cannot miss it between testing its condition
            // and going to sleep. The mutex is free again before the join, because the worker
            // needs it to leave. Descriptors are closed after the join, as a read may still be
            // using one. Reads still queued are not carried out.
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        workReady.notify_all();
        if (worker.joinable())
            worker.join();
        for (File& f : files)
            if (f.fd >= 0)
                ::close(f.fd);
        if (rootFd >= 0)
            ::close(rootFd);
    }

    void run();
};

Drive& drive()
{
    static Drive d;
    return d;
}

// Reads length bytes at offset; bytes past the end of the file read as zero.
int performRead(int fd, void* dst, uint32_t length, uint64_t offset)
{
    unsigned char* out = static_cast<unsigned char*>(dst);
    uint64_t got = 0;
    while (got < length)
    {
        // An offset that off_t cannot hold counts as past the end of the file.
        if (offset + got > uint64_t(LLONG_MAX))
            break;
        ssize_t r = ::pread(fd, out + got, size_t(length - got), off_t(offset + got));
        if (r < 0)
        {
            if (errno == EINTR)
                continue;
            return DISC_RESULT_FATAL;
        }
        if (r == 0)
            break;
        got += uint64_t(r);
    }
    // For a 100-byte file, 64 bytes at offset 80 give 20 bytes read, 44 zeros and a result of 64.
    // The result therefore does not reveal a short read.
    if (got < length)
        std::memset(out + got, 0, size_t(length - got));
    // The result is an int, so longer requests report INT_MAX even though all their bytes were
    // handled.
    return int(length > uint32_t(INT_MAX) ? INT_MAX : length);
}

void Drive::run()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;)
    {
        workReady.wait(lock, [this] { return stop || !queue.empty(); });
        if (stop)
            return;
        Request r = queue.front();
        queue.pop_front();
        runningHandle = r.handle;
        // Fetched under the lock. The descriptor stays open during the read because discClose
        // waits while runningHandle names it.
        int fd = files[r.handle].fd;
        // An injected failure is used up by whichever read comes next, and leaves dst untouched.
        bool fail = readErrors > 0;
        if (fail)
        {
            --readErrors;
            r.result = readErrorResult;
        }
        // Unlocked for the read, so that other threads can queue, poll or open files meanwhile.
        lock.unlock();
        if (!fail)
            r.result = performRead(fd, r.dst, r.length, r.offset);
        lock.lock();
        // Done in one locked step with the move to the finished list, so no other thread can find
        // the read in neither place.
        runningHandle = -1;
        done.push_back(r);
        workDone.notify_all();
    }
}

bool segmentIsParent(const char* s, size_t n)
{
    return n == 2 && s[0] == '.' && s[1] == '.';
}

// A relative path that names nothing above the folder by its spelling.
bool spellsConfinedPath(const char* path)
{
    // Backslashes count as separators too. "a/../b" is refused although it stays inside the
    // folder, while "a..b/c" passes because a segment must be exactly two dots.
    if (!path || !*path || path[0] == '/' || path[0] == '\\')
        return false;
    const char* seg = path;
    for (const char* p = path;; ++p)
    {
        if (*p == '/' || *p == '\\' || *p == 0)
        {
            if (segmentIsParent(seg, size_t(p - seg)))
                return false;
            if (*p == 0)
                break;
            seg = p + 1;
        }
    }
    return true;
}

// Opens the folder once; -1 when it cannot be opened.
int rootFd(Drive& d)
{
    if (!d.rootTried)
    {
        d.rootTried = true;
        d.rootFd = ::open(d.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        char resolved[PATH_MAX];
        // Both the descriptor and the resolved name are needed: opens start from the first and
        // insideRoot compares against the second. If the name cannot be resolved, the descriptor
        // is given up.
        if (d.rootFd >= 0 && ::realpath(d.root.c_str(), resolved))
        {
            d.rootReal = resolved;
            while (d.rootReal.size() > 1 && d.rootReal.back() == '/')
                d.rootReal.pop_back();
        }
        else if (d.rootFd >= 0)
        {
            ::close(d.rootFd);
            d.rootFd = -1;
        }
    }
    return d.rootFd;
}

bool insideRoot(const Drive& d, int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    // The descriptor's link already names the file's canonical path: one
    // readlink, where realpath would also look up every component again.
    char resolved[PATH_MAX];
    ssize_t n = ::readlink(link, resolved, sizeof resolved);
    // readlink adds no terminator and cuts long names short, so a result that fills the buffer is
    // refused as possibly incomplete.
    if (n <= 0 || size_t(n) >= sizeof resolved || resolved[0] != '/')
        return false;
    std::string r(resolved, size_t(n));
    if (d.rootReal == "/")
        return true;
    // The separator test keeps out neighbours with a common prefix: with a root of /data/disc,
    // /data/disc/a passes and /data/disc2/a does not.
    return r.size() > d.rootReal.size() && r.compare(0, d.rootReal.size(), d.rootReal) == 0 &&
           r[d.rootReal.size()] == '/';
}

// Opens a plain file below the folder, following no link out of it, and
// waiting on nothing (see osFile.h); -1 with errno: EXDEV for a link that
// leaves the folder, EISDIR or EINVAL for what is no plain file.
int openBeneath(Drive& d, const char* path)
{
    int base = rootFd(d);
    if (base < 0)
        return -1;
    if (d.kernelConfinement)
    {
        open_how how;
        // The kernel rejects values it does not know in this structure, so every field must be set
        // or zero.
        std::memset(&how, 0, sizeof how);
        // Without O_NONBLOCK, opening a FIFO would wait for a writer while the drive is locked.
        how.flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        long fd = ::syscall(SYS_openat2, base, path, &how, sizeof how);
        if (fd >= 0)
        {
            if (const int err = osKeepPlainFile(int(fd), false))
            {
                ::close(int(fd));
                errno = err;
                return -1;
            }
            return int(fd);
        }
        // ENOSYS means a kernel without this call, and EPERM is what a sandbox's system call
        // filter commonly answers. Other errors concern the path itself and are final.
        if (errno != ENOSYS && errno != EPERM)
            return -1;
    }
    // Without the kernel's help: open, then check where the file really is.
    int fd = osOpenPlainFile(path, O_RDONLY, 0, base);
    if (fd < 0)
        return -1;
    if (!insideRoot(d, fd))
    {
        ::close(fd);
        errno = EXDEV;
        return -1;
    }
    return fd;
}

// Opens a plain file of the folder; -1 otherwise, with errno. Size in size.
int openPlainFile(Drive& d, const char* path, int64_t& size)
{
    // A name spelt out of the folder names nothing on the disc.
    if (!spellsConfinedPath(path))
    {
        errno = ENOENT;
        return -1;
    }
    int fd = openBeneath(d, path);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0)
    {
        // Kept aside because close may overwrite errno.
        const int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    size = int64_t(st.st_size);
    return fd;
}

bool validHandle(const Drive& d, int h)
{
    // The range is tested before the table is indexed. Handle numbers are used again after a
    // close, so an old handle can pass once its slot has a new file.
    return h >= 0 && h < DISC_MAX_FILES && d.files[h].fd >= 0;
}

// Drops everything of handle h that has not reached its callback. Waits for
// a read of h that is running. The lock is held.
void dropRequests(Drive& d, std::unique_lock<std::mutex>& lock, int h)
{
    // The queue is cleared first: the wait below releases the lock, and the worker could otherwise
    // start another read of h.
    for (auto it = d.queue.begin(); it != d.queue.end();)
        it = it->handle == h ? d.queue.erase(it) : it + 1;
    d.workDone.wait(lock, [&] { return d.runningHandle != h; });
    // The read just waited for has landed in this list, so it is dropped here along with older
    // ones.
    for (auto it = d.done.begin(); it != d.done.end();)
        it = it->handle == h ? d.done.erase(it) : it + 1;
    d.files[h].inFlight = 0;
}

} // namespace

void discSetRoot(const char* dir)
{
    Drive& d = drive();
    std::lock_guard<std::mutex> lock(d.mutex);
    // Files already open keep their descriptors and go on reading from the old folder; later opens
    // use the new one.
    d.root = dir ? dir : "";
    if (d.rootFd >= 0)
        ::close(d.rootFd);
    d.rootFd = -1;
    d.rootTried = false;
    d.rootReal.clear();
}

const char* discGetRoot()
{
    // Points into the drive's own string, so it is good until the next discSetRoot.
    return drive().root.c_str();
}

std::string discDescribeMissing(const char* path)
{
    // Checks from the outside in and reports the first thing missing: the root, its contents, the
    // path's first folder, then the file. For "a/b/c" with no "a", the message names the folder
    // "a/".
    std::string root = discGetRoot();
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    struct stat st;
    if (::stat(root.c_str(), &st) != 0)
        return "The disc folder " + root +
               (errno == ENOENT ? std::string(" does not exist")
                                : std::string(" cannot be reached: ") + std::strerror(errno)) +
               " (choose one with -disc=DIR, see --help).";
    if (!S_ISDIR(st.st_mode))
        return "The disc " + root + " is not a folder (choose one with -disc=DIR, see --help).";
    const std::string expected = root + "/" + (path ? path : "");
    bool empty = true;
    if (DIR* d = opendir(root.c_str()))
    {
        while (const dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                empty = false;
        closedir(d);
    }
    if (empty)
        return "The disc folder " + root + " is empty; expected " + expected + ".";
    const char* slash = path ? std::strchr(path, '/') : nullptr;
    if (slash)
    {
        const std::string top = root + "/" + std::string(path, size_t(slash - path));
        if (::stat(top.c_str(), &st) != 0)
            return "The disc folder " + root + " has no " + std::string(path, size_t(slash - path) + 1) +
                   " folder; expected " + expected + ".";
    }
    return "Not on the disc: expected " + expected + " (disc folder " + root + ").";
}

std::string discDescribeRefusal(const char* path, int err)
{
    // These codes mean the file is simply absent, so the message looks for the outermost missing
    // part instead.
    if (err == 0 || err == ENOENT || err == ENOTDIR)
        return discDescribeMissing(path);
    std::string root = discGetRoot();
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    const std::string file = root + "/" + (path ? path : "");
    if (err == EXDEV)
        return file + " is a link that leaves the disc folder " + root + ", which is not followed.";
    if (err == ELOOP)
        return file + " is a link that loops, which is not followed.";
    return file + " cannot be read from the disc: " + osPlainFileError(err) + ".";
}

bool discParseOption(const char* arg)
{
    const char* dir = osOptionValue(arg, "-disc=");
    if (!dir)
        return false;
    discSetRoot(dir);
    return true;
}

int discOpen(const char* path)
{
    Drive& d = drive();
    std::lock_guard<std::mutex> lock(d.mutex);
    // A successful open leaves errno as it was; a failed one leaves the cause.
    int savedErrno = errno;
    // Takes the lowest free slot, but a full table is reported after the file is opened, so a
    // missing file answers DISC_OPEN_NOT_FOUND even then.
    int slot = -1;
    for (int i = 0; i < DISC_MAX_FILES && slot < 0; ++i)
        if (d.files[i].fd < 0)
            slot = i;
    int64_t size = 0;
    int fd = openPlainFile(d, path, size);
    if (fd < 0)
        return DISC_OPEN_NOT_FOUND;
    if (slot < 0)
    {
        ::close(fd);
        return DISC_OPEN_TOO_MANY;
    }
    d.files[slot].fd = fd;
    d.files[slot].size = size;
    d.files[slot].inFlight = 0;
    ++d.openCount;
    errno = savedErrno;
    return slot;
}

bool discExists(const char* path)
{
    Drive& d = drive();
    std::lock_guard<std::mutex> lock(d.mutex);
    int savedErrno = errno;
    int64_t size = 0;
    int fd = openPlainFile(d, path, size);
    // Restored on failure as well, unlike in discOpen, so this cannot be used to learn the cause.
    errno = savedErrno;
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

int64_t discSize(int h)
{
    Drive& d = drive();
    std::lock_guard<std::mutex> lock(d.mutex);
    // The size found at open time; a file that grows later still reports the old one.
    return validHandle(d, h) ? d.files[h].size : 0;
}

void discClose(int h)
{
    Drive& d = drive();
    std::unique_lock<std::mutex> lock(d.mutex);
    if (!validHandle(d, h))
        return;
    // May block until a running read of this handle ends. The descriptor can be closed after that,
    // and no callback is left to touch the slot when another file takes it.
    dropRequests(d, lock, h);
    ::close(d.files[h].fd);
    d.files[h].fd = -1;
    d.files[h].size = 0;
    --d.openCount;
}

int discOpenCount()
{
    Drive& d = drive();
    std::lock_guard<std::mutex> lock(d.mutex);
    return d.openCount;
}

bool discReadAsync(int h, void* dst, uint32_t length, uint64_t offset, discCallback callback, void* context)
{
    Drive& d = drive();
    std::unique_lock<std::mutex> lock(d.mutex);
    if (!validHandle(d, h))
        return false;
    if (!d.worker.joinable())
    {
        if (int cause = osStartThread(d.worker, [&d] { d.run(); }))
        {
            // The report may end the process: the drive must not stay locked.
            lock.unlock();
            osThreadStartFailed(cause);
        }
    }
    d.queue.push_back(Request{h, dst, length, offset, callback, context, 0});
    ++d.files[h].inFlight;
    d.workReady.notify_one();
    return true;
}

void discCancelAsync(int h, discCallback callback, void* context)
{
    Drive& d = drive();
    std::unique_lock<std::mutex> lock(d.mutex);
    // Despite the name, this waits for a running read to end. The cancel's own callback is queued
    // even when the handle is not valid.
    if (validHandle(d, h))
        dropRequests(d, lock, h);
    d.cancels.push_back(CancelDone{callback, context});
}

bool discIsBusy(int h)
{
    Drive& d = drive();
    std::lock_guard<std::mutex> lock(d.mutex);
    return validHandle(d, h) && d.files[h].inFlight > 0;
}

void discRunCallbacks()
{
    Drive& d = drive();
    // Callbacks may start new reads, so none runs under the lock.
    for (;;)
    {
        Request r;
        CancelDone c{nullptr, nullptr};
        bool haveRead = false, haveCancel = false;
        {
            std::lock_guard<std::mutex> lock(d.mutex);
            // One item is taken per lock, not a whole batch, so a callback that closes a handle
            // also removes that handle's later callbacks. Finished reads go ahead of cancel
            // answers.
            if (!d.done.empty())
            {
                r = d.done.front();
                d.done.pop_front();
                // Lowered before the callback runs, so inside the callback of its last read a
                // handle is no longer busy.
                --d.files[r.handle].inFlight;
                haveRead = true;
            }
            else if (!d.cancels.empty())
            {
                c = d.cancels.front();
                d.cancels.pop_front();
                haveCancel = true;
            }
        }
        if (haveRead)
        {
            if (r.callback)
                r.callback(r.result, r.context);
        }
        else if (haveCancel)
        {
            if (c.callback)
                c.callback(0, c.context);
        }
        else
        {
            return;
        }
    }
}

int discGetDriveStatus()
{
    Drive& d = drive();
    discRunCallbacks();
    {
        std::unique_lock<std::mutex> lock(d.mutex);
        // Injected statuses are answered first, one per call, whatever the drive is really doing.
        if (!d.statuses.empty())
        {
            int s = d.statuses.front();
            d.statuses.pop_front();
            return s;
        }
        // A read that finished after the callbacks above ran still has its
        // callback to deliver: the drive is not ready until it is delivered.
        bool working = !d.queue.empty() || d.runningHandle >= 0 || !d.done.empty();
        if (!working)
            return DISC_STATUS_READY;
        // Give a read under way a moment to finish rather than answer busy
        // at once to a caller that polls in a loop.
        d.workDone.wait_for(lock, std::chrono::milliseconds(1), [&] { return !d.done.empty(); });
    }
    // The lock was released at the end of the block above, as discRunCallbacks takes the same
    // mutex and would deadlock.
    discRunCallbacks();
    std::lock_guard<std::mutex> lock(d.mutex);
    // Worked out afresh, because the callbacks just run may have queued new reads.
    bool working = !d.queue.empty() || d.runningHandle >= 0 || !d.done.empty();
    return working ? DISC_STATUS_BUSY : DISC_STATUS_READY;
}

void discInjectDriveStatus(const int* statuses, int count)
{
    Drive& d = drive();
    std::lock_guard<std::mutex> lock(d.mutex);
    for (int i = 0; i < count; ++i)
        d.statuses.push_back(statuses[i]);
}

void discInjectReadErrors(int count, int result)
{
    Drive& d = drive();
    std::lock_guard<std::mutex> lock(d.mutex);
    // Replaces any count still left, where injected statuses add to those waiting.
    d.readErrors = count;
    d.readErrorResult = result;
}

void discClearInjections()
{
    Drive& d = drive();
    std::lock_guard<std::mutex> lock(d.mutex);
    d.statuses.clear();
    d.readErrors = 0;
    d.readErrorResult = DISC_RESULT_FATAL;
}

void discUseKernelConfinement(bool on)
{
    Drive& d = drive();
    std::lock_guard<std::mutex> lock(d.mutex);
    // When off, openBeneath goes straight to opening the file and checking afterwards where it
    // lies.
    d.kernelConfinement = on;
}
