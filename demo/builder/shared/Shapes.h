// The plain shapes nearly every demo level is made of: a material of one
// diffuse colour and boxes of one colour, which the levels stand up as
// grounds, posts, walls and stand-ins for models.
#pragma once

class eGeoSet;
class eGroup;
class eMaterial;
class ePoint3;
struct eRGBAColor;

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
