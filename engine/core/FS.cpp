// The file-system front end: every operation picks its back end in a fixed
// order (the package while a group is open, then an open group stream, then
// the disc), so that one loading code serves all three.
#include "engine/core/FS.h"

#include "engine/core/FSRaw.h"
#include "engine/core/FSRpk.h"
#include "engine/core/FSZstr.h"
#include "engine/core/Log.h"

#include <cstring>

bool eFS::_IsStreamMode = false;
// True from the start, so that loads during start-up are not reported as loads at run time.
bool eFS::_isLoading = true;

namespace {
inline bool streamOpen()
{
    // A handle of -1 means that no group stream is open, which _IsStreamMode alone does not tell.
    return eFS::_StreamHandle != -1;
}
} // namespace

void eFS::checkImproperLoadingInRuntime(const char* path, const char* verb)
{
    if (!_isLoading)
        cerrorf("%s file '%s' in RUNTIME.", verb, path);
}

// The back end is chosen anew at each call and is not kept in the handle, so a file has to be read
// and closed before its group ends or another begins.
int eFS::openFile(const char* path)
{
    checkImproperLoadingInRuntime(path, "Loading");
    if (eFSRpk::isActive())
        return eFSRpk::openFile(path);
    if (streamOpen())
        return streamOpenFile(path);
    return eFSRaw::openFile(path);
}

int eFS::fileSize(int handle)
{
    if (eFSRpk::isActive())
        return eFSRpk::fileSize(handle);
    // A stream has one current item, so the handle is not used here, nor in the stream's reads and
    // close.
    if (streamOpen())
        return streamFileSize();
    return eFSRaw::fileSize(handle);
}

int eFS::readFile(int handle, void* dst, unsigned int n)
{
    if (eFSRpk::isActive())
        return eFSRpk::readFile(handle, dst, n);
    if (streamOpen())
        return streamReadFile(dst, n);
    return eFSRaw::readFile(handle, dst, n);
}

void eFS::closeFile(int handle)
{
    if (eFSRpk::isActive())
        eFSRpk::closeFile(handle);
    else if (streamOpen())
        streamCloseFile();
    else
        eFSRaw::closeFile(handle);
}

void eFS::seekFile(int handle, unsigned int offset)
{
    if (eFSRpk::isActive())
        eFSRpk::seekFile(handle, offset);
    else if (streamOpen())
        errorf("seekFile() inside .pak or .pakz not supported.");
    else
        eFSRaw::seekFile(handle, offset);
}

int eFS::fileExists(const char* path)
{
    checkImproperLoadingInRuntime(path, "Accessing");
    if (eFSRpk::isActive())
        return eFSRpk::fileExists(path);
    if (streamOpen())
        return streamFileExists(path);
    const int exists = eFSRaw::fileExists(path);
    // A missing file is noted as well: the record holds the answer to the test, not just the files
    // that were found.
    if (!_IsStreamMode)
        recordExists(path, exists != 0);
    return exists;
}

void* eFS::loadFile(const char* path, unsigned int& size, int extra)
{
    checkImproperLoadingInRuntime(path, "Loading");
    // The disc back end has its own whole-file load; package and stream share the open, size, read
    // and close steps below.
    bool package = eFSRpk::isActive();
    if (!package && !streamOpen())
        return eFSRaw::loadFile(path, size, extra);

    int handle = package ? eFSRpk::openFile(path) : streamOpenFile(path);
    int length = fileSize(handle);
    // The size and its spare bytes are added without wrapping.
    uint64_t total = uint64_t(length < 0 ? 0 : length) + uint64_t(extra > 0 ? extra : 0);
    // The limit is 0x7FFFFFE0, a multiple of 32, so a total within it still fits an int when
    // rounded up to 32 bytes.
    void* buffer = total <= uint64_t(0x7FFFFFFF) - 31 ? allocBuffer(int(total)) : nullptr;
    if (length < 0 || !buffer)
        errorf("file '%s' failed to read", path);
    size = unsigned(length);
    if (readFile(handle, buffer, size) != length)
    {
        freeBuffer(buffer);
        errorf("file '%s' failed to read", path);
    }
    // With a length of 1000 and an extra of 1, the buffer has 1001 bytes, byte 1000 becomes 0 and
    // size stays 1000.
    if (extra > 0)
        static_cast<unsigned char*>(buffer)[size] = 0;
    closeFile(handle);
    return buffer;
}

// This and ipollFile go straight to the disc back end, so the handle must be one of its own, not
// one from the package or a stream.
void eFS::ireadFile(int handle, void* dst, unsigned int n)
{
    eFSRaw::ireadFile(handle, dst, n);
}

int eFS::ipollFile(int handle)
{
    return eFSRaw::ipollFile(handle);
}

void* eFS::allocBuffer(int size)
{
    return eFSRaw::allocBuffer(size);
}

void eFS::freeBuffer(void* p)
{
    eFSRaw::freeBuffer(p);
}

int eFS::saveFile(const char* path, const void* data, int size)
{
    return eFSRaw::saveFile(path, data, size);
}

void eFS::makePath(eString path)
{
    eFSRaw::makePath(path);
}

void eFS::beginGroup(const char* name, const char* lang, int)
{
    // A started package takes the group even in stream mode and ignores both names. The test is
    // isStarted because the package is active only while a group is open.
    if (eFSRpk::isStarted())
        eFSRpk::beginGroup();
    else if (!_IsStreamMode)
    {
        recordGroupBegin(name, lang);
        eFSRaw::beginGroup(name, lang);
    }
    else
        streamBegin(name, lang);
}

void eFS::startLang()
{
    // A package group has no separate language step. In stream mode without an open stream the
    // call does nothing, whereas endGroup reports an error.
    if (eFSRpk::isActive())
        return;
    if (!_IsStreamMode)
    {
        recordStartLang();
        eFSRaw::startLang();
    }
    else if (streamOpen())
        streamStartLang();
}

void eFS::endGroup()
{
    if (eFSRpk::isStarted())
        eFSRpk::endGroup();
    else if (!_IsStreamMode)
    {
        recordGroupEnd();
        eFSRaw::endGroup();
    }
    else if (!streamOpen())
        errorf("eFS::endGroup(): no stream to close.");
    else
        streamEnd();
}

void eFS::enableStreamMode()
{
    // This only sets the switch; the stream itself is opened by the next beginGroup, unless a
    // package has been started.
    _IsStreamMode = true;
}

void eFS::startRandomAccessPackage()
{
    eFSRpk::start();
}

void eFS::enableCheckFileNames()
{
    eFSRaw::enableCheckFileNames();
}

void eFS::setVerboseMinLimit(int bytes)
{
    eFSRaw::setVerboseMinLimit(bytes);
}

void eFS::enableVerboseRemoteFiles()
{
    eFSRaw::enableVerboseRemoteFiles();
}

void eFS::enableVerboseLocalFiles()
{
    eFSRaw::enableVerboseLocalFiles();
}

void eFS::setOpenContext(eString context)
{
    eFSRaw::setOpenContext(context);
}

eString eFS::getOpenContext()
{
    return eFSRaw::getOpenContext();
}

bool eFS::isInStreamMode()
{
    // Tells whether a stream is open, not whether the mode is on: between two groups in stream
    // mode the answer is false.
    return streamOpen();
}

void eFS::grabData(int, unsigned char*& data, unsigned int& size)
{
    if (!streamOpen())
        errorf("eFS::grabData(): no stream open.");
    streamGrabData(data, size);
}

bool eFS::startLoad()
{
    bool was = _isLoading;
    _isLoading = true;
    return was;
}

void eFS::endLoad()
{
    // There is no nesting count: an inner phase that calls this ends the outer one too, which the
    // flag returned by startLoad lets a caller notice.
    _isLoading = false;
}

bool eFS::isLoading()
{
    return _isLoading;
}

void eFS::notifyFileOpen(const char* path, bool opened)
{
    if (!_IsStreamMode)
    {
        // Only opens that succeeded go into the record, while the disc back end hears of failed
        // ones too.
        if (opened)
            recordOpen(path);
        eFSRaw::notifyFileOpen(path, opened);
    }
}

void eFS::shutdown()
{
    // All of this state is static and would otherwise carry over to the next use in the same
    // process.
    streamReset();
    recordReset();
    eFSRpk::shutdown();
    eFSZstr::shutdown();
    eFSZstr::setActive(false);
    eFSRaw::closeAll();
    _IsStreamMode = false;
    _isLoading = true;
    eFSRaw::_Verbose = false;
    eFSRaw::_HomeMenuDvdStatus = 0;
    setCommonPath("media/");
    setRemoteCommonPath("media/");
    setOpenContext(eString());
}
