// The loading screen as the UI sees it: the one object that covers the
// display while a level loads. The game shell makes it and registers it
// here; the UI's per-frame drawing calls drawLoadingScreen after its own
// screens, and the scripts' "startLoadingScreen" and "endLoadingScreen"
// reach it through the same interface. Outside loading nothing else draws
// it.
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

// The registered loading screen (null: none). The UI drawer reads it once a
// frame; the screen sets and clears it itself.
void setIDrawLoadingScreen(eIDrawLoadingScreen* screen);
eIDrawLoadingScreen* getIDrawLoadingScreen();
