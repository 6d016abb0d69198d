// The demo disc's skinned character: a small puppet of three bones (pelvis,
// torso, arm) under one skinned mesh, with a repeating "wave" track that
// bends the torso and swings the arm. It is written as the actor archive of
// the model "puppet", which the game loads as a shared model.
#pragma once

#include "engine/core/Ref.h"

class eGroup;
class eNode;
class eDiscWriter;
struct eColor4ub;

// The model's name: its actor archive is <name>\_build\_output_wii.ar.
inline constexpr const char* kPuppetModel = "puppet";

// Builds the puppet under root: the bones "pelvis", "torso" (on the pelvis)
// and "arm" (on the torso), and the mesh "body" skinned to them, in a jacket
// of bands of the given colour. When waving, the bones carry the controllers
// of the "wave" track; otherwise they stand in the bind pose, for clips to
// move them by name.
void addPuppetFigure(eGroup* root, bool waving, eColor4ub jacket);

// The loaded form of the puppet's archive: a scene holding the "xref-pivot"
// that carries the bones, the mesh and the track.
eRef<eNode> buildPuppetScene();

// Writes the puppet's actor archives (both output names) through disc.
void buildPuppet(eDiscWriter& disc);

// Two spots in front of the gallery where the game stands the puppets.
void addPuppetSpots(eGroup* world);
