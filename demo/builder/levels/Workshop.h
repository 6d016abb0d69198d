// The demo disc's workshop ("levels/workshop", started by its folder): the
// riding level's slope with the horse standing, and before it, all made
// here: four lanterns the pointer sweeps (three marked selectable, which show
// a highlight while selected, and one not; A held on one lights it), a bird
// linked to the horse's head that flies off to a perch at frame 300, a
// weather-vane arrow that copies the bird's placement (skinned to its bone,
// so that it is drawn where the bone's world placement is), a banner and a
// row of reeds swaying in the wind, an owl (a model of the builder's own with
// an idle and a blink clip) whose lids blink on an extra track, the horse's
// hoof strike raising a frame event that plays a step, its foreleg pawing on
// an extra track, and a clock ticking every 30 animation frames.
#pragma once

class eDiscWriter;

// Writes the level's scene, settings, scripts, step sample and the owl's
// model and clips; the horse's and the rider's files are the riding level's.
void buildWorkshopLevel(eDiscWriter& disc);
