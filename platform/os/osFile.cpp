// The host's one opener of files named from outside (see osFile.h).
#include "platform/os/osFile.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

int osKeepPlainFile(int fd, bool empty)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return errno;
    if (!S_ISREG(st.st_mode))
        return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (empty && ::ftruncate(fd, 0) != 0)
        return errno;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return errno;
    return 0;
}

int osOpenPlainFile(const char* path, int flags, unsigned mode, int at)
{
    if (!path || !*path)
    {
        errno = ENOENT;
        return -1;
    }
    // A folder opened for writing fails in open() itself (EISDIR); anything
    // else is opened, looked at, and let go unless it is a plain file. The
    // file is emptied only then: a device is never truncated.
    const bool empty = (flags & O_TRUNC) != 0;
    const int fd = ::openat(at, path, (flags & ~O_TRUNC) | O_CLOEXEC | O_NONBLOCK, mode);
    if (fd < 0)
    {
        // A pipe nobody reads, a socket or a device without its hardware
        // answers a write that would wait with ENXIO: none is a plain file.
        if (errno == ENXIO)
            errno = EINVAL;
        return -1;
    }
    if (const int err = osKeepPlainFile(fd, empty))
    {
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

FILE* osOpenPlainStream(const char* path, const char* mode)
{
    int flags = O_RDONLY;
    if (mode && mode[0] == 'w')
        flags = O_WRONLY | O_CREAT | O_TRUNC;
    else if (mode && mode[0] == 'a')
        flags = O_WRONLY | O_CREAT | O_APPEND;
    if (mode && std::strchr(mode, '+'))
        flags = (flags & ~(O_WRONLY | O_RDONLY)) | O_RDWR;
    const int fd = osOpenPlainFile(path, flags);
    if (fd < 0)
        return nullptr;
    FILE* f = ::fdopen(fd, mode);
    if (!f)
    {
        const int err = errno;
        ::close(fd);
        errno = err;
    }
    return f;
}

const char* osPlainFileError(int err)
{
    if (err == EINVAL)
        return "not a plain file (a pipe, a device or a socket)";
    return std::strerror(err);
}

bool osReadHostFile(const char* path, std::string& out)
{
    out.clear();
    const int fd = osOpenPlainFile(path, O_RDONLY);
    if (fd < 0)
        return false;
    int err = 0;
    char buf[65536];
    for (;;)
    {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            err = errno;
        if (n <= 0)
            break;
        out.append(buf, size_t(n));
    }
    ::close(fd);
    if (err)
    {
        out.clear();
        errno = err;
        return false;
    }
    return true;
}
