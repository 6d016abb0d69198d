// Whole-subtree passes over a loaded tree: switching collision off, dropping
// collision boxes, marking nodes moved, strips and plain vertex order,
// triangle counts, materials, per-vertex colours, and compileScene, the fixed
// sequence that makes a fresh tree ready to draw.
#pragma once

#include "engine/core/Point.h"

class eNode;
class eGroup;

// skipRoot leaves the first visited node alone; zones keep their collision.
void turnCollisionOff(eNode* root, bool skipRoot, bool dropMeshBoxTrees);
void removeALBoxes(eGroup* root, bool skipRoot);
void setWSCDirty(eGroup* root);
void stripify(eGroup* root);
void deindexGeometry(eNode* root);
int computeNumTrisInSubScene(eNode* root);
// Refreshes every node's cached nearest transform.
void validateTriMeshes(eNode* root);
void makeMaterialsTwoSided(eNode* root);
// Every node of the subtree drawn in the first pass moves to the second,
// keeping its other pass bits (a cut-scene draws its cast over the world).
void convertDrawPass1ToDrawPass2(eNode* root);
void unloadMaterials(eNode* root);
void combineTextures(eNode* root, bool);
// Meshes without colours get one from their material state or their overall
// colour (the colour argument plays no part).
void convertOverallColorToPerVertexColor(eNode* root, const ePoint4& colour);
// Skinned meshes with colours take the average as a material colour and lose
// their colour arrays (a report line each on the standard output).
void dumpPhysiqueAndRemoveColorArrays(eNode* root);
// Colours, (the PS2 path's texture-coordinate passes,) texture uploads and
// display lists, in that order.
void compileScene(eNode* root);

// The platform the scene is prepared for; the application installs it.
extern bool (*_IsPS2OrSim)();
