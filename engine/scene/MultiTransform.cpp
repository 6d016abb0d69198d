/*
 * Keeps a list of quantised instance records, works out a common bound for them and draws one mesh
 * at each record in batches. Records come from the setters, which mark the bound dirty, or from an
 * archive; recomputeSphBound() turns them into the node's bound and the radius that innerDraw()
 * culls by. preProcess() belongs after the records are filled, because it freezes the bound and
 * creates the grass material that innerDraw() sets. begin() attaches the grass shader to the mesh
 * and trims its geo set. While drawing, a record is unpacked into a full matrix only after it has
 * passed the distance and frustum tests.
 */
#include "engine/scene/MultiTransform.h"

#include "engine/core/Archive.h"
#include "engine/core/Matrix.h"
#include "engine/core/Msg.h"
#include "platform/gfx/gfx.h"
#include "engine/core/Memory.h"
#include "engine/core/String2.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialState.h"
#include "engine/render/Shader.h"
#include "engine/render/TriSet.h"
#include "engine/scene/GeoSetDraw.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"

#include <cmath>
#include <cstring>

E_TYPE_IMPL(eMultiTransform, eGroup, 0x9032317, TYPE_CLASS, &eMultiTransform::handler, nullptr, 0)

bool (*_IsWiiOrSim)() = nullptr;

namespace {

// The sway's spatial frequency: the float with the bits 0x3C333332.
float swayFrequency()
{
    // The bits give about 0.0109375, so the slowest sine in innerDraw() repeats roughly every 574
    // units along an axis (2 pi / 0.0109375).
    const uint32_t bits = 0x3C333332u;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Turns the column-by-column eMatrix4 into the three rows of four that the graphics layer takes.
// The translation in m[12], m[13] and m[14] lands in the last column, and the fourth row is
// dropped.
void loadPosMtx(const eMatrix4& a, uint32_t id)
{
    gfxMtx34 out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            out[r][c] = a.m[4 * c + r];
    gfxLoadPosMtx(out, id);
}

// Instance j takes the matrix slot at GFX_PNMTX0 + 3 * j, because the ids count matrix rows: the
// last instance of a full batch of 20 sits at offset 57. The matrices must already include the
// view, as nothing is multiplied in here.
void drawBatch(eGeoSet* geoSet, const eMatrix4* modelviews, int count)
{
    for (int j = 0; j < count; ++j)
        loadPosMtx(modelviews[j], uint32_t(GFX_PNMTX0 + 3 * j));
    exdc_drawInstancedTriSet(geoSet->getListID(), count);
}

// Returns null unless there is exactly one child and it is a mesh; innerDraw() and begin() then do
// nothing further.
eTriMesh* onlyMesh(const eMultiTransform* t)
{
    if (t->numChildren() != 1)
        return nullptr;
    eNode* c = t->getIthChild(0);
    return c->instanceOf(&eTriMesh::_TypeInfo) ? static_cast<eTriMesh*>(c) : nullptr;
}

} // namespace

// The draw context's queued instance batches draw as the multi-transform's
// own batches do: a compiled geoset with one position matrix an instance.
void installInstanceDrawing()
{
    eDrawContext::_Hooks.drawInstances = [](eDrawContext*, eGeoSet* g, const eMatrix4* matrices, int k) {
        drawBatch(g, matrices, k);
    };
}

// ---------------------------------------------------------------------------
// Life cycle

eMultiTransform::eMultiTransform()
    : instances(nullptr), instanceCount(0), singleMaterials{nullptr, nullptr},
      instanceSphere(ePoint3(0.0f), -1.0f), instanceCullRadius(0.0f), nearDistance(999999.0f),
      farDistance(999999.0f), elasticity(1.0f),
      texGenPlanes{ePoint4(0, 0, 0, 1), ePoint4(1, 0, 0, 0), ePoint4(0, 1, 0, 0)}, grassNumber(0)
{
}

// The copy owns its own record array. instances and instanceCount start empty so that allocate()
// has nothing to free. The materials are not taken over: compileMaterials() and preProcess() fill
// them for the copy, and recomputeSphBound() sets the culling radius.
eMultiTransform::eMultiTransform(eMultiTransform& source, eCloner& cloner)
    : eGroup(source, cloner), instances(nullptr), instanceCount(0), singleMaterials{nullptr, nullptr},
      instanceSphere(source.instanceSphere), instanceCullRadius(0.0f), nearDistance(source.nearDistance),
      farDistance(source.farDistance), elasticity(source.elasticity),
      texGenPlanes{source.texGenPlanes[0], source.texGenPlanes[1], source.texGenPlanes[2]}, grassNumber(0)
{
    allocate(source.instanceCount);
    if (instanceCount > 0)
        std::memcpy(instances, source.instances, sizeof(eMiniMatrix) * size_t(instanceCount));
}

eMultiTransform::~eMultiTransform()
{
    allocate(0);
    grassMaterial = nullptr;
}

eObject* eMultiTransform::clone(eCloner& cloner)
{
    return new eMultiTransform(*this, cloner);
}

// Replaces the array without keeping its contents and leaves the new records uninitialised, so the
// caller has to fill them. A count of zero or less leaves a null array and a count of 0, which is
// how the destructor frees it.
void eMultiTransform::allocate(int n)
{
    if (instances)
        OSMemFastFree(instances);
    instances = n > 0 ? static_cast<eMiniMatrix*>(OSMemFastAlloc(sizeof(eMiniMatrix) * size_t(n))) : nullptr;
    instanceCount = n > 0 ? n : 0;
}

// Answers 1 to the option "-nomx" and changes nothing else. self is not touched here, so a
// broadcast without an object can pass through.
int eMultiTransform::handler(eObject* self, eMsg* msg)
{
    // The application hands options over boxed in an object message.
    eString option;
    if (msg->equals("parseOption") && eGetMessageText(msg, option) && option == "-nomx")
        return 1;
    return eGroup::handler(self, msg);
}

// ---------------------------------------------------------------------------
// Archive

void eMultiTransform::serialize(eArchive& ar)
{
    eGroup::serialize(ar);
    // Archives up to version 176 hold two lists of full 4x4 matrices, one before the sphere and
    // one at the end. Only the second carries the instances; the first is saved with a count of 0
    // and its contents are read and dropped.
    const bool old = ar.getVersion() <= 176;
    auto matrices = [&](bool keep) {
        int n = keep ? instanceCount : 0;
        ar << n;
        if (ar.isLoading())
        {
            // A stored matrix takes 64 bytes, 16 floats of 4, and the count is checked against
            // that before anything is allocated.
            ar.checkCount(n, 64);
            if (keep)
                allocate(n);
        }
        for (int i = 0; i < n; ++i)
        {
            // Saving expands the record to a full matrix. Loading starts from identity, overwrites
            // the 16 floats and quantises them back into the record.
            eMatrix4 m = keep && !ar.isLoading() ? instances[i].toMatrix4() : eMatrix4::identityMatrix;
            for (float& f : m.m)
                ar << f;
            if (keep && ar.isLoading())
                instances[i].fromMatrix4(m);
        }
    };
    if (old)
        matrices(false);
    ar << instanceSphere.centre.x << instanceSphere.centre.y << instanceSphere.centre.z << instanceSphere.radius
       << instanceCullRadius;
    ar << grassMaterial;
    ar << nearDistance << farDistance << elasticity;
    for (ePoint4& p : texGenPlanes)
        ar << p.x << p.y << p.z << p.w;
    if (old)
    {
        matrices(true);
        return;
    }
    // Later archives store the quantised records themselves, field by field, so a save and load
    // keeps them exact with no second rounding.
    int n = instanceCount;
    ar << n;
    if (ar.isLoading())
    {
        ar.checkCount(n, sizeof(eMiniMatrix));
        // The limit of 4194304 records would come to 64 MiB at 16 bytes each, and it is tested
        // before allocate() is called.
        if (n > int(MAX_ARCHIVED_INSTANCES))
            ar.failed();
        allocate(n);
    }
    for (int i = 0; i < n; ++i)
    {
        eMiniMatrix& r = instances[i];
        for (int8_t& b : r.rot)
            ar << b;
        ar << r.spare;
        for (int16_t& p : r.pos)
            ar << p;
    }
}

// ---------------------------------------------------------------------------
// Instances

void eMultiTransform::setMatrixCount(int n)
{
    if (n < 0)
        n = 0;
    if (n != instanceCount)
    {
        eMiniMatrix* old = instances;
        const int oldCount = instanceCount;
        // The old array is unhooked first, since allocate() would otherwise free it before its
        // records are copied. Growing from 3 to 5 keeps records 0 to 2 and sets 3 and 4 to
        // identity; shrinking keeps the leading ones.
        instances = nullptr;
        allocate(n);
        const int keep = oldCount < n ? oldCount : n;
        if (keep > 0)
            std::memcpy(instances, old, sizeof(eMiniMatrix) * size_t(keep));
        for (int i = keep; i < n; ++i)
            instances[i].setIdentity();
        if (old)
            OSMemFastFree(old);
    }
    // This marks nothing once preProcess() has made the bound static, because dirtySphBound()
    // stops at a static node. Edits made after that need another preProcess() to reach the bound.
    dirtySphBound();
}

// Stores the matrix in quantised form, so reading the record back can give slightly different
// values. An index out of range stores nothing.
void eMultiTransform::setMatrix(int i, const eMatrix4& m)
{
    dirtySphBound();
    if (i >= 0 && i < instanceCount)
        instances[i].fromMatrix4(m);
}

void eMultiTransform::setInstance(int i, const eMiniMatrix& m)
{
    dirtySphBound();
    if (i >= 0 && i < instanceCount)
        instances[i] = m;
}

// Mixes the count and both 64-bit words of each record. The rotation and multiplication after each
// word make the order of the records count as well as their values.
uint64_t eMultiTransform::instancesHash() const
{
    static_assert(sizeof(eMiniMatrix) == 16, "two words an instance");
    uint64_t h = 0x9E3779B97F4A7C15ull ^ uint64_t(instanceCount);
    for (int i = 0; i < instanceCount; ++i)
    {
        uint64_t w[2];
        std::memcpy(w, &instances[i], sizeof w);
        for (uint64_t v : w)
        {
            h ^= v * 0xFF51AFD7ED558CCDull;
            h = ((h << 31) | (h >> 33)) * 0xC4CEB9FE1A85EC53ull;
        }
    }
    return h;
}

// Call this after the records are filled: the count and hash taken here describe them as they are
// now, and a later edit makes the offer fail. It does not mark the bound dirty itself.
void eMultiTransform::offerKeptBound(const KeptBound& k)
{
    kept = k;
    keptInstanceCount = instanceCount;
    keptInstancesHash = instancesHash();
}

namespace {
bool sameSphere(const eSphere& a, const eSphere& b)
{
    return std::memcmp(&a.centre.x, &b.centre.x, sizeof(float)) == 0 &&
           std::memcmp(&a.centre.y, &b.centre.y, sizeof(float)) == 0 &&
           std::memcmp(&a.centre.z, &b.centre.z, sizeof(float)) == 0 &&
           std::memcmp(&a.radius, &b.radius, sizeof(float)) == 0;
}
} // namespace

void eMultiTransform::recomputeSphBound()
{
    // The group leaves the children's bound in sphBound. It is moved to instanceSphere below
    // before sphBound is replaced by the bound over the instances.
    eGroup::recomputeSphBound();
    // An offered bound serves once, and only for the instances and the
    // children's bound it was worked out from.
    const bool offered = keptInstanceCount >= 0;
    // The hash reads the whole array, so it comes last and is skipped as soon as a cheaper test
    // fails.
    const bool keep = offered && keptInstanceCount == instanceCount && sphBound.radius >= 0.0f &&
                      sameSphere(sphBound, kept.children) && keptInstancesHash == instancesHash();
    keptInstanceCount = -1;
    if (keep)
    {
        instanceSphere = sphBound;
        sphBound = kept.bound;
        instanceCullRadius = kept.cullRadius;
        return;
    }
    // Without a child bound there is nothing to place, so the node's bound stays empty.
    if (sphBound.radius < 0.0f)
        return;
    instanceSphere = sphBound;
    float maxScale = 0.0f;
    eBox3 box(ePoint3(1.0f), ePoint3(-1.0f)); // empty
    eArray<eSphere> spheres;
    spheres.grow(instanceCount);
    // A grass field holds thousands of instances: each one's elements are
    // read as toMatrix4() gives them, and the sums keep the order that
    // a row's length and xform43() use (the fourth column's zero included), so
    // every bound is the same float.
    const ePoint3 centre = instanceSphere.centre;
    for (int i = 0; i < instanceCount; ++i)
    {
        // Rotation entries are in steps of 1/64, from -2 to about 1.98, and positions in steps of
        // 2 units, from -65536 to 65534. A stored 96 means 1.5, and a stored position of 10 means
        // 20.
        const eMiniMatrix& mm = instances[i];
        float r[9];
        for (int k = 0; k < 9; ++k)
            r[k] = float(mm.rot[k]) / 64.0f;
        const float t[3] = {float(mm.pos[0]) * 2.0f, float(mm.pos[1]) * 2.0f, float(mm.pos[2]) * 2.0f};
        auto length = [&](int row) {
            const float* e = r + 3 * row;
            return std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2] + 0.0f * 0.0f);
        };
        // The longest row is used as a uniform scale, so a sphere stretched along one axis is
        // still covered. Rows of length 1, 1 and 1.5 turn a mesh radius of 10 into 15.
        const float s = std::max(length(0), std::max(length(1), length(2)));
        maxScale = std::max(maxScale, s);
        const ePoint3 c(r[0] * centre.x + r[3] * centre.y + r[6] * centre.z + t[0],
                        r[1] * centre.x + r[4] * centre.y + r[7] * centre.z + t[1],
                        r[2] * centre.x + r[5] * centre.y + r[8] * centre.z + t[2]);
        const eSphere sph(c, instanceSphere.radius * s);
        // eBox3::extendBy(const eSphere&), inline.
        if (!sph.isEmpty())
        {
            const ePoint3 rad(sph.radius);
            const eBox3 b(sph.centre - rad, sph.centre + rad);
            if (!b.isEmpty())
            {
                // The first box is copied, not merged: the empty box runs from 1 to -1, and
                // merging 5..7 into it would give 1..7.
                if (box.isEmpty())
                    box = b;
                else
                    for (int axis = 0; axis < 3; ++axis)
                    {
                        if (b.min[axis] < box.min[axis])
                            box.min[axis] = b.min[axis];
                        if (b.max[axis] > box.max[axis])
                            box.max[axis] = b.max[axis];
                    }
            }
        }
        spheres.add(sph);
    }
    // Two passes: the box over the spheres supplies the centre, then the spheres extend a bound
    // that starts empty there. With no instances the centre is the origin and the radius stays -1.
    const ePoint3 mid = box.isEmpty() ? ePoint3(0.0f)
                                      : ePoint3((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f,
                                                (box.min.z + box.max.z) * 0.5f);
    eSphere bound(mid, -1.0f);
    for (const eSphere& s : spheres)
        bound.extendBy(s);
    sphBound = bound;
    // innerDraw() tests an instance's translation, not the centre of its sphere, so the distance
    // from the mesh's origin to its centre is added. A centre at (0, 0, 3), a radius of 4 and a
    // largest scale of 1.5 give 8.5.
    const ePoint3& c = instanceSphere.centre;
    instanceCullRadius = maxScale * std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z) + instanceSphere.radius;
}

// ---------------------------------------------------------------------------
// Drawing

void eMultiTransform::innerDraw(eDrawContext* dc)
{
    eTriMesh* mesh = onlyMesh(this);
    if (!mesh || instanceCount <= 0 || !mesh->getGeoSet())
        return;
    eGeoSet* geoSet = mesh->getGeoSet();
    // The shorter near distance moves the band without narrowing it: near 100 and far 50 give a
    // band of 70 to 120 instead of 100 to 150.
    const float nearDist = (_IsWiiOrSim && _IsWiiOrSim()) ? nearDistance * 0.7f : nearDistance;
    const float bandEnd = nearDist + farDistance;

    // The whole patch beyond the band: nothing to do.
    const ePoint2 p0(texGenPlanes[0].x, texGenPlanes[0].y);
    // The first plane's x and y are a corner of the patch, the other two its edges. A corner at
    // (0, 0) with edges (60, 0) and (0, 80) gives centre (30, 40) and radius 50. Height is left
    // out of this test.
    const ePoint2 half((texGenPlanes[1].x + texGenPlanes[2].x) * 0.5f, (texGenPlanes[1].y + texGenPlanes[2].y) * 0.5f);
    const ePoint2 centre(p0.x + half.x, p0.y + half.y);
    const float patchRadius = std::sqrt(half.x * half.x + half.y * half.y);
    const ePoint3 eye = dc->observer ? dc->observer->getLocalPos() : ePoint3(0.0f);
    const float dx = eye.x - centre.x, dy = eye.y - centre.y;
    if (std::sqrt(dx * dx + dy * dy) > bandEnd + patchRadius)
        return;

    // From here on state is changed that the last lines of the method put back: the stat block,
    // the dequantisation settings and the occlusion mode. The early returns all lie above, and a
    // new one below would skip that.
    const int savedBlock = dc->getStatBlockIndex();
    dc->selectStatBlock(GRASS_STAT_BLOCK);
    dc->syncTransform();
    dc->setMaterial(grassMaterial, 0);
    eMiniMatrix::setupDequantizationSettings();
    dc->setGrassInstancingEffect();
    if (mesh->getMaterial())
        dc->setMaterial(mesh->getMaterial(), 0);
    dc->xformTexGenAndBeginOccMode(texGenPlanes[0], texGenPlanes[1], texGenPlanes[2]);
    dc->dirtyTransform();
    const eMatrix4 view = dc->modelview.getTop();

    const float e = elasticity;
    float phase = 0.0f, k = 0.0f;
    if (e != 0.0f)
    {
        // At elasticity 1 the phase reaches pi when texAnimTime is 40. At 0.5 it would be half
        // that, but the doubling below 0.9 brings it to pi again, while k grows from 1/9 to 2/9.
        // Elasticity 0 turns the sway off and also keeps the division from happening.
        const float t = dc->texAnimTime;
        phase = t * float(M_PI) * 3.0f * e / 120.0f;
        if (e < 0.9f)
            phase *= 2.0f;
        k = (1.0f / 9.0f) / e;
    }
    const float freq = swayFrequency();
    const bool inside = (dc->cullState & 0xC0) == CULL_INSIDE;
    const int trisPerBody = geoSet->computeNumTris();

    eMatrix4 batchMatrices[INSTANCES_PER_BATCH];
    int batch = 0;
    // Draws what has gathered and starts over; an empty batch is ignored. 45 visible instances go
    // out as 20, 20 and 5, the last by the call after the loop.
    auto flush = [&]() {
        if (batch == 0)
            return;
        dc->getStats()[STAT_TRIANGLES] += batch * trisPerBody;
        drawBatch(geoSet, batchMatrices, batch);
        batch = 0;
    };
    for (int i = 0; i < instanceCount; ++i)
    {
        const eMiniMatrix& r = instances[i];
        const ePoint3 t(float(r.pos[0]) * 2.0f, float(r.pos[1]) * 2.0f, float(r.pos[2]) * 2.0f);
        ePoint3 v;
        view.xform43(v, t);
        // The view looks along negative z, so depth grows away from the eye. An instance behind
        // the eye has a negative depth, passes this test and is left to the frustum planes.
        const float depth = -v.z;
        if (depth >= bandEnd)
            continue;
        if (!inside)
        {
            // Left, right, bottom, top (the planes are kept bottom, top, left, right).
            static const int order[4] = {2, 3, 0, 1};
            bool out = false;
            for (int p : order)
            {
                const ePoint4& pl = dc->frustumPlanes[p];
                // The planes face inwards: an instance is out only when its origin lies more than
                // the culling radius behind one of them.
                if (pl.x * v.x + pl.y * v.y + pl.z * v.z + pl.w < -instanceCullRadius)
                {
                    out = true;
                    break;
                }
            }
            if (out)
                continue;
        }
        eMatrix4 m = r.toMatrix4();
        if (depth > nearDist)
        {
            // Falls from 1 at the near distance to 0 at the end of the band, then is eased at both
            // ends. With near 100 and far 50, depth 110 gives s = 0.8 and f = 0.92, and depth 140
            // gives 0.2 and 0.08. A farDistance of 0 never gets here, since the depth test has
            // already dropped what lies beyond nearDist.
            float s = (bandEnd - depth) / farDistance;
            if (s > 1.0f)
                s = 1.0f;
            const float f = s < 0.5f ? 2.0f * s * s : 1.0f - 2.0f * (1.0f - s) * (1.0f - s);
            m.m[10] *= f;
        }
        if (e != 0.0f)
        {
            const float a = freq * t.x - phase;
            const float b = freq * t.y - phase;
            // Replaces the x and y parts of the mesh's z axis, which shears the tuft: points at z
            // = 0 stay put and higher ones move in proportion. The position in the phase makes
            // neighbours sway out of step.
            m.m[8] = k * (std::sin(a) + 0.25f * std::sin(2.0f * a) + 0.1f * std::sin(4.0f * a));
            m.m[9] = k * (std::sin(b) + 0.25f * std::sin(2.0f * b) + 0.1f * std::sin(4.0f * b));
        }
        batchMatrices[batch] = view * m;
        if (++batch == INSTANCES_PER_BATCH)
            flush();
    }
    flush();
    dc->endOccMode();
    eMiniMatrix::restoreDequantizationSettings();
    dc->selectStatBlock(savedBlock);
}

// ---------------------------------------------------------------------------
// Preparation

void eMultiTransform::compileMaterials()
{
    // The pointers hold no reference, so this has to run again when a mesh below gets another
    // material.
    findSingleMaterials(singleMaterials, this);
}

void eMultiTransform::preProcess()
{
    enableMultiShader(this);
    // A static bound is released first, because dirtySphBound() would otherwise stop at this node
    // and the old bound would be frozen again.
    if (isSphBoundStatic())
    {
        setSphBoundStatic(false);
        dirtySphBound();
    }
    if (isSphBoundDirty())
    {
        recomputeSphBound();
        flags &= ~unsigned(SPH_DIRTY);
    }
    setSphBoundStatic(true);
    // Handing the node its own bound looks idle, but setSphBound() also marks the parent's bound
    // dirty, so the parent takes up the new one.
    setSphBound(sphBound);
    eMaterial* m = new eMaterial();
    grassMaterial = m;
    eMaterialState* state = new eMaterialState();
    state->setA3DEnabled(true);
    m->setMaterialState(state);
    m->upload();
}

void eMultiTransform::begin()
{
    eNode::begin();
    eTriMesh* mesh = onlyMesh(this);
    if (!mesh)
        return;
    if (mesh->getMaterial() && theShaderFactory)
        mesh->getMaterial()->setShaderData(new eShaderData(theShaderFactory->getShaderByName("shaderGrassFX")));
    // These changes are made to the mesh's geo set itself: at most one texture-coordinate set
    // stays and the normals are dropped.
    if (eGeoSet* g = mesh->getGeoSet())
    {
        if (g->getNumTexCoordArrays() > 1)
            g->setNumTexCoordArrays(1);
        g->setNormalArray(nullptr);
    }
}

// ---------------------------------------------------------------------------
// Subtree operations

namespace {

class EnableMultiShader : public eTraverseAction
{
public:
    int action(eNode* node) override
    {
        if (node->instanceOf(&eTriMesh::_TypeInfo))
            if (eGeoSet* g = static_cast<eTriMesh*>(node)->getGeoSet())
                g->enableMultiShader();
        return CONTINUE;
    }
};

// Slot 0 is for opaque and slot 1 for transparent materials. A conflict is never taken back, so
// the order of the meshes does not matter; a mesh without a material is passed over.
class FindSingleMaterials : public eTraverseAction
{
public:
    eMaterial* slot[2] = {nullptr, nullptr};
    bool conflict[2] = {false, false};
    int action(eNode* node) override
    {
        if (!node->instanceOf(&eTriMesh::_TypeInfo))
            return CONTINUE;
        eMaterial* m = static_cast<eTriMesh*>(node)->getMaterial();
        if (!m)
            return CONTINUE;
        const int i = m->isTransparent() ? 1 : 0;
        // This has to come before the conflict test, or a second mesh sharing the same material
        // would count as a conflict. Meshes with A, A and B, all opaque, conflict only at B.
        if (m == slot[i])
            return CONTINUE;
        if (slot[i] || m->getNumMaps() > 1)
            conflict[i] = true;
        else
            slot[i] = m;
        return CONTINUE;
    }
};

} // namespace

void enableMultiShader(eNode* root)
{
    EnableMultiShader a;
    root->traverse(a);
}

void findSingleMaterials(eMaterial** out, eNode* root)
{
    FindSingleMaterials a;
    root->traverse(a);
    for (int i = 0; i < 2; ++i)
        out[i] = a.conflict[i] ? nullptr : a.slot[i];
}
