// The Home Button menu: HOME on a Remote opens it over the game, which stays
// frozen while it is shown (the frame loop then only reads the controllers
// and runs the menu). On the host it is a small menu of our own, drawn with
// the global fonts: return to the game, reset, or quit to the system menu
// (UP and DOWN choose, A takes the choice, B or HOME return). Where the menu
// must not open (loading, message boxes, start-up screens), a disable counter
// blocks it and a small "not available" icon is shown for a second and a
// half instead.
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
// Opens the menu, or shows the unavailable icon while the menu is disabled.
void beginHomeMenu();
// Runs the open menu for one frame (nothing while it is closed).
void updateHomeMenu();

// Whether the unavailable icon may be drawn at all; when it may, requests
// within `delay` seconds of this permission are dropped.
void canDrawHomeIcon(bool can, float delay);
// Draws the unavailable icon, 50 x 50 at (x, y), while it is up; the modal
// loops call it once a frame.
void showHomeBtnIcon(float x, float y);
// The icon's opacity t seconds after it was asked for: in over 0.25 s, out
// between 1.25 s and 1.5 s.
float calcFadeVal(float t);
bool isHomeIconVisible();
int SoundCallback(int, int);

// The menu pauses a playing movie with bit 2 (the game's own menu uses bit
// 1). Nothing here plays movies, so only the trace line is written.
void mpegPlaybackPause(unsigned int bits);
void mpegPlaybackResume(unsigned int bits);
bool mpegIsPlaying();

// The entries of the host's menu, in screen order, and the choice numbers
// they stand for (0 close, 1 the system menu, 2 reset).
enum
{
    HOME_MENU_ENTRIES = 3
};
int getHomeMenuCursor();

// Start-up: the system message boxes draw through the frame glue, the
// controllers and this menu, the drive's wait shows them and serves the
// reset and power buttons, and model insets reach the frame glue.
void installSystemScreens();
