/*
 * Builds the meadow level's scene in code and writes it to the disc with three small box models,
 * then adds the horse's and butterfly's scripts and the level's settings. makeMeadow lays ground,
 * fence, grass, pond and yard, then places the scripted objects, the hero's start and the camera;
 * makeModel puts each model together from a list of boxes. The fence, gate and ground constants
 * are shared, but the pond, yard and grass are matched to the objects standing on them by
 * coordinates typed in twice, so both places must move together. The ground is flat at z 0 and
 * `world` is never moved.
 */
#include "levels/Meadow.h"
#include "levels/Riding.h"
#include "shared/DiscWriter.h"
#include "shared/Shapes.h"
#include "shared/SceneParts.h"

#include "game/camera/Camera.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialState.h"
#include "engine/render/Texture.h"
#include "engine/scene/Environment.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
// The fence runs along y = kFenceY; the gate is open from kGateX0 to
// kGateX1. The meadow lies beyond the fence (greater y), the paddock before.
constexpr float kFenceY = 3400.0f;
// The opening is 1150 wide and off centre. The foals start at x -450 to 550, within this range, so
// each has the open gate straight before it; a narrower gate would put the outer ones behind
// fence.
constexpr float kGateX0 = -500.0f, kGateX1 = 650.0f;
constexpr float kMinX = -2500.0f, kMaxX = 2500.0f, kMinY = 1000.0f, kMaxY = 8000.0f;

// A box of one colour placed at (x, y).
void box(eGroup* parent, const char* name, float x, float y, float hx, float hy, float base, float height,
         eRGBAColor colour)
{
    // hx and hy are half sizes, but height is the full one, counted up from base: hx 8, base 60
    // and height 8 give a box 16 wide from z 60 to 68.
    eGeoSet* g = colourBoxAt(ePoint3(x, y, 0.0f), hx, hy, base, height, colour);
    eRecordedMesh* m = new eRecordedMesh(name, parent, plain(1.0f, 1.0f, 1.0f));
    m->setGeoSet(g);
    m->setALBox(nullptr);
}

// The ground: cells of 200, grass beyond the fence, sand in the paddock.
void addGround(eGroup* lit)
{
    const float cell = 200.0f;
    // The extents give 5000 / 200 = 25 by 7000 / 200 = 35 cells. The casts cut off fractions, so
    // an extent that is no multiple of the cell would leave a bare strip at the greater edge,
    // while the box set below would still cover it.
    const int nx = int((kMaxX - kMinX) / cell), ny = int((kMaxY - kMinY) / cell);
    eGeoSet* g = checkerGround(kMinX, kMinY, nx, ny, cell, [](int i, int j, float, float y) {
        const bool odd = (i + j) & 1;
        // The fence lies 2400 beyond kMinY, exactly 12 rows of cells, so the change from sand to
        // grass falls on a cell edge right under the fence.
        if (y < kFenceY)
            return odd ? eRGBAColor{150, 110, 70, 255} : eRGBAColor{136, 98, 62, 255};
        return odd ? eRGBAColor{66, 118, 48, 255} : eRGBAColor{56, 104, 42, 255};
    });
    eRecordedMesh* ground = new eRecordedMesh("meadowGround", lit, plain(1.0f, 1.0f, 1.0f));
    ground->setGeoSet(g);
    ground->setNoCollisionFlags(eNode::COLLIDE_ALL);
    // The surface has no thickness of its own, so its box is given one unit above and below z 0.
    ground->getALBox()->set(eBox3(ePoint3(kMinX, kMinY, -1.0f), ePoint3(kMaxX, kMaxY, 1.0f)));
}

// Posts every 200 along the fence line and two rails, leaving the gate open.
void addFence(eGroup* lit)
{
    const eRGBAColor white{235, 235, 230, 255};
    // Posts stand at -2400, -2200 and so on. Those from -400 to 600 fall in the opening and are
    // left out, so the last on the left is at -600 and the first on the right at 800; the thicker
    // gate posts mark the true edges.
    for (float x = kMinX + 100.0f; x < kMaxX; x += 200.0f)
        if (x < kGateX0 || x > kGateX1)
            box(lit, "fencePost", x, kFenceY, 8.0f, 8.0f, 0.0f, 130.0f, white);
    box(lit, "gatePost", kGateX0, kFenceY, 14.0f, 14.0f, 0.0f, 170.0f, eRGBAColor{120, 80, 40, 255});
    box(lit, "gatePost", kGateX1, kFenceY, 14.0f, 14.0f, 0.0f, 170.0f, eRGBAColor{120, 80, 40, 255});
    for (float z : {60.0f, 110.0f})
    {
        // Each rail is a single box, placed by its middle and half length. On the left that is
        // -1500 and 1000, covering -2500 to -500; on the right 1575 and 925, covering 650 to 2500.
        // Both follow the constants if the gate moves.
        const float left = (kGateX0 + kMinX) * 0.5f, right = (kGateX1 + kMaxX) * 0.5f;
        box(lit, "fenceRail", left, kFenceY, (kGateX0 - kMinX) * 0.5f, 4.0f, z, 8.0f, white);
        box(lit, "fenceRail", right, kFenceY, (kMaxX - kGateX1) * 0.5f, 4.0f, z, 8.0f, white);
    }
}

// Tufts of grass: narrow upright triangles, which the replicator thickens
// into layers when the level begins.
void addGrass(eGroup* lit)
{
    // The first patch has the same centre as "butterflyZone" in makeMeadow; move the two together.
    const ePoint3 patches[2] = {ePoint3(-1300.0f, 5000.0f, 0.0f), ePoint3(-800.0f, 5800.0f, 0.0f)};
    int k = 0;
    for (const ePoint3& at : patches)
    {
        std::vector<ePoint3> points;
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 12; ++j)
            {
                // A grid of 12 by 12 tufts, 60 apart, with rows shifted by up to 34 in x and 33 in
                // y so that they don't line up. The shifts come from the indices, not from random
                // numbers, so every build gives the same grass.
                const ePoint3 base = at + ePoint3(-330.0f + 60.0f * float(i) + 17.0f * float(j % 3),
                                                  -330.0f + 60.0f * float(j) + 11.0f * float(i % 4), 0.0f);
                points.push_back(base + ePoint3(-8.0f, 0.0f, 0.0f));
                points.push_back(base + ePoint3(8.0f, 0.0f, 0.0f));
                // The tip leans a little off the base, and its height runs through 24, 27, 30, 33
                // and 36.
                points.push_back(base + ePoint3(3.0f, 2.0f, 24.0f + 3.0f * float((i * 7 + j * 5) % 5)));
            }
        eGeoSet* g = new eGeoSet();
        g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_COLORS;
        g->numTexCoordArrays = 0;
        g->setVertexCount(int(points.size()));
        for (size_t i = 0; i < points.size(); ++i)
        {
            g->pointArray->items[i] = points[i];
            // One unit-length normal for all corners, tilted mostly upwards. The triangles' own
            // normals are nearly level, so this shades the tufts more like the ground they grow
            // from.
            g->normalArray->items[i] = ePoint3(0.0f, -0.6f, 0.8f);
            // Here i counts corners, not tufts, so green varies from 120 to 150 within a single
            // triangle.
            g->colorArray->items[i] = eRGBAColor{60, uint8_t(120 + 10 * (i % 4)), 40, 255};
        }
        // Comes after the loop because it needs the final positions.
        g->buildAB();
        eRecordedMesh* m = new eRecordedMesh(k == 0 ? "+trawaMeadow1" : "+trawaMeadow2", lit, plain(1.0f, 1.0f, 1.0f));
        m->setGeoSet(g);
        m->setALBox(nullptr);
        ++k;
    }
}

// The pond's water: ripples across u on a blue ground, so that its flow
// along u shows; the picture repeats, the mesh's coordinates run over it
// several times.
eTexture* waterPicture()
{
    eBitmap* b = new eBitmap(32, 32, eBitmap::RGBA8);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            // One ripple across the picture, so that any part of a repeat
            // of flow moves it; bent a little along v.
            const float phase = (float(x) + 2.5f * std::sin(float(y) * 0.19635f)) * 0.19635f;
            // The factor 0.19635 is 2 pi / 32, so both the ripple and its bend complete one full
            // turn over the 32 pixels and the picture's edges meet without a seam. Another picture
            // size needs another factor.
            const float wave = 0.5f + 0.5f * std::sin(phase);
            // Only the top of the ripple, about a fifth of its length, gets the bright crest. At
            // wave 1 the colour reaches 80, 110, 135, well inside a byte.
            const float crest = wave > 0.9f ? 1.0f : 0.0f;
            b->setPixel(x, y,
                        eColor4ub{(unsigned char)(15 + 25 * wave + 40 * crest),
                                  (unsigned char)(35 + 30 * wave + 45 * crest),
                                  (unsigned char)(80 + 25 * wave + 30 * crest), 255});
        }
    eTexture* t = new eTexture(b);
    // The offset is the scrolling actor's clock; the coordinates take it.
    t->setTexTransform(new eTexTransform());
    return t;
}

// A pond in the meadow, right of the herd's way: one textured quad just
// above the ground, kept out of the physics world. The actor "pondWater"
// scrolls its texture.
void addPond(eGroup* lit)
{
    const float x0 = 900.0f, x1 = 1700.0f, y0 = 5000.0f, y1 = 5600.0f, z = 2.0f, repeat = 160.0f;
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_COLORS | eGeoSet::HAS_TEXCOORDS;
    g->numTexCoordArrays = 1;
    g->setVertexCount(6);
    // Two triangles sharing the diagonal from (x0, y0) to (x1, y1), both counterclockwise seen
    // from above, in agreement with the upward normals.
    const ePoint3 p[6] = {ePoint3(x0, y0, z), ePoint3(x1, y0, z), ePoint3(x1, y1, z),
                          ePoint3(x0, y0, z), ePoint3(x1, y1, z), ePoint3(x0, y1, z)};
    for (int i = 0; i < 6; ++i)
    {
        g->pointArray->items[i] = p[i];
        g->normalArray->items[i] = ePoint3(0.0f, 0.0f, 1.0f);
        g->colorArray->items[i] = eRGBAColor{255, 255, 255, 255};
        // Counted from the pond's corner: 800 / 160 gives 5 repeats along u and 600 / 160 gives
        // 3.75 along v.
        g->texCoordArray[0]->items[i] = ePoint2((p[i].x - x0) / repeat, (p[i].y - y0) / repeat);
    }
    g->buildAB();
    eMaterial* m = new eMaterial;
    m->addMap(waterPicture());
    m->setMaterialState(new eMaterialState);
    eRecordedMesh* water = new eRecordedMesh("meadowPond", lit, m);
    water->setGeoSet(g);
    water->setNoCollisionFlags(eNode::NO_COLLIDE);
    water->getALBox()->set(eBox3(ePoint3(x0, y0, z - 1.0f), ePoint3(x1, y1, z + 1.0f)));
    // The banks' inner edges touch the water at y0 and y1, and they reach 20 past its ends. The
    // two short sides have no bank.
    box(lit, "pondBank", (x0 + x1) * 0.5f, y0 - 10.0f, (x1 - x0) * 0.5f + 20.0f, 10.0f, 0.0f, 6.0f,
        eRGBAColor{120, 100, 70, 255});
    box(lit, "pondBank", (x0 + x1) * 0.5f, y1 + 10.0f, (x1 - x0) * 0.5f + 20.0f, 10.0f, 0.0f, 6.0f,
        eRGBAColor{120, 100, 70, 255});
}

// The yard's walkable ground for the groom, kept out of the picture, and
// the places the groom may go to. Navigation generation pulls the outline 60
// inwards: agents walk (1200, 3600) to (2300, 4700).
void addYard(eGroup* world)
{
    // The whole outline lies beyond the fence at y 3400. The stalls below and the groom's start at
    // (1700, 4400) must stay inside the narrower area that remains for walking.
    const float x0 = 1140.0f, x1 = 2360.0f, y0 = 3540.0f, y1 = 4760.0f;
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_COLORS;
    g->numTexCoordArrays = 0;
    g->setVertexCount(6);
    const ePoint3 p[6] = {ePoint3(x0, y0, 0.0f), ePoint3(x1, y0, 0.0f), ePoint3(x1, y1, 0.0f),
                          ePoint3(x0, y0, 0.0f), ePoint3(x1, y1, 0.0f), ePoint3(x0, y1, 0.0f)};
    for (int i = 0; i < 6; ++i)
    {
        g->pointArray->items[i] = p[i];
        g->normalArray->items[i] = ePoint3(0.0f, 0.0f, 1.0f);
        g->colorArray->items[i] = eRGBAColor{255, 255, 255, 255};
    }
    g->buildAB();
    eRecordedMesh* navi = new eRecordedMesh("naviMeshYard", world, plain(1.0f, 1.0f, 1.0f));
    navi->setGeoSet(g);
    navi->setALBox(nullptr);
    navi->setNoCollisionFlags(eNode::NO_COLLIDE);
    navi->setVisible(false);
    const struct
    {
        const char* name;
        ePoint3 at;
    } places[] = {{"stall1", ePoint3(1400.0f, 3800.0f, 0.0f)}, {"stall2", ePoint3(2100.0f, 3800.0f, 0.0f)}};
    for (const auto& s : places)
    {
        eTransform* t = new eTransform(eString(s.name), world);
        t->setPos(s.at);
        // The local place can be copied as the world place only because `world` and the nodes
        // above it are given no position of their own.
        t->worldSRP = t->localSRP;
        box(world, "stallMark", s.at.x, s.at.y, 60.0f, 60.0f, 0.0f, 6.0f, eRGBAColor{140, 90, 50, 255});
    }
}

eProxy* object(eGroup* world, const char* name, const char* script, const ePoint3& at)
{
    return addObjectProxy(world, name, script, at, eWorldPlace::FromLocal);
}

eRef<eScene> makeMeadow()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/levels/meadow.scene";
    scene->backgroundColor[0] = 0.55f;
    scene->backgroundColor[1] = 0.72f;
    scene->backgroundColor[2] = 0.9f;
    eEnvironment* global = new eEnvironment(eString("global_env"));
    scene->attachChild(global, -1);
    eTransform* world = new eTransform(eString("world"), global);
    eEnvironment* lit = new eEnvironment(eString("sunlight"));
    world->attachChild(lit, -1);
    // The direction as typed is about 0.99 long, hence the normalize.
    addDirectionalLight(lit, "sun", ePoint3(0.4f, 0.3f, 0.85f).normalize(), ePoint4(0.65f, 0.62f, 0.55f, 1.0f));

    addGround(lit);
    addFence(lit);
    addGrass(lit);
    addPond(lit);
    addYard(world);

    // Positions and names are paired by index, so the two arrays must keep the same length and
    // order.
    const ePoint3 foals[5] = {ePoint3(-450.0f, 4200.0f, 0.0f), ePoint3(-200.0f, 4450.0f, 0.0f),
                              ePoint3(50.0f, 4100.0f, 0.0f), ePoint3(300.0f, 4400.0f, 0.0f),
                              ePoint3(550.0f, 4250.0f, 0.0f)};
    const char* names[5] = {"foal01", "foal02", "foal03", "foal04", "foal05"};
    for (int i = 0; i < 5; ++i)
        object(world, names[i], "scripts/demo/meadowfoal.def", foals[i]);
    object(world, "butterflyZone", "scripts/demo/meadowbutterflies.def", ePoint3(-1300.0f, 5000.0f, 0.0f));
    object(world, "grassLayers", "scripts/demo/meadowgrass.def", ePoint3(-1200.0f, 6000.0f, 0.0f));
    // The middle of the pond: (900 + 1700) / 2 and (5000 + 5600) / 2. It is not computed from
    // addPond's numbers.
    object(world, "pondWater", "scripts/demo/meadowpond.def", ePoint3(1300.0f, 5300.0f, 0.0f));
    object(world, "groom", "scripts/demo/meadowgroom.def", ePoint3(1700.0f, 4400.0f, 0.0f));

    // Farther from the fence than the foals, so they begin between the hero and the gate.
    addHeroStart(world, ePoint3(0.0f, 5600.0f, 150.0f));

    // Looks down from beyond the hero's start towards the gate, with the herd in between.
    placedCamera(world, "meadowCamera", ePoint3(1500.0f, 7600.0f, 2400.0f), ePoint3(-200.0f, 3900.0f, 0.0f),
                 0.9599311f /* 55 degrees */, false);
    return scene;
}

// A model scene: one actor holding boxes (x, y, half x, half y, base,
// height, colour).
struct Part
{
    float x, y, hx, hy, base, height;
    eRGBAColor colour;
};

eRef<eScene> makeModel(const char* source, const char* name, std::initializer_list<Part> parts)
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = source;
    Actor* env = new Actor();
    env->setName(name);
    env->attachTo(scene, -1);
    for (const Part& p : parts)
        box(env, "part", p.x, p.y, p.hx, p.hy, p.base, p.height, p.colour);
    return scene;
}

} // namespace

void buildMeadowLevel(eDiscWriter& disc)
{
    {
        eKeepCurrentScene keep;
        eRef<eScene> level = makeMeadow();
        writeSceneAs(disc, level.get(), "levels\\meadow");
        const eRGBAColor bay{150, 100, 60, 255}, dark{90, 60, 35, 255};
        // The foal faces -y: its head is the box at y -95. The legs end at 90, where the body
        // begins, and the head starts at 140, sunk into the body's top at 150.
        eRef<eScene> foal = makeModel("demo/meadowfoal.scene", "meadowFoal",
                                      {{0.0f, 0.0f, 30.0f, 80.0f, 90.0f, 60.0f, bay},
                                       {0.0f, -95.0f, 18.0f, 28.0f, 140.0f, 45.0f, dark},
                                       {-20.0f, -55.0f, 6.0f, 6.0f, 0.0f, 90.0f, dark},
                                       {20.0f, -55.0f, 6.0f, 6.0f, 0.0f, 90.0f, dark},
                                       {-20.0f, 55.0f, 6.0f, 6.0f, 0.0f, 90.0f, dark},
                                       {20.0f, 55.0f, 6.0f, 6.0f, 0.0f, 90.0f, dark}});
        writeSceneAs(disc, foal.get(), "/meadowfoal");
        eRef<eScene> groom = makeModel("demo/meadowgroom.scene", "meadowGroom",
                                       {{0.0f, 0.0f, 22.0f, 14.0f, 0.0f, 150.0f, eRGBAColor{50, 70, 160, 255}},
                                        {0.0f, 0.0f, 12.0f, 12.0f, 150.0f, 28.0f, eRGBAColor{230, 190, 160, 255}}});
        writeSceneAs(disc, groom.get(), "/meadowgroom");
        // Two flat wings with a gap of 2 between them, from x -1 to 1, and no body.
        eRef<eScene> butterfly = makeModel("demo/meadowbutterfly.scene", "meadowButterfly",
                                           {{-11.0f, 0.0f, 10.0f, 7.0f, 0.0f, 2.0f, eRGBAColor{250, 220, 40, 255}},
                                            {11.0f, 0.0f, 10.0f, 7.0f, 0.0f, 2.0f, eRGBAColor{250, 220, 40, 255}}});
        writeSceneAs(disc, butterfly.get(), "/meadowbutterfly");
    }

    disc.text("characters/horseriding/meadowhorse.def", {{"tag", "meadow"}});
    disc.copy("gpobjects/butterfly/_scripts/butterfly.def");
    disc.copy("levels/meadow/misc.ini");
}
