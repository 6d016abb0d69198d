// The ball drops from above the ground in front of the boxes when the game
// steps the physics world. The world's gravity is strong for the level's
// scale: the drop is kept short enough that no sub-step carries the ball
// further than its radius, so it cannot pass through the thin ground. The ground that the physics
// world collides with is a mesh of its own, flagged by its name for the
// conversion to ODE, and not drawn; the ball is a textured sphere that the
// game gives a body.
#include "levels/gallery/Ball.h"
#include "engine/scene/RecordedMesh.h"

#include "engine/core/Archive.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialState.h"
#include "engine/render/Texture.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Group.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"

#include <cmath>

namespace
{
const float kPi = 3.14159265f;

unsigned char shade(float v)
{
    return (unsigned char)(v < 0.0f ? 0 : (v > 255.0f ? 255 : int(v)));
}

// A beach ball: six coloured segments around its axis.
eTexture* segments()
{
    eBitmap* b = new eBitmap(32, 32, eBitmap::RGBA8);
    const eColor4ub colours[3] = {{230, 50, 40, 255}, {250, 240, 230, 255}, {40, 90, 210, 255}};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            b->setPixel(x, y, colours[(x * 6 / 32) % 3]);
    return new eTexture(b);
}

// A sphere of radius r around the origin: rings of vertices from pole to
// pole with the sunlight of a fixed direction in their colours.
eGeoSet* sphere(float r, int slices, int stacks)
{
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_COLORS | eGeoSet::HAS_TEXCOORDS;
    g->numTexCoordArrays = 1;
    const int ring = slices + 1;
    g->setVertexCount(ring * (stacks + 1));
    const ePoint3 sun(0.4f, -0.5f, 0.77f);
    for (int i = 0; i <= stacks; ++i)
    {
        const float phi = kPi * float(i) / float(stacks);
        for (int j = 0; j <= slices; ++j)
        {
            const float theta = 2.0f * kPi * float(j) / float(slices);
            const ePoint3 n(std::sin(phi) * std::cos(theta), std::sin(phi) * std::sin(theta), std::cos(phi));
            const int k = i * ring + j;
            g->pointArray->items[k] = n * r;
            g->normalArray->items[k] = n;
            float d = n.x * sun.x + n.y * sun.y + n.z * sun.z;
            if (d < 0.0f)
                d = 0.0f;
            const unsigned char v = shade(90.0f + 165.0f * d);
            g->colorArray->items[k] = eRGBAColor{v, v, v, 255};
            g->texCoordArray[0]->items[k] = ePoint2(float(j) / float(slices), float(i) / float(stacks));
        }
    }
    eIndexArray* idx = new eIndexArray(6 * slices * stacks);
    int at = 0;
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j)
        {
            const unsigned short a = (unsigned short)(i * ring + j), b = (unsigned short)(a + ring);
            const unsigned short quad[6] = {a, (unsigned short)(a + 1), b, (unsigned short)(a + 1),
                                            (unsigned short)(b + 1), b};
            for (unsigned short q : quad)
                idx->items[at++] = q;
        }
    g->indexArray = idx;
    return g;
}

// The ground plane for the physics world: two triangles at z = 0.
eGeoSet* collisionGround(float h)
{
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS;
    g->setVertexCount(4);
    const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int k = 0; k < 4; ++k)
        g->pointArray->items[k] = ePoint3(corner[k][0] * h, corner[k][1] * h, 0.0f);
    eIndexArray* idx = new eIndexArray(6);
    const unsigned short tri[6] = {0, 1, 2, 0, 2, 3};
    for (int k = 0; k < 6; ++k)
        idx->items[k] = tri[k];
    g->indexArray = idx;
    return g;
}
} // namespace

void addDemoBall(eGroup* world)
{
    eRecordedMesh* ground = new eRecordedMesh("kolizja_ode_ground", world, nullptr);
    ground->setGeoSet(collisionGround(8.0f));
    // In no draw pass, and hidden: only the physics world sees it.
    ground->flags = (ground->flags & ~unsigned(eNode::DRAW_PASSES | eNode::HAS_DRAW_PASS)) | eNode::MANUAL_DRAW_PASS;
    ground->setVisible(false);

    eTransform* ball = new eTransform(eString("ball"), world);
    ball->setPos(ePoint3(-2.0f, -3.0f, 1.8f));
    eMaterial* m = new eMaterial;
    m->addMap(segments());
    m->setMaterialState(new eMaterialState);
    eRecordedMesh* mesh = new eRecordedMesh("ballMesh", ball, m);
    mesh->setGeoSet(sphere(0.8f, 16, 10));
}
