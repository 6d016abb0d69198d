/*
 * Formats a mesh as readable text: small helpers turn one point, coordinate pair or colour into a
 * bracketed field, and the mesh dump strings these together into one line per vertex. Strips are
 * shown in one of two ways. Without an index array they divide the vertices themselves, so their
 * starts are marked on the vertex lines and their lengths are checked against the vertex count;
 * with one, a table of vertex numbers follows.
 */
#include "engine/scene/MeshDump.h"

#include "engine/core/String.h"
#include "engine/scene/TriMesh.h"

#include <ostream>

void dumpPoint3(std::ostream& os, const char* label, const ePoint3& p)
{
    eString s;
    s.printf("[%10.3f,%10.3f,%10.3f]", double(p.x), double(p.y), double(p.z));
    os << label << s;
}

void dumpFloat2(std::ostream& os, const char* label, const ePoint2& p)
{
    eString s;
    s.printf("[%7.3f,%7.3f]", double(p.x), double(p.y));
    os << label << s;
}

void dumpColor(std::ostream& os, const char* label, const eRGBAColor& c)
{
    eString s;
    // Channel bytes are shown as fractions: 255 prints as 1.000 and 128 as 0.502.
    s.printf("[%7.3f,%7.3f,%7.3f,%7.3f]", double(c.r / 255.0f), double(c.g / 255.0f), double(c.b / 255.0f),
             double(c.a / 255.0f));
    os << label << s;
}

namespace {

// Element v of an array that may be missing or shorter than the vertices.
template <class A>
bool has(const A* a, int v)
{
    return a && v >= 0 && v < a->count;
}

} // namespace

// The mesh must not be null, but its modifier, geometry set and attribute arrays may be missing
// and are then left out.
void dumpTriMesh(std::ostream& os, eTriMesh* mesh)
{
    mesh->dump(os, 0);
    if (eModifier* m = mesh->getModifier())
        os << "has " << m->getType()->name << " mod." << std::endl;
    eGeoSet* gs = mesh->getGeoSet();
    if (!gs)
        return;
    const eIndexArray* strips = gs->getStripLength();
    const bool indexed = gs->getIndexArray() != nullptr;
    const bool linearStrips = strips && !indexed;
    os << (indexed ? "indexed" : "linear") << (strips ? " triangleStripSet" : " triangleList") << std::endl;

    const int numVerts = gs->getNumVerts();
    int strip = 0;      // the next strip of a linear strip set
    int stripStart = 0; // where it starts
    int total = 0;      // the lengths of the strips that start below numVerts
    for (int v = 0; v < numVerts; ++v)
    {
        // With lengths 4 and 5, strips start at vertices 0 and 4. The count test keeps items from
        // being read past its end after the last strip.
        const bool starts = linearStrips && strip < strips->count && v == stripStart;
        if (starts)
            os << std::endl;
        eString number;
        number.printf("#%03i:", v);
        os << number;
        if (has(gs->getPointArray(), v))
            dumpPoint3(os, "  Pt=", gs->getPointArray()->items[v]);
        if (has(gs->getNormalArray(), v))
            dumpPoint3(os, "  Nrm=", gs->getNormalArray()->items[v]);
        if (has(gs->getColorArray(), v))
            dumpColor(os, "  Clr=", gs->getColorArray()->items[v]);
        for (int t = 0; t < gs->getNumTexCoordArrays() && t < eGeoSet::MAX_TEX_COORD_ARRAYS; ++t)
            if (has(gs->getTexCoordArray(t), v))
            {
                eString label;
                label.printf("  Tex%i=", t + 1);
                dumpFloat2(os, label.c_str(), gs->getTexCoordArray(t)->items[v]);
            }
        if (starts)
        {
            os << "  <== strip #" << strip << " start";
            total += strips->items[strip];
            stripStart += strips->items[strip];
            ++strip;
        }
        os << std::endl;
    }
    // Lengths 4 and 5 make total 9, so a set of 10 vertices gets this line.
    if (linearStrips && total != numVerts)
        os << "ERROR in linearTrianleStripSet: totalVertexCalcualtedFromStripLengths[" << total
           << "] != gs->getNumVerts()[" << numVerts << "]" << std::endl;
    if (strips && indexed)
    {
        const eIndexArray* idx = gs->getIndexArray();
        os << "stripTable: " << strips->count << " strips" << std::endl;
        // Runs on across the strips, whose indices lie end to end: with lengths 4 and 3 the second
        // strip begins at index 4.
        int at = 0;
        for (int k = 0; k < strips->count; ++k)
        {
            const int n = strips->items[k];
            os << "  <== strip #" << k << ": " << n << " verts: {";
            // A strip running past the indices lists the ones there are.
            for (int i = 0; i < n && at < idx->count; ++i, ++at)
                os << (i ? ", " : "") << (unsigned)(unsigned short)idx->items[at];
            os << "}" << std::endl;
        }
    }
}
