// Triangle meshes: geometry arrays, geo sets through their archive records,
// the triangle walk, strips and the editing operations.
#include "engine/core/Archive.h"
#include "platform/os/ByteOrder.h"
#include "engine/core/Cloner.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/MeshRecordWriter.h"
#include "engine/scene/Group.h"
#include "engine/scene/NodeUtil.h"
#include "engine/scene/SRP.h"
#include "engine/scene/Stripifier.h"
#include "engine/scene/TriMesh.h"
#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The element type is read off the array's items member inside decltype, so no array is built for
// it, and the reference that dereferencing adds is stripped. The array comes back as a raw pointer
// for the caller to store in an eRef or a geo set.
template <class A>
A* makeArray(std::initializer_list<typename std::remove_reference_t<decltype(*A().items)>> v)
{
    A* a = new A(int(v.size()));
    int i = 0;
    for (const auto& x : v)
        a->items[i++] = x;
    return a;
}

eIndexArray* indices(std::initializer_list<unsigned short> v)
{
    return makeArray<eIndexArray>(v);
}

// A missing array reads as an empty vector, so a comparison fails cleanly instead of dereferencing
// null.
std::vector<unsigned short> toVector(const eIndexArray* a)
{
    return a ? std::vector<unsigned short>(a->items, a->items + a->count) : std::vector<unsigned short>();
}

// A geo set of n points (i, 2i, 3i) with normals, colours and the given
// indices.
eGeoSet* makeGeoSet(int n, std::initializer_list<unsigned short> idx = {})
{
    eGeoSet* g = new eGeoSet();
    // The flags come before setVertexCount because it allocates the arrays they ask for. A test
    // that wants colours adds HAS_COLORS and sizes the set again.
    g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS;
    g->numTexCoordArrays = 0;
    g->setVertexCount(n);
    for (int i = 0; i < n; ++i)
    {
        g->pointArray->items[i] = ePoint3(float(i), float(2 * i), float(3 * i));
        g->normalArray->items[i] = ePoint3(0.0f, 0.0f, 1.0f);
    }
    // Without indices the array stays null, which makes a set whose vertices are taken in order.
    if (idx.size())
        g->indexArray = indices(idx);
    return g;
}

// Collects the vertex triples in the order and winding in which the walk reports them.
struct Tris : eTriAction
{
    std::vector<std::vector<int>> seen;
    void process(eGeoSet*, int a, int b, int c) override { seen.push_back({a, b, c}); }
};

std::vector<std::vector<int>> walk(eGeoSet* g)
{
    Tris t;
    g->processTriAction(&t);
    return t.seen;
}

// Writes through the test's record writer, as the engine's own serialize refuses to save geometry.
// The options let a test put deliberately bad values into the record.
std::vector<unsigned char> saveMesh(eTriMesh* m, int version, const eGeoSetRecordOptions& o = {})
{
    eArchive ar;
    ar.saveBegin(version, false);
    writeTriMeshRecord(ar, m, o);
    ar.saveClose();
    return std::vector<unsigned char>(ar.data(), ar.data() + ar.length());
}

eRef<eTriMesh> loadMesh(const std::vector<unsigned char>& b)
{
    // The name given here reappears in the fatal texts that the tests match, so changing it breaks
    // them.
    return loadRootAs<eTriMesh>(b, 0, 177, "f.ar");
}

// A mesh whose geo set exercises every row of the record.
eRef<eTriMesh> richMesh()
{
    eRef<eTriMesh> m = new eTriMesh();
    m->setName("rich");
    eGeoSet* g = makeGeoSet(3, {0, 1, 2});
    g->numTexCoordArrays = 2;
    g->flags |= eGeoSet::HAS_TEXCOORDS | eGeoSet::HAS_COLORS;
    // The second sizing, at the same count, creates the arrays for the flags just added and keeps
    // the points and normals already filled in.
    g->setVertexCount(3);
    for (int i = 0; i < 3; ++i)
    {
        g->texCoordArray[0]->items[i] = ePoint2(float(i), 0.5f);
        g->texCoordArray[1]->items[i] = ePoint2(0.25f, float(i));
        // Alpha 10 is neither 0 nor 255, so a loader that replaces it by 255 is told apart from
        // one that keeps it.
        g->colorArray->items[i] = eRGBAColor{10, 20, 30, 10};
    }
    g->texGenMode[1] = 1;
    // The tangent (1, 0, 1) is neither of unit length nor perpendicular to the normal (0, 0, 1). A
    // z of 1 after loading means it was left alone, a z of 0 that it was orthonormalized.
    g->tangentArray = makeArray<eGeoArray<ePoint3>>({ePoint3(1, 0, 1), ePoint3(1, 0, 1), ePoint3(1, 0, 1)});
    g->binormalArray = makeArray<eGeoArray<ePoint3>>({ePoint3(0, 1, 0), ePoint3(0, 1, 0), ePoint3(0, 1, 0)});
    // Three vertices of 18 bytes each make 54, and every byte holds its own offset, so a shifted
    // read shows.
    unsigned char packed[54];
    for (int i = 0; i < 54; ++i)
        packed[i] = (unsigned char)i;
    g->setPackedVertexData(1, 18, 7, packed, nullptr);
    m->setGeoSet(g);
    return m;
}

} // namespace

// ---------------------------------------------------------------------------
// Records by version

TEST(GeoSetRecord, LoadsEveryVersionWithItsRows)
{
    // Each row is a version on one side of a change in the record. Vertex alpha, for example, is
    // forced to 255 at 158 but read at 161, and packed data appears at 172 without its fraction
    // bits, which 173 adds. A change to the loader's version checks should keep a row on both
    // sides.
    struct Case
    {
        int version;
        int mode1;          // texGenMode of set 1 after loading
        unsigned char alpha; // vertex alpha after loading
        bool binormalsMade; // the stored binormals are replaced by computed ones
        bool tangentsRead;
        unsigned char fracBits;
        bool packed;
    } cases[] = {
        {98, 0, 255, false, false, 0, false},  {130, 1, 255, false, false, 0, false},
        {156, 1, 255, true, true, 0, false},   {157, 1, 255, false, true, 0, false},
        {158, 1, 255, false, true, 0, false},
        {161, 1, 10, false, true, 0, false},   {172, 1, 10, false, true, 0, true},
        {173, 1, 10, false, true, 7, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        eRef<eTriMesh> m = loadMesh(saveMesh(richMesh(), c.version));
        eGeoSet* g = m->getGeoSet();
        ASSERT_TRUE(g);
        EXPECT_EQ(g->numVerts, 3);
        EXPECT_EQ(toVector(g->indexArray), (std::vector<unsigned short>{0, 1, 2}));
        // Point 2 is (2, 4, 6), so its z is 6.
        EXPECT_EQ(g->pointArray->items[2].z, 6.0f);
        EXPECT_EQ(g->numTexCoordArrays, 2);
        EXPECT_EQ(g->texCoordArray[1]->items[2].y, 2.0f);
        EXPECT_EQ(g->texGenMode[1], c.mode1);
        EXPECT_EQ(g->colorArray->items[0].r, 10);
        EXPECT_EQ(g->colorArray->items[0].a, c.alpha);
        EXPECT_EQ(g->tangentArray != nullptr, c.tangentsRead);
        EXPECT_EQ(g->positionFracBits, c.fracBits);
        EXPECT_EQ(g->vertexData != nullptr, c.packed);
        if (c.packed)
        {
            EXPECT_EQ(g->vertexDataFormat, 1);
            EXPECT_EQ(g->vertexData[53], 53);
        }
        if (c.binormalsMade)
        {
            // Archives without binormals get orthonormal tangents and built
            // binormals.
            ASSERT_TRUE(g->binormalArray);
            // Taking the part along the normal (0, 0, 1) out of (1, 0, 1) leaves (1, 0, 0); the
            // normal crossed with that gives the binormal (0, 1, 0).
            EXPECT_EQ(g->tangentArray->items[0].x, 1.0f);
            EXPECT_EQ(g->tangentArray->items[0].z, 0.0f);
            EXPECT_EQ(g->binormalArray->items[0].y, 1.0f);
        }
        else if (c.tangentsRead)
        {
            EXPECT_EQ(g->tangentArray->items[0].z, 1.0f);
        }
    }
}

// Version 160 lies between the tested versions that force alpha to 255 and those that read it, so
// the kept 10 has to come from the mesh flag.
TEST(GeoSetRecord, OldAlphaKeptWithTheMeshFlag)
{
    eRef<eTriMesh> m = richMesh();
    m->flags |= eTriMesh::KEEP_VERTEX_ALPHA;
    eRef<eTriMesh> back = loadMesh(saveMesh(m, 160));
    EXPECT_EQ(back->getGeoSet()->colorArray->items[0].a, 10);
}

TEST(GeoSetRecord, FatalTexts)
{
    eGeoSetRecordOptions five;
    // The record claims five sets while the mesh has two; the loader must stop at the count,
    // before it reads rows for sets it has no place for.
    five.texCoordCountOverride = 5;
    EXPECT_FATAL(loadMesh(saveMesh(richMesh(), 173, five)), "invalid number of tex coord arrays: 5\n");
    eGeoSetRecordOptions modifier;
    modifier.modifierTag = 0;
    EXPECT_FATAL(loadMesh(saveMesh(richMesh(), 157, modifier)),
                 "ModifierDpr not supported after archive version 158.\nPlease reexport 'f.ar'.");
    // Saving through the engine's own serialize stops in the first float form.
    eArchive ar;
    ar.saveBegin(173, false);
    eRef<eGeoSet> g = makeGeoSet(3);
    EXPECT_FATAL(g->serialize(ar), "save is not supported for ePoint3fX in 3f.");
}

TEST(GeoSetRecord, CorruptGeometryIsRefused)
{
    // With three vertices the highest valid index is 2. Testing 3 and 2 pins the limit from both
    // sides, so an off-by-one in the check shows either way.
    auto withIndex = [](unsigned short bad) {
        eRef<eTriMesh> m = richMesh();
        m->getGeoSet()->indexArray->items[1] = bad;
        return saveMesh(m, 173);
    };
    EXPECT_FATAL(loadMesh(withIndex(3)), "archive f.ar failed to read.");
    EXPECT_NO_THROW(loadMesh(withIndex(2)));

    eRef<eTriMesh> shortNormals = richMesh();
    // Two normals for three vertices: an array shorter than the vertex count would be read past
    // its end.
    shortNormals->getGeoSet()->normalArray->resize(2);
    EXPECT_FATAL(loadMesh(saveMesh(shortNormals, 173)), "archive f.ar failed to read.");

    eRef<eTriMesh> longStrips = richMesh();
    // The strip claims four indices where the index array holds three.
    longStrips->getGeoSet()->stripLength = indices({4});
    EXPECT_FATAL(loadMesh(saveMesh(longStrips, 173)), "archive f.ar failed to read.");

    // A packed layout with a stride of its own would make every reader step
    // past the buffer.
    eRef<eTriMesh> stride = richMesh();
    // Set directly on the field, so the buffer keeps its 18 bytes per vertex while the record
    // states 16.
    stride->getGeoSet()->vertexDataStride = 16;
    EXPECT_FATAL(loadMesh(saveMesh(stride, 173)), "archive f.ar failed to read.");

    // A record cut short.
    std::vector<unsigned char> cut = saveMesh(richMesh(), 173);
    // The loss of the last ten bytes must end in the same fatal text as bad values, not in a
    // partly filled mesh.
    cut.resize(cut.size() - 10);
    EXPECT_FATAL(loadMesh(cut), "archive f.ar failed to read.");
}

TEST(GeoSetRecord, PackedFormatThreeReadsSkinInputAndCounts)
{
    eRef<eTriMesh> m = richMesh();
    eGeoSet* g = m->getGeoSet();
    // For three vertices these are 8 bytes of texture data and 20 bytes of skin data each.
    unsigned char tex[24], skin[60];
    // Texture bytes run from 100 to 123 and skin bytes from 0 to 59, so swapped buffers cannot
    // pass.
    for (int i = 0; i < 24; ++i)
        tex[i] = (unsigned char)(100 + i);
    for (int i = 0; i < 60; ++i)
        skin[i] = (unsigned char)i;
    g->setPackedVertexData(3, 8, 0, tex, skin);
    // Slots 0 and 2 are filled with different counts and slot 1 is left empty, so that a shifted
    // read of the counts shows.
    g->bonesCount[0] = 2;
    g->bonesCount[2] = 1;
    std::vector<unsigned char> b = saveMesh(m, 173);
    eRef<eTriMesh> back = loadMesh(b);
    eGeoSet* h = back->getGeoSet();
    EXPECT_EQ(h->vertexData[23], 123);
    EXPECT_EQ(h->skinData[59], 59);
    EXPECT_EQ(h->bonesCount[0], 2);
    EXPECT_EQ(h->bonesCount[2], 1);
    // The 16-bit values stay in the host's order: the first s value of
    // vertex 0 is the little-endian pair (100, 101).
    EXPECT_EQ(*reinterpret_cast<const short*>(h->vertexData), short(100 | 101 << 8));
}

TEST(GeoArray, FloatFormsAndWordOrder)
{
    EXPECT_EQ(colorByteFromFloat(1.0f), 255);
    // 0.5 * 255 is 127.5, and the fraction is dropped rather than rounded.
    EXPECT_EQ(colorByteFromFloat(0.5f), 127);
    EXPECT_EQ(colorByteFromFloat(0.0f), 0);
    EXPECT_EQ(colorByteFromFloat(1e10f), 255); // saturates, low byte of INT_MAX

    // A colour array's words hold red in the most significant byte.
    eRef<eColorArray> c = makeArray<eColorArray>({eRGBAColor{1, 2, 3, 4}});
    eArchive ar;
    ar.saveBegin(173, false);
    // serializeObject gets a plain pointer variable, while the eRef above goes on owning the
    // array.
    eColorArray* p = c;
    ar.serializeObject(p);
    ar.saveClose();
    // The single colour is the last thing written, so its word is the final four bytes of the
    // archive.
    const unsigned char* d = ar.data() + ar.length() - 4;
    // Red 1, green 2, blue 3 and alpha 4 give 0x01020304. Being little-endian, the word lies in
    // the archive as 4, 3, 2, 1.
    EXPECT_EQ(getLE32(d), 0x01020304u);

    eArchive in;
    eRef<eColorArray> back(static_cast<eColorArray*>(in.loadFromMemory(ar.data(), ar.length(), 0, 177, "c.ar")));
    EXPECT_EQ(back->items[0].r, 1);
    EXPECT_EQ(back->items[0].a, 4);
}

// ---------------------------------------------------------------------------
// Counts and the triangle walk

TEST(GeoSet, CountsAndWalk)
{
    // A strip of n indices gives n - 2 triangles, so lengths 5 and 3 give 3 + 1 = 4.
    eRef<eGeoSet> g = makeGeoSet(8, {0, 1, 2, 3, 4, 5, 6, 7});
    g->stripLength = indices({5, 3});
    EXPECT_EQ(g->computeNumTris(), 4);
    EXPECT_EQ(g->primType(), 18);
    // Every second triangle of a strip has its first two vertices swapped to keep the winding: 1,
    // 2, 3 is reported as 2, 1, 3. The second strip starts over unswapped with 5, 6, 7, although
    // an odd number of triangles came before it.
    EXPECT_EQ(walk(g), (std::vector<std::vector<int>>{{0, 1, 2}, {2, 1, 3}, {2, 3, 4}, {5, 6, 7}}));

    // Here the second strip starts at an even offset, 4, where the strip above started at 5. The
    // winding must depend on the place within the strip, not in the index array.
    g->stripLength = indices({4, 3});
    g->indexArray = indices({0, 1, 2, 3, 4, 5, 6});
    EXPECT_EQ(walk(g), (std::vector<std::vector<int>>{{0, 1, 2}, {2, 1, 3}, {4, 5, 6}}));

    eRef<eGeoSet> list = makeGeoSet(6);
    EXPECT_EQ(list->primType(), 1);
    EXPECT_EQ(walk(list), (std::vector<std::vector<int>>{{0, 1, 2}, {3, 4, 5}}));
    // Ten indices make three whole triangles, with one index left over.
    list->indexArray = indices({0, 1, 2, 3, 4, 5, 0, 1, 2, 3});
    EXPECT_EQ(list->computeNumTris(), 3);
    EXPECT_EQ(walk(list).size(), 3u); // the trailing index is no triangle
}

TEST(GeoSet, SmallOperations)
{
    eRef<eGeoSet> g = makeGeoSet(3);
    // Removing the array has to clear its flag too, or a later sizing would bring the colours
    // back.
    g->setColorArray(nullptr);
    EXPECT_FALSE(g->flags & eGeoSet::HAS_COLORS);
    // Three sets are cut down to one; the slots past the new count must let go of their arrays.
    g->numTexCoordArrays = 3;
    for (int i = 0; i < 3; ++i)
        g->texCoordArray[i] = new eTexCoordArray(3);
    g->setNumTexCoordArrays(1);
    EXPECT_TRUE(g->texCoordArray[0]);
    EXPECT_FALSE(g->texCoordArray[1]);
    EXPECT_FALSE(g->texCoordArray[2]);

    // The middle field selects the slot: a vertex with value n adds one to bonesCount[n - 1]. Two
    // vertices with 1 and one with 3 give 2, 0, 1.
    ePhyVertex a{{0, 0, 0}, 1, {1, 0, 0}}, c{{0, 0, 0}, 3, {1, 0, 0}};
    g->assignArray = makeArray<eGeoArray<ePhyVertex>>({a, a, c});
    g->updateBonesCount();
    EXPECT_EQ(g->bonesCount[0], 2);
    EXPECT_EQ(g->bonesCount[1], 0);
    EXPECT_EQ(g->bonesCount[2], 1);

    // With 10 fraction bits the value is divided by 1024, so -512 becomes -0.5.
    EXPECT_EQ(dequantizeS16ToFloat(-512, 10), -0.5f);
    // Halves round away from zero, so -2.5 gives -3 and not -2.
    EXPECT_EQ(iroundf(-2.5f), -3);
    EXPECT_EQ(iroundf(2.49f), 2);
}

TEST(TriMesh, CloneWithAModifierThatCannotShare)
{
    // The modifier does nothing when evaluated and clones into a new instance; what matters here
    // is how its presence changes the cloning of the geo set.
    struct Mod : eModifier
    {
        void evalState(eGeoSet*) override {}
        eObject* clone(eCloner& cloner) override { return new Mod(*this, cloner); }
        Mod() = default;
        Mod(Mod& s, eCloner& c) : eModifier(s, c) {}
    };
    eRef<eTriMesh> m = new eTriMesh();
    eGeoSet* g = makeGeoSet(3, {0, 1, 2});
    m->setGeoSet(g);
    m->setModifier(new Mod());
    // Setting the modifier marks the geo set. The copy then gets a geo set and points of its own,
    // so that writing to one mesh's vertices leaves the other alone, while the indices stay
    // shared.
    EXPECT_TRUE(g->flags & eGeoSet::DOUBLE_BUFFERING);
    eCloner cloner;
    eRef<eTriMesh> copy = static_cast<eTriMesh*>(cloner.cloneObject(m));
    ASSERT_NE(copy->getGeoSet(), g);
    EXPECT_NE(copy->getGeoSet()->pointArray.get(), g->pointArray.get());
    EXPECT_EQ(copy->getGeoSet()->indexArray.get(), g->indexArray.get());
}

TEST(TriMesh, TextureNamedInvisibleMakesACollisionOnlyMesh)
{
    // The names of the material's maps, first map first; the bitmaps are
    // archived by name, as exported levels hold them.
    struct Case
    {
        std::vector<const char*> maps;
        bool hidden;
    } cases[] = {
        {{"walls\\fence_invisible_02.tga"}, true},
        {{"invisible"}, true},
        {{"walls\\fence_Invisible_02.tga"}, false}, // the word is case-sensitive
        {{"walls\\fence.tga", "invisible.tga"}, false}, // only the first map counts
        {{}, false},
    };
    for (const Case& c : cases)
    {
        // The check for an empty list is needed because maps[0] of an empty vector is undefined.
        SCOPED_TRACE(c.maps.empty() ? "no maps" : c.maps[0]);
        eMaterial* material = new eMaterial;
        for (const char* name : c.maps)
        {
            eBitmap* b = new eBitmap(4, 4, eBitmap::RGBA8);
            b->setName(eString(name));
            material->addMap(new eTexture(b));
        }
        eRef<eTriMesh> m = new eTriMesh(eString("fence"), nullptr, material, eBox3());
        m->setGeoSet(makeGeoSet(3, {0, 1, 2}));
        eRef<eTriMesh> back = loadMesh(saveMesh(m, 177));
        // A hidden mesh has the bit 0x00010000 set and the bit 0x00000001 cleared, any other mesh
        // the reverse. Its geometry is loaded in both cases.
        EXPECT_EQ((back->flags & 0x00010000u) != 0, c.hidden);
        EXPECT_EQ((back->flags & 0x00000001u) == 0, c.hidden);
        EXPECT_EQ(back->getGeoSet()->numVerts, 3);
    }
}

// ---------------------------------------------------------------------------
// Strips

TEST(Stripifier, WorkedExamples)
{
    // In the second row the triangles share the edge 1-2, so one index extends the strip. In the
    // third they share just vertex 2 and stay apart. In the last the strip starts at vertex 1 to
    // bring the shared edge 2-0 to its end: 1, 2, 0 and then, swapped, 0, 2, 3.
    struct Case
    {
        std::initializer_list<unsigned short> tris;
        std::vector<unsigned short> idx;
        std::vector<unsigned short> lengths;
    } cases[] = {
        {{0, 1, 2}, {0, 1, 2}, {3}},
        {{0, 1, 2, 2, 1, 3}, {0, 1, 2, 3}, {4}},
        {{0, 1, 2, 2, 3, 4}, {0, 1, 2, 2, 3, 4}, {3, 3}},
        {{0, 1, 2, 0, 2, 3}, {1, 2, 0, 3}, {4}},
    };
    for (const Case& c : cases)
    {
        eRef<eGeoSet> g = makeGeoSet(5, c.tris);
        g->stripify(nullptr);
        EXPECT_EQ(toVector(g->indexArray), c.idx);
        EXPECT_EQ(toVector(g->stripLength), c.lengths);
    }
    // Already strips, or no indices: unchanged.
    eRef<eGeoSet> plain = makeGeoSet(3);
    // Without an index array there is nothing to join, so no strip lengths appear.
    plain->stripify(nullptr);
    EXPECT_FALSE(plain->stripLength);
}

TEST(Stripifier, KeepsEveryTriangleAndItsWinding)
{
    // A grid of quads, each two triangles, run into strips and back.
    const int w = 30, h = 12;
    std::vector<unsigned short> idx;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // The corners a and b lie on one row, c and d on the next, and both triangles share
            // the diagonal b-c. The grid has 31 * 13 = 403 vertices and 720 triangles.
            unsigned short a = (unsigned short)(y * (w + 1) + x), b = (unsigned short)(a + 1),
                           c = (unsigned short)(a + w + 1), d = (unsigned short)(c + 1);
            idx.insert(idx.end(), {a, b, c, c, b, d});
        }
    eRef<eGeoSet> g = makeGeoSet((w + 1) * (h + 1));
    g->indexArray = new eIndexArray(int(idx.size()));
    std::copy(idx.begin(), idx.end(), g->indexArray->items);
    // Makes two triangle lists comparable when the order of triangles and the starting vertex of
    // each differ. Sorting the three indices instead would hide a flipped triangle: 2, 1, 3
    // becomes 1, 3, 2 here, but its mirror image becomes 1, 2, 3.
    auto canonical = [](std::vector<std::vector<int>> t) {
        for (auto& v : t)
        {
            // Rotate so the smallest index leads: the winding stays visible.
            auto m = std::min_element(v.begin(), v.end());
            std::rotate(v.begin(), m, v.end());
        }
        std::sort(t.begin(), t.end());
        return t;
    };
    auto before = canonical(walk(g));
    // Captured to keep the stripifier's messages out of the test output.
    testing::internal::CaptureStdout();
    g->stripify(nullptr);
    std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(g->stripLength);
    // Fewer strips than triangles shows that triangles were joined at all; one strip per triangle
    // would pass the comparison below.
    EXPECT_LT(g->stripLength->count, int(before.size()));
    for (int i = 0; i < g->stripLength->count; ++i)
        EXPECT_LE(g->stripLength->items[i], 200);
    EXPECT_EQ(canonical(walk(g)), before);
    (void)log;

    g->destripify();
    EXPECT_FALSE(g->stripLength);
    EXPECT_EQ(canonical(walk(g)), before);
}

// The limit is reached through a single long row, so the split comes from the length and not from
// the shape of the mesh.
TEST(Stripifier, LongStripsStopAtTheirLimit)
{
    // One row of 300 quads would make one strip of 602 vertices.
    const int w = 300;
    std::vector<unsigned short> idx;
    for (int x = 0; x < w; ++x)
    {
        unsigned short a = (unsigned short)x, b = (unsigned short)(x + 1), c = (unsigned short)(x + w + 1),
                       d = (unsigned short)(c + 1);
        idx.insert(idx.end(), {a, b, c, c, b, d});
    }
    eRef<eGeoSet> g = makeGeoSet(2 * (w + 1));
    g->indexArray = new eIndexArray(int(idx.size()));
    std::copy(idx.begin(), idx.end(), g->indexArray->items);
    testing::internal::CaptureStdout();
    g->stripify(nullptr);
    std::string log = testing::internal::GetCapturedStdout();
    // Cutting a strip repeats vertices at the seam but must lose no triangle: 300 quads still give
    // 600.
    EXPECT_GT(g->stripLength->count, 1);
    EXPECT_NE(log.find("eTriStripifier::main(): max strip vertices (fwd) \n"), std::string::npos);
    EXPECT_EQ(g->computeNumTris(), 2 * w);
}

TEST(Stripifier, DestripifyAndFlip)
{
    eRef<eGeoSet> g = makeGeoSet(7, {10, 11, 12, 13, 14, 15, 16});
    // Raised to cover indices up to 16 without growing the arrays, which still hold seven points.
    // That is enough because destripify works on the indices here.
    g->numVerts = 17;
    g->stripLength = indices({4, 3});
    g->destripify();
    // The strip 10, 11, 12, 13 becomes 10, 11, 12 and 12, 11, 13, the second one swapped to keep
    // its winding. The strip of three is copied as it is.
    EXPECT_EQ(toVector(g->indexArray), (std::vector<unsigned short>{10, 11, 12, 12, 11, 13, 14, 15, 16}));
    eRef<eGeoSet> f = makeGeoSet(3, {0, 1, 2});
    // Swapping the first and last index of a triangle reverses its winding.
    f->flip();
    EXPECT_EQ(toVector(f->indexArray), (std::vector<unsigned short>{2, 1, 0}));
}

// ---------------------------------------------------------------------------
// Editing

TEST(GeoSetEdit, SizingCopiesSharedArrays)
{
    eRef<eGeoSet> g = new eGeoSet();
    // Sizing creates arrays just for the flags that are set, so the colour array stays null.
    g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS;
    g->setVertexCount(10);
    EXPECT_EQ(g->pointArray->count, 10);
    EXPECT_EQ(g->normalArray->count, 10);
    EXPECT_FALSE(g->colorArray);

    eRef<eGeoSet> a = makeGeoSet(8);
    eRef<eGeoSet> b = new eGeoSet();
    b->flags = eGeoSet::HAS_POINTS;
    // Both sets now point to the same arrays. Shrinking one must copy first, or the other would
    // keep eight vertices with four points.
    b->pointArray = a->pointArray;
    // The tangents have no flag set on this geo set, yet they must be resized along with the
    // points.
    b->tangentArray = a->tangentArray = new eGeoArray<ePoint3>(8);
    b->setVertexCount(4);
    EXPECT_EQ(b->pointArray->count, 4);
    EXPECT_EQ(b->pointArray->items[3].x, 3.0f);
    EXPECT_EQ(a->pointArray->count, 8);
    EXPECT_EQ(a->tangentArray->count, 8);
    EXPECT_EQ(b->tangentArray->count, 4);

    eRef<eGeoSet> t = new eGeoSet();
    // Two triangles of three indices each, in an array made on demand.
    t->setTriangleCount(2);
    EXPECT_EQ(t->indexArray->count, 6);
}

TEST(GeoSetEdit, Deindex)
{
    eRef<eGeoSet> g = makeGeoSet(4, {0, 1, 2, 2, 1, 3});
    // Vertices 1 and 2 are used by both triangles and are written out twice, so four vertices
    // become six. As x equals the old vertex number, the x values repeat the old index list.
    g->deindex();
    EXPECT_EQ(g->numVerts, 6);
    EXPECT_FALSE(g->indexArray);
    std::vector<float> xs;
    for (int i = 0; i < 6; ++i)
        xs.push_back(g->pointArray->items[i].x);
    EXPECT_EQ(xs, (std::vector<float>{0, 1, 2, 2, 1, 3}));

    // The mesh's deindex leaves meshes with these two names indexed; calling it on the geo set
    // itself makes no such exception.
    for (const char* name : {"shadow", "shadowCaster"})
    {
        eRef<eTriMesh> m = new eTriMesh();
        m->setName(name);
        m->setGeoSet(makeGeoSet(4, {0, 1, 2, 2, 1, 3}));
        m->deindex();
        EXPECT_TRUE(m->getGeoSet()->indexArray);
    }
    eRef<eTriMesh> keep = new eTriMesh();
    keep->setGeoSet(makeGeoSet(4, {0, 1, 2, 2, 1, 3}));
    // The flag protects a mesh of any other name, and once it is cleared the same call goes
    // through.
    keep->getGeoSet()->flags |= eGeoSet::KEEP_INDEXED;
    keep->deindex();
    EXPECT_TRUE(keep->getGeoSet()->indexArray);
    keep->getGeoSet()->flags &= ~unsigned(eGeoSet::KEEP_INDEXED);
    keep->deindex();
    EXPECT_FALSE(keep->getGeoSet()->indexArray);
}

TEST(GeoSetEdit, Merge)
{
    eRef<eGeoSet> a = makeGeoSet(4, {0, 1, 2, 2, 1, 3});
    a->flags |= eGeoSet::HAS_COLORS;
    // Called again to create the colour array for the flag just added.
    a->setVertexCount(4);
    for (int i = 0; i < 4; ++i)
        a->colorArray->items[i] = eRGBAColor{9, 9, 9, 9};
    eRef<eGeoSet> b = makeGeoSet(3, {0, 1, 2});
    // The second set's indices move up by the four vertices already there, so 0, 1, 2 become 4, 5,
    // 6. Its vertex 2 ends up as vertex 6.
    a->add(b);
    EXPECT_EQ(a->numVerts, 7);
    EXPECT_EQ(toVector(a->indexArray), (std::vector<unsigned short>{0, 1, 2, 2, 1, 3, 4, 5, 6}));
    EXPECT_EQ(a->pointArray->count, 7);
    EXPECT_EQ(a->pointArray->items[6].x, 2.0f);
    EXPECT_EQ(a->colorArray->count, 7);
    // The second set has no colours, so its vertices are filled with zero while the first set's
    // keep their 9. A shorter colour array would not match the vertex count.
    EXPECT_EQ(a->colorArray->items[6].r, 0);
    EXPECT_EQ(a->colorArray->items[3].r, 9);

    // Beyond what 16-bit indices reach.
    eRef<eGeoSet> big = makeGeoSet(40000, {0, 1, 2});
    // Each set fits 16-bit indices alone, but 70000 vertices together pass the 65536 such an index
    // can tell apart.
    eRef<eGeoSet> big2 = makeGeoSet(30000, {0, 1, 2});
    EXPECT_FATAL(big->add(big2), "geo set merge: 70000 vertices are more than 16-bit indices reach.");
}

TEST(GeoSetEdit, TangentFrames)
{
    eRef<eGeoSet> g = makeGeoSet(1);
    g->texCoordArray[0] = new eTexCoordArray(1);
    g->tangentArray = makeArray<eGeoArray<ePoint3>>({ePoint3(1, 0, 1)});
    EXPECT_TRUE(g->orthonormalizeTangentsAndBinormals());
    EXPECT_EQ(g->tangentArray->items[0].x, 1.0f);
    EXPECT_EQ(g->tangentArray->items[0].z, 0.0f);
    EXPECT_EQ(g->binormalArray->items[0].y, 1.0f);
    // A binormal that already exists gives the handedness: pointing along -y, it must stay there
    // and not be rebuilt as +y.
    g->binormalArray->items[0] = ePoint3(0, -1, 0);
    g->orthonormalizeTangentsAndBinormals();
    EXPECT_EQ(g->binormalArray->items[0].y, -1.0f);
    // Without tangents and texture coordinates there is nothing to work on, which is reported as
    // false and is not fatal.
    eRef<eGeoSet> none = makeGeoSet(1);
    EXPECT_FALSE(none->orthonormalizeTangentsAndBinormals());
}

TEST(GeoSetEdit, MirroringTransformFlipsTriangles)
{
    eRef<eGeoSet> g = makeGeoSet(3, {0, 1, 2});
    // A second owner of the points, to show that the transform copies a shared array before
    // writing to it.
    eRef<eGeoSet> sharer = new eGeoSet();
    sharer->pointArray = g->pointArray;
    // The scale of -1 mirrors the geometry: point 1 goes from (1, 2, 3) to (-1, -2, -3) and the
    // normals turn round. Mirroring also reverses the winding, so the indices are flipped to make
    // up for it.
    g->resetXform(eSRP(eQuat(0, 0, 0, 1), ePoint3(0.0f), -1.0f));
    EXPECT_EQ(g->pointArray->items[1].y, -2.0f);
    EXPECT_EQ(g->normalArray->items[0].z, -1.0f);
    EXPECT_EQ(toVector(g->indexArray), (std::vector<unsigned short>{2, 1, 0}));
    EXPECT_EQ(sharer->pointArray->items[1].y, 2.0f);
}

// ---------------------------------------------------------------------------
// Geometry nodes

TEST(Geometry, MaterialChoosesTheDrawPass)
{
    eRef<eTriMesh> m = new eTriMesh();
    m->setMaterial(nullptr);
    EXPECT_TRUE(m->flags & eNode::D1);
    eRef<eMaterial> blend = new eMaterial();
    // This material flag moves the mesh from the pass D1 to D2; the old pass bit must go, or the
    // mesh would stand in both.
    blend->flags = 0x4;
    m->setMaterial(blend);
    EXPECT_TRUE(m->flags & eNode::D2);
    EXPECT_FALSE(m->flags & eNode::D1);

    eRef<eMaterial> opaque = new eMaterial();
    // With the manual pass on, setMaterial changes neither the pass nor the material, so the
    // earlier one is still there.
    m->setManualDrawPass(true);
    m->setMaterial(opaque);
    EXPECT_EQ(m->getMaterial(), blend.get());
    EXPECT_TRUE(m->flags & eNode::D2);
}

TEST(Geometry, BoxRecordByVersion)
{
    // An invalid box is saved as the canonical empty one.
    eRef<eTriMesh> m = richMesh();
    // The NaN makes the box invalid. It comes back with min 1 and max 0, and a minimum above the
    // maximum marks the box as empty.
    m->setBoxBound(eBox3(ePoint3(std::nanf(""), 0, 0), ePoint3(0.0f)));
    eRef<eTriMesh> back = loadMesh(saveMesh(m, 173));
    EXPECT_EQ(back->boxBound.min.y, 1.0f);
    EXPECT_EQ(back->boxBound.max.x, 0.0f);

    // Before version 130 a reference stands where the box is.
    eRef<eTriMesh> old = loadMesh(saveMesh(richMesh(), 129));
    // No box could be read, so it is left dirty and computed from the points on refresh; point 2
    // gives the largest z, 6.
    EXPECT_TRUE(old->isBoxBoundDirty());
    old->refreshBoxBound();
    EXPECT_EQ(old->boxBound.max.z, 6.0f);

    // A static box ignores dirtying, sphere included.
    old->setBoxBoundStatic(true);
    // The sphere flag is cleared first, so that finding it set afterwards could be blamed on
    // dirtyBoxBound alone.
    old->flags &= ~unsigned(eNode::SPH_DIRTY);
    old->dirtyBoxBound();
    EXPECT_FALSE(old->isBoxBoundDirty());
    EXPECT_FALSE(old->isSphBoundDirty());
}

TEST(Geometry, EdgeGeometryBounds)
{
    eRef<eGeoEdge> e = new eGeoEdge();
    EXPECT_TRUE(e->flags & eNode::D3);
    e->recomputeSphBound();
    // With no edges the sphere is empty, which a radius of -1 stands for; 0 would still be a
    // point.
    EXPECT_EQ(e->getSphBound().radius, -1.0f);
    e->edges = makeArray<eGeoArray<ePoint4>>({ePoint4(0, 0, 0, 1), ePoint4(2, 0, 0, 1)});
    // New edges do not invalidate the bounds when the field is assigned directly, so the box is
    // dirtied by hand. The ends at x 0 and 2 then give centre 1 and radius 1.
    e->dirtyBoxBound();
    e->recomputeSphBound();
    EXPECT_EQ(e->getSphBound().centre.x, 1.0f);
    EXPECT_EQ(e->getSphBound().radius, 1.0f);
}

// The post-load pass over a fresh subtree: meshes become strips before meshes
// without a material are given one (the last step), and every mesh of the
// subtree is reached.
namespace {
// Global because the hook is a plain function pointer and cannot carry state; the test clears it
// before use.
std::vector<std::string> g_converted;
// Takes the place of the last step. The casts rely on the test's tree, where the root is a group
// whose children are all triangle meshes with a geo set.
void recordConversion(eNode* root)
{
    // Seen by the last step: every mesh is already in strips.
    auto* group = static_cast<eGroup*>(root);
    for (int i = 0; i < group->numChildren(); ++i)
    {
        auto* m = static_cast<eTriMesh*>(group->getIthChild(i));
        g_converted.push_back(std::string(m->getName().c_str()) + (m->getGeoSet()->stripLength ? " strips" : " list"));
    }
}
} // namespace

TEST(NodeUtil, PostLoadActionsStripBeforeTheMaterialStep)
{
    // The hook is a global shared with the rest of the program, so its old value is put back at
    // the end.
    void (*saved)(eNode*) = _ConvertNoMaterialToDiffuseTexture;
    _ConvertNoMaterialToDiffuseTexture = recordConversion;
    g_converted.clear();
    eRef<eGroup> root = new eGroup(eString("root"), nullptr);
    for (const char* name : {"a", "b"})
    {
        // The mesh is attached to the root by its constructor, which keeps it alive, and gets no
        // material, the case the last step is for.
        eTriMesh* m = new eTriMesh(eString(name), root, nullptr, eBox3(ePoint3(0.0f), ePoint3(1.0f)));
        m->setGeoSet(makeGeoSet(4, {0, 1, 2, 2, 1, 3}));
    }
    postLoadActions(root);
    EXPECT_EQ(g_converted, (std::vector<std::string>{"a strips", "b strips"}));
    auto* a = static_cast<eTriMesh*>(root->getIthChild(0));
    EXPECT_EQ(toVector(a->getGeoSet()->indexArray), (std::vector<unsigned short>{0, 1, 2, 3}));
    postLoadActions(nullptr); // nothing to do
    _ConvertNoMaterialToDiffuseTexture = nullptr;
    postLoadActions(root); // without the last step, the rest still runs
    // Still two entries, so the pass ran to its end without calling the removed hook.
    EXPECT_EQ(g_converted.size(), 2u);
    _ConvertNoMaterialToDiffuseTexture = saved;
}
