/*
 * Builds two box-figure actors in code, a horse and a rider, and writes each one's skin, animation
 * clips and clip list to the disc, followed by the level's scene. A Model holds a bone table and
 * the vertices of its boxes; Model::actor turns it into a skinned node tree, and the clip writers
 * read the same table, so that a clip's bones stand where the skin has them. Clips are put
 * together from small float controllers, one pose for each animated bone, and each written clip
 * adds its line to a list that is saved last. The scene holds neither horse nor rider, only the
 * ground, step, posts, lantern, hero start and camera.
 */
#include "levels/Mount.h"
#include "shared/DiscWriter.h"

#include "shared/Shapes.h"
#include "shared/SceneParts.h"

#include "engine/anim/AnimClip.h"
#include "engine/anim/CombineCtrl.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/core/Archive.h"
#include "engine/render/Material.h"
#include "engine/scene/Environment.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/PhyTriMesh.h"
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
// The step the rider dismounts onto: its near edge beside the horse's way,
// its top 30 up.
constexpr float kStepX0 = 36.0f, kStepX1 = 120.0f, kStepY0 = -40.0f, kStepY1 = 180.0f, kStepTop = 30.0f;

// Saves the object into a memory archive and returns the bytes as a copy, since the archive is
// local and ends with this call. The archive has to be closed before its data and length are read.
std::vector<unsigned char> archive(eObject* root)
{
    eArchive ar;
    ar.saveBegin(eScene::AR_VERSION_CURRENT, false);
    ar.serializeObject(root);
    ar.saveClose();
    return std::vector<unsigned char>(ar.data(), ar.data() + ar.length());
}

// One joint of a skeleton, given by its offset alone: there is no rest rotation or scale, and
// rest() and the bind matrices in actor() rely on that. In a table a parent has to stand before
// its children, because actor() looks up the parent's node among those already made.
struct Bone
{
    // Both names are kept as bare pointers, so they must outlive the model; the tables here use
    // string literals.
    const char* name;
    const char* parent; // null: the actor
    ePoint3 at;         // in the parent's frame
};

// A skeleton with boxes each skinned whole to one bone.
struct Model
{
    std::vector<Bone> bones;
    // Points are in the actor's space at the rest pose, not in the bone's frame. Points, normals,
    // colours and owners run in parallel, one entry for each vertex.
    std::vector<ePoint3> points, normals;
    std::vector<eRGBAColor> colours;
    // Index into bones of the one bone that moves the vertex; a byte, so a model can have at most
    // 256 bones.
    std::vector<unsigned char> owners;
    // Three to a triangle, counted over all the boxes together; 16 bits wide, so a model must stay
    // within 65536 vertices.
    std::vector<unsigned short> indices;

    // Finds a bone by name, -1 if there is none. Callers use the result as an index straight away,
    // so the names given to box(), to a parent field or to a clip track must be in the table.
    int index(const char* name) const
    {
        for (size_t i = 0; i < bones.size(); ++i)
            if (std::string(bones[i].name) == name)
                return int(i);
        return -1;
    }
    // The bone's place in the actor's space, found by adding up the offsets from the bone to its
    // root. The horse's head: (0, -25, 50) + neck (0, -10, 20) + chest (0, -110, 0) + pelvis (0,
    // 55, 110) = (0, -90, 180).
    ePoint3 rest(int i) const
    {
        ePoint3 p(0.0f);
        for (; i >= 0; i = bones[size_t(i)].parent ? index(bones[size_t(i)].parent) : -1)
            p += bones[size_t(i)].at;
        return p;
    }
    // A box from lo to hi round the bone's rest place.
    void box(const char* bone, const ePoint3& lo, const ePoint3& hi, eRGBAColor colour)
    {
        const int b = index(bone);
        const ePoint3 at = rest(b);
        // A cube from -0.5 to 0.5 on each axis serves as the pattern; its points are scaled by the
        // wanted size and moved to the box's centre. The stretch runs along the axes only and
        // turns no face, so the normals are taken over unchanged.
        const eGeoSet* unit = colourBox(0.5f, 0.5f, -0.5f, 1.0f, colour);
        const ePoint3 c = at + (lo + hi) * 0.5f, size = hi - lo;
        // Taken before the new points go in: the pattern's indices count from 0 and must be moved
        // past the earlier boxes. With 24 points already there, index 3 becomes 27.
        const unsigned short base = (unsigned short)points.size();
        for (int k = 0; k < unit->pointArray->count; ++k)
        {
            const ePoint3 u = unit->pointArray->items[k];
            points.push_back(ePoint3(c.x + u.x * size.x, c.y + u.y * size.y, c.z + u.z * size.z));
            normals.push_back(unit->normalArray->items[k]);
            colours.push_back(colour);
            owners.push_back((unsigned char)b);
        }
        for (int k = 0; k < unit->indexArray->count; ++k)
            indices.push_back((unsigned short)(base + unit->indexArray->items[k]));
        // The pattern is held by a plain pointer and its contents have been copied, so it is freed
        // here.
        delete unit;
    }

    // Builds the node tree, one transform for each bone, then a single mesh of all the boxes
    // skinned to those transforms. The actor's name matters beyond this method: a clip with root
    // motion addresses the actor's own node by it.
    eRef<Actor> actor(const char* name) const
    {
        eRef<Actor> base = new Actor();
        base->setName(eString(name));
        std::vector<eTransform*> nodes;
        for (const Bone& b : bones)
        {
            eGroup* parent = b.parent ? static_cast<eGroup*>(nodes[size_t(index(b.parent))])
                                      : static_cast<eGroup*>(base.get());
            eTransform* t = new eTransform(eString(b.name), parent);
            t->setPos(b.at);
            nodes.push_back(t);
        }
        eGeoSet* g = new eGeoSet();
        g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_COLORS;
        g->numTexCoordArrays = 0;
        const int n = int(points.size());
        g->setVertexCount(n);
        eGeoArray<ePhyVertex>* assign = new eGeoArray<ePhyVertex>(n);
        for (int i = 0; i < n; ++i)
        {
            g->pointArray->items[i] = points[size_t(i)];
            g->normalArray->items[i] = normals[size_t(i)];
            g->colorArray->items[i] = colours[size_t(i)];
            // One bone with the full weight of 1, so that a box follows its bone stiffly and never
            // bends between two.
            assign->items[i] = ePhyVertex{{owners[size_t(i)], owners[size_t(i)], 0}, 1, {1.0f, 0.0f, 0.0f}};
        }
        g->setAssignArray(assign);
        eIndexArray* idx = new eIndexArray(int(indices.size()));
        for (size_t i = 0; i < indices.size(); ++i)
            idx->items[i] = indices[i];
        g->indexArray = idx;
        eRecordedMesh* body = new eRecordedMesh("body", base.get(), plain(1.0f, 1.0f, 1.0f));
        body->setGeoSet(g);
        ePhyTriMesh* phy = new ePhyTriMesh(body);
        body->setModifier(phy);
        // Bones are added in table order because the owners stored in the vertices are indices
        // into that order.
        for (size_t i = 0; i < bones.size(); ++i)
        {
            // The inverse of the bone's rest place, which brings a vertex from the actor's space
            // into the bone's frame. As the rest pose has offsets only, the inverse is the negated
            // offset: the horse's chest rests at (0, -55, 110), so its matrix moves by (0, 55,
            // -110).
            eMatrix4 m = eMatrix4::identityMatrix;
            const ePoint3 p = rest(int(i)) * -1.0f;
            m.m[12] = p.x;
            m.m[13] = p.y;
            m.m[14] = p.z;
            phy->addBone(nodes[i], m);
        }
        body->setALBox(nullptr);
        return base;
    }
};

// The horse: forward -y, its left +x, hooves on z = 0. The rider's feet are
// linked to "+zun", 85 below the saddle, so that the rider's hips sit on the
// back.
Model horseModel()
{
    Model m;
    // The legs start at 110 - 12 = 98, and the hoof boxes reach 98 below that, which puts them on
    // z = 0. "+zun" comes to (0, 0, 58); the rider's pelvis, 85 above his feet, is then at 143,
    // just over the saddle's top at 140. A change to the pelvis height or the leg length has to be
    // carried through these sums.
    m.bones = {{"pelvis", nullptr, {0.0f, 55.0f, 110.0f}},
               {"chest", "pelvis", {0.0f, -110.0f, 0.0f}},
               {"neck", "chest", {0.0f, -10.0f, 20.0f}},
               {"head", "neck", {0.0f, -25.0f, 50.0f}},
               {"LeftFore", "chest", {20.0f, 0.0f, -12.0f}},
               {"RightFore", "chest", {-20.0f, 0.0f, -12.0f}},
               {"LeftHind", "pelvis", {20.0f, 0.0f, -12.0f}},
               {"RightHind", "pelvis", {-20.0f, 0.0f, -12.0f}},
               {"tail", "pelvis", {0.0f, 18.0f, 18.0f}},
               {"+zun", "pelvis", {0.0f, -55.0f, -52.0f}}};
    const eRGBAColor coat{150, 150, 145, 255}, mane{90, 90, 95, 255}, hoof{30, 30, 30, 255}, saddle{120, 40, 30, 255};
    m.box("pelvis", ePoint3(-25.0f, -65.0f, -22.0f), ePoint3(25.0f, 12.0f, 26.0f), coat);
    m.box("chest", ePoint3(-25.0f, -12.0f, -22.0f), ePoint3(25.0f, 46.0f, 26.0f), coat);
    m.box("pelvis", ePoint3(-27.0f, -70.0f, 20.0f), ePoint3(27.0f, -40.0f, 30.0f), saddle);
    m.box("neck", ePoint3(-10.0f, -22.0f, -12.0f), ePoint3(10.0f, 4.0f, 52.0f), coat);
    m.box("neck", ePoint3(-3.0f, 2.0f, 0.0f), ePoint3(3.0f, 9.0f, 50.0f), mane);
    m.box("head", ePoint3(-10.0f, -42.0f, -10.0f), ePoint3(10.0f, 6.0f, 12.0f), coat);
    for (const char* leg : {"LeftFore", "RightFore", "LeftHind", "RightHind"})
    {
        m.box(leg, ePoint3(-7.0f, -7.0f, -88.0f), ePoint3(7.0f, 7.0f, 8.0f), coat);
        m.box(leg, ePoint3(-8.0f, -8.0f, -98.0f), ePoint3(8.0f, 8.0f, -88.0f), hoof);
    }
    m.box("tail", ePoint3(-5.0f, 0.0f, -60.0f), ePoint3(5.0f, 8.0f, 0.0f), mane);
    return m;
}

// The rider: forward -y, its left +x, feet on z = 0; the hand at the front
// of its left side carries the lantern.
Model riderModel()
{
    Model m;
    m.bones = {{"pelvis", nullptr, {0.0f, 0.0f, 85.0f}},
               {"spine", "pelvis", {0.0f, 0.0f, 10.0f}},
               {"head", "spine", {0.0f, 0.0f, 55.0f}},
               {"hand", "spine", {20.0f, -24.0f, 10.0f}},
               {"LeftLeg", "pelvis", {9.0f, 0.0f, 0.0f}},
               {"RightLeg", "pelvis", {-9.0f, 0.0f, 0.0f}}};
    const eRGBAColor jacket{200, 60, 40, 255}, breeches{235, 230, 215, 255}, boots{40, 30, 25, 255};
    const eRGBAColor face{225, 180, 150, 255}, helmet{20, 20, 25, 255};
    for (const char* leg : {"LeftLeg", "RightLeg"})
    {
        m.box(leg, ePoint3(-5.0f, -6.0f, -60.0f), ePoint3(5.0f, 6.0f, 2.0f), breeches);
        m.box(leg, ePoint3(-6.0f, -9.0f, -85.0f), ePoint3(6.0f, 7.0f, -60.0f), boots);
    }
    m.box("pelvis", ePoint3(-15.0f, -9.0f, -6.0f), ePoint3(15.0f, 9.0f, 10.0f), breeches);
    m.box("spine", ePoint3(-15.0f, -9.0f, 0.0f), ePoint3(15.0f, 9.0f, 42.0f), jacket);
    // The arms belong to the spine and have no bones of their own, so no clip can move them apart
    // from the body.
    m.box("spine", ePoint3(15.0f, -26.0f, 26.0f), ePoint3(22.0f, -4.0f, 34.0f), jacket);
    m.box("spine", ePoint3(-22.0f, -26.0f, 26.0f), ePoint3(-15.0f, -4.0f, 34.0f), jacket);
    m.box("head", ePoint3(-9.0f, -10.0f, -10.0f), ePoint3(9.0f, 8.0f, 8.0f), face);
    m.box("head", ePoint3(-10.0f, -11.0f, 6.0f), ePoint3(10.0f, 9.0f, 13.0f), helmet);
    return m;
}

// --- Clips ---------------------------------------------------------------

eFloatLeafCtrl* constant(float v)
{
    // A controller without keys; its default value stands for the whole clip.
    eFloatLeafCtrl* c = new eFloatLeafCtrl();
    c->defaultValue = v;
    return c;
}

// Keys (frame, value), held flat between them.
eFloatLeafCtrl* keyed(std::initializer_list<std::pair<float, float>> keys)
{
    eFloatLeafCtrl* c = new eFloatLeafCtrl();
    for (const auto& k : keys)
        c->addKey(eFloatKey(k.first, k.second, 0.0f, 0.0f));
    return c;
}

// A swing between -amount and +amount, `beats` times over `frames`.
eFloatLeafCtrl* swing(float amount, float phase, int beats, float frames)
{
    // Four keys a beat and one to close, so the keys fall on the zeros and peaks of the sine:
    // amount 0.3, phase 0, one beat over 30 frames gives 0, 0.3, 0, -0.3, 0 at frames 0, 7.5, 15,
    // 22.5, 30. The first and last values agree, so the clip can loop. The phase counts in whole
    // turns: 0.5 turns the signs round, and one that is no multiple of 0.25 would miss the peaks.
    // There must be at least one beat, as the key count is a divisor.
    eFloatLeafCtrl* c = new eFloatLeafCtrl();
    const int keys = 4 * beats;
    for (int k = 0; k <= keys; ++k)
    {
        const float t = frames * float(k) / float(keys);
        c->addKey(eFloatKey(t, amount * std::sin(2.0f * 3.14159265f * (float(beats) * t / frames + phase)), 0.0f,
                            0.0f));
    }
    return c;
}

// One bone's full transform for a clip: fixed scale and place, turning about x and y only. The
// place has to be the bone's own offset from the table, or the clip would pull the joint away from
// where the skin has it.
eSRPCombineCtrl* pose(const ePoint3& at, eFloatLeafCtrl* rx, eFloatLeafCtrl* ry)
{
    eXYZPoint3Ctrl* p = new eXYZPoint3Ctrl();
    p->xCtrl = constant(at.x);
    p->yCtrl = constant(at.y);
    p->zCtrl = constant(at.z);
    eXYZEulerRotation* r = new eXYZEulerRotation();
    r->xCtrl = rx;
    r->yCtrl = ry;
    r->zCtrl = constant(0.0f);
    eSRPCombineCtrl* c = new eSRPCombineCtrl();
    c->scaleCtrl = constant(1.0f);
    c->positionCtrl = p;
    c->rotationCtrl = r;
    return c;
}

// What a clip does to one bone: rx swings it forwards and back, ry tips it sideways. The
// controllers go into the clip, so each track is given newly made ones.
struct Track
{
    const char* bone;
    eFloatLeafCtrl* rx;
    eFloatLeafCtrl* ry;
};

// root, when given, animates the model's own root node (named after the
// model): the motion a walker driven by root motion takes from the clip.
void writeClip(eDiscWriter& disc, const Model& m, const char* model, const char* name, float frames,
               std::initializer_list<Track> tracks, std::string& list, eSRPCombineCtrl* root = nullptr)
{
    eRef<eAnimClip> clip = new eAnimClip();
    clip->interval = eInterval(0.0f, frames);
    for (const Track& t : tracks)
    {
        eAnimClip::Element e;
        e.nodeName = t.bone;
        // The place comes from the model's table, so a later change to a bone's offset reaches its
        // clips without further edits.
        e.srpCtrl = pose(m.bones[size_t(m.index(t.bone))].at, t.rx, t.ry);
        clip->elements.add(e);
    }
    if (root)
    {
        eAnimClip::Element e;
        e.nodeName = model;
        e.srpCtrl = root;
        clip->elements.add(e);
    }
    std::vector<unsigned char> bytes = archive(clip.get());
    disc.write(std::string(model) + "/_build/" + name + ".eclip", bytes.data(), bytes.size());
    // Only adds the line; the caller saves the list once all its clips are written.
    list += std::string(name) + " | " + name + "\n";
}

// The model is built, saved and released while no scene is current, and the level's scene is put
// back afterwards. The inner block makes the actor go before that happens. The bones are unlinked
// only after archiving, because the saved skin needs them.
void writeModel(eDiscWriter& disc, const Model& m, const char* name)
{
    eScene* level = eScene::currentScene;
    eScene::currentScene = nullptr;
    {
        eRef<Actor> base = m.actor(name);
        std::vector<unsigned char> bytes = archive(base.get());
        disc.write(std::string(name) + "/_build/zero_pos_wii.eskin", bytes.data(), bytes.size());
        ePhyTriMesh::unrefPhysiqueBones(base.get());
    }
    eScene::currentScene = level;
}

// The horse's walk: the legs swing in diagonal pairs once a stride.
void writeWalk(eDiscWriter& disc, const Model& m, const char* name, std::string& list,
               eSRPCombineCtrl* root = nullptr)
{
    // Phases 0 and 0.5 put the two diagonals in opposition: when one pair is at 0.3, the other is
    // at -0.3.
    writeClip(disc, m, "mounthorse", name, 30.0f,
              {{"LeftFore", swing(0.3f, 0.0f, 1, 30.0f), constant(0.0f)},
               {"RightHind", swing(0.3f, 0.0f, 1, 30.0f), constant(0.0f)},
               {"RightFore", swing(0.3f, 0.5f, 1, 30.0f), constant(0.0f)},
               {"LeftHind", swing(0.3f, 0.5f, 1, 30.0f), constant(0.0f)}},
              list, root);
}

// How far the route ride's horse's root steps forward in one walk stride.
const float kRouteStride = 180.0f;

// The horse's clips: standing, walking and the two held poses the rider's
// mount and dismount play against (the same lengths as the rider's, so the
// rider's clip of each name keeps step with the horse's).
void writeHorse(eDiscWriter& disc)
{
    const Model m = horseModel();
    writeModel(disc, m, "mounthorse");
    std::string list = "; the mounting level's horse's clips\n";
    // A single track with zero angles is enough for a held pose; the clip's length comes from its
    // interval, not from keys.
    auto still = [&](const char* name, float frames) {
        writeClip(disc, m, "mounthorse", name, frames, {{"LeftFore", constant(0.0f), constant(0.0f)}}, list);
    };
    still("stand", 30.0f);
    still("mount", 60.0f);
    still("dismount", 60.0f);
    writeWalk(disc, m, "walk", list);
    disc.write("mounthorse/#pva/mounthorse.pva", list.data(), list.size());

    // The route ride's walker: the same walk, whose root steps kRouteStride
    // forward (-y) over each stride, stride after stride (6 units a frame),
    // so that a walker driven by root motion covers what its legs do.
    eFloatLeafCtrl* ahead = new eFloatLeafCtrl();
    // Relative repeat carries the distance on from one cycle to the next: frame 45 gives -180 - 90
    // = -270. A plain repeat would throw the horse back to 0 at each stride.
    ahead->ortBefore = ahead->ortAfter = ORT_RELATIVE_REPEAT;
    // Both tangents equal the change over the whole segment, which makes the curve a straight line
    // and the speed even. Zero tangents would make the root slow down and speed up within each
    // stride.
    ahead->addKey(eFloatKey(0.0f, 0.0f, -kRouteStride, -kRouteStride));
    ahead->addKey(eFloatKey(30.0f, -kRouteStride, -kRouteStride, -kRouteStride));
    eSRPCombineCtrl* root = pose(ePoint3(0.0f), constant(0.0f), constant(0.0f));
    // Replaces the constant y that pose() put in; the cast holds because pose() always makes its
    // position an eXYZPoint3Ctrl.
    static_cast<eXYZPoint3Ctrl*>(root->positionCtrl.get())->yCtrl = ahead;
    std::string route = "; the route ride's walker's clip\n";
    writeWalk(disc, m, "routewalk", route, root);
    disc.write("mounthorse/#pva/routehorse.pva", route.data(), route.size());
}

// The rider's clips: standing and stepping on foot, the legs opening over
// the horse inside the mount window (frames 30 to 45) and closing inside
// the dismount window (20 to 35), sitting astride while the horse walks,
// and the tucked legs of the jump.
void writeRider(eDiscWriter& disc)
{
    const Model m = riderModel();
    writeModel(disc, m, "mountrider");
    std::string list = "; the mounting level's rider's clips\n";
    // In radians, about 40 degrees. Over a leg of 85 it carries the foot some 55 to the side (85 *
    // sin 0.7), clear of the horse's body, which is 25 wide on either side. The legs take opposite
    // signs so that they part.
    const float open = 0.7f;
    writeClip(disc, m, "mountrider", "stand", 30.0f,
              {{"LeftLeg", constant(0.0f), constant(0.0f)}, {"RightLeg", constant(0.0f), constant(0.0f)}}, list);
    writeClip(disc, m, "mountrider", "step", 30.0f,
              {{"LeftLeg", swing(0.45f, 0.0f, 1, 30.0f), constant(0.0f)},
               {"RightLeg", swing(0.45f, 0.5f, 1, 30.0f), constant(0.0f)}},
              list);
    writeClip(disc, m, "mountrider", "mount", 60.0f,
              {{"LeftLeg", constant(0.0f), keyed({{0.0f, 0.0f}, {30.0f, 0.0f}, {45.0f, -open}})},
               {"RightLeg", constant(0.0f), keyed({{0.0f, 0.0f}, {30.0f, 0.0f}, {45.0f, open}})}},
              list);
    // The sideways angle stays at the value the mount clip ends on, so the legs don't jump when
    // the ride begins; the small swing comes on top of it.
    writeClip(disc, m, "mountrider", "walk", 30.0f,
              {{"LeftLeg", swing(0.1f, 0.0f, 1, 30.0f), constant(-open)},
               {"RightLeg", swing(0.1f, 0.5f, 1, 30.0f), constant(open)}},
              list);
    writeClip(disc, m, "mountrider", "dismount", 60.0f,
              {{"LeftLeg", constant(0.0f), keyed({{0.0f, -open}, {15.0f, 0.0f}})},
               {"RightLeg", constant(0.0f), keyed({{0.0f, open}, {15.0f, 0.0f}})}},
              list);
    writeClip(disc, m, "mountrider", "jump", 30.0f,
              {{"LeftLeg", constant(0.8f), constant(0.0f)}, {"RightLeg", constant(0.8f), constant(0.0f)}}, list);
    disc.write("mountrider/#pva/mountrider.pva", list.data(), list.size());
}

// --- The level -----------------------------------------------------------

eRecordedMesh* block(eGroup* parent, const char* name, float x0, float y0, float x1, float y1, float z0, float z1,
                     eRGBAColor colour)
{
    // The corners become a centre and half sizes, so x0, y0 and z0 must be the lower ones. The
    // step, x 36 to 120, gets its centre at 78 and a half width of 42.
    eGeoSet* g = colourBoxAt(ePoint3((x0 + x1) * 0.5f, (y0 + y1) * 0.5f, 0.0f), (x1 - x0) * 0.5f, (y1 - y0) * 0.5f, z0,
                             z1 - z0, colour);
    // This call, the collision flags and the box set below are for ground that things stand on;
    // the posts and the lantern's box go without them and are there for the picture.
    g->buildAB();
    eRecordedMesh* mesh = new eRecordedMesh(name, parent, plain(1.0f, 1.0f, 1.0f));
    mesh->setGeoSet(g);
    mesh->setNoCollisionFlags(eNode::COLLIDE_ALL);
    mesh->getALBox()->set(eBox3(ePoint3(x0, y0, z0), ePoint3(x1, y1, z1)));
    return mesh;
}

eRef<eScene> makeLevel()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/levels/mount.scene";
    scene->backgroundColor[0] = 0.6f;
    scene->backgroundColor[1] = 0.72f;
    scene->backgroundColor[2] = 0.8f;
    eEnvironment* global = new eEnvironment(eString("global_env"));
    scene->attachChild(global, -1);
    eTransform* world = new eTransform(eString("world"), global);
    eEnvironment* lit = new eEnvironment(eString("sunlight"));
    world->attachChild(lit, -1);
    addDirectionalLight(lit, "sun", ePoint3(0.5f, 0.2f, 0.85f).normalize(), ePoint4(0.65f, 0.62f, 0.55f, 1.0f));

    // The top lies at z = 0, the height on which the hooves and the rider's feet are modelled.
    block(lit, "paddock", -700.0f, -900.0f, 700.0f, 700.0f, -20.0f, 0.0f, eRGBAColor{70, 120, 50, 255});
    block(lit, "step", kStepX0, kStepY0, kStepX1, kStepY1, 0.0f, kStepTop, eRGBAColor{120, 105, 95, 255});
    // Posts along the far side, to show the way the horse goes.
    for (int k = 0; k < 6; ++k)
    {
        // Six posts, 200 apart, from y = 400 down to y = -600.
        eGeoSet* g = colourBoxAt(ePoint3(-300.0f, 400.0f - 200.0f * float(k), 0.0f), 6.0f, 6.0f, 0.0f, 110.0f,
                                 eRGBAColor{240, 240, 235, 255});
        eRecordedMesh* post = new eRecordedMesh("post", lit, plain(1.0f, 1.0f, 1.0f));
        post->setGeoSet(g);
        post->setALBox(nullptr);
    }

    // The lantern the rider carries: a proxy of its script, drawn by a
    // small box of its own.
    {
        eProxy* proxy = addObjectProxy(lit, "lantern", "scripts/demo/mountlantern.def", ePoint3(-150.0f, 300.0f, 0.0f),
                                       eWorldPlace::FromLocal);
        eRecordedMesh* mesh = new eRecordedMesh("lamp", proxy, plain(1.0f, 1.0f, 1.0f));
        // Beside its origin, so that it shows beside the rider's foot once
        // let go.
        eGeoSet* g = colourBoxAt(ePoint3(18.0f, -10.0f, 0.0f), 7.0f, 7.0f, 0.0f, 30.0f, eRGBAColor{250, 200, 60, 255});
        mesh->setGeoSet(g);
        mesh->setALBox(nullptr);
    }

    // Facing -y from here, the horse passes the step, which spans y 180 to -40. Its hooves reach
    // 20 + 8 = 28 to the side and the step begins at 36, so 8 are left between them while the
    // horse keeps to x = 0.
    addHeroStart(world, ePoint3(0.0f, 300.0f, 0.0f));

    // The camera stands at (1000, -230, 480), on the step's side, so the step is in front of the
    // horse and the posts are behind it.
    const ePoint3 target(0.0f, 20.0f, 60.0f);
    addDefaultCamera(world, 0.87266463f /* 50 degrees */, target + ePoint3(1000.0f, -250.0f, 420.0f), target);
    return scene;
}

} // namespace

// The horse's and rider's steps share nothing but the disc. The folder names "mounthorse" and
// "mountrider" are spelled out in each of their calls and must stay the same for skin, clips and
// list.
void buildMountLevel(eDiscWriter& disc)
{
    writeHorse(disc);
    writeRider(disc);
    writeMadeScene(disc, &makeLevel, "levels\\mount");

    disc.copy("characters/horseriding/mounthorse.def");
    disc.copy("characters/horseriding/mountrider.def");
    disc.copy("levels/mount/misc.ini");
}
