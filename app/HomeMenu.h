// The Home Button menu's entry points used by start-up, the frame loop and the
// input manager.
//
// The menu itself (its layout, sounds, choices and the "not available" icon)
// comes with the Home Button menu; until then these keep only the state the
// frame loop and the input manager depend on: whether the menu is shown,
// whether HOME asked for it, and the disable counter. While the menu is
// never shown, the frame loop always runs the game's tick.
#pragma once

struct padSample;

// Start-up: the icon's texture, then the menu's resources.
void initHomeButtonIcon();
void initHomeButton();
// Exit: frees what initHomeButton loaded.
void shutdownHomeMenu();

bool isHomeMenuActive();
void disableHomeMenu();
void enableHomeMenu();
int getHomeMenuDisableCount();

// The samples of one channel as the input manager read them (null: no Remote
// on that channel). A newly pressed HOME while the menu is closed asks for it.
void setHomeMenuControlerData(int channel, const padSample* samples);
bool isHomeMenuRequested();

// Once a frame: opens the menu when it was asked for.
void maybeBeginHomeMenu();
void beginHomeMenu();
// Runs the open menu for one frame.
void updateHomeMenu();
