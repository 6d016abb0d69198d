// The demo disc's trails level ("levels/trails"), a level of its own so that
// the other levels' frames stay as they are, at the scale of centimetres
// the trail effects are tuned for: a spinner whose bar leaves fading ghost
// copies behind it, and which, each time it speeds up, rings the bell
// beside it, sending sparks on swirling curves from the bell into the hero;
// a bolt shot across the square again and again, with a short glowing trail;
// and a tower far behind that the camera never comes near enough to show.
#pragma once

class eDiscWriter;

// Writes the level's scene and settings, the sparks' effect, the trail's
// texture and the scripts of the spinner, the bolt, the tower and the hero.
void buildTrailsLevel(eDiscWriter& disc);
