// Shared by the fuzz targets: a fatal report is a normal outcome of hostile
// input, so the fatal handler throws and fuzzRun catches it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct eFuzzFatal
{
    std::string message;
};

// Wires the engine (registerEngineServices) and installs the throwing fatal
// handler (done once, before the first input).
void fuzzInstallFatalHandler();

// Runs one input through fn; a fatal report ends it quietly.
template <class F>
void fuzzRun(F fn)
{
    fuzzInstallFatalHandler();
    try
    {
        fn();
    }
    catch (const eFuzzFatal&)
    {
    }
}

// The rig a target builds on its first input and keeps for the rest; a
// fatal report while it is built leaves none, and the input is skipped.
template <class Rig>
Rig* fuzzRigOnce()
{
    static Rig* rig = nullptr;
    fuzzRun([&] {
        if (!rig)
            rig = new Rig();
    });
    return rig;
}

class eRefCounter;
// Gives up one reference to a loaded root together with the rings of counted
// references below it that nothing else holds (archives bring cycles back).
// A graph whose walk stops with a fatal report is released plainly.
void fuzzReleaseGraph(eRefCounter* root);
// Holds a loaded root and releases it with its rings however the work on it
// ends.
struct FuzzGraphHold
{
    eRefCounter* root;
    ~FuzzGraphHold() { fuzzReleaseGraph(root); }
};
// Loads an archive image (versions 0 to 177) whose root is counted, with one
// reference for the caller; null when the image holds none (a root without a
// count is deleted).
eRefCounter* fuzzLoadCountedRoot(const uint8_t* data, size_t size);

// A fresh folder for the target's files, made once per process.
const std::string& fuzzScratchDir();
// The scratch folder made the disc, with its media folder; the media folder's path.
const std::string& fuzzDiscMedia();
// Writes bytes to a host file.
void fuzzWriteFile(const std::string& path, const void* data, size_t size);
