// eFSRaw: the lowest file layer. Opens, reads and closes files of the game
// disc, loads whole files, hands out the 32-byte aligned file buffers, and
// watches the drive: while it reports a problem (cover open, no disc, wrong
// disc, unreadable disc, fatal error) the system message box is shown with the
// music muted and the loading-screen thread held off, until it recovers.
//
// Paths are normalised in lower case and opened below the common path. Every
// read transfers whole 32-byte units on the drive: the file position advances
// by the requested length rounded up to 32, as it always has; the caller's
// buffer receives exactly the requested bytes.
//
// Each open file has its own record and handle. All members are static.
#pragma once

#include "engine/core/String.h"

#include <cstdint>

class eFSRaw
{
public:
    static int openFile(const char* path, bool unused);
    static int openFile(const char* path);
    static int fileSize(int handle);
    static void closeFile(int handle);
    static void seekFile(int handle, unsigned int offset);
    // The position of the next read (-1 as unsigned when the file is closed).
    static unsigned int tellFile(int handle);
    // Reads at the position and waits; returns n.
    static int readFile(int handle, void* dst, unsigned int n);
    // Starts the same read without waiting.
    static void ireadFile(int handle, void* dst, unsigned int n);
    // Waits until the started read has finished, issuing it again while it
    // fails.
    static void isyncFile(int handle);
    // 0 when the started read has finished, 1 while it is under way.
    static int ipollFile(int handle);
    static void* loadFile(const char* path, unsigned int& size, int extra);
    static int fileExists(const char* path);
    // n bytes (0 counts as 1) rounded up to 32, 32-byte aligned; null when no
    // heap can hold them.
    static void* allocBuffer(int n);
    static void freeBuffer(void* p);
    // Watches the drive until it is ready (or, unless asked to wait, only
    // while it reports a problem). Returns 0.
    static int pollDeviceStatus(bool wait);

    static int saveFile(const char* path, const void* data, int size);
    static void makePath(eString path);
    static void enableVerboseRemoteFiles();
    static void enableVerboseLocalFiles();
    static void setVerboseMinLimit(int bytes);
    static void enableCheckFileNames();
    static void setOpenContext(eString context);
    static eString getOpenContext();
    static void beginGroup(const char* name, const char* lang);
    static void endGroup();
    static void startLang();
    static void notifyFileOpen(const char* path, bool opened);

    // Closes every open file (reads under way finish first).
    static void closeAll();
    // The disc path of a request: the common path and the lower-case
    // normalised path, with "/" separators.
    static eString discPath(const char* path);

    // A read that keeps failing is given up after this many attempts.
    enum
    {
        MAX_READ_ATTEMPTS = 16
    };

    static bool _Verbose;
    static bool _CheckFileNames;
    static int _HomeMenuDvdStatus;
};

// Notes the drive status while the Home Button menu is open; the main loop
// calls it once a frame then.
void updateHomeMenuDvdStatus();
