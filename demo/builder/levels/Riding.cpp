/*
 * Builds a horse, two riders and a sloped level in memory, and writes them to the disc as
 * archives, clips and clip lists. The bone tables come first, and the rest of the animals' code
 * leans on them: makeSkeleton turns rows into nodes, boneBox places boxes from the same rows, and
 * the clips repeat the rows' offsets. A bone's row number is also its number in the skin, so
 * nodes, vertices and matrices must keep one order. The ground is a single function of y, which
 * the slope, the fence, the spline and the hero's start share. buildRidingLevel runs the whole
 * path, from animals to scene to settings.
 */
#include "levels/Riding.h"
#include "shared/DiscWriter.h"

#include "shared/Shapes.h"
#include "shared/SceneParts.h"
#include "levels/gallery/Meshes.h"
#include "levels/gallery/NewRider.h"

#include "engine/anim/AnimClip.h"
#include "engine/anim/CombineCtrl.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/core/Archive.h"
#include "game/camera/Camera.h"
#include "game/camera/PathCamCtrl.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/scene/Environment.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/PhyTriMesh.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Spline.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

const char* const kRidingLevel = "riding";

namespace
{
// The slope rises 12 in 100 towards -y.
constexpr float kRise = 0.12f;
// The length of each clip, horse's and rider's alike: swingX spreads its keys over it and the
// intervals end at it, so the two cannot drift apart.
constexpr float kClipFrames = 30.0f;

std::vector<unsigned char> archive(eObject* root)
{
    // The bytes are copied into the returned vector because the archive that holds them is local
    // and goes when the function returns.
    eArchive ar;
    ar.saveBegin(eScene::AR_VERSION_CURRENT, false);
    ar.serializeObject(root);
    ar.saveClose();
    return std::vector<unsigned char>(ar.data(), ar.data() + ar.length());
}

float groundZ(float y)
{
    // Zero at y = 0 and linear on both sides: y = -1500 gives 180, y = 1500 gives -180. The
    // slope's normal in makeLevel is worked out from the same kRise.
    return -kRise * y;
}

// --- The horse -----------------------------------------------------------

struct Bone
{
    // Looked up by exact spelling, here and by the clips' elements, so a rename must reach the
    // boxes and the gaits as well.
    const char* name;
    // The parent's row must stand above this one, since makeSkeleton takes the parent from the
    // nodes it has already made.
    const char* parent; // null: the actor
    ePoint3 at;         // in the parent's frame
};

// Forward is -y, up z, the horse's left +x. Hoof ends stand on z = 0.
const Bone kBones[] = {
    {"pelvis", nullptr, {0.0f, 55.0f, 110.0f}},
    {"Spine", "pelvis", {0.0f, -25.0f, 2.0f}},
    {"Spine1", "Spine", {0.0f, -40.0f, 0.0f}},
    {"Spine2", "Spine1", {0.0f, -40.0f, 0.0f}},
    {"Neck", "Spine2", {0.0f, -15.0f, 20.0f}},
    {"Neck1", "Neck", {0.0f, -15.0f, 25.0f}},
    {"Neck2", "Neck1", {0.0f, -15.0f, 25.0f}},
    {"Bone01", "Neck2", {0.0f, -8.0f, 12.0f}},
    {"Bone02", "Bone01", {0.0f, -3.0f, -2.0f}},
    {"Bone03", "Bone02", {0.0f, -3.0f, -2.0f}},
    {"Bone04", "Bone03", {0.0f, -3.0f, -2.0f}},
    {"Bone05", "Bone04", {0.0f, -3.0f, -2.0f}},
    {"Bone06", "Bone05", {0.0f, -3.0f, -2.0f}},
    {"Bone07", "Bone06", {0.0f, -3.0f, -2.0f}},
    {"Bone08", "Bone07", {0.0f, -3.0f, -2.0f}},
    {"Bone09", "Bone08", {0.0f, -3.0f, -2.0f}},
    {"Bone10", "Bone09", {0.0f, -3.0f, -2.0f}},
    {"Bone11", "Bone10", {0.0f, -3.0f, -2.0f}},
    {"LeftShoulder", "Spine2", {22.0f, -5.0f, -12.0f}},
    {"LeftFinger_end", "LeftShoulder", {0.0f, 0.0f, -100.0f}},
    {"RightShoulder", "Spine2", {-22.0f, -5.0f, -12.0f}},
    {"RightFinger_end", "RightShoulder", {0.0f, 0.0f, -100.0f}},
    {"LeftHip", "pelvis", {22.0f, 5.0f, -10.0f}},
    {"LeftToe_end", "LeftHip", {0.0f, 0.0f, -100.0f}},
    {"RightHip", "pelvis", {-22.0f, 5.0f, -10.0f}},
    {"RightToe_end", "RightHip", {0.0f, 0.0f, -100.0f}},
    // The tail hangs as a chain of short bones, so that the tail's physics
    // can swing it joint by joint.
    {"tail", "pelvis", {0.0f, 12.0f, 8.0f}},
    {"tail01", "tail", {0.0f, 4.0f, -4.0f}},
    {"tail02", "tail01", {0.0f, 2.0f, -10.0f}},
    {"tail03", "tail02", {0.0f, 2.0f, -10.0f}},
    {"tail04", "tail03", {0.0f, 1.0f, -10.0f}},
    {"tail05", "tail04", {0.0f, 1.0f, -10.0f}},
    {"tail06", "tail05", {0.0f, 0.0f, -10.0f}},
    // Where the rider, an actor of its own, sits.
    {"+zun", "Spine1", {0.0f, 0.0f, 28.0f}},
};

// The rider, in its own frame: its origin is the saddle's "+zun".
const Bone kRiderBones[] = {
    {"E_B_pelvis", nullptr, {0.0f, 0.0f, 5.0f}},
    {"E_B_head", "E_B_pelvis", {0.0f, -2.0f, 62.0f}},
};

// A view of a bone table that owns nothing. The row number serves as the bone's number everywhere:
// in the node list, in the skin's vertices and in the order the mesh is given its bones.
struct Skeleton
{
    const Bone* bones;
    int count;

    int index(const char* name) const
    {
        // A plain search from the top, so of two rows with one name the first would win.
        for (int i = 0; i < count; ++i)
            if (std::string(bones[i].name) == name)
                return i;
        // Callers other than restWorld do not test for this, so the names they pass must be in the
        // table.
        return -1;
    }

    ePoint3 restWorld(int i) const
    {
        // Adding offsets is enough because the rest pose has no rotations. LeftFinger_end sums its
        // own -100, the shoulder's -12, the spine's 2 and the pelvis's 110 to z = 0, and lands at
        // (22, -55, 0): the hoof stands on the ground. An index of -1 gives the origin.
        ePoint3 p(0.0f);
        while (i >= 0)
        {
            p += bones[i].at;
            i = bones[i].parent ? index(bones[i].parent) : -1;
        }
        return p;
    }
};

// The count comes from the table's size, so a new row needs no other change here.
const Skeleton kHorse = {kBones, int(sizeof kBones / sizeof kBones[0])};
const Skeleton kRider = {kRiderBones, int(sizeof kRiderBones / sizeof kRiderBones[0])};

int boneIndex(const char* name)
{
    return kHorse.index(name);
}

// Boxes each skinned whole to one bone, in the actor's rest frame.
struct Skin
{
    // Parallel arrays with one entry per vertex, so whatever adds a point must add to the other
    // four too; the indices alone run three to a triangle.
    std::vector<ePoint3> points, normals;
    std::vector<ePoint2> uvs; // each face over its whole picture
    std::vector<eRGBAColor> colours;
    // One byte per vertex, which limits a skeleton to 256 bones.
    std::vector<unsigned char> bones;
    // Sixteen bits each, and a box takes 24 vertices, so one skin can hold 2730 boxes before the
    // numbers wrap.
    std::vector<unsigned short> indices;

    // Adds 24 vertices and 36 indices. The faces do not share corners, because each needs its own
    // normal and its own picture coordinates. lo must be below hi on each axis: a swapped pair
    // mirrors the box and turns its triangles inside out.
    void box(const ePoint3& lo, const ePoint3& hi, unsigned char bone, eRGBAColor colour)
    {
        struct Face
        {
            // The outward normal and the two directions across the face, chosen so that u x v = n.
            // That makes the corners run counter-clockwise seen from outside, on all six faces.
            ePoint3 n, u, v;
        };
        const Face faces[6] = {
            {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
            {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        };
        const ePoint3 c = (lo + hi) * 0.5f, h = (hi - lo) * 0.5f;
        const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const Face& f : faces)
        {
            const unsigned short base = (unsigned short)points.size();
            for (const auto& k : corner)
            {
                // n, u and v lie along different axes, so each part of d is 1 or -1 and picks hi
                // or lo. The top face's first corner has d = (-1, -1, 1), which gives (lo.x, lo.y,
                // hi.z).
                const ePoint3 d = f.n + f.u * k[0] + f.v * k[1];
                points.push_back(ePoint3(c.x + d.x * h.x, c.y + d.y * h.y, c.z + d.z * h.z));
                normals.push_back(f.n);
                // The second coordinate is turned over: corner (-1, -1) gets (0, 1) and corner (1,
                // 1) gets (1, 0), so the picture's 0 row lies on the face's +v side.
                uvs.push_back(ePoint2(0.5f * (k[0] + 1.0f), 0.5f * (1.0f - k[1])));
                colours.push_back(colour);
                bones.push_back(bone);
            }
            // Two triangles over the face's four corners, sharing the diagonal from 0 to 2; base
            // shifts them past the vertices of earlier faces.
            for (unsigned short t : {0, 1, 2, 0, 2, 3})
                indices.push_back((unsigned short)(base + t));
        }
    }

    eGeoSet* geoSet() const
    {
        // The flags and the channel count are set before the vertex count, and the arrays are
        // filled straight after it. uvs is left out, as the skinned bodies are coloured by vertex.
        eGeoSet* g = new eGeoSet();
        g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_COLORS;
        g->numTexCoordArrays = 0;
        const int n = int(points.size());
        g->setVertexCount(n);
        eGeoArray<ePhyVertex>* a = new eGeoArray<ePhyVertex>(n);
        for (int i = 0; i < n; ++i)
        {
            g->pointArray->items[i] = points[size_t(i)];
            g->normalArray->items[i] = normals[size_t(i)];
            g->colorArray->items[i] = colours[size_t(i)];
            // The whole weight is on one bone; the second slot repeats that bone's number with
            // weight 0. A box therefore moves rigidly and never bends at a joint.
            a->items[i] = ePhyVertex{{bones[size_t(i)], bones[size_t(i)], 0}, 1, {1.0f, 0.0f, 0.0f}};
        }
        g->setAssignArray(a);
        eIndexArray* idx = new eIndexArray(int(indices.size()));
        for (size_t i = 0; i < indices.size(); ++i)
            idx->items[i] = indices[i];
        g->indexArray = idx;
        return g;
    }

    // The boxes as one mesh that moves with the node it hangs under, its
    // faces textured through map channel 0 (as the rider banks' layers are
    // laid), not skinned.
    eGeoSet* texturedGeoSet() const
    {
        // The points go in unchanged and the bone numbers are not read, so the boxes must already
        // be in the frame of the node the mesh hangs under.
        eGeoSet* g = new eGeoSet();
        g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_COLORS | eGeoSet::HAS_TEXCOORDS;
        g->numTexCoordArrays = 1;
        g->setVertexCount(int(points.size()));
        for (size_t i = 0; i < points.size(); ++i)
        {
            g->pointArray->items[i] = points[i];
            g->normalArray->items[i] = normals[i];
            g->colorArray->items[i] = colours[i];
            g->texCoordArray[0]->items[i] = uvs[i];
        }
        eIndexArray* idx = new eIndexArray(int(indices.size()));
        for (size_t i = 0; i < indices.size(); ++i)
            idx->items[i] = indices[i];
        g->indexArray = idx;
        return g;
    }
};

eMatrix4 translation(const ePoint3& p)
{
    // The matrix keeps its translation in elements 12 to 14.
    eMatrix4 m = eMatrix4::identityMatrix;
    m.m[12] = p.x;
    m.m[13] = p.y;
    m.m[14] = p.z;
    return m;
}

// A box round a bone's rest place: from lo to hi relative to it.
void boneBox(Skin& s, const Skeleton& k, const char* bone, const ePoint3& lo, const ePoint3& hi, eRGBAColor colour)
{
    // The box is stored in the actor's frame, not the bone's. For LeftFinger_end at (22, -55, 0),
    // the hoof's lo (-8, -9, 0) and hi (8, 8, 10) become (14, -64, 0) and (30, -47, 10).
    const int i = k.index(bone);
    const ePoint3 at = k.restWorld(i);
    s.box(at + lo, at + hi, (unsigned char)i, colour);
}

void boneBox(Skin& s, const char* bone, const ePoint3& lo, const ePoint3& hi, eRGBAColor colour)
{
    boneBox(s, kHorse, bone, lo, hi, colour);
}

// An actor named `name` with the skeleton's bones in their rest places.
eRef<Actor> makeSkeleton(const Skeleton& k, const char* name, std::vector<eTransform*>& nodes)
{
    // `nodes` must come in empty: it gains one node per row, and the parent lookups below use row
    // numbers as positions in it.
    eRef<Actor> base = new Actor();
    base->setName(eString(name));
    for (int i = 0; i < k.count; ++i)
    {
        // A row without a parent hangs under the actor itself.
        eGroup* parent = k.bones[i].parent ? static_cast<eGroup*>(nodes[size_t(k.index(k.bones[i].parent))])
                                           : static_cast<eGroup*>(base.get());
        eTransform* t = new eTransform(eString(k.bones[i].name), parent);
        t->setPos(k.bones[i].at);
        nodes.push_back(t);
    }
    return base;
}

// One skinned mesh over the skeleton's bones.
void skinOver(Actor* base, const Skeleton& k, const std::vector<eTransform*>& nodes, const Skin& s)
{
    // The bones are added in table order, so that the numbers stored by boneBox find their nodes.
    // Each comes with the inverse of its rest place, a plain negative shift as nothing is rotated:
    // (-22, 55, 0) for LeftFinger_end takes a point of the actor's frame into that bone's frame.
    eRecordedMesh* body = new eRecordedMesh("body", base, plain(1.0f, 1.0f, 1.0f));
    body->setGeoSet(s.geoSet());
    ePhyTriMesh* phy = new ePhyTriMesh(body);
    body->setModifier(phy);
    for (int i = 0; i < k.count; ++i)
        phy->addBone(nodes[size_t(i)], translation(k.restWorld(i) * -1.0f));
    body->setALBox(nullptr);
}

// The rider: legs round the horse's sides, body, arms, head and helmet.
eRef<Actor> makeRiderBase()
{
    // The legs begin at x = 26 on each side, one unit outside the horse's barrel, which is 25 wide
    // to a side at Spine1, so they hang beside it without cutting in.
    std::vector<eTransform*> nodes;
    eRef<Actor> base = makeSkeleton(kRider, "ridingrider", nodes);
    const eRGBAColor jacket{40, 70, 170, 255}, breeches{230, 225, 210, 255}, face{225, 180, 150, 255};
    const eRGBAColor helmet{20, 20, 25, 255};
    Skin s;
    const Skeleton& k = kRider;
    boneBox(s, k, "E_B_pelvis", ePoint3(-14.0f, -10.0f, -5.0f), ePoint3(14.0f, 10.0f, 12.0f), breeches);
    boneBox(s, k, "E_B_pelvis", ePoint3(26.0f, -12.0f, -55.0f), ePoint3(34.0f, 4.0f, 5.0f), breeches);
    boneBox(s, k, "E_B_pelvis", ePoint3(-34.0f, -12.0f, -55.0f), ePoint3(-26.0f, 4.0f, 5.0f), breeches);
    boneBox(s, k, "E_B_pelvis", ePoint3(-15.0f, -9.0f, 12.0f), ePoint3(15.0f, 9.0f, 50.0f), jacket);
    boneBox(s, k, "E_B_pelvis", ePoint3(15.0f, -30.0f, 28.0f), ePoint3(22.0f, -5.0f, 36.0f), jacket);
    boneBox(s, k, "E_B_pelvis", ePoint3(-22.0f, -30.0f, 28.0f), ePoint3(-15.0f, -5.0f, 36.0f), jacket);
    boneBox(s, k, "E_B_head", ePoint3(-9.0f, -10.0f, -10.0f), ePoint3(9.0f, 8.0f, 8.0f), face);
    boneBox(s, k, "E_B_head", ePoint3(-10.0f, -11.0f, 6.0f), ePoint3(10.0f, 9.0f, 13.0f), helmet);
    skinOver(base.get(), k, nodes, s);
    return base;
}

// The rider the player dressed, for the career's contests: the riding
// rider's shape, its clothes one mesh each under the bone they move with,
// named as the rider banks' groups name them (rider_hair, rider_jacket,
// rider_top, rider_bottom, rider_boots), each with a picture of its own for
// the customisation to paint; the face and the helmet keep their colours.
// Its cameras are those the banks' elements are previewed through.
eRef<Actor> makeCareerRiderBase()
{
    // Unlike makeRiderBase, this places its boxes relative to the bone they hang under, with no
    // rest place added. The numbers 0 and 1 passed to box match the rows of kRiderBones but are
    // not used by the textured meshes.
    std::vector<eTransform*> nodes;
    eRef<Actor> base = makeSkeleton(kRider, "careerrider", nodes);
    eTransform* pelvis = nodes[size_t(kRider.index("E_B_pelvis"))];
    eTransform* head = nodes[size_t(kRider.index("E_B_head"))];
    // Builds a new material on each call, so that painting one garment does not touch another.
    auto dressed = [](const char* name, eGroup* parent, const Skin& m) {
        eRecordedMesh* mesh =
            new eRecordedMesh(name, parent, buildStripedMaterial(eColor4ub{235, 235, 235, 255}, eColor4ub{200, 200, 200, 255}));
        mesh->setGeoSet(m.texturedGeoSet());
        mesh->setALBox(nullptr);
    };
    const eRGBAColor white{255, 255, 255, 255};
    Skin bottom, boots, jacket, top, hair, face;
    bottom.box(ePoint3(-14.0f, -10.0f, -5.0f), ePoint3(14.0f, 10.0f, 12.0f), 0, white);
    for (float side : {1.0f, -1.0f})
    {
        // The ends are written out for each side to keep x0 below x1: 26 to 34 on the left, -34 to
        // -26 on the right. Multiplying by `side` would swap them and turn the box inside out.
        const float x0 = side > 0.0f ? 26.0f : -34.0f, x1 = side > 0.0f ? 34.0f : -26.0f;
        bottom.box(ePoint3(x0, -12.0f, -30.0f), ePoint3(x1, 4.0f, 5.0f), 0, white);
        // The boots start at z = -30, where the breeches end, and stand half a unit to one unit
        // proud of them.
        boots.box(ePoint3(x0 - 0.5f, -13.0f, -56.0f), ePoint3(x1 + 0.5f, 5.0f, -30.0f), 0, white);
        jacket.box(ePoint3(side > 0.0f ? 15.0f : -22.0f, -30.0f, 28.0f),
                   ePoint3(side > 0.0f ? 22.0f : -15.0f, -5.0f, 36.0f), 0, white);
    }
    jacket.box(ePoint3(-15.0f, -9.0f, 12.0f), ePoint3(15.0f, 9.0f, 50.0f), 0, white);
    top.box(ePoint3(-11.0f, -10.0f, 48.0f), ePoint3(11.0f, 10.0f, 54.0f), 0, white);
    // Forward is -y, so the hair begins at y = 8, the back of the face's box.
    hair.box(ePoint3(-6.0f, 8.0f, -9.0f), ePoint3(6.0f, 12.0f, 8.0f), 1, white);
    face.box(ePoint3(-9.0f, -10.0f, -10.0f), ePoint3(9.0f, 8.0f, 8.0f), 1, eRGBAColor{225, 180, 150, 255});
    face.box(ePoint3(-10.0f, -11.0f, 6.0f), ePoint3(10.0f, 9.0f, 13.0f), 1, eRGBAColor{20, 20, 25, 255});
    dressed("rider_bottom", pelvis, bottom);
    dressed("rider_boots", pelvis, boots);
    dressed("rider_jacket", pelvis, jacket);
    dressed("rider_top", pelvis, top);
    dressed("rider_hair", head, hair);
    eRecordedMesh* body = new eRecordedMesh("body", head, plain(1.0f, 1.0f, 1.0f));
    body->setGeoSet(face.texturedGeoSet());
    body->setALBox(nullptr);
    addRiderPreviewCameras(base.get(), 1.0f);
    return base;
}

// The horse: the bones in their rest places and one skinned mesh over them.
eRef<Actor> makeHorseBase()
{
    std::vector<eTransform*> nodes;
    eRef<Actor> base = makeSkeleton(kHorse, "ridinghorse", nodes);

    const eRGBAColor coat{120, 72, 40, 255}, mane{40, 28, 20, 255}, hoof{30, 30, 30, 255};
    Skin s;
    boneBox(s, "pelvis", ePoint3(-24.0f, -45.0f, -20.0f), ePoint3(24.0f, 15.0f, 28.0f), coat);
    boneBox(s, "Spine1", ePoint3(-25.0f, -40.0f, -22.0f), ePoint3(25.0f, 30.0f, 26.0f), coat);
    boneBox(s, "Spine2", ePoint3(-23.0f, -25.0f, -20.0f), ePoint3(23.0f, 0.0f, 26.0f), coat);
    boneBox(s, "Neck", ePoint3(-11.0f, -18.0f, -10.0f), ePoint3(11.0f, 5.0f, 25.0f), coat);
    boneBox(s, "Neck1", ePoint3(-10.0f, -16.0f, -5.0f), ePoint3(10.0f, 4.0f, 25.0f), coat);
    boneBox(s, "Neck2", ePoint3(-11.0f, -52.0f, -10.0f), ePoint3(11.0f, 6.0f, 14.0f), coat);
    boneBox(s, "Neck1", ePoint3(-3.0f, 2.0f, -5.0f), ePoint3(3.0f, 10.0f, 30.0f), mane);
    boneBox(s, "Bone01", ePoint3(-4.0f, -12.0f, -8.0f), ePoint3(4.0f, 2.0f, 2.0f), mane);
    // The leg stops 90 below its joint. The end bone lies 100 below, and the hoof's box rises 10
    // from it, so the two meet.
    for (const char* leg : {"LeftShoulder", "RightShoulder", "LeftHip", "RightHip"})
        boneBox(s, leg, ePoint3(-7.0f, -7.0f, -90.0f), ePoint3(7.0f, 7.0f, 10.0f), coat);
    for (const char* end : {"LeftFinger_end", "RightFinger_end", "LeftToe_end", "RightToe_end"})
        boneBox(s, end, ePoint3(-8.0f, -9.0f, 0.0f), ePoint3(8.0f, 8.0f, 10.0f), hoof);
    // The tail: a piece on each bone of its chain, narrowing to the tip.
    {
        const char* const tail[] = {"tail01", "tail02", "tail03", "tail04", "tail05", "tail06"};
        for (int i = 0; i < 6; ++i)
        {
            // The half width shrinks from 5 at tail01 to 3 at tail06. Each piece reaches from 1
            // above its bone to 11 below, while the next bone is 10 lower, so neighbours overlap
            // by 2 and the joints stay covered.
            const float w = 5.0f - 0.4f * float(i);
            boneBox(s, tail[i], ePoint3(-w, -3.0f, -11.0f), ePoint3(w, 5.0f, 1.0f), mane);
        }
    }
    // The forelock: tufts down its chain, so that its sway and lift show.
    for (const char* tuft : {"Bone03", "Bone05", "Bone07", "Bone09", "Bone11"})
        boneBox(s, tuft, ePoint3(-3.0f, -4.0f, -4.0f), ePoint3(3.0f, 1.0f, 1.0f), mane);
    skinOver(base.get(), kHorse, nodes, s);
    return base;
}

// --- Clips ---------------------------------------------------------------

eFloatLeafCtrl* constant(float v)
{
    // No keys are added; the value rests on the default alone.
    eFloatLeafCtrl* c = new eFloatLeafCtrl();
    c->defaultValue = v;
    return c;
}

// A swing about x between -amount and +amount, starting at phase (0..1)
// of the clip, repeating `beats` times a clip.
eFloatLeafCtrl* swingX(float amount, float phase, int beats)
{
    // Four keys a beat fall on the zero, the peak, the zero and the trough when phase is 0 or 0.5.
    // With amount 0.25 and one beat, times 0, 7.5, 15, 22.5 and 30 get 0, 0.25, 0, -0.25 and 0.
    // The extra last key repeats the first pose, so the clip can loop without a jump. beats must
    // be at least 1, or the times divide by zero.
    eFloatLeafCtrl* c = new eFloatLeafCtrl();
    const int keys = 4 * beats;
    for (int k = 0; k <= keys; ++k)
    {
        const float t = kClipFrames * float(k) / float(keys);
        const float a = amount * std::sin(2.0f * 3.14159265f * (float(beats) * t / kClipFrames + phase));
        c->addKey(eFloatKey(t, a, 0.0f, 0.0f));
    }
    return c;
}

eSRPCombineCtrl* pose(const ePoint3& at, eFloatLeafCtrl* rx)
{
    // The clip carries the position and scale too, not just the swing, so `at` must be the bone's
    // offset from its parent: it holds the joint in place while the x angle changes.
    eXYZPoint3Ctrl* p = new eXYZPoint3Ctrl();
    p->xCtrl = constant(at.x);
    p->yCtrl = constant(at.y);
    p->zCtrl = constant(at.z);
    eXYZEulerRotation* r = new eXYZEulerRotation();
    r->xCtrl = rx;
    r->yCtrl = constant(0.0f);
    r->zCtrl = constant(0.0f);
    eSRPCombineCtrl* c = new eSRPCombineCtrl();
    c->scaleCtrl = constant(1.0f);
    c->positionCtrl = p;
    c->rotationCtrl = r;
    return c;
}

// A gait: the legs swing by `amount`, diagonal pairs together (or all
// together for the jump), `beats` strides a clip.
eRef<eAnimClip> gait(float amount, int beats, bool together)
{
    eRef<eAnimClip> clip = new eAnimClip();
    clip->interval = eInterval(0.0f, kClipFrames);
    struct Leg
    {
        const char* bone;
        float phase;
    };
    // Half a clip's phase turns the sine over for one beat or three, so one diagonal pair swings
    // forward as the other swings back. With two beats the same holds, as the phase is added after
    // the beats are multiplied in.
    const Leg legs[] = {{"LeftShoulder", 0.0f}, {"RightHip", 0.0f}, {"RightShoulder", 0.5f}, {"LeftHip", 0.5f}};
    for (const Leg& l : legs)
    {
        eAnimClip::Element e;
        e.nodeName = l.bone;
        const float phase = together ? 0.0f : l.phase;
        // With amount 0 the leg still gets an element, holding it at its rest offset and angle 0.
        e.srpCtrl = pose(kBones[boneIndex(l.bone)].at, amount > 0.0f ? swingX(amount, phase, beats) : constant(0.0f));
        clip->elements.add(e);
    }
    return clip;
}

void writeHorse(eDiscWriter& disc)
{
    // The actor is made and its reference dropped while there is no current scene; the earlier
    // scene is put back after the block has ended.
    eScene* level = eScene::currentScene;
    eScene::currentScene = nullptr;
    {
        eRef<Actor> base = makeHorseBase();
        std::vector<unsigned char> bytes = archive(base.get());
        disc.write("ridinghorse/_build/zero_pos_wii.eskin", bytes.data(), bytes.size());
        // Comes after the archive is taken and while base still holds the actor. The career rider
        // in writeRider goes without this call, as its clothes hang on bones and have no
        // ePhyTriMesh.
        ePhyTriMesh::unrefPhysiqueBones(base.get());
    }
    eScene::currentScene = level;

    struct Clip
    {
        const char* name;
        float amount;
        int beats;
        bool together;
    };
    // The name is both the clip's file name and its entry in the list. writeRider spells out the
    // same six names, so a clip added here needs adding there too.
    const Clip clips[] = {{"stand", 0.0f, 1, false}, {"walk", 0.25f, 1, false}, {"trot", 0.4f, 2, false},
                          {"canter", 0.5f, 2, false}, {"gallop", 0.7f, 3, false}, {"jump", 0.6f, 1, true}};
    std::string list = "; the riding horse's clips\n";
    for (const Clip& c : clips)
    {
        eRef<eAnimClip> clip = gait(c.amount, c.beats, c.together);
        std::vector<unsigned char> bytes = archive(clip.get());
        disc.write(std::string("ridinghorse/_build/") + c.name + ".eclip", bytes.data(), bytes.size());
        list += std::string(c.name) + " | " + c.name + "\n";
    }
    disc.write("ridinghorse/#pva/ridinghorse.pva", list.data(), list.size());
}

// The rider's clips carry the horse's names, so that the linked rider plays
// along; it sits still in the saddle through all of them. The dressed rider
// of the career's contests sits as still, to the same clips.
void writeRider(eDiscWriter& disc)
{
    eScene* level = eScene::currentScene;
    eScene::currentScene = nullptr;
    {
        eRef<Actor> base = makeRiderBase();
        std::vector<unsigned char> bytes = archive(base.get());
        disc.write("ridingrider/_build/zero_pos_wii.eskin", bytes.data(), bytes.size());
        ePhyTriMesh::unrefPhysiqueBones(base.get());
    }
    {
        eRef<Actor> base = makeCareerRiderBase();
        std::vector<unsigned char> bytes = archive(base.get());
        disc.write("careerrider/_build/zero_pos_wii.eskin", bytes.data(), bytes.size());
    }
    eScene::currentScene = level;
    std::string list = "; the riding horse's rider's clips\n";
    // Must match the names in writeHorse's table, or the linked rider has no clip to play along
    // with.
    for (const char* name : {"stand", "walk", "trot", "canter", "gallop", "jump"})
    {
        eRef<eAnimClip> clip = new eAnimClip();
        clip->interval = eInterval(0.0f, kClipFrames);
        eAnimClip::Element e;
        // Just the pelvis is given a pose; the head has no element and hangs under it.
        e.nodeName = kRiderBones[0].name;
        e.srpCtrl = pose(kRiderBones[0].at, constant(0.0f));
        clip->elements.add(e);
        std::vector<unsigned char> bytes = archive(clip.get());
        // One set of bytes serves both riders, since both skeletons are made from kRiderBones.
        for (const char* rider : {"ridingrider", "careerrider"})
            disc.write(std::string(rider) + "/_build/" + name + ".eclip", bytes.data(), bytes.size());
        list += std::string(name) + " | " + name + "\n";
    }
    disc.write("ridingrider/#pva/ridingrider.pva", list.data(), list.size());
    disc.write("careerrider/#pva/careerrider.pva", list.data(), list.size());
    disc.copy("characters/horseriding/ridingrider.def");
    disc.copy("characters/horseriding/careerrider.def");
}

// --- The level -----------------------------------------------------------

} // namespace


namespace
{

eRef<eScene> makeLevel()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/levels/riding.scene";
    scene->backgroundColor[0] = 0.55f;
    scene->backgroundColor[1] = 0.7f;
    scene->backgroundColor[2] = 0.85f;
    eEnvironment* global = new eEnvironment(eString("global_env"));
    scene->attachChild(global, -1);
    eTransform* world = new eTransform(eString("world"), global);
    eEnvironment* lit = new eEnvironment(eString("sunlight"));
    world->attachChild(lit, -1);
    addDirectionalLight(lit, "sun", ePoint3(0.4f, 0.3f, 0.85f).normalize(), ePoint4(0.65f, 0.62f, 0.55f, 1.0f));

    // The slope: a grid of 10 x 20 cells of 200, rising towards -y.
    {
        const int nx = 10, ny = 20;
        const float cell = 200.0f, x0 = -1000.0f, y0 = -2000.0f;
        // The row function repeats -2000 and 200 as plain numbers, so it must change along with y0
        // and cell. The normal (0, 0.12, 1) is that of the plane z = -0.12 y before it is scaled
        // to length 1.
        eGeoSet* g = slopeGround(
            nx, ny, x0, cell, [](int j) { return -2000.0f + 200.0f * float(j); }, &groundZ,
            ePoint3(0.0f, kRise, 1.0f).normalize(), eRGBAColor{84, 136, 62, 255}, eRGBAColor{96, 150, 70, 255});
        eRecordedMesh* slope = new eRecordedMesh("slope", lit, plain(1.0f, 1.0f, 1.0f));
        slope->setGeoSet(g);
        slope->setNoCollisionFlags(eNode::COLLIDE_ALL);
        // The ground falls as y grows, so the far end y = 2000 gives the bottom, -240, and y =
        // -2000 the top, 240; one unit is added on each side.
        slope->getALBox()->set(eBox3(ePoint3(x0, y0, groundZ(y0 + cell * ny) - 1.0f),
                                     ePoint3(x0 + cell * nx, y0 + cell * ny, groundZ(y0) + 1.0f)));
    }
    // Fence posts along both sides, to show the slope's rise.
    for (int k = 0; k < 8; ++k)
        for (int side = -1; side <= 1; side += 2)
        {
            // Eight posts a side, from y = 1500 down to -1300. Each foot starts 5 below the ground
            // at its centre, more than the slope drops across the post, so no gap shows downhill.
            const float y = 1500.0f - 400.0f * float(k), x = 420.0f * float(side);
            eGeoSet* g =
                colourBoxAt(ePoint3(x, y, 0.0f), 8.0f, 8.0f, groundZ(y) - 5.0f, 130.0f, eRGBAColor{235, 235, 230, 255});
            eRecordedMesh* post = new eRecordedMesh("post", lit, plain(1.0f, 1.0f, 1.0f));
            post->setGeoSet(g);
            post->setALBox(nullptr);
        }

    // The course spline, straight up the middle of the slope.
    eBezierSplineNode* spline = new eBezierSplineNode();
    spline->setName("spline");
    eSpline3D* path = new eSpline3D();
    const ePoint3 a(0.0f, 1500.0f, groundZ(1500.0f)), b(0.0f, -1500.0f, groundZ(-1500.0f));
    // The inner handles lie at one third and two thirds of the way, which makes the curve a
    // straight line run at an even pace. The first is at y = 500, z = -60, between z = -180 at the
    // start and 180 at the end.
    path->addKnot(a, a, a + (b - a) * (1.0f / 3.0f), eString("start"));
    path->addKnot(b, b - (b - a) * (1.0f / 3.0f), b, eString("end"));
    // Measured once both knots are in.
    path->calculateSplineLength();
    spline->addSpline(path);
    world->attachChild(spline, -1);

    addHeroStart(world, ePoint3(0.0f, 0.0f, groundZ(0.0f) + 150.0f));

    const ePoint3 horse(0.0f, 0.0f, 120.0f);
    placedCamera(world, "ridingCameraSide", ePoint3(900.0f, -250.0f, 260.0f), horse, 0.87266463f);
    placedCamera(world, "ridingCameraBehind", ePoint3(150.0f, 1100.0f, 380.0f), horse, 0.87266463f);
    return scene;
}
} // namespace

eRef<eScene> makeRidingScene()
{
    // Each call makes a new scene, so a caller may add to its copy without changing the riding
    // level.
    return makeLevel();
}

float ridingGroundZ(float y)
{
    return groundZ(y);
}

void buildRidingLevel(eDiscWriter& disc)
{
    writeHorse(disc);
    writeRider(disc);
    writeMadeScene(disc, &makeLevel, "levels\\riding");

    disc.text("characters/horseriding/ridinghorse.def");
    disc.copy("levels/riding/misc.ini");
}
