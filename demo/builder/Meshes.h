// The demo level's textured meshes.
#pragma once

class eGroup;

// Adds the ground and the boxes, each with its own material, under parent.
void buildDemoMeshes(eGroup* parent);
