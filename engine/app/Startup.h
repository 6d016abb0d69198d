// Start-up and the main loop.
//
// The program comes up in one fixed order, each stage in its own named
// memory-tracker scope: video and the graphics processor, the program image
// and the loading semaphore, the sound device, the Home Button icon, the
// remotes, reset and power, the default graphics state, bloom and skinning,
// the enumeration descriptors, the memory card, the shader factory, the
// engine's class registrations, the draw context, the language, the
// application (create), then the options file, the screen shape, the options,
// the application's init, the input manager and the Home Button menu. Then
// the frame loop runs until gleClose clears the run flag.
#pragma once

#include "engine/render/Ortho.h" // ORTHO_W, ORTHO_H

#include <cstdint>

class eApplication;

// Makes the application object (the game's create()).
typedef eApplication* (*eCreateApplicationFn)();

// The whole program: start-up, the loop, the exit. Returns the exit status.
int engineMain(int argc, char** argv, eCreateApplicationFn create);

// The three parts of engineMain, for hosts and tests that drive them.
eApplication* engineStartup(int& argc, char**& argv, eCreateApplicationFn create);
// One pass of the frame loop; false once the run flag is cleared.
bool engineFrame(eApplication* app);
void engineExit(eApplication* app);

// The options that configure the host itself rather than the game: the disc
// folder, the video output and its shots, the pacing, the console settings,
// the input script and a frame limit. They are taken from the command line
// before anything starts; true when arg was one of them. A malformed one is
// a fatal error.
bool engineHostOption(const char* arg);
// The key map from -keymap= or the default keys.ini (a missing default is
// no fault).
void loadKeymap();
// After the host options: the key map, and with -window the window, the live
// remotes (unless an input script plays) and the sound device (unless
// -noaudio); then the test tone when asked for. A window that cannot open is
// a fatal error; a sound device that will not open is warned about.
void startHostDevices();
// Stop after this many frames (0: run until the game closes itself).
void engineSetFrameLimit(uint32_t frames);
// True once the run is to end: the game closed, or the frames counted so far
// reached the frame limit (which closes it). A loop that presents frames of
// its own inside one pass of the frame loop (the start-up pictures) stops on
// it, so that -frames=N bounds a run whatever it shows.
bool engineRunEnding();

// The frame loop and the display shape. It lives as long as the program:
// start-up sets the shape, and every frame of the loop advances the rest.
struct StartupState
{
    // Run flag, previous time stamp and the frame count of the loop.
    unsigned char doLoop = 1;
    uint64_t prevTicks = 0;
    uint32_t frameIndex = 0;

    // The display shape and the virtual 2-D screen.
    int aspectRatioX = 4;
    int aspectRatioY = 3;
    float aspectRatio = 4.0f / 3.0f;
};
extern StartupState g_startup;
void setAspectRatio(int w, int h);

// Replaces the desktop window options by "-fluffy"; the list keeps its length.
void eatSomeWindowsSpecificOptions(int argc, char** argv);

// The language of the console settings, as a two-letter code, to theLang.
void configureLanguage();

// The remote library's allocator (MEM1-first heap).
void* padMemAllocFunc(uint32_t size);
int padMemFreeFunc(void* p);

// The host's network driver: UDP sockets (engine/app/NetDrv.h).
class eNetDrv;
eNetDrv* createNetDrv();

// Profiling markers; nothing here.
void beginDrawEvent();
void endDrawEvent();
void beginUpdateEvent();
void endUpdateEvent();
void beginBloomEvent();
void endBloomEvent();
