// The system message box: the drive's error texts (and a loading text) shown
// full-screen in white on black, in the console's language, for a number of
// frames. It keeps the controllers and the Home Button icon alive while it is
// up, and works before any level or screen exists: it needs only the global
// fonts and the draw context.
#pragma once

#include "engine/core/DiscHooks.h"
#include "engine/core/String.h"

class eDrawContext;
class eFont;

// Shows the text of a code for that many frames; code 5 uses the loading
// layout. The drive's wait reaches it through errorBox (engine/core/DiscHooks.h)
// once the application has installed it there, with 10 frames, alpha 1 and
// y 240.
void errorBoxOfCode(ErrorBoxEnum code, int frames, float alpha, float y);
// Shows a text for that many frames and returns. With frames above 1 every
// frame is shown; with 1 the caller shows it.
void errorBox(const eStringW& text, int frames, float alpha, float y, bool loading);
eStringW getErrorMessage(ErrorBoxEnum code);
// The language number of the current language code: "de" 2, "fr" 1, "es" 4,
// "it" 3, "nl" 5, "dk" 6, "fi" 7, "se" 8, "no" 9, any other 0.
int findLangID();
// Draws a text broken into at most 20 lines, centred, about the height y.
void drawText(eDrawContext* dc, eFont* font, eStringW text, float alpha, float y);

// The message boxes' state for the whole run.
struct MessageBoxState
{
    // Frames that message boxes still draw without their text: the first
    // two of the run.
    int blankFrames = 2;
};
extern MessageBoxState g_messageBox;

// What the message box needs of the application layer, installed by it at
// start-up. Each may be unset; its step then does nothing.
struct eMessageBoxHooks
{
    void (*beginFrame)(float r, float g, float b); // clears and begins a frame
    void (*showFrame)();                           // shows it (and serves reset and power)
    void (*readControllers)();
    void (*maybeBeginHomeMenu)();
    void (*showHomeIcon)(float x, float y);
    void (*disableHomeMenu)();
    void (*enableHomeMenu)();
    void (*stopRumble)();
    void (*returnToMenu)(); // the console's menu, when there are no fonts
};
extern eMessageBoxHooks _MessageBoxHooks;
