// The demo disc's effects level ("levels/effects"), a level of its own so
// that the other levels' frames stay as they are: a small square under a
// dusk sky with four particle effects written through the engine's own
// archive writer: a looping fountain of soft drops (point kind) beside a
// spinner, a sphere of slow motes, a line of sparks whose pictures come from
// an image list, and a one-shot burst (rectangle kind) that the spinner
// plays each time it enters its fast phase, with a crackle. On its second
// fast phase the spinner's script fades the screen to black and back through
// the screen fader.
#pragma once

class eDiscWriter;

// Writes the level's scene, its settings, the spark pictures and their image
// list, the crackle and the spinner's script.
void buildEffectsLevel(eDiscWriter& disc);
