#include "levels/Workshop.h"
#include "levels/JumpingLevel.h"
#include "levels/Riding.h"
#include "shared/DiscWriter.h"
#include "shared/SceneParts.h"
#include "shared/Shapes.h"

#include "engine/anim/AnimClip.h"
#include "engine/anim/CombineCtrl.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/render/Material.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/PhyTriMesh.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"
#include "game/sound/gcadpcm.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
eProxy* object(eGroup* world, const char* name, const char* script, float x, float y)
{
    return addObjectProxy(world, name, script, ePoint3(x, y, ridingGroundZ(y)));
}

void box(eGroup* parent, const char* name, const ePoint3& at, float hx, float hy, float base, float height,
         eRGBAColor colour)
{
    addColourBox(parent, name, at, hx, hy, base, height, colour);
}

// A cloth of nx by nz quads in the vertical plane through `origin` along
// `across` (unit, horizontal), facing `normal`, `width` by `height`. The
// vertex alpha is the wind's weight: 0 along the edge held at u = 0 (or at
// the bottom, with fromBottom) rising to 255 at the free edge.
eGeoSet* cloth(const ePoint3& origin, const ePoint3& across, const ePoint3& normal, float width, float height, int nx,
               int nz, bool fromBottom, eRGBAColor colour)
{
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_COLORS;
    g->numTexCoordArrays = 0;
    g->setVertexCount((nx + 1) * (nz + 1));
    for (int i = 0; i <= nx; ++i)
        for (int k = 0; k <= nz; ++k)
        {
            const float u = float(i) / float(nx), v = float(k) / float(nz);
            const int at = i * (nz + 1) + k;
            g->pointArray->items[at] = origin + across * (u * width) + ePoint3(0.0f, 0.0f, v * height);
            g->normalArray->items[at] = normal;
            eRGBAColor c = colour;
            // A light stripe every other row, so that the waves show.
            if (k % 2)
            {
                c.r = (unsigned char)(c.r + (255 - c.r) / 3);
                c.g = (unsigned char)(c.g + (255 - c.g) / 3);
                c.b = (unsigned char)(c.b + (255 - c.b) / 3);
            }
            c.a = (unsigned char)std::lround(255.0f * (fromBottom ? v : u));
            g->colorArray->items[at] = c;
        }
    eIndexArray* idx = new eIndexArray(nx * nz * 12);
    int n = 0;
    for (int i = 0; i < nx; ++i)
        for (int k = 0; k < nz; ++k)
        {
            const unsigned short a = (unsigned short)(i * (nz + 1) + k), b = (unsigned short)(a + nz + 1);
            // Both faces, so the cloth shows from either side.
            const unsigned short tri[12] = {a, b, (unsigned short)(b + 1), a, (unsigned short)(b + 1),
                                            (unsigned short)(a + 1), a, (unsigned short)(b + 1), b,
                                            a, (unsigned short)(a + 1), (unsigned short)(b + 1)};
            for (unsigned short t : tri)
                idx->items[n++] = t;
        }
    g->indexArray = idx;
    return g;
}

void clothMesh(eGroup* parent, const char* name, eGeoSet* g)
{
    eRecordedMesh* m = new eRecordedMesh(name, parent, plain(1.0f, 1.0f, 1.0f));
    m->setGeoSet(g);
    m->setALBox(nullptr);
}

// A mesh under parent made of the given boxes (in parent's frame), skinned
// wholly to one bone at its rest placement.
void skinnedTo(eGroup* parent, eTransform* bone, const char* name, const std::vector<eGeoSet*>& parts)
{
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_COLORS;
    g->numTexCoordArrays = 0;
    int n = 0, k = 0;
    for (eGeoSet* p : parts)
    {
        n += p->numVerts;
        k += p->indexArray->count;
    }
    g->setVertexCount(n);
    eIndexArray* idx = new eIndexArray(k);
    eGeoArray<ePhyVertex>* assign = new eGeoArray<ePhyVertex>(n);
    int v = 0, i = 0;
    for (eGeoSet* p : parts)
    {
        eRef<eGeoSet> keep(p);
        for (int j = 0; j < p->indexArray->count; ++j)
            idx->items[i++] = (unsigned short)(v + p->indexArray->items[j]);
        for (int j = 0; j < p->numVerts; ++j, ++v)
        {
            g->pointArray->items[v] = p->pointArray->items[j];
            g->normalArray->items[v] = p->normalArray->items[j];
            g->colorArray->items[v] = p->colorArray->items[j];
            assign->items[v] = ePhyVertex{{0, 0, 0}, 1, {1.0f, 0.0f, 0.0f}};
        }
    }
    g->indexArray = idx;
    g->setAssignArray(assign);
    eRecordedMesh* m = new eRecordedMesh(name, parent, plain(1.0f, 1.0f, 1.0f));
    m->setGeoSet(g);
    m->setALBox(nullptr);
    ePhyTriMesh* skin = new ePhyTriMesh(m);
    m->setModifier(skin);
    eMatrix4 rest = eMatrix4::identityMatrix;
    const ePoint3 at = bone->getLocalPos();
    rest.m[12] = -at.x;
    rest.m[13] = -at.y;
    rest.m[14] = -at.z;
    skin->addBone(bone, rest);
}

eFloatLeafCtrl* keyed(const std::vector<std::pair<float, float>>& keys)
{
    eFloatLeafCtrl* c = new eFloatLeafCtrl();
    for (const auto& k : keys)
        c->addKey(eFloatKey(k.first, k.second, 0.0f, 0.0f));
    return c;
}

// The owl's lids placed by three curves over the clip's frames.
eAnimClip* lidsClip(float frames, const std::vector<std::pair<float, float>>& z)
{
    eAnimClip* clip = new eAnimClip();
    clip->interval = eInterval(0.0f, frames);
    eXYZPoint3Ctrl* p = new eXYZPoint3Ctrl();
    p->xCtrl = keyed({{0.0f, 0.0f}});
    p->yCtrl = keyed({{0.0f, 31.0f}});
    p->zCtrl = keyed(z);
    eSRPCombineCtrl* c = new eSRPCombineCtrl();
    c->positionCtrl = p;
    eAnimClip::Element e;
    e.nodeName = "lids";
    e.srpCtrl = c;
    clip->elements.add(e);
    return clip;
}

// The owl: a model of two bones, its body and its lids (both skinned), with
// two clips: "idle" (the lids up, over the brows) and "blink" (the lids down
// over the eyes and up again over 12 frames).
void writeOwl(eDiscWriter& disc)
{
    const eRGBAColor feathers{120, 90, 60, 255}, eye{250, 250, 240, 255}, pupil{20, 20, 20, 255},
        lid{90, 60, 35, 255}, beak{230, 170, 40, 255};
    eScene* level = eScene::currentScene;
    eScene::currentScene = nullptr;
    {
        eRef<Actor> base = new Actor();
        base->setName(eString("workshopowl"));
        // It faces +y, toward the camera behind the horse.
        eTransform* body = new eTransform(eString("body"), base.get());
        eTransform* lids = new eTransform(eString("lids"), base.get());
        lids->setPos(ePoint3(0.0f, 31.0f, 124.0f));
        skinnedTo(base.get(), body, "owlBody",
                  {colourBoxAt(ePoint3(0.0f), 40.0f, 30.0f, 0.0f, 90.0f, feathers),
                   colourBoxAt(ePoint3(0.0f), 36.0f, 28.0f, 90.0f, 56.0f, feathers),
                   colourBoxAt(ePoint3(-16.0f, 29.0f, 0.0f), 12.0f, 2.0f, 104.0f, 20.0f, eye),
                   colourBoxAt(ePoint3(16.0f, 29.0f, 0.0f), 12.0f, 2.0f, 104.0f, 20.0f, eye),
                   colourBoxAt(ePoint3(-16.0f, 30.5f, 0.0f), 5.0f, 1.5f, 110.0f, 8.0f, pupil),
                   colourBoxAt(ePoint3(16.0f, 30.5f, 0.0f), 5.0f, 1.5f, 110.0f, 8.0f, pupil),
                   colourBoxAt(ePoint3(0.0f, 32.0f, 0.0f), 6.0f, 6.0f, 92.0f, 12.0f, beak)});
        skinnedTo(base.get(), lids, "owlLids",
                  {colourBoxAt(ePoint3(-16.0f, 31.0f, 0.0f), 14.0f, 2.0f, 124.0f, 12.0f, lid),
                   colourBoxAt(ePoint3(16.0f, 31.0f, 0.0f), 14.0f, 2.0f, 124.0f, 12.0f, lid)});
        writeArchive(disc, "workshopowl/_build/zero_pos_wii.eskin", base.get());
        ePhyTriMesh::unrefPhysiqueBones(base.get());
    }
    eScene::currentScene = level;
    eRef<eAnimClip> idle = lidsClip(30.0f, {{0.0f, 124.0f}});
    writeArchive(disc, "workshopowl/_build/idle.eclip", idle.get());
    eRef<eAnimClip> blink = lidsClip(12.0f, {{0.0f, 124.0f}, {4.0f, 104.0f}, {8.0f, 104.0f}, {12.0f, 124.0f}});
    writeArchive(disc, "workshopowl/_build/blink.eclip", blink.get());
    const std::string list = "; the workshop owl's clips\nidle | idle\nblink | blink\n";
    disc.write("workshopowl/#pva/workshopowl.pva", list.data(), list.size());
}

// The step: a short low thud, written as the engine's ADPCM sample.
void writeStep(eDiscWriter& disc, const char* path)
{
    std::vector<int16_t> pcm(size_t(0.15 * 32000.0));
    for (size_t i = 0; i < pcm.size(); ++i)
    {
        const double t = double(i) / 32000.0;
        pcm[i] = int16_t(std::lrint(std::sin(2.0 * 3.14159265358979 * 90.0 * t) * std::exp(-t / 0.03) * 20000.0));
    }
    const std::vector<unsigned char> bytes = writeDspFile(pcm.data(), int(pcm.size()), 32000, false);
    disc.write(path, bytes.data(), bytes.size());
}

const eRGBAColor kDark{60, 55, 50, 255};
const eRGBAColor kGlass{120, 140, 150, 255};
const eRGBAColor kFlame{255, 210, 60, 255};
const eRGBAColor kSelected{0, 255, 0, 255};
const eRGBAColor kWood{150, 95, 45, 255};
const eRGBAColor kRed{200, 50, 40, 255};
const eRGBAColor kBird{40, 40, 45, 255};
const eRGBAColor kBeak{230, 170, 40, 255};
const eRGBAColor kBanner{40, 90, 190, 255};
const eRGBAColor kReed{90, 140, 50, 255};
const eRGBAColor kFace{235, 230, 215, 255};
} // namespace

void buildWorkshopLevel(eDiscWriter& disc)
{
    {
        eKeepCurrentScene keep;
        eRef<eScene> level = makeRidingScene();
        level->sourceName = "demo/levels/workshop.scene";
        eGroup* world = static_cast<eGroup*>(level->findNode(eString("world")));
        if (world)
        {
            addRidingPhysicsGround(world);

            // The lanterns: a row across the way ahead; the third is plain
            // (its script does not mark it), so the pointer passes it by.
            const struct
            {
                const char* name;
                const char* script;
                float x;
            } lanterns[] = {{"lantern01", "gpobjects/workshop/_scripts/lantern.def", -260.0f},
                            {"lantern02", "gpobjects/workshop/_scripts/lantern.def", -90.0f},
                            {"lantern03", "gpobjects/workshop/_scripts/plainlantern.def", 80.0f},
                            {"lantern04", "gpobjects/workshop/_scripts/lantern.def", 250.0f}};
            for (const auto& l : lanterns)
            {
                eProxy* p = object(world, l.name, l.script, l.x, -380.0f);
                box(p, "pole", ePoint3(0.0f), 6.0f, 6.0f, 0.0f, 150.0f, kDark);
                // The glass is what the pointer's trace meets: it collides and
                // carries its triangles' box tree.
                eRecordedMesh* glass = new eRecordedMesh("glass", p, plain(1.0f, 1.0f, 1.0f));
                eGeoSet* g = colourBoxAt(ePoint3(0.0f), 24.0f, 24.0f, 150.0f, 50.0f, kGlass);
                g->buildAB();
                glass->setGeoSet(g);
                glass->setALBox(nullptr);
                glass->setNoCollisionFlags(eNode::COLLIDE_ALL);
                eTransform* flame = addBone(p, "flame", ePoint3(0.0f, 0.0f, 150.0f));
                box(flame, "flameMesh", ePoint3(0.0f), 26.0f, 26.0f, 10.0f, 32.0f, kFlame);
                // The highlight its script shows while the pointer selects it,
                // in the selection colour.
                eTransform* halo = addBone(p, "halo", ePoint3(0.0f, 0.0f, 145.0f));
                box(halo, "haloMesh", ePoint3(0.0f), 34.0f, 34.0f, 0.0f, 4.0f, kSelected);
                box(halo, "haloTop", ePoint3(0.0f), 34.0f, 34.0f, 58.0f, 4.0f, kSelected);
            }

            // The perch the bird flies to, on the left.
            box(world, "perch", ePoint3(-330.0f, -250.0f, ridingGroundZ(-250.0f)), 8.0f, 8.0f, 0.0f, 240.0f, kWood);

            // The bird: a body, wings and a beak along its -y.
            eProxy* bird = object(world, "bird01", "characters/horseriding/workshopbird.def", -330.0f, -250.0f);
            bird->setPos(ePoint3(-330.0f, -250.0f, ridingGroundZ(-250.0f) + 248.0f));
            box(bird, "birdBody", ePoint3(0.0f), 12.0f, 20.0f, 0.0f, 16.0f, kBird);
            box(bird, "birdWings", ePoint3(0.0f, 2.0f, 0.0f), 40.0f, 8.0f, 10.0f, 4.0f, kBird);
            box(bird, "birdBeak", ePoint3(0.0f, -24.0f, 6.0f), 3.0f, 6.0f, 0.0f, 5.0f, kBeak);

            // The weather vane on the right: a post, and an arrow that its
            // script makes copy the bird's placement.
            eProxy* vane = object(world, "vane01", "gpobjects/workshop/_scripts/vane.def", 360.0f, -300.0f);
            box(vane, "vanePost", ePoint3(0.0f), 6.0f, 6.0f, 0.0f, 260.0f, kDark);
            // The arrow is skinned to its bone, so it is drawn where the bone's
            // world placement is (a plain node draws from its local one).
            eTransform* arrow = addBone(vane, "vaneArrow", ePoint3(0.0f, 0.0f, 260.0f));
            skinnedTo(vane, arrow, "vaneArrowMesh",
                      {colourBoxAt(ePoint3(0.0f, -20.0f, 257.0f), 4.0f, 50.0f, 0.0f, 6.0f, kRed),
                       colourBoxAt(ePoint3(0.0f, 35.0f, 257.0f), 20.0f, 8.0f, 0.0f, 6.0f, kRed)});

            // The banner: a pole and a cloth held at the pole, free at its
            // far edge, turned toward the camera.
            eProxy* banner = object(world, "banner01", "gpobjects/workshop/_scripts/banner.def", -260.0f, -700.0f);
            box(banner, "bannerPole", ePoint3(0.0f), 6.0f, 6.0f, 0.0f, 380.0f, kWood);
            const ePoint3 across = ePoint3(1.0f, 0.35f, 0.0f).normalize();
            const ePoint3 facing = ePoint3(-0.35f, 1.0f, 0.0f).normalize();
            clothMesh(banner, "bannerCloth",
                      cloth(ePoint3(6.0f, 0.0f, 230.0f), across, facing, 220.0f, 140.0f, 12, 6, false, kBanner));

            // The reeds: a row of blades, held at their roots.
            eProxy* reeds = object(world, "reeds01", "gpobjects/workshop/_scripts/reeds.def", 120.0f, -650.0f);
            for (int i = 0; i < 9; ++i)
            {
                const float x = -160.0f + 40.0f * float(i);
                clothMesh(reeds, "reed",
                          cloth(ePoint3(x, 0.0f, 0.0f), ePoint3(1.0f, 0.0f, 0.0f), ePoint3(0.0f, 1.0f, 0.0f), 10.0f,
                                150.0f + 15.0f * float(i % 3), 1, 8, true, kReed));
            }

            // The owl on a post on the left, nearer than the lanterns: it
            // blinks.
            box(world, "owlPost", ePoint3(330.0f, -120.0f, ridingGroundZ(-120.0f)), 6.0f, 6.0f, 0.0f, 120.0f, kWood);
            eProxy* owl = object(world, "owl01", "gpobjects/workshop/_scripts/owl.def", 330.0f, -120.0f);
            owl->setPos(ePoint3(330.0f, -120.0f, ridingGroundZ(-120.0f) + 120.0f));

            // The clock: a face on a post, and two hands its ticks swap.
            eProxy* clock = object(world, "clock01", "gpobjects/workshop/_scripts/clock.def", 380.0f, -650.0f);
            box(clock, "clockPost", ePoint3(0.0f), 6.0f, 6.0f, 0.0f, 200.0f, kDark);
            box(clock, "clockFace", ePoint3(0.0f, 0.0f, 0.0f), 50.0f, 4.0f, 200.0f, 100.0f, kFace);
            eTransform* tick = addBone(clock, "tickHand", ePoint3(0.0f, -5.0f, 250.0f));
            box(tick, "tickHandMesh", ePoint3(0.0f), 3.0f, 2.0f, 0.0f, 42.0f, kDark);
            eTransform* tock = addBone(clock, "tockHand", ePoint3(0.0f, -5.0f, 250.0f));
            box(tock, "tockHandMesh", ePoint3(20.0f, 0.0f, 0.0f), 20.0f, 2.0f, -2.0f, 4.0f, kDark);
        }
        writeSceneAs(disc, level.get(), "levels\\workshop");
    }

    writeOwl(disc);
    for (const char* name : {"lantern", "plainlantern", "vane", "banner", "reeds", "clock", "owl"})
        disc.copy(std::string("gpobjects/workshop/_scripts/") + name + ".def");
    disc.text("characters/horseriding/workshophorse.def", {{"tag", "workshop"}});
    // The horse names the bird's class, which is looked up beside its own.
    disc.copy("characters/horseriding/workshopbird.def");
    writeStep(disc, "characters/horseriding/_sound/workshopstep.dsp");
    disc.copy("levels/workshop/misc.ini");
}
