// What the application asks of the scene graph: the hooks of eApplication
// filled with the scene's and the players' operations. The game calls both
// at start-up.
#pragma once

// Makes the application create, load, update, restart and clear the screen
// with scenes.
void eScene_registerWithApplication();

// Makes the application draw its scene through the player viewports, make
// its free observer ("$observer", attached to the scene, perspective with
// the range 16 to 220000, looking down from behind the origin) and cut it to
// the scene's "defaultCamera..." camera node when one exists; the debug
// shapes follow the frames.
void eMPGame_registerWithApplication();
