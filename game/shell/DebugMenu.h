// eDebugMenu: the game application's development aids. After a load test it
// prints a frame-time summary; with debug key 42 switched on, a level reload
// keeps the free camera where it was; "-debugfont" draws a panel of every
// glyph of the game font (listing the codes on the console once); and while
// the show-hero-position cheat is on, the hero's position is drawn.
// dumpInstanceCounts lists the live objects of the main engine classes.
#pragma once

#include "engine/core/Point.h"

class Actor;
class eDrawContext;
class eObserver;

class eDebugMenu
{
public:
    enum
    {
        KEY_KEEP_CAMERA = 42
    };

    eDebugMenu() = default;

    void updateStats(eDrawContext* dc, float fps, bool, const char* levelName);
    // The frame's timings as shares of one frame at the desired rate.
    void printFpsInfo(const char* label, float averageFps);
    void saveDebugCameraPosition(eObserver* observer);
    void restoreDebugCameraPosition(eObserver* observer);
    void drawAllFonts(eDrawContext* dc);
    void showHeroPos(eDrawContext* dc, Actor* hero, const char* label);
    void postLoadLevel(eDrawContext*) {}

    bool _cameraSaved = false;
    ePoint3 _savedPos = ePoint3(0.0f);
    ePoint3 _savedDir = ePoint3(0.0f);
    float _savedFov = 0.0f;
    bool _drawFonts = false;
    bool _fontsListed = false; // the console listing is written once
};

void dumpInstanceCounts();
