// The demo disc's riding level ("levels/riding"): a grass slope rising
// along -y with a course spline "spline" up it and two placed cameras, one
// beside the slope and one behind the start. Its hero is a horse of the
// builder's own: a skinned quadruped with the bones the riding gadget looks
// up (the hoof ends, "tail01" on a tail chain under "tail", the spine, neck,
// hips and shoulders, a forelock "Bone01" to "Bone11") and the clips stand,
// walk, trot, canter, gallop and jump. Its rider is an actor of its own, the
// horse's child (a head node "E_B_head"), linked to the saddle's "+zun"; the
// tail and the forelock move by their own physics. The horse's script
// attaches the ridden-horse gadget,
// which stands it fitted to the slope, cuts to the side camera and, a second
// later, blends to the one behind.
#pragma once

#include <string>

#include "core/Ref.h"

#include <cstddef>
#include <filesystem>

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

// What every riding horse's script declares before its ridden-horse gadget
// (which looks the tail and the forelock up as it begins):
// the rider as its child on "+zun", the tail chain and the forelock. The
// script links the rider with kRidingLinkRider as its first state starts.
extern const char* const kRidingHorseParts;
extern const char* const kRidingLinkRider;
// The lines a ridden hero horse's script opens with, before its ridden-horse
// gadget: the horse's mesh, animations and sphere, its history, the pad and
// the remote's gestures that steer it, its access control and
// kRidingHorseParts.
std::string ridingHeroHorse();
// A camera named `name` under parent, at `at` looking at lookAt, fovX wide
// (radians), its world place set at once and a path controller driving it.
eCamera* placedCamera(eGroup* parent, const char* name, const ePoint3& at, const ePoint3& lookAt, float fovX);
// A riding hero's first state, "Stand": still until the pad's cross goes up
// (then "Canter"), running `firstTime` once, on its first frame (the script
// declares int _shown).
// A jumping horse's two jump states, "TakeOff" and "Descent": the take-off
// (logged as "<tag>: take-off"), the flight and the way down, then `landed`
// (the lines the script runs once down) and the canter again.
std::string ridingStandState(const std::string& firstTime);
std::string ridingJumpStates(const char* tag, const std::string& landed);
