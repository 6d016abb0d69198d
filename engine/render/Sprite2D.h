// 2-D helpers on top of the immediate mode, and small builders of meshes and
// materials for the interface, menus and loading screens.
//
// The 2-D functions draw in the virtual 2-D screen (ORTHO_W x ORTHO_H) that
// the caller has set up (beginOrtho2D), with the material the caller has
// bound; each draws one four-vertex triangle strip.
#pragma once

#include "engine/render/Material.h"
#include "engine/render/Texture.h"

class ePoint2;
class ePoint3;
class ePoint4;
class eDrawContext;
class eGeoSet;
class eTriMesh;

// The corner-point sprites' drawing state.
struct Sprite2DState
{
    float z = 0.0f; // their depth
};
extern Sprite2DState g_sprite2D;
void setSpriteZ(float z);

// uv holds insets of the texture: u from uv.x to 1 - uv.y, v from uv.z to
// 1 - uv.w. Corners in strip order: top-left, top-right, bottom-left,
// bottom-right.
void drawSprite2D(const ePoint2& p0, const ePoint2& p1, const ePoint2& p2, const ePoint2& p3, const ePoint4& uv);
// The same with a second texture-coordinate set from uvB.
void drawDoubleLayerSprite2D(const ePoint2& p0, const ePoint2& p1, const ePoint2& p2, const ePoint2& p3,
                             const ePoint4& uvA, const ePoint4& uvB);
// One four-vertex triangle strip sent straight to the graphics processor:
// each vertex its position and one texture-coordinate pair per layer, the
// normal (0, 0, 1) and the current immediate-mode colour.
void gleDrawDoubleLayerTriStrip4(const ePoint3& p0, const ePoint2& uvA0, const ePoint2& uvB0, const ePoint3& p1,
                                 const ePoint2& uvA1, const ePoint2& uvB1, const ePoint3& p2, const ePoint2& uvA2,
                                 const ePoint2& uvB2, const ePoint3& p3, const ePoint2& uvA3, const ePoint2& uvB3);
void drawSprite2D(float x, float y, float w, float h);
void drawSprite2D(float x, float y, float w, float h, float uMin, float vMin, float uMax, float vMax);
// Sets the colour (which stays current) and draws drawSprite2D(x, y, w, h).
void drawTexturedAlphaRect(float x, float y, float w, float h, const ePoint3& rgb, float alpha);
// The television safe area: a yellow rectangle 7.5 % inside each edge of
// the 2-D screen, drawn without a material.
void drawSafetyFrames(eDrawContext* dc, int, int);

// A 4-vertex rectangle w x h from corner o, texture coordinates 0..1, and
// (withColors) four opaque white colours.
eGeoSet* createGeoSet(float w, float h, const ePoint4& o, bool withColors);
eTriMesh* createMesh(eMaterial* m, const char* name, eGeoSet* g);
// An icon mesh centred on the origin, showing the named bitmap blended on
// both sides; named "icon" without a mesh name.
eTriMesh* createMeshWH(const char* textureName, float w, float h, const char* meshName);
eMaterial* createMaterialFromBitmap(eBitmap* b, eMaterial::TranspMode mode, eTexture::WrapMode wrap, bool noUpload);
eMaterial* createMaterial(const char* name, eMaterial::TranspMode mode, eTexture::WrapMode wrap, bool noUpload);
eMaterial* createMaterial(eBitmap* b, eMaterial::TranspMode mode, eTexture::WrapMode wrap, bool noUpload);
eMaterial* createMaterialForDrawProxy(const char* name, eMaterial::TranspMode mode, bool noUpload);
