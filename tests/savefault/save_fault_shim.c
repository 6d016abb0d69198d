/* A fault-injecting shim for the game's save folder, loaded with LD_PRELOAD
 * by the save-fault test. It counts every call the game makes on the save
 * folder (opening, reading, writing, syncing, closing, renaming, deleting,
 * looking up and listing its files, and the folder's free space) and can
 * make one of them fail or end the process there, the way a full disk, a
 * failing card or a power cut would:
 *
 *   SAVE_FAULT_DIR     the save folder (calls elsewhere pass untouched)
 *   SAVE_FAULT_COUNT   a file that holds the count of calls so far
 *   SAVE_FAULT_AT      the number (from 1) of the call that faults
 *   SAVE_FAULT_ACTION  "stop" ends the process (_exit 86) before the call;
 *                      "fail" fails it with EIO
 *   SAVE_FAULT_EIO     a file name of the folder whose reads all fail with EIO
 *
 * The real calls are found with dlsym(RTLD_NEXT). Only the calls the save
 * layer makes are wrapped. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

enum { MAX_FDS = 1024 };

/* What the shim knows of the process: read once from the environment. */
static struct
{
    int ready;
    char dir[4096];
    size_t dirLen;
    char countFile[4096];
    long at;
    int stop;
    char eioName[256];
    long calls;
    unsigned char savedFd[MAX_FDS]; /* 1: opened in the folder, 2: also the EIO file */
} g;

static void setup(void)
{
    if (g.ready)
        return;
    g.ready = 1;
    const char* d = getenv("SAVE_FAULT_DIR");
    if (d)
    {
        snprintf(g.dir, sizeof g.dir, "%s", d);
        g.dirLen = strlen(g.dir);
        while (g.dirLen > 1 && g.dir[g.dirLen - 1] == '/')
            g.dir[--g.dirLen] = 0;
    }
    const char* c = getenv("SAVE_FAULT_COUNT");
    if (c)
        snprintf(g.countFile, sizeof g.countFile, "%s", c);
    const char* a = getenv("SAVE_FAULT_AT");
    g.at = a ? atol(a) : 0;
    const char* act = getenv("SAVE_FAULT_ACTION");
    g.stop = act && strcmp(act, "stop") == 0;
    const char* e = getenv("SAVE_FAULT_EIO");
    if (e)
        snprintf(g.eioName, sizeof g.eioName, "%s", e);
}

static void* real(const char* name)
{
    void* f = dlsym(RTLD_NEXT, name);
    if (!f)
    {
        static const char text[] = "save_fault_shim: a real call is missing\n";
        (void)!write(2, text, sizeof text - 1);
        _exit(99);
    }
    return f;
}
#define REAL(type, name) ((type)real(#name))

static int inFolder(const char* path)
{
    setup();
    if (!path || !g.dirLen)
        return 0;
    return strncmp(path, g.dir, g.dirLen) == 0 && (path[g.dirLen] == '/' || path[g.dirLen] == 0);
}

static int isEioFile(const char* path)
{
    if (!g.eioName[0] || !inFolder(path))
        return 0;
    const char* base = strrchr(path, '/');
    return base && strcmp(base + 1, g.eioName) == 0;
}

static void writeCount(void)
{
    if (!g.countFile[0])
        return;
    int fd = REAL(int (*)(const char*, int, ...), open)(g.countFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    char text[32];
    int n = snprintf(text, sizeof text, "%ld\n", g.calls);
    (void)!REAL(ssize_t (*)(int, const void*, size_t), write)(fd, text, (size_t)n);
    REAL(int (*)(int), close)(fd);
}

/* One call on the folder: counted, and when it is the chosen one, stopped
 * or failed (nonzero: the caller fails with EIO). */
static int faultHere(void)
{
    ++g.calls;
    writeCount();
    if (g.at <= 0 || g.calls != g.at)
        return 0;
    if (g.stop)
        _exit(86);
    return 1;
}

static int savedFd(int fd)
{
    setup();
    return fd >= 0 && fd < MAX_FDS && g.savedFd[fd];
}

static int noteOpen(int fd, const char* path)
{
    if (fd >= 0 && fd < MAX_FDS)
        g.savedFd[fd] = (unsigned char)(isEioFile(path) ? 2 : 1);
    return fd;
}

static int openCommon(const char* name, int dirfd, const char* path, int flags, mode_t mode)
{
    if (inFolder(path) && faultHere())
    {
        errno = EIO;
        return -1;
    }
    int fd;
    if (dirfd == AT_FDCWD - 1)
        fd = REAL(int (*)(const char*, int, ...), open)(path, flags, mode);
    else
        fd = ((int (*)(int, const char*, int, ...))real(name))(dirfd, path, flags, mode);
    if (inFolder(path))
        noteOpen(fd, path);
    return fd;
}

/* The mode argument of an open that creates. */
#define MODE_OF(flags, last)                                                                                          \
    mode_t mode = 0;                                                                                                   \
    if ((flags) & (O_CREAT | O_TMPFILE))                                                                               \
    {                                                                                                                  \
        va_list ap;                                                                                                    \
        va_start(ap, last);                                                                                            \
        mode = va_arg(ap, mode_t);                                                                                     \
        va_end(ap);                                                                                                    \
    }

int open(const char* path, int flags, ...)
{
    MODE_OF(flags, flags);
    return openCommon("open", AT_FDCWD - 1, path, flags, mode);
}
int open64(const char* path, int flags, ...) __attribute__((alias("open")));

int openat(int dirfd, const char* path, int flags, ...)
{
    MODE_OF(flags, flags);
    return openCommon("openat", dirfd, path, flags, mode);
}

static ssize_t readCommon(int fd)
{
    if (!savedFd(fd))
        return 0;
    if (faultHere() || g.savedFd[fd] == 2)
    {
        errno = EIO;
        return -1;
    }
    return 0;
}

ssize_t read(int fd, void* buf, size_t n)
{
    if (readCommon(fd) < 0)
        return -1;
    return REAL(ssize_t (*)(int, void*, size_t), read)(fd, buf, n);
}

ssize_t pread(int fd, void* buf, size_t n, off_t at)
{
    if (readCommon(fd) < 0)
        return -1;
    return REAL(ssize_t (*)(int, void*, size_t, off_t), pread)(fd, buf, n, at);
}

ssize_t pread64(int fd, void* buf, size_t n, off_t at)
{
    if (readCommon(fd) < 0)
        return -1;
    return REAL(ssize_t (*)(int, void*, size_t, off_t), pread64)(fd, buf, n, at);
}

ssize_t write(int fd, const void* buf, size_t n)
{
    if (savedFd(fd) && faultHere())
    {
        errno = EIO;
        return -1;
    }
    return REAL(ssize_t (*)(int, const void*, size_t), write)(fd, buf, n);
}

int fsync(int fd)
{
    if (savedFd(fd) && faultHere())
    {
        errno = EIO;
        return -1;
    }
    return REAL(int (*)(int), fsync)(fd);
}

int close(int fd)
{
    if (savedFd(fd))
    {
        g.savedFd[fd] = 0;
        if (faultHere())
        {
            /* The descriptor goes away all the same, as on Linux. */
            REAL(int (*)(int), close)(fd);
            errno = EIO;
            return -1;
        }
    }
    return REAL(int (*)(int), close)(fd);
}

int rename(const char* from, const char* to)
{
    if ((inFolder(from) || inFolder(to)) && faultHere())
    {
        errno = EIO;
        return -1;
    }
    return REAL(int (*)(const char*, const char*), rename)(from, to);
}

int unlink(const char* path)
{
    if (inFolder(path) && faultHere())
    {
        errno = EIO;
        return -1;
    }
    return REAL(int (*)(const char*), unlink)(path);
}

int mkdir(const char* path, mode_t mode)
{
    if (inFolder(path) && faultHere())
    {
        errno = EIO;
        return -1;
    }
    return REAL(int (*)(const char*, mode_t), mkdir)(path, mode);
}

int lstat(const char* path, struct stat* st)
{
    if (inFolder(path) && faultHere())
    {
        errno = EIO;
        return -1;
    }
    return REAL(int (*)(const char*, struct stat*), lstat)(path, st);
}

int stat(const char* path, struct stat* st)
{
    if (inFolder(path) && faultHere())
    {
        errno = EIO;
        return -1;
    }
    return REAL(int (*)(const char*, struct stat*), stat)(path, st);
}

int fstat(int fd, struct stat* st)
{
    if (savedFd(fd) && faultHere())
    {
        errno = EIO;
        return -1;
    }
    return REAL(int (*)(int, struct stat*), fstat)(fd, st);
}

int statvfs(const char* path, struct statvfs* out)
{
    if (inFolder(path) && faultHere())
    {
        errno = EIO;
        return -1;
    }
    return REAL(int (*)(const char*, struct statvfs*), statvfs)(path, out);
}

DIR* opendir(const char* path)
{
    if (inFolder(path) && faultHere())
    {
        errno = EIO;
        return NULL;
    }
    return REAL(DIR * (*)(const char*), opendir)(path);
}
