// The demo level's textured meshes.
#pragma once

class eGroup;
class eGeoSet;
class eMaterial;
struct eColor4ub;

// The image file on the disc that the checker box's material names.
inline constexpr const char* kCheckerTexture = "textures\\checker.tga";

// Adds the ground and the boxes, each with its own material, under parent.
void buildDemoMeshes(eGroup* parent);

// For the other builders: a box of half-size (hx, hy, hz) standing on z = 0,
// and a lit material of one generated picture striped in two colours.
eGeoSet* buildBoxGeoSet(float hx, float hy, float hz);
eMaterial* buildStripedMaterial(eColor4ub a, eColor4ub b);
