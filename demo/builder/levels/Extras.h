// The demo disc's extras level ("levels/extras"): the gallery under a hero
// whose info box shows a picture and an icon the script names, then a screen
// with a list the player scrolls with the arrows of a scroll control, beside
// a patch of sparkles from a particle asset.
#pragma once

class eDiscWriter;

// Writes the level (the gallery's scene under the level's name), its hero
// script and settings, the screen's layout, pictures and particle asset.
// The gallery must be on the disc already.
void buildExtrasLevel(eDiscWriter& disc);
