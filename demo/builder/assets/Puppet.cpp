/*
 * Builds a skinned figure from four boxes and three nested bones, and saves it inside a scene as
 * an archive. addPuppetFigure makes the bones, collects the boxes in a SkinBuilder and gives mesh
 * and bones to one skinning modifier; buildPuppetScene adds the scene and the track that times the
 * wave, and buildPuppet serializes the result. Vertices refer to bones by number, so the order in
 * which bones are added to the modifier has to match the numbers in the box weights: 0 pelvis, 1
 * torso, 2 arm.
 */
#include "assets/Puppet.h"
#include "shared/DiscWriter.h"

#include "engine/anim/CombineCtrl.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/MultiCtrl.h"
#include "engine/core/Archive.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialState.h"
#include "engine/render/Texture.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Group.h"
#include "engine/scene/PhyTriMesh.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

#include <string>
#include <vector>

namespace
{
// Shared by the bones' keys and the "wave" track, so that one pass of the track is one full swing.
const float kWaveFrames = 60.0f;

eFloatLeafCtrl* constant(float v)
{
    eFloatLeafCtrl* c = new eFloatLeafCtrl();
    c->defaultValue = v;
    return c;
}

// An angle that eases from `from` to `swing` half way and back, repeating.
eFloatLeafCtrl* swinging(float from, float swing)
{
    // The keys fall on frames 0, 30 and 60. The first and last hold the same angle, so the cycle
    // repeats without a jump.
    eFloatLeafCtrl* c = new eFloatLeafCtrl();
    c->ortBefore = c->ortAfter = ORT_CYCLE;
    c->addKey(eFloatKey(0.0f, from, 0.0f, 0.0f));
    c->addKey(eFloatKey(kWaveFrames / 2.0f, swing, 0.0f, 0.0f));
    c->addKey(eFloatKey(kWaveFrames, from, 0.0f, 0.0f));
    return c;
}

// A bone at `at` in its parent's frame, turning about x and y by the given
// controllers (null: not at all), driven by the model's track.
eTransform* bone(const char* name, eGroup* parent, const ePoint3& at, eFloatLeafCtrl* aboutX, eFloatLeafCtrl* aboutY)
{
    eTransform* t = new eTransform(eString(name), parent);
    t->setPos(at);
    // A bone with no controllers keeps the plain position set above and gets no pose controller at
    // all.
    if (!aboutX && !aboutY)
        return t;
    // The pose controller carries position as well as rotation, so `at` is repeated here as
    // constants to hold the joint in place while it turns.
    eXYZPoint3Ctrl* position = new eXYZPoint3Ctrl();
    position->xCtrl = constant(at.x);
    position->yCtrl = constant(at.y);
    position->zCtrl = constant(at.z);
    eXYZEulerRotation* rotation = new eXYZEulerRotation();
    rotation->xCtrl = aboutX ? aboutX : constant(0.0f);
    rotation->yCtrl = aboutY ? aboutY : constant(0.0f);
    rotation->zCtrl = constant(0.0f);
    eSRPCombineCtrl* pose = new eSRPCombineCtrl();
    pose->positionCtrl = position;
    pose->rotationCtrl = rotation;
    eMultiSRPCtrl* tracks = new eMultiSRPCtrl();
    tracks->addTrack(pose);
    t->setSRPCtrl(tracks);
    return t;
}

// Bone weights of one vertex: up to two bones.
struct Influence
{
    // a and b are bone numbers; wa is a's share and b gets 1 - wa. With wa at 1 the vertex follows
    // a alone, and b is then just a filler.
    unsigned char a, b;
    float wa;
};

// The mesh under construction: boxes whose vertices carry bone weights.
struct SkinBuilder
{
    std::vector<ePoint3> points, normals;
    std::vector<ePoint2> uvs;
    std::vector<ePhyVertex> assign;
    std::vector<unsigned short> indices;

    // A box from lo to hi; influence(p) gives each corner's weights.
    template <class F>
    void box(const ePoint3& lo, const ePoint3& hi, F influence)
    {
        struct Face
        {
            // n is the outward normal; u and v span the face with u x v = n, which gives all six
            // faces the same winding.
            ePoint3 n, u, v;
        };
        const Face faces[6] = {
            {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
            {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        };
        const ePoint3 c((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f);
        const ePoint3 h((hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, (hi.z - lo.z) * 0.5f);
        const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const Face& f : faces)
        {
            // Each face gets four vertices of its own, since normals and texture coordinates
            // differ between faces: 24 vertices and 36 indices a box. Indices are 16 bits wide;
            // the puppet's four boxes reach 96 vertices.
            const unsigned short base = (unsigned short)points.size();
            for (const auto& k : corner)
            {
                const float a = k[0], b = k[1];
                // Centre plus half size times a corner of the unit cube. For the face +z with a =
                // -1, b = 1 this is (lo.x, hi.y, hi.z).
                const ePoint3 p(c.x + (f.n.x + a * f.u.x + b * f.v.x) * h.x, c.y + (f.n.y + a * f.u.y + b * f.v.y) * h.y,
                                c.z + (f.n.z + a * f.u.z + b * f.v.z) * h.z);
                points.push_back(p);
                normals.push_back(f.n);
                uvs.push_back(ePoint2(0.5f * (a + 1.0f), 0.5f * (1.0f - b)));
                const Influence in = influence(p);
                // The count is 1 or 2: the second bone counts only when the first has less than
                // the full weight.
                ePhyVertex v{{in.a, in.b, 0}, (unsigned char)(in.wa < 1.0f ? 2 : 1), {in.wa, 1.0f - in.wa, 0.0f}};
                assign.push_back(v);
            }
            for (unsigned short t : {0, 1, 2, 0, 2, 3})
                indices.push_back((unsigned short)(base + t));
        }
    }

    eGeoSet* geoSet() const
    {
        eGeoSet* g = new eGeoSet();
        // The flags and the number of texture coordinate arrays are set before setVertexCount. The
        // loop then fills those arrays directly, while the weight and index arrays are created
        // here by hand.
        g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_COLORS | eGeoSet::HAS_TEXCOORDS;
        g->numTexCoordArrays = 1;
        const int n = int(points.size());
        g->setVertexCount(n);
        eGeoArray<ePhyVertex>* a = new eGeoArray<ePhyVertex>(n);
        for (int i = 0; i < n; ++i)
        {
            g->pointArray->items[i] = points[size_t(i)];
            g->normalArray->items[i] = normals[size_t(i)];
            g->colorArray->items[i] = eRGBAColor{110, 110, 104, 255}; // the sky's share, as the gallery's
            g->texCoordArray[0]->items[i] = uvs[size_t(i)];
            a->items[i] = assign[size_t(i)];
        }
        g->setAssignArray(a);
        eIndexArray* idx = new eIndexArray(int(indices.size()));
        for (size_t i = 0; i < indices.size(); ++i)
            idx->items[i] = indices[i];
        g->indexArray = idx;
        return g;
    }
};

// A jacket of bands of the given colour and white.
eTexture* cloth(eColor4ub band)
{
    eBitmap* b = new eBitmap(16, 16, eBitmap::RGBA8);
    // Bands are four rows high: rows 0 to 3 and 8 to 11 take the given colour, the others are
    // off-white.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            b->setPixel(x, y, (y / 4) & 1 ? eColor4ub{235, 235, 225, 255} : band);
    return new eTexture(b);
}

// Elements 12 to 14 hold the translation; the rest stays identity.
eMatrix4 translation(const ePoint3& p)
{
    eMatrix4 m = eMatrix4::identityMatrix;
    m.m[12] = p.x;
    m.m[13] = p.y;
    m.m[14] = p.z;
    return m;
}
} // namespace

void addPuppetFigure(eGroup* root, bool waving, eColor4ub jacket)
{
    // The bind pose: pelvis at the feet, the torso's joint at 1.2, the
    // shoulder at 2.2 on the right.
    const ePoint3 torsoAt(0.0f, 0.0f, 1.2f), shoulder(0.3f, 0.0f, 1.0f);
    eTransform* pelvis = bone("pelvis", root, ePoint3(0, 0, 0), nullptr, nullptr);
    eTransform* torso = bone("torso", pelvis, torsoAt, nullptr, waving ? swinging(0.0f, -0.35f) : nullptr);
    eTransform* arm = bone("arm", torso, shoulder, nullptr, waving ? swinging(-1.1f, 0.5f) : nullptr);
    // Adding the offsets is enough because no bone is rotated in the bind pose; the torso's x and
    // y are zero, which leaves (0.3, 0, 2.2).
    const ePoint3 armWorld(shoulder.x, shoulder.y, torsoAt.z + shoulder.z);

    // Legs and hips on the pelvis, the chest and head on the torso, the
    // joint's vertices shared half and half; the arm on its bone.
    SkinBuilder skin;
    // The top corners at z = 1.2 follow pelvis and torso equally. The chest's bottom corners lie
    // at the same points with the same weights, so the waist stays closed when the torso bends.
    skin.box(ePoint3(-0.3f, -0.2f, 0.0f), ePoint3(0.3f, 0.2f, 1.2f), [](const ePoint3& p) {
        return p.z > 1.0f ? Influence{0, 1, 0.5f} : Influence{0, 0, 1.0f};
    });
    skin.box(ePoint3(-0.3f, -0.2f, 1.2f), ePoint3(0.3f, 0.2f, 2.4f), [](const ePoint3& p) {
        return p.z < 1.4f ? Influence{0, 1, 0.5f} : Influence{1, 1, 1.0f};
    });
    skin.box(ePoint3(-0.2f, -0.2f, 2.45f), ePoint3(0.2f, 0.2f, 2.9f), [](const ePoint3&) {
        return Influence{1, 1, 1.0f};
    });
    // The corners at x = 0.3 are shared by torso and arm, those at x = 1.4 follow the arm alone.
    skin.box(ePoint3(0.3f, -0.12f, 2.05f), ePoint3(1.4f, 0.12f, 2.3f), [](const ePoint3& p) {
        return p.x < 0.4f ? Influence{1, 2, 0.5f} : Influence{2, 2, 1.0f};
    });

    eMaterial* m = new eMaterial;
    m->addMap(cloth(jacket));
    m->setMaterialState(new eMaterialState);
    eRecordedMesh* body = new eRecordedMesh("body", root, m);
    body->setGeoSet(skin.geoSet());
    ePhyTriMesh* phy = new ePhyTriMesh(body);
    body->setModifier(phy);
    // Offsets take the bind pose to each bone's space.
    phy->addBone(pelvis, translation(ePoint3(0, 0, 0)));
    // Each offset is the negated bind position of its bone. For the arm, a hand corner at (1.4,
    // 0.12, 2.3) becomes (1.1, 0.12, 0.1), measured from the shoulder.
    phy->addBone(torso, translation(ePoint3(-torsoAt.x, -torsoAt.y, -torsoAt.z)));
    phy->addBone(arm, translation(ePoint3(-armWorld.x, -armWorld.y, -armWorld.z)));
}

eRef<eNode> buildPuppetScene()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/puppet.scene";
    ePivot* root = new ePivot(eString("xref-pivot"), scene);
    // The single track on the root matches the single pose that bone() adds to each moving bone.
    root->anim.tracks.add(eRef<eTrack>(new eTrack(eString("wave"), 0.0f, kWaveFrames, ANIM_REPEAT)));
    addPuppetFigure(root, true, eColor4ub{50, 80, 190, 255});
    // The new reference is taken before the local one goes, so the scene outlives this function.
    return eRef<eNode>(scene.get());
}

void buildPuppet(eDiscWriter& disc)
{
    eRef<eNode> scene = buildPuppetScene();
    eArchive ar;
    ar.saveBegin(eScene::AR_VERSION_CURRENT, false);
    // The local reference keeps the scene alive while the archive is written; both files then
    // receive the same bytes.
    eObject* root = scene.get();
    ar.serializeObject(root);
    ar.saveClose();
    const std::string folder = std::string(kPuppetModel) + "/_build/";
    disc.write(folder + "_output_wii.ar", ar.data(), ar.length());
    disc.write(folder + "_output.ar", ar.data(), ar.length());
}

void addPuppetSpots(eGroup* world)
{
    const ePoint3 spots[2] = {ePoint3(-4.5f, -5.0f, 0.0f), ePoint3(4.0f, -5.5f, 0.0f)};
    for (int i = 0; i < 2; ++i)
    {
        // The spots are bare transforms with a name, a position and a scale, and carry no mesh.
        eTransform* t = new eTransform(eString(i == 0 ? "puppetSpot0" : "puppetSpot1"), world);
        t->setPos(spots[i]);
        t->localSRP.scale = 1.4f;
    }
}
