// The demo level's textured meshes.
#pragma once

class eGroup;

// The image file on the disc that the checker box's material names.
inline constexpr const char* kCheckerTexture = "textures\\checker.tga";

// Adds the ground and the boxes, each with its own material, under parent.
void buildDemoMeshes(eGroup* parent);
