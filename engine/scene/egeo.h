// Triangle meshes built in code rather than loaded: egeo::Plane, a textured
// rectangle in one of the three axis planes (screen-facing icons, aiming
// sights, the letterbox curtains of cinema mode), and egeo::Box, a textured
// box. Both are plain eTriMesh nodes whose geo set the constructor fills:
// they report the mesh's class and archive and clone as meshes.
#pragma once

#include "engine/scene/TriMesh.h"

enum eAxisType
{
    AXIS_X = 0,
    AXIS_Y = 1,
    AXIS_Z = 2
};

namespace egeo {

class Plane : public eTriMesh
{
public:
    // Two triangles, 2a by 2b, centred on the origin in the plane whose
    // normal is the axis; with colours white; texSets copies of the
    // coordinates.
    Plane(eString name, eGroup* parent, eMaterial* material, float a, float b, bool colors, int texSets,
          eAxisType axis);
    ~Plane() override;

    // The geo set from four corners (their w is not used) and a normal;
    // without collision the mesh drops its collision box.
    void buildMeshFromPts(ePoint4* corners, const ePoint3& normal, int texSets, bool colors, bool collision);
};

class Box : public eTriMesh
{
public:
    // Twelve triangles covering the six faces; positions and texture
    // coordinates only.
    Box(eString name, eGroup* parent, eMaterial* material, eBox3 box);
    ~Box() override;
};

} // namespace egeo
