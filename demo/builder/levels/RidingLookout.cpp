#include "levels/RidingLookout.h"
#include "shared/DiscWriter.h"
#include "shared/Shapes.h"
#include "levels/gallery/Meshes.h"
#include "shared/SceneParts.h"

#include "engine/anim/Animate.h"
#include "engine/anim/CombineCtrl.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/MultiCtrl.h"
#include "engine/app/GlobalSettings.h"
#include "engine/core/Archive.h"
#include "engine/render/Material.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Ortho2D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace
{
// --- The binoculars ------------------------------------------------------

// The frame lies in the overlay's units (448 high, y down) around the
// centre of a 4:3 screen; it reaches past the edges so that the slide up
// leaves no gap and a 16:9 screen is covered too (its eyepieces then stand
// left of the centre).
constexpr float kScreenCx = 448.0f * 4.0f / 3.0f * 0.5f;
constexpr float kScreenCy = 224.0f;
constexpr float kMaskHalfW = 560.0f;
constexpr float kMaskHalfH = 260.0f;
// The two eyepieces.
constexpr float kEyeX = 105.0f;
constexpr float kEyeR = 160.0f;
constexpr float kRimWidth = 7.0f;
// The opening slides the frame up from below the screen.
constexpr float kOpenFrames = 20.0f;
constexpr float kOpenDrop = 480.0f;

struct FlatTriangles
{
    std::vector<ePoint3> points;
    std::vector<eRGBAColor> colours;

    void quad(const ePoint3& a, const ePoint3& b, const ePoint3& c, const ePoint3& d, eRGBAColor colour)
    {
        for (const ePoint3& p : {a, b, c, a, c, d})
        {
            points.push_back(p);
            colours.push_back(colour);
        }
    }

    eGeoSet* geoSet() const
    {
        eGeoSet* g = new eGeoSet();
        g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_COLORS;
        g->numTexCoordArrays = 0;
        g->setVertexCount(int(points.size()));
        for (size_t i = 0; i < points.size(); ++i)
        {
            g->pointArray->items[i] = points[i];
            g->normalArray->items[i] = ePoint3(0.0f, 0.0f, 1.0f);
            g->colorArray->items[i] = colours[i];
        }
        g->buildAB();
        return g;
    }
};

// The parts of the row at height y that the frame covers: the mask's width
// less both eyepieces.
std::vector<std::pair<float, float>> maskRow(float y)
{
    std::vector<std::pair<float, float>> holes;
    for (float cx : {-kEyeX, kEyeX})
        if (std::fabs(y) < kEyeR)
        {
            const float w = std::sqrt(kEyeR * kEyeR - y * y);
            holes.emplace_back(cx - w, cx + w);
        }
    if (holes.size() == 2 && holes[0].second >= holes[1].first)
        holes = {{holes[0].first, holes[1].second}};
    std::vector<std::pair<float, float>> covered;
    float from = -kMaskHalfW;
    for (const auto& h : holes)
    {
        covered.emplace_back(from, h.first);
        from = h.second;
    }
    covered.emplace_back(from, kMaskHalfW);
    return covered;
}

eGeoSet* binocularsMask()
{
    const eRGBAColor mask{16, 16, 20, 255}, rim{70, 72, 80, 255};
    FlatTriangles t;
    // Rows of trapezoids follow the eyepieces' edges; where a row's top and
    // bottom differ in their parts (the eyepieces meet there), the row is cut
    // square at its middle.
    const float step = 4.0f;
    for (float y0 = -kMaskHalfH; y0 < kMaskHalfH; y0 += step)
    {
        const float y1 = y0 + step;
        auto top = maskRow(y0), bottom = maskRow(y1);
        if (top.size() != bottom.size())
            top = bottom = maskRow(0.5f * (y0 + y1));
        for (size_t k = 0; k < top.size(); ++k)
            t.quad(ePoint3(top[k].first, y0, 0.0f), ePoint3(top[k].second, y0, 0.0f),
                   ePoint3(bottom[k].second, y1, 0.0f), ePoint3(bottom[k].first, y1, 0.0f), mask);
    }
    // A lighter rim inside each eyepiece, left out where it would cross the
    // other one's opening.
    const int segments = 96;
    const float pi = 3.14159265f;
    for (float cx : {-kEyeX, kEyeX})
        for (int s = 0; s < segments; ++s)
        {
            const float a0 = 2.0f * pi * float(s) / float(segments), a1 = 2.0f * pi * float(s + 1) / float(segments);
            const float am = 0.5f * (a0 + a1);
            const float mx = cx + kEyeR * std::cos(am), my = kEyeR * std::sin(am);
            if (std::hypot(mx + cx, my) < kEyeR) // inside the other eyepiece
                continue;
            auto at = [cx](float a, float r) { return ePoint3(cx + r * std::cos(a), r * std::sin(a), 0.0f); };
            const float inner = kEyeR - kRimWidth;
            t.quad(at(a0, inner), at(a1, inner), at(a1, kEyeR), at(a0, kEyeR), rim);
        }
    return t.geoSet();
}

void writeBinoculars(eDiscWriter& disc)
{
    eRef<eGroup> root = new eGroup(eString("$"), nullptr);
    ePivot* frame = new ePivot(eString("binoculars"), root.get());
    frame->flags &= ~ePivot::DELTA_MODE; // the track gives the placement itself
    frame->setPos(ePoint3(kScreenCx, kScreenCy, 0.0f));
    frame->setInitialSRP(frame->localSRP);
    eRecordedMesh* mask = new eRecordedMesh("mask", frame, plain(1.0f, 1.0f, 1.0f));
    mask->setGeoSet(binocularsMask());
    mask->setALBox(nullptr);

    // The opening: up from below the screen, easing in and out.
    frame->anim.tracks.add(eRef<eTrack>(new eTrack(eString("open"), 0.0f, kOpenFrames, ANIM_ONCE)));
    ePoint3LeafCtrl* slide = new ePoint3LeafCtrl();
    const ePoint3 rest(kScreenCx, kScreenCy, 0.0f), flat(0.0f);
    slide->addKey(ePoint3Key(0.0f, rest + ePoint3(0.0f, kOpenDrop, 0.0f), flat, flat));
    slide->addKey(ePoint3Key(kOpenFrames, rest, flat, flat));
    eSRPCombineCtrl* open = new eSRPCombineCtrl();
    open->positionCtrl = slide;
    eMultiSRPCtrl* tracks = new eMultiSRPCtrl();
    tracks->addTrack(open);
    frame->setSRPCtrl(tracks);

    eArchive ar;
    ar.saveBegin(eScene::AR_VERSION_CURRENT, false);
    eObject* top = root.get();
    ar.serializeObject(top);
    ar.saveClose();
    disc.write(onDisc(theGlobalSettings.getOutputARName(eString("objects\\binoculars"))), ar.data(), ar.length());
}

// --- The level -----------------------------------------------------------

// The mirror plane of the reflected actors.
constexpr float kMirrorY = 240.0f;
// The signpost stands on the camera's side of the horse, before the plane.
const ePoint3 kSignpost(260.0f, 110.0f, 0.0f);
// The ball on the far side of the horse, where the subjective view looks
// (away from the camera's side).
constexpr float kBallRadius = 60.0f;
const ePoint3 kBall(-700.0f, -150.0f, 0.0f);

float groundAt(float y)
{
    return ridingGroundZ(y);
}

// The props stand outside the level's sunlight: their vertex colours carry
// a fixed light from the sun's side.
eRGBAColor shaded(eRGBAColor c, const ePoint3& normal)
{
    const ePoint3 sun = ePoint3(0.4f, 0.3f, 0.85f).normalize();
    const float k = 0.55f + 0.45f * std::max(0.0f, normal % sun);
    return eRGBAColor{(unsigned char)(float(c.r) * k), (unsigned char)(float(c.g) * k), (unsigned char)(float(c.b) * k),
                      c.a};
}

// A box of one colour standing at (x, y) on base.
void box(eGroup* parent, const char* name, float x, float y, float hx, float hy, float base, float height,
         eRGBAColor colour)
{
    eGeoSet* g = colourBox(hx, hy, base, height, colour);
    for (int i = 0; i < g->pointArray->count; ++i)
    {
        g->pointArray->items[i] += ePoint3(x, y, 0.0f);
        g->colorArray->items[i] = shaded(colour, g->normalArray->items[i]);
    }
    eRecordedMesh* m = new eRecordedMesh(name, parent, plain(1.0f, 1.0f, 1.0f));
    m->setGeoSet(g);
    m->setALBox(nullptr);
}

// A signpost whose board and arrow point along +y, towards the mirror, so
// that its reflection points back at it.
void addSignpost(eGroup* world)
{
    eProxy* proxy = addObjectProxy(world, "signpost", "gpobjects/lookout/_scripts/signpost.def",
                                   ePoint3(kSignpost.x, kSignpost.y, groundAt(kSignpost.y)));
    box(proxy, "pole", 0.0f, 0.0f, 7.0f, 7.0f, -5.0f, 230.0f, eRGBAColor{120, 84, 50, 255});
    box(proxy, "board", 0.0f, 45.0f, 4.0f, 45.0f, 150.0f, 45.0f, eRGBAColor{210, 50, 40, 255});
    box(proxy, "arrow", 0.0f, 100.0f, 4.0f, 10.0f, 160.0f, 25.0f, eRGBAColor{245, 210, 50, 255});
    box(proxy, "cap", 0.0f, 0.0f, 12.0f, 12.0f, 225.0f, 14.0f, eRGBAColor{40, 90, 200, 255});
}

// A frame of two posts and a bar where the mirror plane meets the ground.
void addMirrorFrame(eGroup* world)
{
    const eRGBAColor steel{190, 195, 205, 255};
    const float z = groundAt(kMirrorY);
    box(world, "mirrorPostA", kSignpost.x - 120.0f, kMirrorY, 5.0f, 5.0f, z - 5.0f, 290.0f, steel);
    box(world, "mirrorPostB", kSignpost.x + 120.0f, kMirrorY, 5.0f, 5.0f, z - 5.0f, 290.0f, steel);
    box(world, "mirrorBar", kSignpost.x, kMirrorY, 125.0f, 5.0f, z + 280.0f, 10.0f, steel);
}

// A ball of latitude bands, red and white by turns.
eGeoSet* bandedBall(float r, int slices, int stacks)
{
    return buildSphereGeoSet(r, slices, stacks, [stacks](int i, int, const ePoint3& n) {
        const eRGBAColor c = (i * 4 / stacks) % 2 ? eRGBAColor{250, 245, 235, 255} : eRGBAColor{220, 40, 60, 255};
        return shaded(c, n);
    });
}

ePoint3 ballCentre()
{
    return ePoint3(kBall.x, kBall.y, groundAt(kBall.y) + kBallRadius + 140.0f);
}

void addBall(eGroup* world)
{
    eProxy* proxy = addObjectProxy(world, "lookoutBall", "gpobjects/lookout/_scripts/ball.def", ballCentre());
    eRecordedMesh* mesh = new eRecordedMesh("ballMesh", proxy, plain(1.0f, 1.0f, 1.0f));
    mesh->setGeoSet(bandedBall(kBallRadius, 24, 12));
    mesh->setALBox(nullptr);
    // Its stand.
    box(world, "ballStand", kBall.x, kBall.y, 6.0f, 6.0f, groundAt(kBall.y) - 5.0f, 145.0f,
        eRGBAColor{120, 84, 50, 255});
}

std::string number(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", double(v));
    return text;
}
} // namespace

void buildRidingLookoutLevel(eDiscWriter& disc)
{
    writeBinoculars(disc);
    {
        eKeepCurrentScene keep;
        eRef<eScene> level = makeRidingScene();
        level->sourceName = "demo/levels/ridinglookout.scene";
        eGroup* world = static_cast<eGroup*>(level->findNode(eString("world")));
        if (world)
        {
            addSignpost(world);
            addMirrorFrame(world);
            addBall(world);
        }
        // The binoculars frame is drawn in the overlay.
        eOrtho2D* overlay = new eOrtho2D();
        overlay->setName(eString("overlay"));
        level->attachChild(overlay, -1);
        writeSceneAs(disc, level.get(), "levels\\ridinglookout");
    }

    disc.copy("gpobjects/lookout/_scripts/signpost.def");

    const ePoint3 c = ballCentre();
    disc.text("gpobjects/lookout/_scripts/ball.def",
              {{"x", number(c.x)}, {"y", number(c.y)}, {"z", number(c.z)}, {"radius", number(kBallRadius)}});

    disc.text("characters/horseriding/lookouthorse.def");
    disc.copy("levels/ridinglookout/misc.ini");
}
