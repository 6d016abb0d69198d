// The demo disc's riding level ("levels/riding"): a grass slope rising
// along -y with a course spline "spline" up it and two placed cameras, one
// beside the slope and one behind the start. Its hero is a horse of the
// builder's own: a skinned quadruped with the bones the riding gadget looks
// up (the hoof ends, "tail01" on a tail chain under "tail", the spine, neck,
// hips and shoulders, a forelock "Bone01" to "Bone11") and the clips stand,
// walk, trot, canter, gallop and jump. Its rider is an actor of its own, the
// horse's child (a head node "E_B_head"), linked to the saddle's "+zun"; the
// tail and the forelock move by their own physics. The horse's script
// attaches the ridden-horse gadget, which stands it fitted to the slope,
// cuts to the side camera and, a second later, blends to the one behind.
// The riding levels' hero scripts share their parts under
// demo/media/parts/riding (the horse, its rider, the paces, the jump).
#pragma once

#include "engine/core/Ref.h"

class eCamera;
class eGroup;
class ePoint3;
class eScene;
class eDiscWriter;

// Writes the level's scene, settings and hero script, and the horse's base,
// clips and clip list.
void buildRidingLevel(eDiscWriter& disc);

// The level's disk name.
extern const char* const kRidingLevel;

// The level's scene, for levels built on it.
eRef<eScene> makeRidingScene();
// The slope's height at y.
float ridingGroundZ(float y);

