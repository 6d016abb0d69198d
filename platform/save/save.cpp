#include "platform/save/save.h"
#include "platform/os/osFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace
{
// The folder and the injected faults; they live as long as the program.
struct SaveState
{
    std::string root;
    bool faultSet = false;
    eSaveStep faultStep = SAVE_STEP_COUNT;
    int faultChunk = 0;
    eSaveFaultAction faultAction = SAVE_FAULT_FAIL;
    int faultErr = EIO;
    long long freeBlocks = -1;
    long long freeFiles = -1;
    unsigned tempCounter = 0;
    bool rootChosen = false;     // by -savedir=
    bool scratchCleanup = false; // a scratch folder is removed at exit
    int lastErr = 0;         // errno of the last failing call
    int lastFolderSyncErr = 0; // of the last replace that put its file in place
};
SaveState g_save;

constexpr size_t kChunk = 128 * 1024;
constexpr const char* kTempMark = ".tmp-";

std::string defaultRoot()
{
    // A relative path in the variable is ignored, as the XDG rules say.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && x[0] == '/')
        return std::string(x) + "/morlakin2";
    if (const char* h = std::getenv("HOME"); h && h[0])
        return std::string(h) + "/.local/share/morlakin2";
    return "morlakin2-save";
}

// Game names use "\" or "/" between folders.
bool hostPath(const char* name, std::string& out)
{
    if (!name || !name[0] || name[0] == '/' || name[0] == '\\')
        return false;
    std::string rel(name);
    for (char& c : rel)
        if (c == '\\')
            c = '/';
    size_t from = 0;
    for (;;)
    {
        const size_t slash = rel.find('/', from);
        const std::string part = rel.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        if (part == ".." || part.empty())
            return false;
        if (slash == std::string::npos)
            break;
        from = slash + 1;
    }
    out = std::string(saveGetRoot()) + "/" + rel;
    return true;
}

void makeFoldersFor(const std::string& file)
{
    for (size_t i = 1; i < file.size(); ++i)
        if (file[i] == '/')
            ::mkdir(file.substr(0, i).c_str(), 0777);
}

// Whether the injected fault hits this step (and chunk); a stop ends the
// process here, a failure sets errno and answers true.
bool faultAt(eSaveStep step, int chunk = 0)
{
    if (!g_save.faultSet || g_save.faultStep != step || g_save.faultChunk != chunk)
        return false;
    if (g_save.faultAction == SAVE_FAULT_STOP)
        ::_exit(SAVE_STOP_EXIT);
    errno = g_save.faultErr;
    return true;
}

int failWith(int err)
{
    g_save.lastErr = err;
    return saveResultOfErrno(err);
}

// Opens a file of the folder for reading without following a link, and
// only when it is a plain file (a pipe would block, a folder cannot be
// read); -1 with errno (ELOOP for a link, EINVAL for the rest) else.
int openPlainForRead(const std::string& path)
{
    const int fd = osOpenPlainFile(path.c_str(), O_RDONLY | O_NOFOLLOW);
    if (fd < 0 && errno == EISDIR)
        errno = EINVAL;
    return fd;
}

bool writeAll(int fd, const unsigned char* p, size_t n)
{
    while (n > 0)
    {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
        {
            if (w == 0)
                errno = EIO;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

bool readAllAt(int fd, unsigned char* p, size_t n, size_t& got)
{
    got = 0;
    while (got < n)
    {
        const ssize_t r = ::pread(fd, p + got, n - got, off_t(got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return false;
        if (r == 0)
            break;
        got += size_t(r);
    }
    return true;
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string baseOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = !faultAt(SAVE_STEP_DIRSYNC) && ::fsync(fd) == 0;
    const int e = errno;
    ::close(fd);
    errno = e;
    return ok;
}

// Whether every folder between the save folder and the file of path is a
// real folder (no symbolic link); made when missing and make is set. 0, or
// the errno that refuses the path (ELOOP for a link, ENOTDIR for a file).
int foldersAreReal(const std::string& path, bool make)
{
    const size_t rootLength = std::strlen(saveGetRoot());
    // The save folder itself is the user's choice (it may be a link); it is
    // made when missing, as every save makes it.
    if (make)
        makeFoldersFor(path.substr(0, rootLength) + "/");
    for (size_t i = rootLength + 1; i < path.size(); ++i)
    {
        if (path[i] != '/')
            continue;
        const std::string folder = path.substr(0, i);
        struct stat st;
        if (::lstat(folder.c_str(), &st) != 0)
        {
            if (errno != ENOENT || !make)
                return errno;
            if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
                return errno;
            if (::lstat(folder.c_str(), &st) != 0)
                return errno;
        }
        if (S_ISLNK(st.st_mode))
            return ELOOP;
        if (!S_ISDIR(st.st_mode))
            return ENOTDIR;
    }
    return 0;
}

// Opens a fresh temporary file beside path; -1 with errno when it cannot.
int createTemp(const std::string& path, std::string& temp)
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        char suffix[64];
        std::snprintf(suffix, sizeof suffix, "%s%ld-%u", kTempMark, long(::getpid()), ++g_save.tempCounter);
        temp = folderOf(path) + "/." + baseOf(path) + suffix;
        if (faultAt(SAVE_STEP_CREATE))
            return -1;
        const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}
} // namespace

void saveSetRoot(const char* dir)
{
    g_save.root = dir ? dir : "";
}

const char* saveGetRoot()
{
    if (g_save.root.empty())
        g_save.root = defaultRoot();
    return g_save.root.c_str();
}

bool saveParseOption(const char* arg)
{
    if (std::strncmp(arg, "-savedir=", 9) != 0)
        return false;
    saveSetRoot(arg + 9);
    g_save.rootChosen = true;
    return true;
}

bool saveRootChosen()
{
    return g_save.rootChosen;
}

namespace
{
// The scratch folder travels to a program started again through this
// variable of its environment.
const char* const kScratchVariable = "ENGINE_SCRATCH_SAVE";
const char* const kScratchName = "/morlakin2-save-";

void removeScratchRoot()
{
    const char* dir = std::getenv(kScratchVariable);
    if (!dir || !dir[0] || g_save.root != dir)
        return;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
} // namespace

std::string saveUseScratchRoot(bool carryOn, std::string* why)
{
    const char* kept = std::getenv(kScratchVariable);
    struct stat st;
    std::string dir;
    if (carryOn && kept && std::strstr(kept, kScratchName) && ::stat(kept, &st) == 0 && S_ISDIR(st.st_mode))
        dir = kept;
    else
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + kScratchName + "XXXXXX";
        if (!::mkdtemp(pattern.data()))
        {
            *why = pattern + ": " + std::strerror(errno);
            return "";
        }
        dir = pattern;
        ::setenv(kScratchVariable, dir.c_str(), 1);
    }
    saveSetRoot(dir.c_str());
    if (!g_save.scratchCleanup)
        std::atexit(&removeScratchRoot);
    g_save.scratchCleanup = true;
    return dir;
}

int saveResultOfErrno(int err)
{
    switch (err)
    {
    case 0:
        return SAVE_RESULT_OK;
    case EACCES:
    case EPERM:
    case EROFS:
        return SAVE_RESULT_ACCESS;
    case ENOMEM:
        return SAVE_RESULT_ALLOC_FAILED;
    case EBUSY:
    case EAGAIN:
    case EINTR:
        return SAVE_RESULT_BUSY;
    case EIO:
        return SAVE_RESULT_ECC_CRIT;
    case EBADMSG:
    case EUCLEAN:
        return SAVE_RESULT_CORRUPT;
    case EEXIST:
        return SAVE_RESULT_EXISTS;
    case EINVAL:
    case ENAMETOOLONG:
    case EISDIR:
    case ENOTDIR:
    case ELOOP:
        return SAVE_RESULT_INVALID;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return SAVE_RESULT_MAXBLOCKS;
    case EMFILE:
    case ENFILE:
        return SAVE_RESULT_MAXFD;
    case ENOENT:
        return SAVE_RESULT_NOEXISTS;
    case ENOTEMPTY:
        return SAVE_RESULT_NOTEMPTY;
    default:
        return SAVE_RESULT_UNKNOWN;
    }
}

int saveFileLength(const char* name, long long& length)
{
    length = -1;
    std::string path;
    if (!hostPath(name, path))
        return failWith(EINVAL);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return failWith(errno);
    if (S_ISLNK(st.st_mode))
        return failWith(ELOOP);
    if (!S_ISREG(st.st_mode))
        return failWith(EINVAL);
    length = (long long)st.st_size;
    return SAVE_RESULT_OK;
}

int saveFileRead(const char* name, void* buffer, size_t n, size_t& got)
{
    got = 0;
    std::string path;
    if (!hostPath(name, path))
        return failWith(EINVAL);
    const int fd = openPlainForRead(path);
    if (fd < 0)
        return failWith(errno);
    bool ok = !faultAt(SAVE_STEP_READ) && readAllAt(fd, static_cast<unsigned char*>(buffer), n, got);
    const int e = errno;
    ::close(fd);
    return ok ? SAVE_RESULT_OK : failWith(e);
}

int saveChunkCount(size_t n)
{
    return int((n + kChunk - 1) / kChunk);
}

int saveFileReplace(const char* name, const void* data, size_t n, eSaveVerify verify, void* user)
{
    std::string path;
    if (!hostPath(name, path))
        return SAVE_RESULT_INVALID;
    makeFoldersFor(path);
    std::string temp;
    const int fd = createTemp(path, temp);
    if (fd < 0)
        return failWith(errno);

    int err = 0;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (int k = 0; k * kChunk < n && !err; ++k)
    {
        const size_t at = size_t(k) * kChunk;
        const size_t len = std::min(kChunk, n - at);
        if (faultAt(SAVE_STEP_WRITE, k))
            err = errno;
        else if (g_save.faultSet && g_save.faultStep == SAVE_STEP_SHORT_WRITE && g_save.faultChunk == k)
        {
            // The file system took half of the chunk, then refused the rest.
            if (!writeAll(fd, bytes + at, len / 2))
                err = errno;
            else if (faultAt(SAVE_STEP_SHORT_WRITE, k))
                err = errno;
        }
        else if (!writeAll(fd, bytes + at, len))
            err = errno;
    }
    if (!err && (faultAt(SAVE_STEP_SYNC) || ::fsync(fd) != 0))
        err = errno;
    if (!err)
    {
        // What the disk holds now must be what was meant, before it may
        // replace the old file.
        std::vector<unsigned char> back;
        size_t got = 0;
        if (faultAt(SAVE_STEP_READBACK))
            err = errno;
        else
        {
            back.resize(n);
            if (!readAllAt(fd, back.data(), n, got))
                err = errno;
            else if (got != n || (n && std::memcmp(back.data(), bytes, n) != 0) || (verify && !verify(back.data(), n, user)))
                err = EIO;
        }
    }
    if (::close(fd) != 0 && !err)
        err = errno;
    if (!err && (faultAt(SAVE_STEP_RENAME) || ::rename(temp.c_str(), path.c_str()) != 0))
        err = errno;
    if (err)
    {
        ::unlink(temp.c_str());
        return failWith(err);
    }
    // The new file is in place from here on: a folder that cannot be synced
    // leaves it unconfirmed on disk, not unsaved.
    g_save.lastFolderSyncErr = syncFolder(folderOf(path)) ? 0 : errno;
    return SAVE_RESULT_OK;
}

int saveFileDelete(const char* name)
{
    std::string path;
    if (!hostPath(name, path))
        return SAVE_RESULT_INVALID;
    if (::unlink(path.c_str()) != 0)
        return failWith(errno);
    syncFolder(folderOf(path));
    return SAVE_RESULT_OK;
}

int saveCheckSpace(unsigned blocks, unsigned files, unsigned& answer)
{
    long long freeBlocks = g_save.freeBlocks;
    long long freeFiles = g_save.freeFiles;
    if (freeBlocks < 0 || freeFiles < 0)
    {
        ::mkdir(saveGetRoot(), 0777);
        struct statvfs vfs;
        if (::statvfs(saveGetRoot(), &vfs) != 0)
            return failWith(errno);
        if (freeBlocks < 0)
            freeBlocks = (long long)((unsigned long long)vfs.f_bavail * vfs.f_frsize / (16 * 1024));
        // Some file systems count no files at all: they have no such limit.
        if (freeFiles < 0)
            freeFiles = vfs.f_files == 0 ? (long long)files : (long long)vfs.f_favail;
    }
    answer = 0;
    if (freeBlocks < (long long)blocks)
        answer |= 1u;
    if (freeFiles < (long long)files)
        answer |= 2u;
    return SAVE_RESULT_OK;
}

bool saveIsTempName(const char* name)
{
    return name && name[0] == '.' && std::strstr(name, kTempMark) != nullptr;
}

int saveRemoveStaleTemps()
{
    DIR* dir = ::opendir(saveGetRoot());
    if (!dir)
        return 0;
    int removed = 0;
    while (struct dirent* e = ::readdir(dir))
        if (saveIsTempName(e->d_name) && ::unlink((std::string(saveGetRoot()) + "/" + e->d_name).c_str()) == 0)
            ++removed;
    ::closedir(dir);
    if (removed)
        syncFolder(saveGetRoot());
    return removed;
}

void saveInjectFault(eSaveStep step, int chunk, eSaveFaultAction action, int err)
{
    g_save.faultSet = true;
    g_save.faultStep = step;
    g_save.faultChunk = chunk;
    g_save.faultAction = action;
    g_save.faultErr = err;
}

void saveInjectFreeSpace(long long blocks, long long files)
{
    g_save.freeBlocks = blocks;
    g_save.freeFiles = files;
}

void saveClearFaults()
{
    g_save.faultSet = false;
    g_save.freeBlocks = -1;
    g_save.freeFiles = -1;
}

bool saveWriteFile(const char* name, const void* data, size_t n)
{
    const int r = saveFileReplace(name, data, n);
    if (r == SAVE_RESULT_INVALID && errno == 0)
        errno = EINVAL;
    return r == SAVE_RESULT_OK;
}

bool saveReadFile(const char* name, std::vector<unsigned char>& out)
{
    out.clear();
    std::string path;
    if (!hostPath(name, path))
    {
        errno = EINVAL;
        failWith(EINVAL);
        return false;
    }
    const int fd = openPlainForRead(path);
    if (fd < 0)
    {
        failWith(errno);
        return false;
    }
    unsigned char buf[4096];
    for (;;)
    {
        const ssize_t got = ::read(fd, buf, sizeof buf);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            const int e = errno;
            ::close(fd);
            out.clear();
            failWith(e);
            errno = e;
            return false;
        }
        if (got == 0)
            break;
        out.insert(out.end(), buf, buf + got);
    }
    ::close(fd);
    return true;
}

namespace
{
// The opened descriptor as a stream, or, when the opening failed (err) or
// the stream cannot be made, nothing: the descriptor closed, the failure
// counted and left in errno.
FILE* streamOf(int fd, int err, const char* mode)
{
    FILE* f = err ? nullptr : ::fdopen(fd, mode);
    if (!err && !f)
        err = errno;
    if (err)
    {
        if (fd >= 0)
            ::close(fd);
        failWith(err);
        errno = err;
    }
    return f;
}
} // namespace

FILE* saveOpenForReading(const char* name, long long maxLength)
{
    std::string path;
    int err = hostPath(name, path) ? foldersAreReal(path, false) : EINVAL;
    int fd = -1;
    if (!err)
    {
        fd = openPlainForRead(path);
        if (fd < 0)
            err = errno;
    }
    struct stat st;
    if (!err && ::fstat(fd, &st) != 0)
        err = errno;
    else if (!err && (long long)st.st_size > maxLength)
        err = EFBIG;
    return streamOf(fd, err, "rb");
}

FILE* saveOpenForWriting(const char* name)
{
    std::string path;
    int err = hostPath(name, path) ? foldersAreReal(path, true) : EINVAL;
    int fd = -1;
    // What is there already must be a plain file; it is opened without
    // waiting (a pipe put there meanwhile fails at once) and emptied only
    // once it proves one.
    struct stat there;
    if (!err && ::lstat(path.c_str(), &there) == 0 && !S_ISREG(there.st_mode))
        err = S_ISLNK(there.st_mode) ? ELOOP : EINVAL;
    if (!err && (fd = osOpenPlainFile(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600)) < 0)
        err = errno == EISDIR ? EINVAL : errno;
    return streamOf(fd, err, "wb");
}

std::string saveHostPath(const char* name)
{
    std::string path;
    return hostPath(name, path) ? path : std::string();
}

int saveLastError()
{
    return g_save.lastErr;
}

const char* saveErrorText(int err)
{
    if (err == ELOOP)
        return "a symbolic link, which is not followed out of the save folder";
    if (err == EINVAL)
        return "not a plain file, or a name that leaves the save folder";
    return std::strerror(err);
}

int saveLastFolderSyncError()
{
    return g_save.lastFolderSyncErr;
}
