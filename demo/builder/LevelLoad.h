// What the level load pipeline shows in the demo level: a lantern prop that a
// proxy loads from its own file, and a patch of instanced grass.
#pragma once

#include <cstddef>
#include <filesystem>

class eGeoSet;
class eGroup;
class eMaterial;
class ePoint3;
struct eRGBAColor;

// Adds the proxy and the grass under parent and writes the prop's file and
// the prop degradation table through writeDisc.
void buildDemoLevelLoad(eGroup* parent, void (*writeDisc)(const std::filesystem::path&, const void*, size_t));

// A plain material of one diffuse colour.
eMaterial* plain(float r, float g, float b);
// A box of the given half sizes standing on z = base, one colour, indexed.
eGeoSet* colourBox(float hx, float hy, float base, float height, eRGBAColor colour);
// A mesh of that box, moved by `at`, under parent, in a plain white
// material and out of the collision.
void addColourBox(eGroup* parent, const char* name, const ePoint3& at, float hx, float hy, float base, float height,
                  eRGBAColor colour);
// The same box moved by `at`.
eGeoSet* colourBoxAt(const ePoint3& at, float hx, float hy, float base, float height, eRGBAColor colour);
