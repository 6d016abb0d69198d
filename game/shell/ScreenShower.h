// eScreenShower: shows one full-screen picture at a time: a fade in from a
// colour, a hold, a fade out to a colour, and a skip by a button press once
// a minimum time has passed. The shower draws and presents its own frames,
// keeps the streamed music fed and serves the Home button. A picture shows
// a frame at a time (beginPicture, then stepPicture once a frame of the main
// loop: the boot sequence), or all its frames in one call, each counted as a
// frame of the run (showFullscreenBitmap: the scripts' full-screen logo).
//
// The skip timer belongs to the caller and is shared by every picture of
// one sequence: it holds NO_SKIP until a skip is asked for, then counts the
// 0.5-second skip fade down; once below 0 every later picture of the
// sequence returns at once. The clock and the skip button can be replaced
// (tests run the shower on a made-up clock and pad).
#pragma once

#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

class eBitmap;
class eDrawContext;
class eMaterial;
struct eColor4ub;

class eScreenShower
{
public:
    // The float with the bits 0x7F7D87D7: no skip asked for yet.
    static constexpr float NO_SKIP = 3.37e38f;
    static constexpr float SKIP_FADE = 0.5f;
    // The input manager's button held while any remote button but Home is.
    static constexpr int ANY_BUTTON = 11;

    // What one presented frame showed (for an observer of the frames).
    struct Frame
    {
        float t;            // seconds the picture had shown when drawn
        float overlayAlpha; // the fade's cover: 0 the picture, 1 the colour
        ePoint3 colour;     // the colour faded from or to
        float skipAlpha;    // the skip fade's cover
        float uFrom, uTo;   // the picture's horizontal window
        bool fadeOutPhase;  // the fade-out overlay (not the fade-in one)
    };

    eScreenShower();
    ~eScreenShower();
    eScreenShower(const eScreenShower&) = delete;
    eScreenShower& operator=(const eScreenShower&) = delete;

    static eRef<eBitmap> loadImage(const eString& path);
    // Sets every pixel of the rectangle, both bounds included, to the
    // colour; the rectangle is clipped to the bitmap, so a smaller picture
    // than the caller expects is never written past.
    static void fillRect(eBitmap* bitmap, int x0, int y0, int x1, int y1, eColor4ub colour);
    // Shows one picture; true when it was skipped (now or earlier in the
    // sequence of this timer) or cut short because the run is ending (the
    // game closed or its frame limit reached), false when it ran to its end. Times in
    // seconds; the overlays may be null.
    bool showFullscreenBitmap(float& skipTimer, eBitmap* picture, float fadeIn, float hold, float fadeOut,
                              float skipAfter, bool keepAspect, eBitmap* fadeInOverlay, eBitmap* fadeOutOverlay);
    // The same picture a frame at a time: beginPicture takes it (the timer
    // must live until it is over), and each stepPicture finishes the frame
    // drawn last (the skip button, the time it took) and draws and presents
    // the next. stepPicture answers false, drawing nothing, once the picture
    // is over; pictureSkipped then tells what showFullscreenBitmap answers.
    // The caller counts the frames.
    void beginPicture(float& skipTimer, eBitmap* picture, float fadeIn, float hold, float fadeOut, float skipAfter,
                      bool keepAspect, eBitmap* fadeInOverlay, eBitmap* fadeOutOverlay);
    bool stepPicture();
    bool pictureSkipped() const { return showing.skipped; }
    // Draws and presents one frame.
    void tickLoadingScreen(eMaterial* picture, eMaterial* overlay, float overlayAlpha, const ePoint3& colour,
                           bool keepAspect, float skipAlpha);
    // One full-screen quad of the material (none: the plain colour).
    void drawScreen(eDrawContext* dc, eMaterial* material, bool keepAspect);
    // The horizontal texture window of a keepAspect picture w x h: the
    // picture fills the screen height, centred.
    static void aspectWindow(int w, int h, float& uFrom, float& uTo);

    ePoint3 _fadeInColor = ePoint3(0.0f, 0.0f, 0.0f);
    ePoint3 _fadeOutColor = ePoint3(0.0f, 0.0f, 0.0f);
    bool _carryColor = false;

    // The seconds the frame took, given its start (the host clock's ticks);
    // null: the host's clock, which a headless run advances per retrace.
    float (*_frameSeconds)(void* user, unsigned long long frameStart) = nullptr;
    // True while the skip button is held, after the controllers were read;
    // null: the input manager's ANY_BUTTON.
    bool (*_skipHeld)(void* user) = nullptr;
    // Told of every frame presented; may be null.
    void (*_frameShown)(void* user, const Frame& frame) = nullptr;
    void* _user = nullptr;

    // The streamed music's step, run every frame the shower draws; the
    // sound system installs it.
    static void (*_UpdateMusic)();

private:
    // The picture being shown a frame at a time, and where it is.
    struct Showing
    {
        bool active = false, drawn = false, skipped = false, wasUp = false;
        float* skipTimer = nullptr;
        float fadeIn = 0.0f, hold = 0.0f, fadeOut = 0.0f, skipAfter = 0.0f;
        bool keepAspect = false;
        eRef<eMaterial> picture, in, out;
        float t = 0.0f;           // seconds shown
        float overlayAlpha = 0.0f; // of the frame drawn last
        unsigned long long frameStart = 0;
    };
    void endPicture(bool skipped);

    Frame current{};
    Showing showing;
    eRef<eMaterial> plain; // the plain quad's material, made when first drawn
};
