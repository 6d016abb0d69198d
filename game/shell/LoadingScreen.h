// eLoadingScreen: the full-screen layout "ui\loadingScreen.exui" that covers
// the display while a level loads. Loading keeps the main thread from the
// frame loop for seconds, so between beginLoadingScreen and endLoadingThread
// a thread of its own redraws the layout every 7 ms, advances its effects
// and (when the controllers are live) watches the Home button. Outside
// loading the UI's per-frame drawing draws it (through eIDrawLoadingScreen),
// so scripts can fade it in before a level change and out afterwards.
//
// Threads: the loading thread owns the graphics processor from its start
// until it acknowledges the stop; it holds the loading semaphore for every
// frame it draws (clear to flip). The main thread draws nothing while it
// runs; work of the main thread that touches the graphics state during the
// load (texture uploads) takes the same semaphore (eLoadingGfxLock).
#pragma once

#include "engine/core/Object.h"
#include "engine/core/Platform.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/render/DrawProxy.h"
#include "engine/ui/LoadingScreenSeam.h"

#include <atomic>
#include <thread>

class eBitmap;
class eDrawProxy;
class eObserver;
class eOrtho2D;
class eUIAsset;
class eUIImage;

class eLoadingScreen : public eRefCounter, public eDrawProxyTarget, public eIDrawLoadingScreen
{
    E_TYPE(eLoadingScreen)
public:
    eLoadingScreen();
    ~eLoadingScreen() override;

    // Shows the screen for the named level and starts the loading thread;
    // the level number is not used.
    void beginLoadingScreen(const eString& levelName, int level);
    // Returns once the loading thread has stopped; the calling thread then
    // owns the graphics processor again.
    void endLoadingThread();
    // Asks the loading thread to stop without waiting for it. Asked while
    // the caller holds the loading semaphore, the thread draws no further
    // frame: what the caller did under the semaphore is the load's last
    // word, however the two threads' timing falls.
    void requestStop() { _killThread = true; }

    float startLoadingScreen() override;
    void endLoadingScreen() override;
    void drawLoadingScreen(eDrawContext* dc) override { draw(dc); }
    // Draws the layout unless it is fully transparent, then advances it.
    void draw(eDrawContext* dc) override;

    bool isLoading() const { return _isLoading; }
    // Frames the loading thread drew since the last beginLoadingScreen.
    int getThreadFrames() const { return _threadFrames.load(); }
    // Microseconds the loading thread spent drawing them (semaphore held).
    long long getThreadDrawMicros() const { return _threadDrawMicros.load(); }
    eUIAsset* getAsset() const { return _asset.get(); }
    // The intervals between the starts of the loading thread's last frames
    // (microseconds, oldest first; at most MAX_INTERVALS). Read after
    // endLoadingThread.
    enum
    {
        MAX_INTERVALS = 1024
    };
    int getIntervals(long long* out, int max) const;

    // The loading thread's start; raises std::system_error when the host
    // cannot start one.
    virtual std::thread startThread();
    static void staticThreadProc(void* screen);

    eRef<eUIAsset> _asset;
    eRef<eObserver> _observer;
    eRef<eDrawProxy> _drawProxy;
    eRef<eOrtho2D> _orthoNode;
    bool _hidePending = false;
    bool _firstShow = true;
    eDeltaTimer _deltaTimer;
    eRef<eBitmap> _levelBitmap;
    eRef<eBitmap> _logoBitmap;
    eRef<eBitmap> _textBitmap;
    eRef<eUIImage> _logoImage;
    eRef<eUIImage> _textImage;
    eRef<eUIImage> _levelImage;
    eString _hideEffectName;
    bool _isLoading = false;

private:
    void loadMedia();
    void threadLoop();

    std::thread _thread;
    // Set by the main thread to ask the loading thread to stop; cleared by
    // the loading thread as its last act.
    std::atomic<bool> _killThread{false};
    std::atomic<int> _threadFrames{0};
    std::atomic<long long> _threadDrawMicros{0};
    long long _intervals[MAX_INTERVALS] = {};
    int _intervalCount = 0; // written by the loading thread only
    // The loading thread reads the controllers only when they are live:
    // a headless run's input script stays the main thread's.
    bool _readInput = false;
};

// Held by the main thread around work that touches the graphics state
// (texture uploads) while a loading thread may be drawing: takes the
// loading semaphore then, nothing otherwise.
class eLoadingGfxLock
{
public:
    explicit eLoadingGfxLock(const eLoadingScreen* screen);
    ~eLoadingGfxLock();
    eLoadingGfxLock(const eLoadingGfxLock&) = delete;
    eLoadingGfxLock& operator=(const eLoadingGfxLock&) = delete;

    // How long the main thread kept the loading thread from drawing since
    // the last reset (microseconds): the longest unbroken hold and all holds
    // together. Main thread only; the load's statistics ("-ms") print them.
    static long long longestHoldMicros();
    static long long heldMicros();
    static void resetHoldTimes();

private:
    bool held;
};

extern unsigned int eLoadingScreen_ClassID;
