// The plain shapes nearly every demo level is made of: a material of one
// diffuse colour and boxes of one colour, which the levels stand up as
// grounds, posts, walls and stand-ins for models.
#pragma once

#include <functional>

class eGeoSet;
class eGroup;
class eMaterial;
class ePoint3;
struct eRGBAColor;

// A plain material of one diffuse colour.
eMaterial* plain(float r, float g, float b);
// The surface bit of water (a material's physics surface word), and the two
// maps the level load expects of every water material: the water's colour
// and the light its waves catch, a pale gleam over it.
const unsigned int kWaterSurfaceBit = 0x10000000u;
void addWaterMaps(eMaterial* m, eRGBAColor colour);
// A box of the given half sizes standing on z = base, one colour, indexed.
eGeoSet* colourBox(float hx, float hy, float base, float height, eRGBAColor colour);
// A mesh of that box, moved by `at`, under parent, in a plain white
// material and out of the collision.
void addColourBox(eGroup* parent, const char* name, const ePoint3& at, float hx, float hy, float base, float height,
                  eRGBAColor colour);
// A flat ground of nx by ny square cells of `cell` from (x0, y0) along +x
// and +y at z = 0, facing up, each cell in the colour colourOf(i, j, x, y)
// gives for the cell's index and its corner nearest (x0, y0).
eGeoSet* checkerGround(float x0, float y0, int nx, int ny, float cell,
                       eRGBAColor (*colourOf)(int i, int j, float x, float y));
// A ground of nx by ny square cells of `cell` that rises or falls along y:
// cell (i, j) has its corner at (x0 + cell * i, yOf(j)) and spans +x and +y,
// each edge at the height z(y); every vertex has the normal n, and the
// cells alternate between the colours even and odd by the parity of i + j.
eGeoSet* slopeGround(int nx, int ny, float x0, float cell, float (*yOf)(int j), float (*z)(float y), const ePoint3& n,
                     eRGBAColor even, eRGBAColor odd);
// A ground of nx by ny square cells of `cell` from (x0, y0) along +x and +y
// whose height at (x, y) is z(x, y): rolling ground, each vertex with the
// normal of the surface there and each cell in the colour colourOf(i, j, x, y)
// gives for its index and its corner nearest (x0, y0).
eGeoSet* heightGround(float x0, float y0, int nx, int ny, float cell, const std::function<float(float, float)>& z,
                      const std::function<eRGBAColor(int, int, float, float)>& colourOf);
// The same box moved by `at`.
eGeoSet* colourBoxAt(const ePoint3& at, float hx, float hy, float base, float height, eRGBAColor colour);
