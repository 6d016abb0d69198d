// The demo disc's screen-effects level ("levels/screenfx"), a level of its
// own so that the other levels' frames stay as they are: a small farmyard
// whose lights follow the time of day. A sun and three ambient lights carry
// multiplier curves over one day of 1000 frames (night at 0 and 1000, dawn
// at 250, midday at 500); the level's script runs the day-time light
// control over them, one day lasting four seconds of play. After the first
// day a show plays the screen effects: a full-screen image list fades in and
// out, an effect scene of its own (under "fx/screenfx/") turns in the middle
// of the screen, and a flag post shows each player the flag of its side; the
// show's tuning overrides the fog colour and keeps a specular light on the
// viewer's side.
#pragma once

class eDiscWriter;

// Writes the level's scene, its settings, the level's scripts and the
// show's image list and effect scene.
void buildScreenFxLevel(eDiscWriter& disc);
