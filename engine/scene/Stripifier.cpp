/*
 * Covers an indexed triangle list with strips and converts a geo set between the two forms. run
 * builds the neighbour lists once, then grows candidate strips from each triangle still free, with
 * growStrip following shared edges through those lists. The used flags in triangles link the
 * tries: a try clears its own marks at the end, and run sets them again for the strip it keeps.
 * flip goes back to a plain list first, because it reverses triangles three indices at a time.
 */
#include "engine/scene/Stripifier.h"

#include "engine/core/Log.h"
#include "engine/scene/GeoSet.h"

#include <algorithm>
#include <vector>

eTriStripifier::eTriStripifier(const unsigned short* idx, int triCount, int vertCount)
    : indices(idx), triangleCount(triCount), vertexCount(vertCount)
{
}

void eTriStripifier::buildAdjacency()
{
    // Neighbours are the triangles that share at least one vertex index,
    // ascending. Gathered through the triangles of each vertex rather than
    // by comparing every pair: the lists are the same.
    triangles.empty();
    triangles.grow(triangleCount);
    for (int t = 0; t < triangleCount; ++t)
        triangles.add(TriInfo());
    // The tables are sized by the largest index in the list, not by vertexCount, so each index has
    // a slot.
    int maxIndex = 0;
    for (int i = 0; i < 3 * triangleCount; ++i)
        maxIndex = std::max(maxIndex, int(indices[i]));
    // A counting sort of the corners by vertex. Counts go in one slot higher, so that after the
    // running sum the corners using v lie from start[v] up to start[v + 1]; this needs maxIndex +
    // 2 entries.
    std::vector<int> start(size_t(maxIndex) + 2, 0);
    for (int i = 0; i < 3 * triangleCount; ++i)
        ++start[size_t(indices[i]) + 1];
    for (size_t v = 1; v < start.size(); ++v)
        start[v] += start[v - 1];
    std::vector<int> byVertex(size_t(3) * size_t(triangleCount));
    // Write positions that advance as corners are placed; start must stay intact for the lookups
    // below.
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (int i = 0; i < 3 * triangleCount; ++i)
        byVertex[size_t(fill[indices[i]]++)] = i / 3;
    // All the lists in one array, each sorted in place as it is gathered.
    neighbourStart.assign(size_t(triangleCount) + 1, 0);
    neighbourList.clear();
    for (int t = 0; t < triangleCount; ++t)
    {
        const size_t from = neighbourList.size();
        for (int r = 0; r < 3; ++r)
        {
            int v = idx(t, r);
            for (int k = start[size_t(v)]; k < start[size_t(v) + 1]; ++k)
                if (byVertex[size_t(k)] != t)
                    neighbourList.push_back(byVertex[size_t(k)]);
        }
        // A triangle sharing an edge was gathered once for each common vertex. Sorting and
        // removing repeats begins at from, so the finished lists of earlier triangles are not
        // touched.
        auto first = neighbourList.begin() + std::ptrdiff_t(from);
        std::sort(first, neighbourList.end());
        neighbourList.erase(std::unique(first, neighbourList.end()), neighbourList.end());
        neighbourStart[size_t(t) + 1] = int(neighbourList.size());
    }
}

eRef<eTriStripifier::Strip> eTriStripifier::findTriStrip(int t, int e)
{
    eRef<Strip> s = new Strip();
    growStrip(*s, t, e);
    return s;
}

void eTriStripifier::growStrip(Strip& strip, int t, int e)
{
    Strip* s = &strip;
    // Resetting the counts is enough to reuse a strip, since whatever the arrays still hold lies
    // outside them.
    s->vertexCount = 0;
    s->prepended = 0;
    s->triangleCount = 0;
    s->append((unsigned short)idx(t, e));
    s->append((unsigned short)idx(t, e + 1));
    s->append((unsigned short)idx(t, e + 2));
    s->triangles[0] = t;
    s->triangleCount = 1;
    triangles[t].setUsed();

    // Forwards from the strip's last triangle.
    int last = t;
    for (;;)
    {
        // The next triangle must hold the strip's last edge in the direction its position asks
        // for: p, q when even, q, p when odd. After 0 1 2 the next position is 1, so (2, 1, 3)
        // fits and 3 is appended.
        int p = s->vertex(s->vertexCount - 2);
        int q = s->vertex(s->vertexCount - 1);
        bool even = (s->triangleCount & 1) == 0;
        bool grown = false;
        const int nbEnd = neighbourStart[size_t(last) + 1];
        for (int k = neighbourStart[size_t(last)]; k < nbEnd && !grown; ++k)
        {
            int c = neighbourList[size_t(k)];
            if (!triangles[c].isFree())
                continue;
            for (int r = 0; r < 3; ++r)
            {
                int c0 = idx(c, r), c1 = idx(c, r + 1);
                bool fits = even ? (c0 == p && c1 == q) : (c0 == q && c1 == p);
                if (!fits)
                    continue;
                if (s->vertexCount >= MAX_STRIP_VERTS)
                {
                    // The break leaves just the rotation loop: other neighbours are still tried
                    // and may log again, and growth ends because grown stays false.
                    informationf("eTriStripifier::main(): max strip vertices (fwd) ");
                    break;
                }
                s->append((unsigned short)idx(c, r + 2));
                s->triangles[s->triangleCount++] = c;
                triangles[c].setUsed();
                last = c;
                grown = true;
                break;
            }
        }
        if (!grown)
            break;
    }

    // Backwards from the strip's first triangle.
    int first = t;
    for (;;)
    {
        // The mirror of the forward step, with parity counted from the start triangle. Before 0 1
        // 2, the triangle (0, 3, 1) fits and puts 3 in front; then (4, 3, 0) fits and puts 4
        // there, giving 4 3 0 1 2.
        int f0 = s->vertex(0);
        int f1 = s->vertex(1);
        bool even = (s->prepended & 1) == 0;
        bool grown = false;
        const int nbEnd = neighbourStart[size_t(first) + 1];
        for (int k = neighbourStart[size_t(first)]; k < nbEnd && !grown; ++k)
        {
            int c = neighbourList[size_t(k)];
            if (!triangles[c].isFree())
                continue;
            for (int r = 0; r < 3; ++r)
            {
                int c0 = idx(c, r), c1 = idx(c, r + 1), c2 = idx(c, r + 2);
                bool fits = even ? (c0 == f0 && c2 == f1) : (c1 == f0 && c2 == f1);
                if (!fits)
                    continue;
                if (s->vertexCount >= MAX_STRIP_VERTS)
                {
                    informationf("eTriStripifier::main(): max strip vertices (bkw) ");
                    break;
                }
                s->prepend((unsigned short)(even ? c1 : c0));
                s->triangles[s->triangleCount++] = c;
                triangles[c].setUsed();
                first = c;
                grown = true;
                break;
            }
        }
        if (!grown)
            break;
    }

    // The marks only kept this try from using a triangle twice. They are cleared before the
    // trimming below, while triangleCount still includes the triangle that may be dropped.
    for (int i = 0; i < s->triangleCount; ++i)
        triangles[s->triangles[i]].used = 0;
    // An odd number of vertices in front would turn the start triangle's
    // winding: the last one goes again.
    if (s->prepended & 1)
    {
        // Lowering prepended moves logical vertex 0 one slot on, past the front vertex. Its
        // triangle is the last entry in triangles, as backward growth comes second, so lowering
        // the count drops the right one.
        --s->prepended;
        --s->vertexCount;
        --s->triangleCount;
    }
}

int eTriStripifier::run()
{
    buildAdjacency();
    int total = 0;
    eRef<Strip> spare;
    for (int t = 0; t < triangleCount; ++t)
    {
        if (!triangles[t].isFree())
            continue;
        // The losing tries are grown again in place: only the strips kept
        // are new objects.
        eRef<Strip> best;
        for (int e = 0; e < 3; ++e)
        {
            if (!spare)
                spare = new Strip();
            growStrip(*spare, t, e);
            if (spare->isBeterThan(best))
            {
                // The strips trade places, so the next try overwrites the beaten one and not the
                // best. After the first try beaten is null, and a new spare is made when needed.
                eRef<Strip> beaten = best;
                best = spare;
                spare = beaten;
            }
        }
        for (int i = 0; i < best->triangleCount; ++i)
            triangles[best->triangles[i]].setUsed();
        strips.add(best);
        total += best->vertexCount;
    }
    return total;
}

// ---------------------------------------------------------------------------
// eGeoSet

void eGeoSet::stripify(eMaterial*)
{
    if (!indexArray || stripLength)
        return;
    beginEdit(0);
    int n = computeNumTris();
    // The search reads the old indices through a bare pointer, so indexArray must not be replaced
    // before run has finished. Triangles (0, 1, 2) and (2, 1, 3) end up as indices 0 1 2 3 and the
    // single length 4.
    eTriStripifier st(indexArray->items, n, numVerts);
    int total = st.run();
    eIndexArray* idx = new eIndexArray(total);
    eIndexArray* lengths = new eIndexArray(st.numStrips());
    int o = 0;
    for (int i = 0; i < st.numStrips(); ++i)
    {
        const eTriStripifier::Strip* s = st.getStrip(i);
        for (int j = 0; j < s->vertexCount; ++j)
            idx->items[o++] = s->vertex(j);
        lengths->items[i] = (unsigned short)s->vertexCount;
    }
    indexArray = idx;
    stripLength = lengths;
    endEdit();
}

namespace {

struct ListTris : eTriAction
{
    unsigned short* out;
    int n = 0;
    void process(eGeoSet*, int a, int b, int c) override
    {
        out[n++] = (unsigned short)a;
        out[n++] = (unsigned short)b;
        out[n++] = (unsigned short)c;
    }
};

struct CountTris : eTriAction
{
    int n = 0;
    void process(eGeoSet*, int, int, int) override { ++n; }
};

} // namespace

void eGeoSet::destripify()
{
    if (!stripLength)
        return;
    // One pass sizes the array and a second fills it without a bounds check. Both run before
    // indexArray and stripLength change, so that they walk the same triangles.
    CountTris count;
    processTriAction(&count);
    eRef<eIndexArray> idx = new eIndexArray(3 * count.n);
    ListTris list;
    list.out = idx->items;
    processTriAction(&list);
    indexArray = idx;
    stripLength = nullptr;
}

void eGeoSet::flip()
{
    if (!indexArray || numVerts == 0)
        return;
    destripify();
    // The swap below works in place, so an array with another holder is copied first; otherwise
    // that holder's triangles would turn too.
    if (indexArray->getRefCount() >= 2)
    {
        eRef<eIndexArray> own = new eIndexArray(indexArray->count);
        for (int i = 0; i < own->count; ++i)
            own->items[i] = indexArray->items[i];
        indexArray = own;
    }
    unsigned short* p = indexArray->items;
    // Exchanging the outer corners reverses the winding: (0, 1, 2) becomes (2, 1, 0).
    for (int i = 0; i + 2 < indexArray->count; i += 3)
        std::swap(p[i], p[i + 2]);
}
