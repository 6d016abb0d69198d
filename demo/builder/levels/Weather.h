// The demo disc's weather level ("levels/weather"), a level of its own so
// that the other levels' frames stay as they are: a wide meadow at the
// game's own scale (units of a centimetre) under a grey sky colour, with a
// snow field and a rain field round the camera. The rain plays its looping
// sound on the scene's ambient emitter.
#pragma once

class eDiscWriter;

// Writes the level's scene, its settings, the flake and drop pictures and
// the rain's loop.
void buildWeatherLevel(eDiscWriter& disc);
