/*
 * Holds the process-wide state of the fuzz targets, namely the fatal handler, the scratch folder
 * and the disc root, and the pair that loads a counted root and later gives it up.
 */
#include "FuzzSupport.h"

#include "engine/core/Archive.h"
#include "engine/core/Log.h"
#include "root/Services.h"
#include "engine/core/Object.h"
#include "engine/core/RingRelease.h"
#include "platform/disc/disc.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {
[[noreturn]] void throwingHandler(const char* message)
{
    // The throw unwinds to the catch in fuzzRun, so objects local to the abandoned input are still
    // destroyed.
    throw eFuzzFatal{message};
}
} // namespace

void fuzzInstallFatalHandler()
{
    registerEngineServices();
    if (getFatalHandler() != &throwingHandler)
        setFatalHandler(&throwingHandler);
}

const std::string& fuzzScratchDir()
{
    static std::string dir = [] {
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/engine-fuzz-XXXXXX";
        // mkdtemp replaces the six X characters in place, so pattern holds the real folder name
        // afterwards.
        if (!mkdtemp(pattern.data()))
            std::abort();
        return pattern;
    }();
    return dir;
}

const std::string& fuzzDiscMedia()
{
    static std::string media = [] {
        const std::string& root = fuzzScratchDir();
        mkdir((root + "/media").c_str(), 0755);
        discSetRoot(root.c_str());
        return root + "/media";
    }();
    return media;
}

void fuzzWriteFile(const std::string& path, const void* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    // An empty input still creates or truncates the file, and data is not touched.
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
}

eRefCounter* fuzzLoadCountedRoot(const uint8_t* data, size_t size)
{
    eArchive ar;
    eObject* o = ar.loadFromMemory(data, size, 0, 177, "fuzz.ar");
    eRefCounter* rc = dynamic_cast<eRefCounter*>(o);
    if (o && !rc)
        delete o;
    if (rc)
        rc->addRef();
    return rc;
}

void fuzzReleaseGraph(eRefCounter* root)
{
    if (!root)
        return;
    // The walk changes nothing before it has finished.
    bool done = false;
    // fuzzRun swallows the fatal throw, so done staying false is the only sign that the walk
    // stopped; the root then loses just one reference.
    fuzzRun([&] {
        eReleaseGraph(root);
        done = true;
    });
    if (!done)
        root->release();
}
