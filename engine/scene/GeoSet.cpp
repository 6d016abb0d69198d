/*
 * Holds the life cycle, counts, triangle walk and archive loading of a mesh's vertex and triangle
 * data, plus the default behaviour of vertex modifiers and the fixed-point helpers. Loading runs
 * in one fixed order: serialize reads the record field by field, loadPackedData takes the compact
 * vertex copy, validateLoaded compares lengths and indices with numVerts, and then derived data
 * (binormals of old archives, the box tree) is made. The geometry arrays are counted references
 * that copies may share, while vertexData and skinData are raw blocks owned by one geo set. The
 * triangle count and walk run over numVertexNumbers(), so the same code serves indexed and
 * unindexed sets.
 */
#include "engine/scene/GeoSet.h"

#include "engine/core/Archive.h"
#include "platform/os/ByteOrder.h"
#include "engine/core/Cloner.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"

#include <bit>
#include <cstring>

eTypeInfo eGeoSet::_TypeInfo("eGeoSet", 0x3004, &eRefCounter::_TypeInfo, &eGeoSet::newObject, &eObject::handler,
                             TYPE_CLASS, nullptr, 0);
// Runs during static initialisation and must stay below the _TypeInfo definition: within one
// source file such objects are initialised from top to bottom, so the type record is built before
// it is registered.
unsigned int eGeoSet_ClassID = eTypeInfo::registerTypeInfo(&eGeoSet::_TypeInfo);

eObject* eGeoSet::newObject()
{
    return new eGeoSet();
}

const eTypeInfo* eGeoSet::getType() const
{
    return &_TypeInfo;
}

// Raised in both constructors and lowered in the destructor; a further constructor must raise it
// too. It is a plain int, so nothing here guards it against several threads.
int eGeoSet::_InstanceCount = 0;

// ---------------------------------------------------------------------------
// Life cycle

eGeoSet::eGeoSet()
    : flags(0), numVerts(0), numTexCoordArrays(1), texGenMode{0, 0, 0, 0}, listID(0), vertexDataFormat(0),
      vertexDataStride(0), positionFracBits(0), vertexData(nullptr), skinData(nullptr), bonesCount{0, 0, 0}
{
    // The set count starts at 1 although no texture-coordinate array has been assigned yet, so the
    // count alone does not prove that an array is there; computeSize and validateLoaded test the
    // reference as well.
    ++_InstanceCount;
}

namespace {

// Copies numVerts x bytesPerVertex bytes into a new block that the caller owns, e.g. 100 vertices
// of 18 bytes give 1800. A null source stays null, which is how a geo set without packed data is
// copied.
unsigned char* cloneVertexDataAOS(const unsigned char* source, int numVerts, int bytesPerVertex)
{
    if (!source)
        return nullptr;
    size_t bytes = size_t(numVerts > 0 ? numVerts : 0) * size_t(bytesPerVertex);
    // With no vertices one byte is still requested, so that a source block that exists is matched
    // by a block in the copy.
    unsigned char* copy = static_cast<unsigned char*>(geoArrayAlloc(bytes ? bytes : 1));
    if (bytes)
        std::memcpy(copy, source, bytes);
    return copy;
}

} // namespace

// Shares the arrays with the source by reference, except for the double-buffered case below, and
// copies the packed blocks. listID starts at 0 because the destructor calls deleteDList: a handle
// taken over from the source would be released by both geo sets.
eGeoSet::eGeoSet(eGeoSet& source, eCloner& cloner)
    : eRefCounter(source, cloner), flags(source.flags), numVerts(source.numVerts),
      numTexCoordArrays(source.numTexCoordArrays), stripLength(source.stripLength), indexArray(source.indexArray),
      tangentArray(source.tangentArray), binormalArray(source.binormalArray), colorArray(source.colorArray),
      listID(0), vertexDataFormat(source.vertexDataFormat), vertexDataStride(source.vertexDataStride),
      positionFracBits(source.positionFracBits), vertexData(nullptr), skinData(nullptr),
      assignArray(source.assignArray), bindPosePointArray(source.bindPosePointArray),
      bindPoseNormalArray(source.bindPoseNormalArray), abArray(source.abArray)
{
    ++_InstanceCount;
    for (int i = 0; i < MAX_TEX_COORD_ARRAYS; ++i)
    {
        texCoordArray[i] = source.texCoordArray[i];
        texGenMode[i] = source.texGenMode[i];
    }
    for (int i = 0; i < 3; ++i)
        bonesCount[i] = source.bonesCount[i];
    if (flags & DOUBLE_BUFFERING)
    {
        // A modified geo set writes its positions and normals every frame:
        // each copy needs its own.
        pointArray = cloner.clone(source.pointArray);
        normalArray = cloner.clone(source.normalArray);
    }
    else
    {
        pointArray = source.pointArray;
        normalArray = source.normalArray;
    }
    // These blocks have no reference count and each destructor frees its own, so copying the
    // pointers would free them twice.
    vertexData = cloneVertexDataAOS(source.vertexData, numVerts, vertexDataStride);
    skinData = cloneVertexDataAOS(source.skinData, numVerts, SKIN_INPUT_STRIDE);
}

eObject* eGeoSet::clone(eCloner& cloner)
{
    return new eGeoSet(*this, cloner);
}

eGeoSet::~eGeoSet()
{
    deleteDList();
    freeAllVertexDatasAOS();
    --_InstanceCount;
}

// The pointers are cleared because this runs repeatedly on one object: before packed data is
// replaced, during loading and in the destructor. A stale pointer would be freed again.
void eGeoSet::freeAllVertexDatasAOS()
{
    geoArrayFree(vertexData);
    vertexData = nullptr;
    geoArrayFree(skinData);
    skinData = nullptr;
}

// numVerts must already have its final value, since it sizes both copies. The old blocks are freed
// before the new bytes are read, so data and skin must not point into this geo set's own buffers.
// bonesCount is left as it was.
void eGeoSet::setPackedVertexData(unsigned char format, unsigned char stride, unsigned char fracBits,
                                  const void* data, const void* skin)
{
    freeAllVertexDatasAOS();
    vertexDataFormat = format;
    vertexDataStride = stride;
    positionFracBits = fracBits;
    vertexData = cloneVertexDataAOS(static_cast<const unsigned char*>(data), numVerts, stride);
    skinData = cloneVertexDataAOS(static_cast<const unsigned char*>(skin), numVerts, SKIN_INPUT_STRIDE);
}

// ---------------------------------------------------------------------------
// Fields

void eGeoSet::setNormalArray(e3fXArray* a)
{
    normalArray = a;
    setFlag(HAS_NORMALS, a != nullptr);
}

void eGeoSet::setColorArray(eColorArray* a)
{
    colorArray = a;
    setFlag(HAS_COLORS, a != nullptr);
}

void eGeoSet::setABArray(eGeoArray<eABB>* tree)
{
    setFlag(WANTS_AB_TREE, tree != nullptr);
    abArray = tree;
}

// Going from 3 sets to 1 releases sets 1 and 2. The count is stored as given, so callers keep it
// between 0 and MAX_TEX_COORD_ARRAYS: the loading loops index the fixed arrays by it.
void eGeoSet::setNumTexCoordArrays(int n)
{
    for (int i = n < 0 ? 0 : n; i < numTexCoordArrays && i < MAX_TEX_COORD_ARRAYS; ++i)
        texCoordArray[i] = nullptr;
    numTexCoordArrays = n;
}

// ---------------------------------------------------------------------------
// Counts

int eGeoSet::computeNumTris() const
{
    // A strip of n vertices gives n - 2 triangles: strips of 5 and 4 over 9 vertex numbers give 9
    // - 2 x 2 = 5. This holds when the strips cover all the vertex numbers and none is shorter
    // than two. For a list, 10 numbers give 3 triangles and the remainder is dropped, as in the
    // walk.
    int n = numVertexNumbers();
    if (stripLength)
        return n - 2 * stripLength->count;
    return n / 3;
}

// Adds 2 bytes per index or strip length, 4 per colour, 12 per point or normal and 8 per texture
// coordinate, taking every set to be as long as set 0. Four vertices with points, normals, one set
// and six indices give 12 + 96 + 32 = 140. Tangents, binormals, skinning arrays, the box tree and
// packed data are not counted.
int eGeoSet::computeSize() const
{
    auto len = [](const auto& r) { return r ? r->count : 0; };
    return 2 * (len(stripLength) + len(indexArray)) + 4 * len(colorArray) +
           12 * (len(pointArray) + len(normalArray)) + numTexCoordArrays * 8 * len(texCoordArray[0]);
}

void eGeoSet::getBound(eBox3& box) const
{
    // Without points the box stays as it was.
    if (!pointArray || pointArray->count <= 0 || numVerts <= 0)
        return;
    // The shorter of the two counts is used, so a point array longer than numVerts adds no stray
    // points to the box and a shorter one is not read past its end.
    int n = numVerts < pointArray->count ? numVerts : pointArray->count;
    const ePoint3* p = pointArray->items;
    box.min = box.max = p[0];
    for (int i = 1; i < n; ++i)
    {
        const ePoint3& q = p[i];
        if (q.x < box.min.x)
            box.min.x = q.x;
        if (q.y < box.min.y)
            box.min.y = q.y;
        if (q.z < box.min.z)
            box.min.z = q.z;
        if (q.x > box.max.x)
            box.max.x = q.x;
        if (q.y > box.max.y)
            box.max.y = q.y;
        if (q.z > box.max.z)
            box.max.z = q.z;
    }
}

eBox3 eGeoSet::computeModelBoxBound()
{
    // Without points getBound leaves this box alone, and the caller receives one with min.x = 1
    // above max.x = 0, which no real set of points can produce.
    eBox3 box(ePoint3(1.0f, 0.0f, 0.0f), ePoint3(0.0f));
    getBound(box);
    return box;
}

// Counts vertices by how many bones they use: numBones of 1, 1, 3 gives bonesCount {2, 0, 1}.
// Without an assign array the old counts stay. The counters are 16 bits wide and wrap above 65535.
void eGeoSet::updateBonesCount()
{
    if (!assignArray)
        return;
    bonesCount[0] = bonesCount[1] = bonesCount[2] = 0;
    for (int i = 0; i < assignArray->count; ++i)
    {
        int k = assignArray->items[i].numBones;
        if (k >= 1 && k <= 3)
            ++bonesCount[k - 1];
    }
}

// ---------------------------------------------------------------------------
// The triangle walk

void eTriAction::process(eGeoSet*, const ePoint3&, const ePoint3&, const ePoint3&) {}

// Turns strips or lists into single triangles and maps each corner through the index array when
// there is one, so the action receives vertex indices in both cases.
void eGeoSet::processTriAction(eTriAction* action)
{
    const unsigned short* idx = indexArray ? indexArray->items : nullptr;
    int total = numVertexNumbers();
    auto vertex = [idx](int v) { return idx ? int(idx[v]) : v; };
    if (stripLength)
    {
        int s = 0;
        for (int k = 0; k < stripLength->count; ++k)
        {
            int n = stripLength->items[k];
            // Strips never run past the vertex numbers (checked on load; kept
            // here for geo sets built by hand).
            if (n > total - s)
                n = total - s;
            // a and b are the first two corners of the next triangle, replaced in turn to keep the
            // same winding along the strip. Five vertices from 0 give (0,1,2), (2,1,3), (2,3,4);
            // always passing the last three in order would flip every second triangle.
            int a = s, b = s + 1;
            for (int j = 2; j < n; ++j)
            {
                action->process(this, vertex(a), vertex(b), vertex(s + j));
                if (j & 1)
                    b = s + j;
                else
                    a = s + j;
            }
            // Advances by the stored length, not the clipped one, so a strip that had to be
            // clipped brings s to total or beyond and ends the walk.
            s += stripLength->items[k];
            if (s >= total)
                break;
        }
        return;
    }
    // A trailing incomplete triangle is not visited.
    for (int v = 0; v + 2 < total; v += 3)
        action->process(this, vertex(v), vertex(v + 1), vertex(v + 2));
}

// ---------------------------------------------------------------------------
// Archive form. Loading is the supported direction: saving stops in the
// first float-form array.

void eGeoSet::serializeAssign(eArchive& ar)
{
    // Reads a reference by its tag: 1 is null, 2 or more names an array met earlier in the
    // archive, 0 introduces a new one, and a negative tag fails the load. A back reference lets
    // several geo sets share one assign array.
    assignArray = nullptr;
    int tag = 0;
    ar << tag;
    if (tag == 1)
        return;
    if (tag >= 2)
    {
        assignArray = ar.backReference<eGeoArray<ePhyVertex>>(tag);
        return;
    }
    if (tag != 0)
        ar.failed();
    unsigned int uid = 0;
    // The id is read only to move past its word; nothing here uses it.
    ar << uid;
    eGeoArray<ePhyVertex>* a = new eGeoArray<ePhyVertex>();
    assignArray = a;
    ar.addRef(a);
    int n = 0;
    ar << n;
    ar.checkCount(n, 16);
    if (n <= 0)
        return;
    a->resize(n);
    for (int i = 0; i < n; ++i)
    {
        // The bone bytes as they stand, then the weights as words.
        ePhyVertex& v = a->items[i];
        unsigned char raw[16];
        ar.swap(raw, 16);
        v.bones[0] = raw[0];
        v.bones[1] = raw[1];
        v.bones[2] = raw[2];
        v.numBones = raw[3];
        for (int k = 0; k < 3; ++k)
            v.weights[k] = std::bit_cast<float>(getLE32(raw + 4 + 4 * k));
    }
}

namespace {

// The 16-bit values of one packed vertex, by layout, as byte offsets.
const int kFormat1Shorts[] = {0, 2, 4, 10, 12};
// Offsets 14 and 16 are the second texture-coordinate pair; in format 1 the same four bytes are
// the colour, which has no byte order to change and so is missing from that list.
const int kFormat2Shorts[] = {0, 2, 4, 10, 12, 14, 16};
const int kFormat3Shorts[] = {0, 2};
const int kSkinShorts[] = {0, 2, 4, 6, 8, 10};

// Archive order (little-endian) to the host's order, in place.
template <size_t N>
void shortsToHost(unsigned char* data, size_t vertices, size_t stride, const int (&offsets)[N])
{
    // Does nothing on a little-endian host. On a big-endian one each call swaps the listed values,
    // so it must run exactly once per loaded block.
    if constexpr (std::endian::native == std::endian::little)
    {
        (void)data, (void)vertices, (void)stride, (void)offsets;
    }
    else
    {
        for (size_t v = 0; v < vertices; ++v)
            for (int o : offsets)
            {
                unsigned char* p = data + v * stride + o;
                uint16_t h = getLE16(p);
                std::memcpy(p, &h, 2);
            }
    }
}

} // namespace

void eGeoSet::loadPackedData(eArchive& ar)
{
    freeAllVertexDatasAOS();
    // The layouts have fixed strides; anything else in an archive would make
    // every reader of the buffer step past its end.
    switch (vertexDataFormat)
    {
    case 0: break;
    case 1:
    case 2:
        if (vertexDataStride != PACKED_STRIDE_1)
            ar.failed();
        break;
    case 3:
        if (vertexDataStride != PACKED_STRIDE_3)
            ar.failed();
        break;
    default: ar.failed();
    }
    size_t verts = size_t(numVerts);
    // The size is formed in 64 bits because a large count times the stride can exceed 32 bits;
    // checkCount is called before anything is allocated or the size is narrowed for the read.
    uint64_t bytes = uint64_t(verts) * vertexDataStride;
    if (bytes)
    {
        ar.checkCount(numVerts, vertexDataStride);
        vertexData = static_cast<unsigned char*>(geoArrayAlloc(bytes));
        ar.swap(vertexData, unsigned(bytes));
        if (vertexDataFormat == 1)
            shortsToHost(vertexData, verts, PACKED_STRIDE_1, kFormat1Shorts);
        else if (vertexDataFormat == 2)
            shortsToHost(vertexData, verts, PACKED_STRIDE_2, kFormat2Shorts);
        else if (vertexDataFormat == 3)
            shortsToHost(vertexData, verts, PACKED_STRIDE_3, kFormat3Shorts);
    }
    if (vertexDataFormat == 3)
    {
        if (verts)
        {
            ar.checkCount(numVerts, SKIN_INPUT_STRIDE);
            skinData = static_cast<unsigned char*>(geoArrayAlloc(verts * SKIN_INPUT_STRIDE));
            ar.swap(skinData, unsigned(verts * SKIN_INPUT_STRIDE));
            shortsToHost(skinData, verts, SKIN_INPUT_STRIDE, kSkinShorts);
        }
        // The three counters belong to the format 3 record even when there are no vertices, so
        // they are read outside the test above; skipping them would shift every later read.
        for (int i = 0; i < 3; ++i)
            ar << bonesCount[i];
    }
}

void eGeoSet::validateLoaded(eArchive& ar)
{
    // Everything that indexes vertices trusts these: checked once here.
    auto bad = [&ar](const char* what) {
        dprintf("geo set: %s\n", what);
        ar.failed();
    };
    // Arrays may be longer than numVerts, and missing ones pass. Only a shorter array is refused,
    // because vertex loops run up to numVerts.
    auto perVertex = [&](const auto& r, const char* what) {
        if (r && r->count < numVerts)
            bad(what);
    };
    perVertex(pointArray, "point array shorter than the vertex count");
    perVertex(normalArray, "normal array shorter than the vertex count");
    perVertex(colorArray, "colour array shorter than the vertex count");
    perVertex(tangentArray, "tangent array shorter than the vertex count");
    perVertex(binormalArray, "binormal array shorter than the vertex count");
    perVertex(assignArray, "assign array shorter than the vertex count");
    perVertex(bindPosePointArray, "bind-pose point array shorter than the vertex count");
    perVertex(bindPoseNormalArray, "bind-pose normal array shorter than the vertex count");
    for (int i = 0; i < numTexCoordArrays; ++i)
        perVertex(texCoordArray[i], "texture-coordinate array shorter than the vertex count");
    if (indexArray)
    {
        const unsigned short* p = indexArray->items;
        // With 24 vertices index 23 passes and 24 fails.
        for (int i = 0; i < indexArray->count; ++i)
            if (int(p[i]) >= numVerts)
                bad("index beyond the vertex count");
    }
    if (stripLength)
    {
        int64_t sum = 0;
        for (int i = 0; i < stripLength->count; ++i)
            sum += stripLength->items[i];
        // For an indexed set the limit is the index count, not numVerts, since strips run over the
        // index array. A sum below the limit is accepted.
        if (sum > numVertexNumbers())
            bad("strips longer than the vertex numbers");
    }
}

// The order of the reads is the archive format: a field may be moved or added only under a version
// test. numVerts comes early because loadPackedData and validateLoaded depend on it.
void eGeoSet::serialize(eArchive& ar)
{
    eObject::serialize(ar);
    int version = ar.getVersion();
    bool loading = ar.isLoading();
    ar << flags;
    ar << numVerts;
    if (loading && numVerts < 0)
        ar.failed();
    ar << indexArray;
    serialize3fXArray(pointArray, ar);
    serialize3fXArray(normalArray, ar);
    ar << numTexCoordArrays;
    // The unsigned comparison also catches negative counts: -1 becomes 4294967295. The loop below
    // indexes arrays of four entries by this count.
    if (unsigned(numTexCoordArrays) > MAX_TEX_COORD_ARRAYS)
        errorf("invalid number of tex coord arrays: %i\n", numTexCoordArrays);
    for (int i = 0; i < numTexCoordArrays; ++i)
    {
        ar << texCoordArray[i];
        if (version >= 99)
            ar << texGenMode[i];
        else
            texGenMode[i] = 0;
    }
    if (loading)
    {
        // Clears the sets past the loaded count, so that loading into a geo set already in use
        // leaves no old arrays behind.
        for (int i = numTexCoordArrays; i < MAX_TEX_COORD_ARRAYS; ++i)
        {
            texCoordArray[i] = nullptr;
            texGenMode[i] = 0;
        }
    }
    serializeColorArray(colorArray, ar);
    ar << stripLength;
    ar << abArray;
    if (version >= 158)
    {
        // Here the normals precede the points, the reverse of the main arrays above. Both have the
        // same type, so exchanging the two lines would compile and silently load each into the
        // other's place.
        serialize3fXArray(bindPoseNormalArray, ar);
        serialize3fXArray(bindPosePointArray, ar);
        serializeAssign(ar);
    }
    else
    {
        // Where old archives described a modifier: only a null may stand.
        int tag = 1;
        ar << tag;
        if (tag != 1)
            errorf("ModifierDpr not supported after archive version 158.\nPlease reexport '%s'.", ar.getName());
    }
    if (version >= 155)
        ar << tangentArray;
    if (version >= 157)
        ar << binormalArray;
    // Versions 171 and 172 carry packed data but no fraction-bit count; with 0 bits
    // dequantizeS16ToFloat returns their positions as whole numbers.
    if (version >= 173)
        ar << positionFracBits;
    else
        positionFracBits = 0;
    if (version >= 171)
    {
        // The stride precedes the format in the record, and both must be known before
        // loadPackedData, which checks one against the other and sizes its read by the stride.
        ar << vertexDataStride;
        ar << vertexDataFormat;
        loadPackedData(ar);
    }
    else
    {
        vertexDataStride = 0;
        vertexDataFormat = 0;
        freeAllVertexDatasAOS();
    }
    // Must come after the last array is read and before the steps below, which work on the loaded
    // vertices and triangles.
    validateLoaded(ar);
    // Old archives carry no binormals: they are made from the normals and
    // tangents.
    if (version < 157)
        orthonormalizeTangentsAndBinormals();
    if (abArray)
    {
        // The stored tree is built again from the triangles. The archive
        // keeps a count on the object it made until the load ends, and
        // would never free it once dropped here: a tree no one else holds
        // takes the new nodes itself.
        eRef<eGeoArray<eABB>> stored = abArray;
        // Drops the geo set's own reference before the count is tested. What remains is the local
        // one and the archive's, hence the limit of 2; a higher count means another holder, whose
        // tree is then left untouched while this geo set keeps the newly built one.
        setABArray(nullptr);
        buildAB();
        if (stored->getRefCount() <= 2)
        {
            // If buildAB made no tree, n is 0 and the geo set ends up with an empty array rather
            // than null, so users of abArray must look at its count too.
            int n = abArray ? abArray->count : 0;
            stored->resize(n);
            if (n > 0)
                std::memcpy(stored->items, abArray->items, size_t(n) * sizeof(eABB));
            abArray = stored;
        }
    }
}

// ---------------------------------------------------------------------------
// Modifiers

// Only derived classes are made: the factory yields nothing.
eTypeInfo eModifier::_TypeInfo("eModifier", 0x4004, &eRefCounter::_TypeInfo, &eModifier::newObject,
                               &eObject::handler, TYPE_CLASS, nullptr, 0);
unsigned int eModifier_ClassID = eTypeInfo::registerTypeInfo(&eModifier::_TypeInfo);

eObject* eModifier::newObject()
{
    return nullptr;
}

const eTypeInfo* eModifier::getType() const
{
    return &_TypeInfo;
}

// The defaults suit a modifier that has no per-vertex data of its own and needs no work around
// compiling or drawing. A derived class that keeps data per vertex must override deindex, or that
// data no longer matches the vertices afterwards.
void eModifier::deindex(const eIndexArray*) {}
// Refusing is the default because evalState writes its results into the geo set, where meshes
// sharing it would overwrite each other's vertices.
bool eModifier::canReuseGeoSet()
{
    return false;
}
void eModifier::preGeoSetCompile(eGeoSet*) {}
void eModifier::postGeoSetCompile(eGeoSet*) {}
void eModifier::postDraw(eGeoSet*) {}

void eModifier::updateGeometry(eGeoSet* g, eDrawContext*)
{
    evalState(g);
    // The console wrote the changed arrays back from the data cache here so
    // that the graphics processor would see them; the host graphics layer
    // reads the arrays where they are, at draw time.
}

// ---------------------------------------------------------------------------
// Packed values

float dequantizeS16ToFloat(short value, unsigned bits)
{
    // With 10 bits, 256 becomes 256 / 1024 = 0.25. The mask keeps the shift below 32, where it is
    // defined; a count of 32 therefore acts like 0.
    return float(value) * (1.0f / float(1u << (bits & 31)));
}

float dequantizeS8ToFloat(signed char value, unsigned bits)
{
    // With the 6 bits of packed normals, 64 becomes 1.0 and the full range runs from -2.0 to about
    // 1.98.
    return float(value) * (1.0f / float(1u << (bits & 31)));
}

int iroundf(float x)
{
    // Moves half a unit away from zero and relies on eFloatToInt dropping the fraction: 2.5
    // becomes 3.0 and gives 3, -2.5 becomes -3.0 and gives -3. Adding 0.5 to negative values as
    // well would turn -2.6 into -2.
    return x >= 0.0f ? eFloatToInt(x + 0.5f) : eFloatToInt(x - 0.5f);
}
