#include "engine/core/FSRaw.h"

#include <string>
#include <sys/stat.h>

#include "engine/core/DiscHooks.h"
#include "engine/core/FS.h"
#include "engine/core/Log.h"
#include "engine/core/LogCause.h"
#include "engine/core/Memory.h"
#include "engine/core/Platform.h"
#include "platform/disc/disc.h"
#include "platform/os/os.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

bool eFSRaw::_Verbose = false;
bool eFSRaw::_CheckFileNames = false;
int eFSRaw::_HomeMenuDvdStatus = 0;

namespace {

// One open file. The read state is written by the completion callbacks,
// which run on the polling (main) thread.
struct RawFile
{
    bool open = false;
    uint64_t offset = 0;
    std::atomic<int> readDone{0};   // 0 pending or none, 1 finished, < 0 the drive's error
    std::atomic<int> cancelDone{0}; // 0 none, 1 under way, 2 finished
    bool reading = false;           // a read was started and not yet collected
    // The last read, kept so that it can be issued again.
    void* buffer = nullptr;
    uint32_t length = 0;
    uint64_t readOffset = 0;
    int failures = 0;
    char path[256] = {};
};

// The raw files, by handle, for the length of the program.
struct RawFileState
{
    RawFile files[DISC_MAX_FILES];
};
RawFileState g_rawFiles;
eString& openContext()
{
    static eString* s = new eString();
    return *s;
}

RawFile& fileOf(int handle)
{
    if (handle < 0 || handle >= DISC_MAX_FILES || !g_rawFiles.files[handle].open)
        errorf("eFSRaw: file handle %i is not open.", handle);
    return g_rawFiles.files[handle];
}

void readCallback(int result, void* context)
{
    RawFile* f = static_cast<RawFile*>(context);
    f->readDone = result >= 0 ? 1 : result;
}

void cancelCallback(int result, void* context)
{
    dprintf("cancelCallback: result = %d\n", result);
    static_cast<RawFile*>(context)->cancelDone = 2;
}

void issueRead(int handle, RawFile& f)
{
    f.readDone = 0;
    f.reading = true;
    if (!discReadAsync(handle, f.buffer, f.length, f.readOffset, &readCallback, &f))
        errorf("file '%s' failed to read", f.path);
}

// A read failed: count it, and give up on a drive that keeps failing.
void noteFailure(RawFile& f)
{
    if (++f.failures >= eFSRaw::MAX_READ_ATTEMPTS)
    {
        f.reading = false;
        errorf("file '%s' failed to read", f.path);
    }
}

int boxKindOf(int status)
{
    switch (status)
    {
    case DISC_STATUS_NO_DISC:
        return EBE_NO_DISC;
    case DISC_STATUS_COVER_OPEN:
        return EBE_COVER_OPEN;
    case DISC_STATUS_WRONG_DISC:
        return EBE_WRONG_DISC;
    case DISC_STATUS_RETRY:
        return EBE_DISC_UNREADABLE;
    case DISC_STATUS_FATAL:
        return EBE_FATAL_ERROR;
    default:
        return -1;
    }
}

void ensureHeaps()
{
    if (!osHeapsInitialized())
        InitDefaultHeap();
}

// A file's name as the engine shows it: lower case, '/' separated.
eString normalizedName(const char* path)
{
    eString norm, name;
    eFS::normalizeFilePath(norm, name, eString(path), eFS::LCO_LOWER);
    norm.replace('\\', '/');
    return norm;
}

// The one place a path on the disc is made: the common path, then the name.
eString onDisc(const eString& norm)
{
    eString full = eFS::getCommonPath() + norm;
    full.replace('\\', '/');
    return full;
}

} // namespace

eString eFSRaw::discPath(const char* path)
{
    return onDisc(normalizedName(path));
}

int eFSRaw::openFile(const char* path, bool)
{
    if (_Verbose)
        dprintf("eFS::openFile(): %s\n", path);
    // A safe point of every load: a power or reset request that arrived while
    // loading is served here rather than after the whole level.
    if (osSignalPending())
        checkRestartDemand();
    eFS::notifyFileOpen(path, true);
    const eString norm = normalizedName(path);
    int h = discOpen(onDisc(norm).c_str());
    if (h == DISC_OPEN_TOO_MANY)
        errorf("'%s': too many open files (%i).", norm.c_str(), int(DISC_MAX_FILES));
    if (h < 0)
    {
        const int cause = errno;
        // What is there but is no file of the disc (a link out of it, a
        // pipe, a folder) is named for what it is.
        if (cause != ENOENT && cause != ENOTDIR)
            errorf("'%s': %s", norm.c_str(), discDescribeRefusal(onDisc(norm).c_str(), cause).c_str());
        cerrorf("%s\n", discDescribeMissing(onDisc(norm).c_str()).c_str());
        setFatalCause(cause);
        errorf("'%s': File not found.", norm.c_str());
    }
    RawFile& f = g_rawFiles.files[h];
    f.open = true;
    f.offset = 0;
    f.readDone = 0;
    f.cancelDone = 0;
    f.reading = false;
    f.buffer = nullptr;
    f.length = 0;
    f.readOffset = 0;
    f.failures = 0;
    std::snprintf(f.path, sizeof f.path, "%s", norm.c_str());
    return h;
}

int eFSRaw::openFile(const char* path)
{
    return openFile(path, false);
}

int eFSRaw::fileSize(int handle)
{
    fileOf(handle);
    int64_t size = discSize(handle);
    return size > INT_MAX ? INT_MAX : int(size);
}

void eFSRaw::closeFile(int handle)
{
    if (handle < 0 || handle >= DISC_MAX_FILES || !g_rawFiles.files[handle].open)
        return;
    discClose(handle);
    RawFile& f = g_rawFiles.files[handle];
    f.open = false;
    f.offset = uint64_t(-1);
    f.reading = false;
    f.readDone = 0;
    f.cancelDone = 0;
}

void eFSRaw::closeAll()
{
    for (int h = 0; h < DISC_MAX_FILES; ++h)
        closeFile(h);
}

void eFSRaw::seekFile(int handle, unsigned int offset)
{
    fileOf(handle).offset = offset;
}

unsigned int eFSRaw::tellFile(int handle)
{
    if (handle < 0 || handle >= DISC_MAX_FILES || !g_rawFiles.files[handle].open)
        return unsigned(-1);
    return unsigned(g_rawFiles.files[handle].offset);
}

void eFSRaw::ireadFile(int handle, void* dst, unsigned int n)
{
    RawFile& f = fileOf(handle);
    uint64_t rounded = (uint64_t(n) + 31) & ~uint64_t(31);
    f.buffer = dst;
    f.length = n;
    f.readOffset = f.offset;
    f.offset += rounded;
    f.failures = 0;
    f.cancelDone = 0;
    issueRead(handle, f);
}

int eFSRaw::readFile(int handle, void* dst, unsigned int n)
{
    ireadFile(handle, dst, n);
    isyncFile(handle);
    return int(n);
}

void eFSRaw::isyncFile(int handle)
{
    RawFile& f = fileOf(handle);
    if (f.cancelDone != 0)
    {
        // A cancellation started by ipollFile: let it finish, then read again.
        discRunCallbacks();
        f.cancelDone = 0;
        issueRead(handle, f);
    }
    for (;;)
    {
        while (f.readDone == 0 && f.reading)
        {
            pollDeviceStatus(true);
            // The drive answers ready only when no read is left under way; a
            // read that is still unaccounted for here was dropped.
            if (f.readDone == 0 && !discIsBusy(handle))
                break;
        }
        int state = f.readDone;
        if (state < 0)
        {
            f.readDone = 0;
            noteFailure(f);
            issueRead(handle, f);
            continue;
        }
        if (state == 0 && f.reading)
        {
            // Dropped (cancelled) without a result: issue it again.
            noteFailure(f);
            issueRead(handle, f);
            continue;
        }
        f.readDone = 0;
        f.reading = false;
        return;
    }
}

int eFSRaw::ipollFile(int handle)
{
    RawFile& f = fileOf(handle);
    if (f.readDone == 1)
    {
        f.readDone = 0;
        f.reading = false;
        return 0;
    }
    if (f.cancelDone == 1)
    {
        discRunCallbacks();
        return 1;
    }
    if (f.cancelDone == 2)
    {
        f.cancelDone = 0;
        f.readDone = 0;
        issueRead(handle, f);
        return 1;
    }
    if (!f.reading)
        return 0;
    pollDeviceStatus(false);
    if (f.readDone < 0)
    {
        f.readDone = 0;
        noteFailure(f);
        f.cancelDone = 1;
        discCancelAsync(handle, &cancelCallback, &f);
    }
    return 1;
}

void* eFSRaw::loadFile(const char* path, unsigned int& size, int extra)
{
    int h = openFile(path);
    RawFile& f = g_rawFiles.files[h];
    int64_t length = discSize(h);
    uint64_t spare = extra > 0 ? uint64_t(extra) : 0;
    uint64_t total = uint64_t(length) + spare;
    if (length < 0 || length > INT_MAX || total > uint64_t(INT_MAX) - 31)
    {
        closeFile(h);
        errorf("file '%s' failed to read", f.path);
    }
    void* buffer = allocBuffer(int(total));
    if (!buffer)
    {
        closeFile(h);
        errorf("file '%s' failed to read", f.path);
    }
    size = unsigned(length);
    if (length > 0)
        readFile(h, buffer, unsigned(length));
    if (spare)
        static_cast<unsigned char*>(buffer)[length] = 0;
    closeFile(h);
    return buffer;
}

int eFSRaw::fileExists(const char* path)
{
    return discExists(discPath(path).c_str()) ? 1 : 0;
}

void* eFSRaw::allocBuffer(int n)
{
    ensureHeaps();
    size_t size = n <= 0 ? 1 : size_t(n);
    size = (size + 31) & ~size_t(31);
    void* p = osAllocFromHeap(OS_HEAP_MEM2, size);
    if (!p)
        p = osAllocFromHeap(OS_HEAP_MEM1, size);
    return p;
}

void eFSRaw::freeBuffer(void* p)
{
    osFreeToHeap(p);
}

int eFSRaw::pollDeviceStatus(bool wait)
{
    bool shown = false;
    int kind = -1;
    int musicFlags = 0;
    for (;;)
    {
        checkRestartDemand();
        int status = discGetDriveStatus();
        if (status == DISC_STATUS_BUSY && _HomeMenuDvdStatus != 0)
            status = _HomeMenuDvdStatus;
        _HomeMenuDvdStatus = 0;

        int k = boxKindOf(status);
        if (k >= 0)
        {
            if (!shown)
            {
                musicFlags = musicMute();
                // The loading-screen thread must not draw while the box does.
                waitLoadingSema();
                shown = true;
            }
            errorBox(ErrorBoxEnum(k), 10, 1.0f, 240.0f);
            kind = k;
        }
        else if (status == DISC_STATUS_BUSY)
        {
            if (shown)
                errorBox(ErrorBoxEnum(kind), 10, 1.0f, 240.0f);
            else if (!wait)
                return 0;
        }
        if (status == DISC_STATUS_READY || status == DISC_STATUS_FATAL)
            break;
    }
    if (shown)
    {
        releaseLoadingSema();
        musicTurnOn(musicFlags);
        errorBoxDone();
    }
    return 0;
}

void updateHomeMenuDvdStatus()
{
    int status = discGetDriveStatus();
    switch (status)
    {
    case DISC_STATUS_NO_DISC:
    case DISC_STATUS_COVER_OPEN:
    case DISC_STATUS_WRONG_DISC:
    case DISC_STATUS_RETRY:
    case DISC_STATUS_FATAL:
        eFSRaw::_HomeMenuDvdStatus = status;
        break;
    case DISC_STATUS_READY:
        eFSRaw::_HomeMenuDvdStatus = 0;
        break;
    default:
        break;
    }
}

int eFSRaw::saveFile(const char*, const void*, int)
{
    return 1;
}

void eFSRaw::makePath(eString path)
{
    // Every folder along the path, the last one included; those that exist
    // already are kept.
    std::string p = path.c_str();
    for (size_t i = 1; i <= p.size(); ++i)
        if (i == p.size() || p[i] == '/')
        {
            const std::string dir = p.substr(0, i);
            if (!dir.empty() && dir != "/")
                mkdir(dir.c_str(), 0777);
        }
}

void eFSRaw::enableVerboseRemoteFiles()
{
    _Verbose = true;
}

void eFSRaw::enableVerboseLocalFiles()
{
    _Verbose = true;
}

void eFSRaw::setVerboseMinLimit(int) {}

void eFSRaw::enableCheckFileNames()
{
    _CheckFileNames = true;
}

void eFSRaw::setOpenContext(eString context)
{
    openContext() = context;
}

eString eFSRaw::getOpenContext()
{
    return openContext();
}

void eFSRaw::beginGroup(const char* name, const char*)
{
    eString text = eString("\n?beginGroup: ") + (name ? name : "");
    eFS::notifyFileOpen(text.c_str(), false);
}

void eFSRaw::endGroup()
{
    eFS::notifyFileOpen("?endGroup.\n", false);
}

void eFSRaw::startLang()
{
    eFS::notifyFileOpen("\n?startLang\n", false);
}

void eFSRaw::notifyFileOpen(const char*, bool) {}
