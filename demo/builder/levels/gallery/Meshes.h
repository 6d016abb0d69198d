// The demo level's textured meshes.
#pragma once

#include <functional>

class eGroup;
class eGeoSet;
class eMaterial;
struct eColor4ub;
struct eRGBAColor;
class ePoint3;

// The image file on the disc that the checker box's material names.
inline constexpr const char* kCheckerTexture = "textures\\checker.tga";

// Adds the ground and the boxes, each with its own material, under parent.
void addDemoMeshes(eGroup* parent);

// For the other builders: a box of half-size (hx, hy, hz) standing on z = 0,
// and a lit material of one generated picture striped in two colours.
eGeoSet* buildBoxGeoSet(float hx, float hy, float hz);
eMaterial* buildStripedMaterial(eColor4ub a, eColor4ub b);

// A sphere of radius r around the origin with `slices` segments around its
// upright axis and `stacks` bands from top to bottom, normals and vertex
// colours but no texture coordinates; colour(i, j, n) gives the colour of
// the vertex on band edge i (0 at the top) and segment edge j, whose unit
// normal is n.
eGeoSet* buildSphereGeoSet(float r, int slices, int stacks,
                           const std::function<eRGBAColor(int i, int j, const ePoint3& n)>& colour);
