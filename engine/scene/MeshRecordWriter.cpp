/*
 * Writes a triangle mesh and its geometry as nested archive records whose fields depend on the
 * archive's version. Each record written here opens with a head that is a null mark, a reference
 * back to an object already registered, or the start of a new entry; only a new entry is followed
 * by a body. An array shared by two fields therefore has its content written once.
 */
#include "engine/scene/MeshRecordWriter.h"

#include "engine/core/Archive.h"
#include "platform/os/ByteOrder.h"
#include "engine/core/Log.h"
#include "engine/scene/TriMesh.h"

#include <bit>
#include <cstring>
#include <vector>

namespace {

// Returns true when p was written before (a back-reference went out) or is
// null; otherwise registers it and writes the head of a new entry.
bool writeHead(eArchive& ar, eObject* p, unsigned int uid)
{
    int tag = 1;
    if (!p)
    {
        ar << tag;
        return true;
    }
    int i = ar.refs.find(p);
    if (i >= 0)
    {
        // Tags 0 and 1 mean a new entry and null, so places in the reference list are shifted by
        // 2: place 0 is written as 2.
        tag = i + 2;
        ar << tag;
        return true;
    }
    // Registered before the body goes out, so that a reference to this object from within its own
    // body already finds it.
    ar.addRef(p);
    tag = 0;
    ar << tag << uid;
    return false;
}

void writeQuad(eArchive& ar, float a, float b, float c, float d)
{
    ar << a << b << c << d;
}

void writePoints(eArchive& ar, e3fXArray* a)
{
    if (writeHead(ar, a, e3fXArray::_TypeInfo.UID))
        return;
    int n = a->count;
    ar << n;
    for (int i = 0; i < n; ++i)
        writeQuad(ar, a->items[i].x, a->items[i].y, a->items[i].z, 1.0f);
}

} // namespace

void writePointArrayRecord(eArchive& ar, e3fXArray* a)
{
    writePoints(ar, a);
}

namespace {

void writeColors(eArchive& ar, eColorArray* a)
{
    if (writeHead(ar, a, eColorArray::_TypeInfo.UID))
        return;
    int n = a->count;
    ar << n;
    // Half a step up, so that 255 x value truncates back to the byte.
    auto f = [](unsigned char c) { return (float(c) + 0.5f) / 255.0f; };
    // Byte 128 goes out as 128.5 / 255, about 0.504, which times 255 truncates to 128. Byte 255
    // gives slightly more than 1.
    for (int i = 0; i < n; ++i)
    {
        const eRGBAColor& c = a->items[i];
        writeQuad(ar, f(c.r), f(c.g), f(c.b), f(c.a));
    }
}

void writeAssign(eArchive& ar, eGeoArray<ePhyVertex>* a)
{
    if (writeHead(ar, a, eGeoArray<ePhyVertex>::_TypeInfo.UID))
        return;
    int n = a->count;
    ar << n;
    for (int i = 0; i < n; ++i)
    {
        ePhyVertex& v = a->items[i];
        // Three bone bytes, the bone count, then three weights as little-endian floats at offsets
        // 4, 8 and 12.
        unsigned char raw[16];
        raw[0] = v.bones[0];
        raw[1] = v.bones[1];
        raw[2] = v.bones[2];
        raw[3] = v.numBones;
        for (int k = 0; k < 3; ++k)
            putLE32(raw + 4 + 4 * k, std::bit_cast<uint32_t>(v.weights[k]));
        ar.swap(raw, 16);
    }
}

// A packed buffer in archive order: its 16-bit values little-endian.
void writePacked(eArchive& ar, const unsigned char* data, int verts, int stride, const int* shorts, int numShorts)
{
    // Works on a copy, so the mesh's own buffer keeps the machine's byte order. Bytes outside the
    // listed offsets go out unchanged.
    std::vector<unsigned char> out(data, data + size_t(verts) * size_t(stride));
    for (int v = 0; v < verts; ++v)
        for (int k = 0; k < numShorts; ++k)
        {
            unsigned char* p = out.data() + size_t(v) * stride + shorts[k];
            uint16_t h;
            std::memcpy(&h, p, 2);
            putLE16(p, h);
        }
    if (!out.empty())
        ar.swap(out.data(), unsigned(out.size()));
}

} // namespace

void writeGeoSetRecord(eArchive& ar, eGeoSet* g, const eGeoSetRecordOptions& options)
{
    if (writeHead(ar, g, eGeoSet::_TypeInfo.UID))
        return;
    int version = ar.getVersion();
    ar << g->flags << g->numVerts;
    ar << g->indexArray;
    writePoints(ar, g->pointArray);
    writePoints(ar, g->normalArray);
    int sets = options.texCoordCountOverride >= 0 ? options.texCoordCountOverride : g->numTexCoordArrays;
    ar << sets;
    for (int i = 0; i < sets && i < eGeoSet::MAX_TEX_COORD_ARRAYS; ++i)
    {
        ar << g->texCoordArray[i];
        if (version >= 99)
            ar << g->texGenMode[i];
    }
    writeColors(ar, g->colorArray);
    ar << g->stripLength;
    ar << g->abArray;
    // A reader has to apply the same version tests in the same order. Version 157, for example,
    // gets the modifier tag in place of the bind pose, then tangents and binormals, but no
    // fraction bits or packed data.
    if (version >= 158)
    {
        writePoints(ar, g->bindPoseNormalArray);
        writePoints(ar, g->bindPosePointArray);
        writeAssign(ar, g->assignArray);
    }
    else
    {
        int tag = options.modifierTag;
        ar << tag;
    }
    if (version >= 155)
        ar << g->tangentArray;
    if (version >= 157)
        ar << g->binormalArray;
    if (version >= 173)
        ar << g->positionFracBits;
    if (version >= 171)
    {
        ar << g->vertexDataStride << g->vertexDataFormat;
        static const int f1[] = {0, 2, 4, 10, 12};
        static const int f2[] = {0, 2, 4, 10, 12, 14, 16};
        static const int f3[] = {0, 2};
        static const int skin[] = {0, 2, 4, 6, 8, 10};
        int stride = g->vertexDataStride;
        if (g->vertexData && stride)
        {
            // The format selects the offsets of the 16-bit values; in format 1, bytes 6 to 9 of
            // each vertex are not among them. Formats other than 1 to 3 are copied without
            // reordering.
            if (g->vertexDataFormat == 1)
                writePacked(ar, g->vertexData, g->numVerts, stride, f1, 5);
            else if (g->vertexDataFormat == 2)
                writePacked(ar, g->vertexData, g->numVerts, stride, f2, 7);
            else if (g->vertexDataFormat == 3)
                writePacked(ar, g->vertexData, g->numVerts, stride, f3, 2);
            else
                writePacked(ar, g->vertexData, g->numVerts, stride, f3, 0);
        }
        if (g->vertexDataFormat == 3)
        {
            if (g->skinData)
                writePacked(ar, g->skinData, g->numVerts, eGeoSet::SKIN_INPUT_STRIDE, skin, 6);
            for (int i = 0; i < 3; ++i)
                ar << g->bonesCount[i];
        }
    }
}

void writeTriMeshRecord(eArchive& ar, eTriMesh* m, const eGeoSetRecordOptions& options)
{
    if (writeHead(ar, m, eTriMesh::_TypeInfo.UID))
        return;
    // The qualified call writes just the base class's part, whatever a derived class overrides.
    m->eGeometry::serialize(ar);
    int count = 1;
    ar << count;
    writeGeoSetRecord(ar, m->geoSet, options);
    // Below version 158 the geometry record has already carried the modifier tag from the options.
    if (ar.getVersion() >= 158)
        ar << m->modifier;
}
