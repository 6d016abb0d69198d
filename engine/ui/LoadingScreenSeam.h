// The loading screen as the UI sees it: the one object that covers the
// display while a level loads. The game shell makes it and registers it with
// the UI drawer (theUIDrawer.setIDrawLoadingScreen); the drawer's per-frame
// drawing calls drawLoadingScreen after its own screens, and the scripts'
// "startLoadingScreen" and "endLoadingScreen" reach it through the same
// interface.
#pragma once

class eDrawContext;

class eIDrawLoadingScreen
{
public:
    virtual ~eIDrawLoadingScreen() = default;
    virtual void drawLoadingScreen(eDrawContext* dc) = 0;
    // Fades the screen in; answers the frames that takes.
    virtual float startLoadingScreen() = 0;
    // Starts the fade-out.
    virtual void endLoadingScreen() = 0;
};
