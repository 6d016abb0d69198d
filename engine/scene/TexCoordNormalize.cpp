/*
 * Two passes over a scene tree that rework the texture coordinates of its meshes. The first bakes
 * constant texture scales into the coordinates and removes them from the transforms, remembering
 * each one for later meshes that share the transform. The second moves repeating coordinates close
 * to zero, and cuts a strip in two when its coordinates still span too many texels. It tries the
 * front part again after each cut, so a strip is halved until it fits or is too short. Arrays with
 * other holders are copied before a cut changes them.
 */
#include "engine/scene/TexCoordNormalize.h"

#include "engine/anim/Ctrl.h"
#include "engine/core/Cloner.h"
#include "engine/core/Log.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"

#include <cmath>
#include <cstring>

namespace {

eTriMesh* asMesh(eNode* n)
{
    return n->instanceOf(&eTriMesh::_TypeInfo) ? static_cast<eTriMesh*>(n) : nullptr;
}

// The scale taken out of a transform, kept because the transform itself no longer shows it.
struct Unscaled
{
    eTexTransform* transform;
    float u, v;
};

void rescale(eTexCoordArray* coords, float su, float sv)
{
    for (int i = 0; i < coords->count; ++i)
    {
        ePoint2& p = coords->items[i];
        // Scales about the texture's centre, so 0.5 stays put: with su = 2, 0.75 becomes 1.0 and
        // 0.25 becomes 0.0.
        p.x = (p.x - 0.5f) * su + 0.5f;
        p.y = (p.y - 0.5f) * sv + 0.5f;
    }
}

// The constant scale of a controller: 1 without one; false when animated.
bool constantScale(eCtrl<float>* c, float& out)
{
    if (!c)
    {
        out = 1.0f;
        return true;
    }
    if (c->isAnimated())
        return false;
    // Not being animated, the controller gives the same value at any time, so time 0 will do. When
    // the function returns false, out is not written.
    out = c->getValue(0.0f);
    return true;
}

class UnscaleTexCoords : public eTraverseAction
{
public:
    eArray<Unscaled> unscaledTransforms;
    eArray<eTexTransform*> sharedTransforms;

    int findUnscaled(eTexTransform* tt) const
    {
        for (int i = 0; i < unscaledTransforms.length(); ++i)
            if (unscaledTransforms[i].transform == tt)
                return i;
        return -1;
    }

    int action(eNode* node) override
    {
        eTriMesh* mesh = asMesh(node);
        eGeoSet* g = mesh ? mesh->getGeoSet() : nullptr;
        eMaterial* mat = mesh ? mesh->getMaterial() : nullptr;
        // Coordinate array i is paired with map i below, so the two counts have to agree.
        if (!g || !mat || mat->getNumMaps() != g->getNumTexCoordArrays())
            return CONTINUE;
        for (int i = 0; i < g->getNumTexCoordArrays() && i < eGeoSet::MAX_TEX_COORD_ARRAYS; ++i)
        {
            eTexCoordArray* coords = g->getTexCoordArray(i);
            eTexture* map = mat->getMap(i);
            eTexTransform* tt = map ? map->getTexTransform() : nullptr;
            if (!coords || !tt)
                continue;
            // This lookup must come before the scales are read. Once a transform is unscaled its
            // controllers are gone and it would pass for scale 1, so a second mesh using it would
            // miss the scale. If the first mesh baked in 2, the second gets 2 from the record.
            const int k = findUnscaled(tt);
            if (k >= 0)
            {
                if (sharedTransforms.find(tt) >= 0)
                    errorf("unscaleTexCoords: %s - not implemented.", mesh->getFullName().c_str());
                tt->uScale = nullptr;
                tt->vScale = nullptr;
                rescale(coords, unscaledTransforms[k].u, unscaledTransforms[k].v);
                continue;
            }
            float su, sv;
            if (!constantScale(tt->uScale, su) || !constantScale(tt->vScale, sv))
                continue;
            if (su == 1.0f && sv == 1.0f)
                continue;
            // Coordinates are changed in place only when neither the geo set nor the array has
            // another holder. Otherwise the scale stays in the transform, which is noted so that a
            // later removal of its scale gets reported.
            if (g->getRefCount() == 1 && coords->getRefCount() == 1)
            {
                unscaledTransforms.add(Unscaled{tt, su, sv});
                if (sharedTransforms.find(tt) >= 0)
                    errorf("unscaleTexCoords: %s - not implemented.", mesh->getFullName().c_str());
                tt->uScale = nullptr;
                tt->vScale = nullptr;
                rescale(coords, su, sv);
            }
            else
            {
                sharedTransforms.add(tt);
            }
        }
        return CONTINUE;
    }
};

// A private copy of a shared array.
template <class A>
A* own(A* a)
{
    if (!a || a->getRefCount() <= 1)
        return a;
    // The copy has no owner yet, so callers put the result in an eRef at once.
    eCloner cloner;
    return static_cast<A*>(a->clone(cloner));
}

// Moves the elements from p - 2 to the old end up by two (the array has
// grown by two already), so that elements p - 2 and p - 1 appear twice.
template <class T>
void duplicatePair(T* items, int oldCount, int p)
{
    if (!items || p < 2 || p > oldCount)
        return;
    // The ranges overlap, hence memmove. With oldCount 8 and p 4, elements 2 to 7 move to 4 to 9,
    // and the old 2 and 3 also stay where they were.
    std::memmove(static_cast<void*>(items + p), static_cast<const void*>(items + p - 2),
                 sizeof(T) * size_t(oldCount - p + 2));
}

class NormalizeTexCoords : public eTraverseAction
{
public:
    int action(eNode* node) override
    {
        eTriMesh* mesh = asMesh(node);
        eGeoSet* g = mesh ? mesh->getGeoSet() : nullptr;
        eMaterial* mat = mesh ? mesh->getMaterial() : nullptr;
        if (!g || !mat || g->getListID() != 0 || g->getNumTexCoordArrays() != mat->getNumMaps())
            return CONTINUE;
        for (int i = 0; i < g->getNumTexCoordArrays() && i < eGeoSet::MAX_TEX_COORD_ARRAYS; ++i)
        {
            eTexture* texture = mat->getMap(i);
            // Read again for every array, as a cut made for an earlier one can have added
            // vertices.
            const int n = g->getNumVerts();
            if (n <= 0 || !texture || !g->getTexCoordArray(i))
                continue;
            const int prim = g->primType();
            if (prim == eGeoSet::PRIM_TRIANGLES)
            {
                // Each triangle has three vertices of its own and can be shifted alone. The result
                // is ignored because a single triangle cannot be cut.
                for (int k = 0; 3 * k + 2 < n && 3 * k + 2 < g->getTexCoordArray(i)->count; ++k)
                    NormalizeAction::normalize(*g->getTexCoordArray(i), 3 * k, 3, texture, nullptr, mesh);
            }
            else if (prim == eGeoSet::PRIM_STRIPS || prim == eGeoSet::PRIM_INDEXED_STRIPS)
            {
                eIndexArray* indices = g->getIndexArray();
                bool split = false;
                // Where the current strip begins, in the index array or, without one, in the
                // vertices.
                int first = 0;
                for (int strip = 0; strip < g->getStripLength()->count;)
                {
                    const int len = g->getStripLength()->items[strip];
                    // A strip running past its vertices is left as it is.
                    const int limit = indices ? indices->count : g->getTexCoordArray(i)->count;
                    const bool inRange = len >= 0 && first + len <= limit;
                    if (inRange &&
                        !NormalizeAction::normalize(*g->getTexCoordArray(i), first, len, texture, indices, mesh) &&
                        !mesh->getModifier())
                    {
                        // breakStrip grows the index array in place, so one that is shared must be
                        // replaced by a copy beforehand.
                        if (indices && indices->getRefCount() > 1)
                        {
                            eRef<eIndexArray> copy(own(indices));
                            g->setIndexArray(copy);
                            indices = copy;
                        }
                        if (NormalizeAction::breakStrip(g, first, strip))
                        {
                            split = true;
                            // Neither first nor strip advances, so the shortened front part is
                            // tested next and its rest after it. This ends because both parts of a
                            // cut are shorter than the strip was.
                            continue;
                        }
                    }
                    first += len;
                    ++strip;
                }
                if (split)
                    g->endEdit();
            }
        }
        return CONTINUE;
    }
};

} // namespace

bool NormalizeAction::normalize(eTexCoordArray& coords, int first, int count, eTexture* texture,
                                eIndexArray* indices, eTriMesh*)
{
    if (count <= 0)
        return true;
    // An index past the coordinates fails the strip rather than read on.
    if (indices)
        for (int j = 0; j < count; ++j)
            if (indices->items[first + j] >= coords.count)
                return false;
    auto at = [&](int j) -> ePoint2& { return coords.items[indices ? indices->items[first + j] : first + j]; };
    float minU = at(0).x, maxU = minU, minV = at(0).y, maxV = minV;
    for (int j = 0; j < count; ++j)
    {
        const ePoint2& p = at(j);
        minU = std::min(minU, p.x);
        maxU = std::max(maxU, p.x);
        minV = std::min(minV, p.y);
        maxV = std::max(maxV, p.y);
    }
    // A repeating texture looks the same after a whole-number shift. Coordinates from 3.25 to 4.5
    // give an offset of 3 and become 0.25 to 1.5; a minimum of -0.25 gives -1 and becomes 0.75.
    // Other wrap modes get no shift, since it would change the picture.
    const float ou = texture->getWrapU() == eTexture::REPEAT ? std::floor(minU) : 0.0f;
    const float ov = texture->getWrapV() == eTexture::REPEAT ? std::floor(minV) : 0.0f;
    // Indexed coordinates stay as they are, since other strips may use the same vertices; for them
    // the offset only enters the span below.
    if (!indices)
        for (int j = 0; j < count; ++j)
        {
            at(j).x -= ou;
            at(j).y -= ov;
        }
    eBitmap* bitmap = texture->getBitmap();
    if (!bitmap)
        return true;
    eTexTransform* tt = texture->getTexTransform();
    const float su = tt ? tt->getUScale(0.0f) : 1.0f;
    const float sv = tt ? tt->getVScale(0.0f) : 1.0f;
    // The far end of the shifted coordinates in texels, measured from the offset and not from
    // minU. A maximum of 4.5 with offset 3, scale 1 and a width of 256 gives 384.
    const float spanU = (maxU - ou) * su * float(bitmap->getWidth());
    const float spanV = (maxV - ov) * sv * float(bitmap->getHeight());
    return !(std::fabs(spanU) >= SPAN_LIMIT || std::fabs(spanV) >= SPAN_LIMIT);
}

bool NormalizeAction::breakStrip(eGeoSet* set, int first, int strip)
{
    const int len = set->getStripLength()->items[strip];
    if (len <= 6)
        return false;
    // Always even, so the second strip starts at an even position of the old one and keeps its
    // winding. A length of 10 gives e = 4: the parts are v0 to v3 and v2 to v9, lengths 4 and 8,
    // with 2 + 6 triangles as before.
    const int e = 2 * ((len + 1) / 4);
    const int p = first + e;
    if (eIndexArray* idx = set->getIndexArray())
    {
        const int old = idx->count;
        idx->resize(old + 2);
        duplicatePair(idx->items, old, p);
    }
    else
    {
        // Without indices, a strip's vertices are the array elements themselves, so the pair must
        // be repeated in every vertex array at the same place. Each array is made private first
        // because it grows in place.
        eRef<e3fXArray> points(own(set->getPointArray()));
        set->setPointArray(points);
        eRef<e3fXArray> normals(own(set->getNormalArray()));
        set->setNormalArray(normals);
        eRef<eColorArray> colours(own(set->getColorArray()));
        set->setColorArray(colours);
        for (int i = 0; i < set->getNumTexCoordArrays() && i < eGeoSet::MAX_TEX_COORD_ARRAYS; ++i)
        {
            eRef<eTexCoordArray> c(own(set->getTexCoordArray(i)));
            set->setTexCoordArray(i, c);
        }
        const int old = set->getNumVerts();
        set->setVertexCount(old + 2);
        auto grow = [&](auto* array) {
            if (!array)
                return;
            // An array that already has the new size is not resized, and the count to move is
            // limited to old so that the added elements are not taken for data.
            const int before = array->count;
            if (before < old + 2)
                array->resize(old + 2);
            duplicatePair(array->items, before < old ? before : old, p);
        };
        grow(set->getPointArray());
        grow(set->getColorArray());
        grow(set->getNormalArray());
        for (int i = 0; i < set->getNumTexCoordArrays() && i < eGeoSet::MAX_TEX_COORD_ARRAYS; ++i)
            grow(set->getTexCoordArray(i));
    }
    // Another geo set may share the strip lengths: grow a copy of our own.
    {
        eRef<eIndexArray> own_lengths(own(set->getStripLength()));
        set->setStripLength(own_lengths);
    }
    eIndexArray* lengths = set->getStripLength();
    const int n = lengths->count;
    lengths->resize(n + 1);
    // Opens a slot for the second part: cutting strip 0 of lengths 10, 5 gives 4, 8, 5. The two
    // parts add up to len + 2, matching the repeated pair, so the offsets of later strips stay
    // right.
    std::memmove(lengths->items + strip + 1, lengths->items + strip, sizeof(unsigned short) * size_t(n - strip));
    lengths->items[strip] = (unsigned short)e;
    lengths->items[strip + 1] = (unsigned short)(len - e + 2);
    return true;
}

void unscaleTexCoords(eNode* root)
{
    // The record of removed scales lasts for this one traversal, so meshes sharing a transform
    // need to be under the same root.
    UnscaleTexCoords a;
    root->traverse(a);
}

void normalizeTexCoords(eNode* root)
{
    NormalizeTexCoords a;
    root->traverse(a);
}
