// What the walled-yard levels (the enemy groups', melee's and the flock's)
// share: the daylit scene they open with, plain coloured blocks that both
// collide and draw, and the flat floor their navigation mesh is generated
// from. Kept in one place so that the three yards stay alike as they change.
#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/GeoArray.h"

class eEnvironment;
class eGroup;
class eScene;
class eTransform;

struct DaylightScene
{
    eRef<eScene> scene;
    eTransform* world = nullptr; // under "global_env"
    eEnvironment* lit = nullptr; // "daylight" under world, lit by "sun"
};

// A scene of source `sourceName` under a pale sky, with "global_env",
// "world" and the sunlit environment "daylight".
DaylightScene openDaylightScene(const char* sourceName);

// A box of collision and picture: x0..x1, y0..y1, z0..z1.
void colourBlock(eGroup* parent, const char* name, float x0, float y0, float x1, float y1, float z0, float z1,
                 eRGBAColor colour);

// The navigation source "naviMeshYard": the floor x0..x1, y0..y1 at height
// 0, out of the picture and of the collision.
void yardNaviSource(eGroup* parent, float x0, float y0, float x1, float y1);
