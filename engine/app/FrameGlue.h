// The frame and window glue: the small set of platform functions through which
// the engine begins and ends frames, sets up projections, controls depth and
// asks for the window's size. Debug drawing and text calls exist so that
// engine code can call them everywhere; on this platform they draw nothing.
#pragma once

#include "engine/core/Matrix.h"

class ePoint3;
class eFloatValue;
class eFSMeshFX;

// Begins a frame: clears with the colour when it changed since the last
// clear, starts rendering.
void gleClear3f(float r, float g, float b);
// Ends the frame and shows it, then serves a pending reset or power demand.
void gleFlip();
void gleFlipNoResetCheck();
// The next frame does not count a long pause.
void gleRestartTime();
// The main loop ends after the current frame.
void gleClose();

int gleWindowWidth();
int gleWindowHeight();
void gleSetWindowSize(int w, int h);
float gleWindowAspect();

// Projections, loaded into the graphics processor and returned in the
// engine's column-major form.
eMatrix4 gleSetupPerspProjection(float fovY, float aspect, float n, float f);
eMatrix4 gleSetupOrthoProjection(float top, float bottom, float left, float right, float n, float f);

// Clears only the depth buffer.
void gleClearDepthBuffer();
// Sets the depth compare function; returns the previous one.
unsigned int gleGetSetDepthFunc(unsigned int func);

// The full-screen glow's strength and the shown full-screen mesh effect (null:
// none). Nothing draws them on this platform; the last of each is kept so
// that callers can be checked.
void gleSetFSGlowFilterCtrl(eFloatValue* strength);
eFloatValue* gleGetFSGlowFilterCtrl();
// The motion blur's opacity, kept the same way (null: none).
void gleSetFSMBAlphaCtrl(eFloatValue* alpha);
eFloatValue* gleGetFSMBAlphaCtrl();
void gleSetCurrentFSMeshFX(eFSMeshFX* fx);
eFSMeshFX* gleGetCurrentFSMeshFX();

// A line of debug text (the debug toggles' readouts): on this host it goes
// to the log, one line a call.
void glePrintf(const char* format, ...);

// Nothing on this platform.
void gleShowWindow();
void gleSetContinuousRedisplay(bool);
void enablePrjTexGen();
void disablePrjTexGen();
void gleText(float x, float y, const char* text);
void gleSetTextAlignment(int);
void gleSetTextBackground(bool);
void gleSetTextColor3fv(const float*);
void gleSetTextColor3f(float, float, float);
void gleSetTextDefaultColor();
void gleBox(const ePoint3&, const ePoint3&);
void gleArrow(const ePoint3&, const ePoint3&);
void gleLine(const ePoint3&, const ePoint3&);
void gleMaybeResetLostDevice();

// What the frame glue remembers between frames. It lives as long as the
// program; each clear and each projection overwrites it.
struct FrameGlueState
{
    // The colour of the last clear (r, g, b, a).
    unsigned char prevBGColor[4] = {0, 0, 0, 0};
    unsigned char printStats = 0;
    // The last projection given to the graphics processor (row-major 4x4).
    float projection[4][4] = {};
    // The player's horizontal and vertical screen offsets (the options
    // screen sets them; they travel with the save game).
    int ___xofs = 0;
    int ___yofs = 0;
};
extern FrameGlueState g_frameGlue;
