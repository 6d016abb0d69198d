#include "levels/Orchard.h"

#include "shared/DiscWriter.h"
#include "shared/SceneParts.h"
#include "shared/Shapes.h"

#include "engine/app/GlobalSettings.h"
#include "game/camera/Camera.h"
#include "engine/render/Bitmap.h"
#include "engine/render/ImageLoad.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderFactory.h"
#include "engine/render/Texture.h"
#include "engine/scene/Billboard.h"
#include "engine/scene/Environment.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Light.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace
{
const float kHalf = 1500.0f; // the field's half size
const eColor4ub kGrassKey{0, 200, 0, 255}, kBlueKey{0, 0, 220, 255}, kYellowKey{220, 200, 0, 255};

eBitmap* picture(int w, int h, eColor4ub (*f)(int, int))
{
    eBitmap* b = new eBitmap(w, h, eBitmap::RGBA8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b->setPixel(x, y, f(x, y));
    return b;
}

// A texture on a picture the level reads by name: written to the disc,
// named as the game asks for it.
eTexture* namedPicture(eDiscWriter& disc, const char* name, eBitmap* b)
{
    eTexture* t = new eTexture(b);
    writePicture(disc, name, b);
    b->setName(eString((std::string(name) + ".tga").c_str()));
    return t;
}

eMaterial* textured(eBitmap* b)
{
    return new eMaterial(new eTexture(b));
}

eBitmap* solid(eColor4ub c)
{
    eBitmap* b = new eBitmap(4, 4, eBitmap::RGBA8);
    b->clear(c.r, c.g, c.b, c.a);
    return b;
}

// A box with one texture-coordinate channel (planar over x and z).
eGeoSet* mappedBox(const ePoint3& at, float hx, float hy, float base, float height, eRGBAColor colour)
{
    eGeoSet* g = colourBoxAt(at, hx, hy, base, height, colour);
    g->flags |= eGeoSet::HAS_TEXCOORDS;
    g->setNumTexCoordArrays(1);
    eTexCoordArray* uv = new eTexCoordArray(g->getNumVerts());
    for (int i = 0; i < g->getNumVerts(); ++i)
    {
        const ePoint3& p = g->pointArray->items[i];
        uv->items[i] = ePoint2(p.x * 0.01f, p.z * 0.01f);
    }
    g->setTexCoordArray(0, uv);
    return g;
}

eRecordedMesh* mesh(eGroup* parent, const char* name, eMaterial* m, eGeoSet* g)
{
    eRecordedMesh* r = new eRecordedMesh(name, parent, m);
    r->setGeoSet(g);
    r->setALBox(nullptr);
    return r;
}

// The plant map: grass over the middle band, blue and yellow flower
// patches in it, nothing elsewhere; rows run along y.
eColor4ub plantMap(int x, int y)
{
    if (y < 12 || y > 52)
        return eColor4ub{0, 0, 0, 255};
    if (x >= 10 && x < 22 && y >= 20 && y < 32)
        return kBlueKey;
    if (x >= 40 && x < 54 && y >= 30 && y < 42)
        return kYellowKey;
    return kGrassKey;
}

// The lightmap: lit, with a shaded strip across.
eColor4ub lightmap(int x, int)
{
    const unsigned char v = (unsigned char)(x >= 24 && x < 34 ? 40 : 230);
    return eColor4ub{v, v, v, 255};
}

eColor4ub groundColour(int x, int y)
{
    const unsigned char n = (unsigned char)(((x * 7 + y * 13) % 9) * 3);
    return eColor4ub{(unsigned char)(120 + n), (unsigned char)(100 + n), 60, 255};
}

// The terrain: a grid of 16 x 16 quads with three coordinate channels.
eRecordedMesh* terrain(eDiscWriter& disc, eGroup* parent)
{
    eMaterial* m = new eMaterial();
    m->addMap(namedPicture(disc, "levels\\orchard\\ground", picture(64, 64, &groundColour)));
    m->addMap(namedPicture(disc, "levels\\orchard\\ground_lm", picture(64, 64, &lightmap)));
    m->addMap(namedPicture(disc, "levels\\orchard\\plants", picture(64, 64, &plantMap)));
    if (!theShaderFactory)
        installShaderFactory();
    eShaderDesc* d = theShaderFactory->getShaderByName(eString("Lightmap2+s"));
    eShaderData* data = new eShaderData(d);
    if (const eShaderParamDesc* p = d->findParamByNameAndType(eString("g_minLightmapVal"), SPT_FLOAT))
        data->setFloat(p->offset / 4, 0.2f);
    if (const eShaderParamDesc* p = d->findParamByNameAndType(eString("g_maxLightmapVal"), SPT_FLOAT))
        data->setFloat(p->offset / 4, 0.5f);
    m->setShaderData(data);

    const int n = 16;
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_TEXCOORDS;
    g->setNumTexCoordArrays(3);
    g->setVertexCount(n * n * 6);
    const float step = 2.0f * kHalf / float(n);
    int v = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
            const float x0 = -kHalf + float(i) * step, y0 = -kHalf + float(j) * step;
            const float xs[6] = {x0, x0 + step, x0 + step, x0, x0 + step, x0};
            const float ys[6] = {y0, y0, y0 + step, y0, y0 + step, y0 + step};
            for (int k = 0; k < 6; ++k, ++v)
            {
                g->pointArray->items[v] = ePoint3(xs[k], ys[k], 0.0f);
                g->normalArray->items[v] = ePoint3(0.0f, 0.0f, 1.0f);
                const ePoint2 uv((xs[k] + kHalf) / (2.0f * kHalf), (ys[k] + kHalf) / (2.0f * kHalf));
                for (int c = 0; c < 3; ++c)
                    g->getTexCoordArray(c)->items[v] = uv;
            }
        }
    g->buildAB();
    eRecordedMesh* ground = new eRecordedMesh("ground", parent, m);
    ground->setGeoSet(g);
    ground->setNoCollisionFlags(eNode::COLLIDE_ALL);
    ground->getALBox()->set(eBox3(ePoint3(-kHalf, -kHalf, -1.0f), ePoint3(kHalf, kHalf, 1.0f)));
    return ground;
}

// A plant: two crossed blades in one mesh with one texture, the one node
// of its archive. The blades' own colour is a dark grey: the ground colour
// the scatter projects onto them brightens it towards the texture's colour,
// fully on sunlit ground and only half in the lightmap's shade, so plants
// standing in the shade come out darker.
void writePlant(eDiscWriter& disc, const char* name, eColor4ub colour, float height, float width)
{
    eRef<eGroup> root = new eGroup(eString("$"), nullptr);
    eRecordedMesh* m = new eRecordedMesh(name, root, textured(solid(colour)));
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_TEXCOORDS | eGeoSet::HAS_COLORS;
    g->setNumTexCoordArrays(1);
    g->setVertexCount(12);
    // Two crossed quads as four triangles, both faces.
    const ePoint3 a[2] = {ePoint3(width, 0.0f, 0.0f), ePoint3(0.0f, width, 0.0f)};
    int v = 0;
    for (int q = 0; q < 2; ++q)
    {
        const ePoint3 p[6] = {-a[q], a[q], a[q] + ePoint3(0, 0, height), -a[q], a[q] + ePoint3(0, 0, height),
                              -a[q] + ePoint3(0, 0, height)};
        for (int k = 0; k < 6; ++k, ++v)
        {
            g->pointArray->items[v] = p[k];
            g->normalArray->items[v] = ePoint3(0.0f, 0.0f, 1.0f);
            g->getTexCoordArray(0)->items[v] = ePoint2(k % 2 ? 1.0f : 0.0f, p[k].z > 0.0f ? 0.0f : 1.0f);
            g->colorArray->items[v] = eRGBAColor{70, 70, 70, 255};
        }
    }
    m->setGeoSet(g);
    m->setALBox(nullptr);
    writeArchive(disc, onDisc(theGlobalSettings.getOutputARName(eString("objects\\") + name)), root.get());
}

// A tree (or a bush): a trunk and billboards of leaves, each mesh with one
// texture and vertex colours for the baked light.
void writeTree(eDiscWriter& disc, const char* name, float height, float crown, int billboards)
{
    eRef<eGroup> root = new eGroup(eString("$"), nullptr);
    eGroup* tree = new eGroup(eString(name), root);
    eMaterial* leaves = textured(solid(eColor4ub{230, 240, 230, 255}));
    if (height > 0.0f)
        mesh(tree, "trunk", textured(solid(eColor4ub{200, 190, 180, 255})), mappedBox(ePoint3(0.0f), 12.0f, 12.0f, 0.0f, height, eRGBAColor{90, 60, 40, 255}));
    for (int i = 0; i < billboards; ++i)
    {
        eBillboard* b = new eBillboard(eString("leaves"), tree);
        b->localSRP.position = ePoint3(0.0f, 0.0f, height + crown * float(i) * 0.8f);
        b->worldSRP = b->localSRP;
        mesh(b, "crown", leaves, mappedBox(ePoint3(0.0f), crown, crown * 0.3f, 0.0f, crown * 1.2f,
                                             eRGBAColor{40, 90, 30, 255}));
    }
    writeArchive(disc, onDisc(theGlobalSettings.getOutputARName(eString("objects\\") + name)), root.get());
}

// The windmill's three levels: a detailed mill with sails near, a plain
// tower further, a block far away.
void windmill(eProxy* mill)
{
    eGroup* near = new eGroup(eString("+LOD_1"), mill);
    mesh(near, "tower", plain(0.9f, 0.85f, 0.75f), colourBox(60.0f, 60.0f, 0.0f, 300.0f, eRGBAColor{230, 220, 200, 255}));
    mesh(near, "roof", plain(0.7f, 0.2f, 0.15f), colourBox(70.0f, 70.0f, 300.0f, 60.0f, eRGBAColor{180, 50, 40, 255}));
    mesh(near, "sailA", plain(0.5f, 0.35f, 0.2f),
         colourBoxAt(ePoint3(0.0f, -75.0f, 0.0f), 180.0f, 4.0f, 270.0f, 20.0f, eRGBAColor{120, 80, 40, 255}));
    mesh(near, "sailB", plain(0.5f, 0.35f, 0.2f),
         colourBoxAt(ePoint3(0.0f, -75.0f, 0.0f), 10.0f, 4.0f, 100.0f, 360.0f, eRGBAColor{120, 80, 40, 255}));
    eGroup* middle = new eGroup(eString("+LOD_2"), mill);
    mesh(middle, "tower", plain(0.4f, 0.4f, 0.9f), colourBox(60.0f, 60.0f, 0.0f, 360.0f, eRGBAColor{80, 80, 220, 255}));
    eGroup* far = new eGroup(eString("+LOD_3"), mill);
    mesh(far, "block", plain(0.9f, 0.3f, 0.9f), colourBox(80.0f, 80.0f, 0.0f, 200.0f, eRGBAColor{220, 60, 220, 255}));
}

eRef<eScene> makeOrchard(eDiscWriter& disc)
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/levels/orchard.scene";
    scene->backgroundColor[0] = 0.55f;
    scene->backgroundColor[1] = 0.7f;
    scene->backgroundColor[2] = 0.9f;
    eEnvironment* global = new eEnvironment(eString("global_env"));
    scene->attachChild(global, -1);
    eTransform* top = new eTransform(eString("world"), global);
    eEnvironment* world = new eEnvironment(eString("orchard"));
    top->attachChild(world, -1);
    eDirectionalLight* sun = new eDirectionalLight(eString("sun"), world);
    sun->ambient = ePoint4(0.25f, 0.25f, 0.25f, 1.0f);
    sun->diffuse = ePoint4(0.5f, 0.5f, 0.45f, 1.0f);
    sun->direction = ePoint3(-0.4f, -0.3f, -0.87f);
    world->addLight(sun);
    eOmniLight* lamp = new eOmniLight(eString("lamp"), world);
    lamp->diffuse = ePoint4(0.6f, 0.4f, 0.1f, 1.0f);
    lamp->setPosition(ePoint3(-700.0f, 300.0f, 200.0f));
    world->addLight(lamp);

    terrain(disc, world);

    // The plants grow as the level loads; the trees get their light baked.
    eProxy* plants = addObjectProxy(world, "plants", "scripts/demo/orchardplants.def", ePoint3(0.0f, 0.0f, 0.0f),
                   eWorldPlace::FromLocal);
    addObjectProxy(world, "treeLight", "scripts/demo/orchardlight.def", ePoint3(0.0f), eWorldPlace::FromLocal);

    // The trees and the bush stand under the shade's actor, which lays the
    // painted shadow over them.
    eProxy* shade = addObjectProxy(world, "treeShade", "scripts/demo/orchardshade.def", ePoint3(-400.0f, 200.0f, 0.0f),
                                   eWorldPlace::FromLocal);
    const float treeX[4] = {-300.0f, -100.0f, 100.0f, 300.0f};
    for (int i = 0; i < 4; ++i)
    {
        char name[16], target[16];
        std::snprintf(name, sizeof name, "tree%i", i + 1);
        std::snprintf(target, sizeof target, "drzewo_0%i", i + 1);
        addGeoProxy(shade, name, target, ePoint3(treeX[i], float(i % 2) * 120.0f, 0.0f));
    }
    addGeoProxy(shade, "bush", "krzaczek_01", ePoint3(0.0f, -150.0f, 0.0f));

    eProxy* mill = addObjectProxy(world, "windmill", "scripts/demo/orchardmill.def", ePoint3(300.0f, -900.0f, 0.0f),
                                  eWorldPlace::FromLocal);
    windmill(mill);

    // The camera flies under its rig from near the windmill back and up
    // over the field, keeping the orchard's middle in view.
    eProxy* rig = addObjectProxy(world, "flight", "scripts/demo/orchardflight.def", ePoint3(0.0f),
                                 eWorldPlace::FromLocal);
    eCamera* camera =
        addDefaultCamera(rig, 1.0471976f /* 60 degrees */, ePoint3(0.0f, -1300.0f, 400.0f), ePoint3(0.0f, 0.0f, 0.0f));
    camera->setTarget(plants);
    addHeroStart(world, ePoint3(-1400.0f, 1400.0f, 0.0f));
    return scene;
}
} // namespace

void buildOrchardLevel(eDiscWriter& disc)
{
    // The legend (one square a class) and the class file.
    eRef<eBitmap> legend = new eBitmap(30, 10, eBitmap::RGBA8);
    const eColor4ub keys[3] = {kGrassKey, kBlueKey, kYellowKey};
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 30; ++x)
            legend->setPixel(x, y, keys[x / 10]);
    const std::vector<unsigned char> tga = tgaEncode(legend);
    disc.write(onDisc(eString("objects\\px_scatter.tga")), tga.data(), tga.size());
    disc.copy("objects/px_scatter.txt");

    writePlant(disc, "orchard_grass", eColor4ub{70, 150, 50, 255}, 30.0f, 8.0f);
    writePlant(disc, "orchard_bluebell", eColor4ub{60, 80, 230, 255}, 40.0f, 10.0f);
    writePlant(disc, "orchard_buttercup", eColor4ub{240, 210, 40, 255}, 36.0f, 10.0f);
    for (int i = 1; i <= 4; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "drzewo_0%i", i);
        writeTree(disc, name, 80.0f + 20.0f * float(i), 60.0f, i % 2 ? 2 : 1);
    }
    writeTree(disc, "krzaczek_01", 0.0f, 40.0f, 1);
    // The shadow painted over the trees: dark under the crowns, black
    // texels (filled from the others) at the edge.
    writePicture(disc, "levels\\orchard\\treeshadow", picture(32, 32, [](int x, int y) {
                     if (x == 0 || y == 0)
                         return eColor4ub{0, 0, 0, 255};
                     const unsigned char v = (unsigned char)(y > 16 ? 120 : 230);
                     return eColor4ub{v, v, v, 255};
                 }));

    {
        eKeepCurrentScene keep;
        eRef<eScene> scene = makeOrchard(disc);
        writeSceneAs(disc, scene.get(), "levels\\orchard");
    }
    for (const char* s : {"orchardplants", "orchardlight", "orchardshade", "orchardmill", "orchardflight"})
        disc.copy(std::string("scripts/demo/") + s + ".def");
    disc.copy("levels/orchard/misc.ini");
}
