// The texture-coordinate passes of the PS2 path of scene compilation.
//
// Unscaling bakes the constant U and V scales of a texture's transform into
// the coordinates (about the texture's centre) and drops them from the
// transform. Normalisation shifts each strip's coordinates toward the origin
// on repeating axes and splits strips until none spans 1792 texels or more.
#pragma once

#include "engine/scene/GeoArray.h"

class eNode;
class eGeoSet;
class eTexture;
class eTriMesh;

void unscaleTexCoords(eNode* root);
void normalizeTexCoords(eNode* root);

namespace NormalizeAction {
// A strip passes while both spans stay below this many texels.
constexpr float SPAN_LIMIT = 1792.0f;
// True when vertices first..first+count-1 pass the span test; without indices
// the coordinates are shifted in place.
bool normalize(eTexCoordArray& coords, int first, int count, eTexture* texture, eIndexArray* indices, eTriMesh* mesh);
// Splits strip number strip (starting at position first) in two; false when
// it has 6 vertices or fewer.
bool breakStrip(eGeoSet* set, int first, int strip);
} // namespace NormalizeAction
