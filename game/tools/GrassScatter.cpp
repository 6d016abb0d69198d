/*
 * Covers a rectangle of terrain with instanced plants, and builds the colour texture laid over
 * them, when the gadget begins. doWork sets the rectangle, reads the plant classes and collects
 * the terrain meshes, then either replays a stored record with the same input key or samples the
 * texture and scatters grass and then flowers. A ground query drops a vertical line on the
 * terrain, reads tint and plant colour at the hit, and picks a class by hue. Placing draws on one
 * seeded random sequence, so the order of draws shapes the result. The class table carries each
 * group and its instance count from createMultiTransforms to finishGroups.
 */
#include "game/tools/GrassScatter.h"

#include "engine/collision/ALBox.h"
#include "engine/collision/ClosestTracer.h"
#include "engine/collision/IsectAction.h"
#include "engine/collision/Probes.h"
#include "engine/collision/TriangleBins.h"
#include "engine/core/Cloner.h"
#include "engine/core/ColorConversion.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/FS.h"
#include "engine/core/FSRaw.h"
#include "engine/core/Factory.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Matrix.h"
#include "engine/core/Property.h"
#include "engine/core/Random.h"
#include "engine/core/TextFileReader.h"
#include "engine/render/ImageLoad.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/TexelIndex.h"
#include "platform/os/osFile.h"
#include "engine/render/Texture.h"
#include "engine/scene/GeoSet.h"
#include "platform/disc/disc.h"
#include "engine/scene/MultiTransform.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/ActorAssembly.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <strings.h>

E_TYPE_IMPL(eGrassScatter, Gadget, 0x8091220, TYPE_CLASS, eGrassScatter::handler, nullptr, 0)

namespace
{
// eBitmap::getPixel(u, v, true, true) of a bitmap that stays as it is: the
// plain formats read in place, the others through the bitmap.
class TexelReader
{
public:
    // Leaves direct false for a missing or empty bitmap and for formats other than the three
    // listed, so operator() then goes through getPixel, or gives transparent black when there is
    // no bitmap. The image pointer is borrowed: the bitmap has to outlive the reader and keep its
    // pixels where they are.
    explicit TexelReader(const eBitmap* b) : bitmap(b)
    {
        if (!b || b->getWidth() <= 0 || b->getHeight() <= 0 || !b->getImage())
            return;
        const eBitmap::BitmapFormat f = b->getFormat();
        if (f != eBitmap::RGBA8 && f != eBitmap::RGBX8 && f != eBitmap::RGB8)
            return;
        direct = true;
        alpha = f != eBitmap::RGB8;
        texel = eBitmap::getTexelSize(f);
        width = b->getWidth();
        height = b->getHeight();
        size = b->getImageSize();
        image = b->getImage();
    }
    eColor4ub operator()(float u, float v) const
    {
        if (!direct)
            return bitmap ? bitmap->getPixel(u, v, true, true) : eColor4ub{0, 0, 0, 0};
        // The mask wraps coordinates outside the map and works as a modulo because the sides are
        // powers of two: with a width of 64, column 70 becomes 6 and column -1 becomes 63.
        const int x = texelIndex(u * float(width)) & (width - 1), y = texelIndex(v * float(height)) & (height - 1);
        const long long index = x + (long long)y * width;
        // A texel that would end beyond the image data reads as opaque white instead of touching
        // memory past the buffer.
        if ((index + 1) * texel > size)
            return eColor4ub{255, 255, 255, 255};
        const unsigned char* p = image + index * texel;
        return eColor4ub{p[0], p[1], p[2], alpha ? p[3] : (unsigned char)255};
    }

private:
    const eBitmap* bitmap = nullptr;
    bool direct = false, alpha = true;
    int texel = 0, width = 0, height = 0;
    long long size = 0;
    const unsigned char* image = nullptr;
};
} // namespace

// What a query needs to know about one terrain mesh, worked out once before the scatter. Entries
// stand at the same index as in meshes; frameMeshes fills all but the maps, which readMaps adds.
// They hold only while the terrain keeps its place and geometry.
struct eGrassScatter::GroundFrame
{
    // The trace reaches the mesh's triangles (it is not skipped, has
    // triangles and a frame that is not flat).
    bool traced = false;
    eSRP srp{eCtorIDENTITY};
    eMatrix4 inverse; // the binned trace's localising matrix
    eMatrix4 rotation; // the terms eQuat::xform makes of srp.rotation
    int surface = 0; // what a floor on it reports
    // The readable copy's maps, by map index.
    std::vector<TexelReader> maps;

    // The localising matrix and the world frame are the identity's (zeros
    // of either sign): a product with finite coordinates other than zero
    // gives them back, bit for bit.
    bool localIsWorld = false, worldIsLocal = false;

    // srp * p, as eSRP's product computes it, one axis at a time.
    float worldAxis(int a, const ePoint3& p) const
    {
        // Adding 0.0f alters just one case, a sum of -0, which becomes +0. Without it the result
        // could differ in its bits from the product it stands in for.
        const float r = rotation[a] * p.x + rotation[4 + a] * p.y + rotation[8 + a] * p.z + 0.0f;
        return srp.scale * r + srp.position[a];
    }
};

const char* const eGrassScatter::LegendName = "objects\\px_scatter.tga";
const char* const eGrassScatter::ClassFileName = "objects/px_scatter.TXT";

namespace
{
// One terrain shader the scatter accepts, with the fewest maps and texture coordinate sets
// findMeshes allows a mesh using it. The row number becomes the kind that is compared with the
// KIND_ constants and hashed into the record key, so rows cannot be reordered on their own.
struct KindInfo
{
    const char* shader;
    int textures, channels, mapTexture;
};
// By terrain kind.
const KindInfo kKinds[3] = {
    {"Grass1+s", 2, 2, 1},
    {"Terrain3+s_RGB", 5, 2, 4},
    {"Lightmap2+s", 3, 3, 2},
};

// Gives the row of kKinds whose shader name matches, ignoring case, or -1 for a missing material,
// missing shader data or another shader. CollectScatterMeshes drops the -1 cases, which lets
// findMeshes index kKinds without a test.
int kindOfMaterial(eMaterial* m)
{
    eShaderData* d = m ? m->getShaderData() : nullptr;
    if (!d || !d->desc)
        return -1;
    for (int k = 0; k < 3; ++k)
        if (strcasecmp(d->desc->name.c_str(), kKinds[k].shader) == 0)
            return k;
    return -1;
}

// A shader parameter of the material's value block; 0 where it has none.
float shaderWord(eMaterial* m, const char* name, eShaderParamType type, int word)
{
    eShaderData* d = m ? m->getShaderData() : nullptr;
    if (!d || !d->desc)
        return 0.0f;
    const eShaderParamDesc* p = d->desc->findParamByNameAndType(eString(name), type);
    if (!p)
        return 0.0f;
    // The offset is in bytes and the value block is read by four-byte words: an offset of 32 with
    // word 2 reads value 10. An index outside the block gives 0, the same as a missing parameter.
    const int w = p->offset / 4 + word;
    return w >= 0 && w < d->values.count ? d->getFloat(w) : 0.0f;
}

float clampf(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Doubles the two lightmap limits, so a stored 0.5 stands for full brightness, and turns the
// shadow colour into bytes. If the material lacks the limits both are 0, and the tint in
// findGroundPt then comes from minShadow alone.
eGrassScatter::GroundShading shadingOf(eMaterial* m)
{
    eGrassScatter::GroundShading s;
    s.minLightmap = 2.0f * shaderWord(m, "g_minLightmapVal", SPT_FLOAT, 0);
    s.maxLightmap = 2.0f * shaderWord(m, "g_maxLightmapVal", SPT_FLOAT, 0);
    for (int i = 0; i < 3; ++i)
        s.shadow[i] =
            (unsigned char)eStoredFloatToInt(255.0f * shaderWord(m, "g_shadowConstantColor", SPT_COLOR4F, i), 0, 255);
    return s;
}

// A zero vector comes back as it is, which avoids a division by zero when two opposite ground
// points coincide.
ePoint3 normalisedOrSame(const ePoint3& v)
{
    const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return n > 0.0f ? ePoint3(v.x / n, v.y / n, v.z / n) : v;
}

// Gathers the meshes with a known terrain shader in traversal order. That order becomes the order
// of meshes, and it matters: of two floors at the same height the query keeps the one it met
// first.
class CollectScatterMeshes : public eTraverseAction
{
public:
    explicit CollectScatterMeshes(eArray<eTriMesh*>& out) : found(out) {}
    int action(eNode* node) override
    {
        if (node->instanceOf(&eTriMesh::_TypeInfo) && kindOfMaterial(static_cast<eTriMesh*>(node)->getMaterial()) >= 0)
            found.add(static_cast<eTriMesh*>(node));
        return CONTINUE;
    }
    // Refers to the caller's array, which has to outlive the traversal.
    eArray<eTriMesh*>& found;
};

// The vertical trace that also keeps the hit of the floor in the frame of
// its mesh, where the mesh's texture coordinates live.
class GroundTrace : public eVerticalTrace
{
public:
    int hit(const ePoint3& point, eGeometry* geo, int tri, ePlane& plane) override
    {
        const ePoint3 before = floorPoint;
        const int r = eVerticalTrace::hit(point, geo, tri, plane);
        // The base class decides whether a hit becomes the floor, and a changed floorPoint is the
        // sign that it did. Only then is the local point kept, so localFloor and floorPoint
        // describe the same hit.
        if (floorSurface != -1 && (floorPoint.x != before.x || floorPoint.y != before.y || floorPoint.z != before.z))
            localFloor = point;
        return r;
    }
    ePoint3 localFloor{0.0f, 0.0f, 0.0f};
};

// Text of "%3i%%" for p.
int percentText(char* out, size_t n, int p)
{
    // Returns the length, which showProgress needs for its backspaces. Every value from 0 to 100
    // gives four characters, for example "  7%" and "100%", so a new text exactly covers the old
    // one.
    return std::snprintf(out, n, "%3i%%", p);
}

// Moves the progress text on to placed of count.
void showProgress(int placed, int count, int& printed)
{
    // Rounded up, so the first of 5000 plants already shows 1%. Comparing with the last printed
    // value keeps the output to one write per changed percent. count must be above zero; both
    // callers get here only after placing something.
    const int p = int(std::ceil(100.0 * placed / count));
    if (p == printed)
        return;
    printed = p;
    char text[32];
    const int n = percentText(text, sizeof text, p);
    char line[64];
    // The line is as many backspaces as the text is long, then the text with its terminator. The
    // caller has to have printed a first percent text, or the backspaces would eat into what
    // stands before it.
    std::memset(line, '\b', size_t(n));
    std::memcpy(line + n, text, size_t(n) + 1);
    dprintf("%s", line);
}
} // namespace

eGrassScatter::eGrassScatter() {}

eGrassScatter::~eGrassScatter()
{
    freeObjects();
}

// A message that takeRecordsOption accepts ends here. The others go on to the Gadget handler, and
// an "enum" message first receives this type's own properties.
int eGrassScatter::handler(eObject* self, eMsg* msg)
{
    if (takeRecordsOption(msg))
        return 1;
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        typedef eGrassScatter T;
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoFProp3("width", E_OFFSETOF(T, width), 10000.0f);
        e->enumAutoFProp3("length", E_OFFSETOF(T, length), 10000.0f);
        e->enumAutoFProp3("height", E_OFFSETOF(T, height), 1000.0f);
        e->enumAutoIProp3("numFlowers", E_OFFSETOF(T, numFlowers), 500);
        e->enumAutoIProp3("numGrasses", E_OFFSETOF(T, numGrasses), 5000);
        e->enumAutoBProp3("useOnlyScatter", E_OFFSETOF(T, useOnlyScatter), false);
    }
    return Gadget::_TypeInfo.handler(self, msg);
}

// The whole scatter runs inside this call, after the base class has begun, so the plants are in
// place when it returns.
void eGrassScatter::begin(Actor* a, State* state)
{
    Gadget::begin(a, state);
    const auto start = std::chrono::steady_clock::now();
    doWork();
    dprintf("time:%5.2f s.\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

// Turns a coordinate into a cell number from 0 to GRID - 1; a point halfway along the extent lands
// in cell GRID / 2. Anything outside goes to the border cell on its side, and a zero extent or NaN
// to cell 0. The range is tested before the cast because converting an unrepresentable float to
// int is undefined.
int eGrassScatter::Grid::index(float c, float min, float size) const
{
    const float f = size > 0.0f ? float(GRID) * (c - min) / size : 0.0f;
    if (!(f >= 0.0f)) // negative or NaN
        return 0;
    return f >= float(GRID - 1) ? GRID - 1 : int(f);
}

// ---------------------------------------------------------------------------
// Classes

void eGrassScatter::loadClasses()
{
    const eString legendPath = eFS::standardizeFilePath(eString(LegendName), eFS::LCO_KEEP);
    eRef<eBitmap> legend = tgaLoad(legendPath.c_str());
    eTextFileReader reader(eString(ClassFileName), false);
    loadClasses(legend, legendPath.c_str(), reader);
}

void eGrassScatter::loadClasses(eBitmap* legend, const char* legendName, eTextFileReader& reader)
{
    // A missing legend counts as 0x0 and fails the same check as one of the wrong shape. The
    // legend is a single row of 10x10 squares, so 40x10 pixels give four colours.
    const int w = legend ? legend->getWidth() : 0, h = legend ? legend->getHeight() : 0;
    if (!legend || w % 10 != 0 || h != 10)
        errorf("%s: kolory powinny by\xe6 roz\xb3o\xbf"
               "one w kratkach 10x10 obok siebie. Teraz wielo\x9c\xe6 bitamy to %ix%i.",
               legendName, w, h);
    const int squares = w / 10;

    // The list and the options start afresh, so values from an earlier load do not linger. These
    // defaults stand when the class file has no option lines.
    classes.empty();
    grassClassIndex = -1;
    degradationStart = degradationRange = 0.0f;
    minShadow = 0.6f;
    bool flowerSeen = false;
    int grassLines = 0;
    char line[MAX_LINE + 1];
    while (reader.getLine(line, sizeof line))
    {
        // Accepted and skipped; otherwise it would be parsed as a plant and stop the load with an
        // error.
        if (strcasecmp(line, "-verbose") == 0)
            continue;
        if (strncasecmp(line, "-degradation", 12) == 0)
        {
            // The slash is part of the syntax: "-degradation 4000 / 2000" sets the start to 4000
            // and the range to 2000.
            if (std::sscanf(line + 12, "%f / %f", &degradationStart, &degradationRange) != 2)
                reader.error("parse error. '-degradation <degradationStart> / <degradationRange>' required.");
            continue;
        }
        if (strncasecmp(line, "-minShadow", 10) == 0)
        {
            if (std::sscanf(line + 10, "%f", &minShadow) != 1)
                reader.error("parse error. '-minShadow 0.6' or similar required.");
            continue;
        }
        // The name is scanned into a buffer as long as the line itself.
        char name[MAX_LINE + 1];
        float radius = 0.0f, elasticity = 0.0f;
        if (std::sscanf(line, "%1024s %f %f", name, &radius, &elasticity) != 3)
            reader.error("parse error. 'object_name radius' expected.");
        // The square comes from the number of classes kept so far, not from the line number. With
        // three grass lines, a selector of 2 and then a flower, the second grass takes square 0
        // and the flower square 1, because grass lines passed over add no class.
        const int k = classes.count;
        if (k >= squares)
            reader.error("Wpis\xf3w jest wi\xea" "cej ni\xbf zdefiniowanych kolor\xf3w w pliku '%s'.", legendName);
        // Reads the middle of the square, so colour k comes from x = 10k + 5: square 3 is read at
        // (35, 5).
        const eColor4ub colour = legend->getPixel(10 * k + 5, 5, false, false);
        // Colours must differ because the hue alone tells flower classes apart later: two equal
        // hues would leave an empty interval between them and one class could not be hit directly.
        for (const eGrassScatterClass& c : classes)
            if (c.color == colour)
                reader.error("%s: Kolor o indeksie %i (licz\xb9" "c od zera) powtarza si\xea. Pradopodobnie "
                             "zapomnia\xb3" "e\x9c doda\xe6 tutaj now\xb9 kratk\xea.",
                             legendName, k);
        const bool grass = strncasecmp(name, "grass:", 6) == 0;
        if (grass)
        {
            // What follows the prefix is moved to the front of the same buffer. Source and
            // destination overlap, hence memmove, and the extra byte brings the terminator along.
            const char* rest = strtrim(name + 6);
            std::memmove(name, rest, std::strlen(rest) + 1);
            if (flowerSeen)
                reader.error("%s: Instancje trawy musz\xb9 si\xea znajdowa\xe6 przed kwiatkami, poniewa\xbf wszystkie "
                             "u\xbfywaj\xb9 jednego pokoju.",
                             legendName);
            // The selector counts from 1, so a value of 1 keeps the first grass line. The other
            // grass lines are still parsed and checked before they are passed over.
            if (++grassLines != grassSelector)
                continue;
        }
        else
            flowerSeen = true;
        eGrassScatterClass c;
        c.radius = radius;
        c.name = eString(name);
        c.color = colour;
        eColorConversion::RGBtoHSV(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, &c.hue, &c.saturation,
                                   &c.value);
        c.elasticity = elasticity;
        c.isGrass = grass;
        classes.add(c);
    }
    // Sorted so that neighbours in the list bound a range of hues for pickClassByColor; the stable
    // sort keeps file order for equal hues. From here on the index of a class is its identity, in
    // grassClassIndex, the placements, the grass numbers and the records, so the list must not be
    // reordered afterwards.
    std::stable_sort(classes.begin(), classes.end(), eGrassScatterClass::lessByHue);
    // Looked up after the sort, since sorting moves the grass class. Later code indexes classes
    // with it directly.
    for (int i = 0; i < classes.count && grassClassIndex < 0; ++i)
        if (classes[i].isGrass)
            grassClassIndex = i;
    if (grassClassIndex < 0)
        errorf("%s: Potrzebna jest jedna klasa ro\x9clin w nazwie posiadaj\xb9" "ca 'grass', kt\xf3ra b\xea" "dzie "
               "rozrzucana wsz\xea" "dzie.",
               reader.getFileName().c_str());
}

// ---------------------------------------------------------------------------
// Terrain

void eGrassScatter::findMeshes()
{
    // meshes, materials, kinds and shadings are parallel: one row describes one mesh. The bins and
    // frames are cleared along with them because they follow the same rows and would describe the
    // old meshes.
    meshes.empty();
    materials.empty();
    kinds.empty();
    shadings.empty();
    groundBins.clear();
    groundFrames.clear();
    eScene* scene = eScene::current();
    // Without a scene the tables stay empty. Each ground query then finds nothing, and the scatter
    // ends once it has failed often enough.
    if (!scene)
        return;
    eArray<eTriMesh*> found;
    CollectScatterMeshes collect(found);
    scene->traverse(collect);
    for (eTriMesh* mesh : found)
    {
        eMaterial* source = mesh->getMaterial();
        // Not negative here, because the collector took only meshes with a known kind.
        const int kind = kindOfMaterial(source);
        const KindInfo& info = kKinds[kind];
        if (source->getNumMaps() < info.textures)
            errorf("%s: Nie wiem dlaczego, ale materia\xb3 '%s' ma %i tekstur.\nPowinien mie\xe6 conajmniej %i.",
                   mesh->getName().c_str(), info.shader, source->getNumMaps(), info.textures);
        eGeoSet* g = mesh->getGeoSet();
        // A mesh without geometry counts as having no channels and is refused by the same check as
        // one with too few.
        const int channels = g ? g->getNumTexCoordArrays() : 0;
        if (channels < info.channels)
            errorf("%s: Nie wiem dlaczego, ale mesh ma tylko %i kana\xb3\xf3w mapowainia.\nPowinien mie\xe6 conajmniej "
                   "%i.",
                   mesh->getName().c_str(), channels, info.channels);
        // The ground query walks the triangle tree.
        if (g && !g->getABArray())
            g->buildAB();
        // Copies whose bitmaps are read from the files, so their pixels are
        // there for the CPU whatever the loaded textures hold.
        eRef<eMaterial> copy = new eMaterial();
        for (int i = 0; i < source->getNumMaps(); ++i)
        {
            eBitmap* b = source->getMapBitmap(i);
            eRef<eBitmap> readable = b ? theFactory_getBitmap(b->getName()) : eRef<eBitmap>();
            // A map without a bitmap still gets an entry. Skipping it would shift the later maps,
            // and the queries address them by fixed index.
            copy->addMap(new eTexture(readable));
        }
        copy->setShaderData(source->getShaderData());
        meshes.add(mesh);
        materials.add(copy);
        kinds.add(kind);
        shadings.add(shadingOf(copy));
    }
}

namespace
{
// The frames of a run's meshes as the binned trace reads them for each
// query: the terrain stays still while the scatter runs.
// Ones on the diagonal and zeros elsewhere in the part a point's product
// reads.
bool identity3x4(const eMatrix4& m)
{
    // Tests three numbers in each of the four rows, so the last row checks that the translation is
    // zero. A NaN fails the comparison, and zeros of either sign pass.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            if (m[4 * r + c] != (r == c ? 1.0f : 0.0f))
                return false;
    return true;
}

// A coordinate that a product with the identity gives back unchanged.
bool kept(float v)
{
    // Zero is left out because a sum of products can flip its sign, and infinity because infinity
    // times a zero of the matrix is NaN.
    return v != 0.0f && std::isfinite(v);
}

void frameMeshes(const eArray<eTriMesh*>& meshes, std::vector<eGrassScatter::GroundFrame>& frames)
{
    frames.assign(size_t(meshes.count), eGrassScatter::GroundFrame());
    // Used only to ask processMesh whether a trace would take the mesh. It has the same mask as
    // the trace in findGroundPt, so both leave out the same meshes.
    GroundTrace probe;
    probe.setNoCollideMask(0);
    for (int i = 0; i < meshes.count; ++i)
    {
        eTriMesh* mesh = meshes[i];
        eGrassScatter::GroundFrame& f = frames[size_t(i)];
        eGeoSet* g = mesh->getGeoSet();
        eTransform* t = mesh->getParentTransform();
        // A mesh with no parent transform already stands in world coordinates.
        f.srp = t ? t->worldSRP : eSRP(eCtorIDENTITY);
        f.traced = probe.processMesh(mesh) == eIsectAction::GO_ON && g && g->pointArray && g->computeNumTris() > 0 &&
                   f.srp.scale != 0.0f;
        // inverse takes the query's segment from the world into the mesh, and rotation, together
        // with scale and position, takes a hit back out through worldAxis.
        f.srp.toInverseMatrix4(f.inverse);
        f.rotation = eMatrix4(f.srp.rotation);
        f.localIsWorld = identity3x4(f.inverse);
        f.worldIsLocal = identity3x4(f.rotation) && f.srp.scale == 1.0f && f.srp.position.x == 0.0f &&
                         f.srp.position.y == 0.0f && f.srp.position.z == 0.0f;
        eMaterial* m = mesh->material.get();
        // Any value but -1 will do for a floor, since the queries use -1 for no ground found; a
        // mesh without a material reports 0.
        f.surface = m ? int(m->physicProp.surface) : 0;
    }
}

void readMaps(const eArray<eRef<eMaterial>>& materials, std::vector<eGrassScatter::GroundFrame>& frames)
{
    // Readers are appended in map order, so a map's index finds its reader. A map without a bitmap
    // gets a reader as well, one that returns zeros. Call this after frameMeshes, which replaces
    // the frames.
    for (size_t i = 0; i < frames.size() && int(i) < materials.count; ++i)
    {
        eMaterial* copy = materials[int(i)];
        for (int k = 0; copy && k < copy->getNumMaps(); ++k)
            frames[i].maps.emplace_back(copy->getMapBitmap(k));
    }
}

// eMatrix4::xform43, written out.
ePoint3 xformed(const eMatrix4& m, const ePoint3& p)
{
    return ePoint3(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                   m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
}
} // namespace

// The scatter's trace (a vertical segment from 10000 above the point to
// 10000 below, split at the top, no surface ignored, hits never stopping
// it) with its steps done in place: the same triangles in the same order,
// the same arithmetic, and only what the scatter reads of the result.
bool eGrassScatter::groundUnder(const ePoint3& pt, const eArray<eTriMesh*>& list, GroundHit& out) const
{
    // Answers only for the gadget's own mesh list while its bins and frames are in place. A false
    // result does not mean there is no ground: it tells the caller to run the general trace
    // instead. No ground is a true result with surface still at -1, and out is written only on a
    // true result.
    if (&list != &meshes || groundBins.size() != size_t(list.count) || groundFrames.size() != size_t(list.count))
        return false;
    const ePoint3 from = pt + ePoint3(0.0f, 0.0f, 10000.0f), to = pt + ePoint3(0.0f, 0.0f, -10000.0f);
    // Both ends add zero to the same coordinates, so they can differ only when one is NaN; that
    // case is left to the general trace.
    if (from.x != to.x || from.y != to.y)
        return false;
    const float split = pt.z + 10000.0f;
    GroundHit h;
    ePoint3 floor = from;
    const eTriMesh* floorMesh = nullptr;
    for (int i = 0; i < list.count; ++i)
    {
        eTriMesh* mesh = list[i];
        const eTriangleBins& bins = *groundBins[size_t(i)];
        const GroundFrame& f = groundFrames[size_t(i)];
        if (!bins.fits(mesh))
            return false;
        if (!f.traced)
            continue;
        // Only to.z is tested of the lower end because its x and y equal those of the upper end.
        const bool same = f.localIsWorld && kept(from.x) && kept(from.y) && kept(from.z) && kept(to.z);
        const ePoint3 lf = same ? from : xformed(f.inverse, from), lt = same ? to : xformed(f.inverse, to);
        // If the mesh's frame moves either end, however slightly, the whole query goes to the
        // general trace, even when earlier meshes have been searched. Nothing is lost, as the hits
        // so far are only in h.
        if (lf.x != from.x || lf.y != from.y || lf.z != from.z || lt.x != to.x || lt.y != to.y || lt.z != to.z)
            return false;
        // The segment is vertical, so its box has no extent in x or y and spans just the heights.
        eBox3 box;
        for (int a = 0; a < 3; ++a)
        {
            box.min[a] = lf[a] < lt[a] ? lf[a] : lt[a];
            box.max[a] = lf[a] < lt[a] ? lt[a] : lf[a];
        }
        const eTriangleBins::Entry* entries;
        int count;
        // Only the triangles listed for the cell holding this x and y are tested, not the whole
        // mesh.
        bins.cell(lf.x, lf.y, entries, count);
        const eTriMesh* beforeMesh = floorMesh;
        const int beforeTri = h.tri;
        for (int k = 0; k < count; ++k)
        {
            const eTriangleBins::Entry& e = entries[k];
            // The comparisons below are strict, so a box that only touches the segment is skipped:
            // with the segment at x = 5, a triangle reaching from x = 5 to 10 is not tested. Using
            // >= would let in triangles that the general trace leaves out.
            const eBox3& b = e.box;
            // eBox3::isect, written out.
            if (!e.flat || !(b.max.x > box.min.x && box.max.x > b.min.x && b.max.y > box.min.y &&
                             box.max.y > b.min.y && b.max.z > box.min.z && box.max.z > b.min.z))
                continue;
            ePoint3 P;
            if (!eTracer::crossing(lf, lt, e.a, e.b, e.c, e.plane, P))
                continue;
            // Above the split a hit is a ceiling, which the scatter never
            // reads; below, only a higher floor counts.
            const bool plain = f.worldIsLocal && kept(P.z);
            // The height is worked out first and alone, because x and y are needed only if this
            // hit becomes the floor.
            const float z = plain ? P.z : f.worldAxis(2, P);
            if (!(z <= split) || !(h.surface == -1 || z > floor.z))
                continue;
            const ePoint3 before = floor;
            floor = plain && kept(P.x) && kept(P.y) ? P : ePoint3(f.worldAxis(0, P), f.worldAxis(1, P), z);
            // Bit 0x40000000 marks an odd triangle of a strip and is no part of the number:
            // 0x40000005 is triangle 5.
            h.tri = int(e.ref) & ~0x40000000;
            // The vertices of an odd strip triangle are read again from the
            // reference without its strip bit, as the trace's reader does.
            const bool odd = (e.ref & 0x40000000u) != 0;
            for (int c = 0; c < 3; ++c)
                h.v[c] = odd ? -1 : e.v[c];
            // Kept beside the triangle number because two meshes can have a triangle with the same
            // number.
            floorMesh = mesh;
            h.surface = f.surface;
            // A hit at exactly the old floor point keeps the earlier local point, the same rule as
            // in GroundTrace::hit.
            if (floor.x != before.x || floor.y != before.y || floor.z != before.z)
                h.local = P;
        }
        // Only a floor that changed during this mesh's turn moves held, so it ends as the list
        // index of the mesh that supplied the final floor.
        if (h.surface != -1 && (floorMesh != beforeMesh || h.tri != beforeTri))
            h.held = i;
    }
    h.world = floor;
    out = h;
    return true;
}

// Finds the ground under pt and decides what may grow there. A null result means no plant. On
// success pt has moved to the ground and scale has been multiplied by the coverage and brightness
// factors; tint starts white and takes the terrain's shade. With colourOnly the plant map is not
// read and no random number is drawn. The hit mesh must be one that findMeshes recorded, or the
// result is null.
const eGrassScatterClass* eGrassScatter::findGroundPt(ePoint3& pt, float& scale, eColor4ub& tint,
                                                      const eArray<eTriMesh*>& list, bool grass, bool colourOnly)
{
    tint = eColor4ub{255, 255, 255, 255};
    if (list.count == 0)
        return nullptr;
    ++groundQueries;
    GroundHit ground;
    if (!groundUnder(pt, list, ground))
    {
        GroundTrace trace;
        trace.setNoCollideMask(0);
        // Every surface along the segment counts as ground: the highest wins.
        trace.setPtFromToRef(pt, 10000.0f, -10000.0f, 10000.0f);
        const bool binned = &list == &meshes && groundBins.size() == size_t(list.count);
        for (int i = 0; i < list.count; ++i)
        {
            // The trace reports a geometry and a triangle but no list index, so the state before
            // and after each mesh is compared to learn which one supplied the floor.
            eGeometry* before = trace.floorGeometry;
            const int beforeTri = trace.floorTri;
            if (binned)
                trace.traceObjectBinned(list[i], *groundBins[size_t(i)]);
            else
                trace.traceObject(list[i]);
            if (trace.floorSurface != -1 && (trace.floorGeometry != before || trace.floorTri != beforeTri))
                ground.held = i;
        }
        ground.surface = trace.floorSurface;
        ground.tri = trace.floorTri;
        ground.world = trace.floorPoint;
        ground.local = trace.localFloor;
    }
    const int held = ground.held;
    if (ground.surface == -1 || held < 0)
        return nullptr;
    eTriMesh* mesh = list[held];
    // The kind and the readable copy belong to the mesh in the scatter's
    // table; a list of other meshes reads them by the mesh.
    const int row = meshes.find(mesh);
    // Without a row there is no kind and no readable material for the mesh, so it counts as bare
    // ground.
    if (row < 0)
        return nullptr;
    const int kind = kinds[row];
    eMaterial* copy = materials[row];
    const GroundShading shading = row < shadings.count ? shadings[row] : shadingOf(copy);
    eGeoSet* g = mesh->getGeoSet();
    int v[3] = {ground.v[0], ground.v[1], ground.v[2]};
    // A negative first vertex means the query left the vertices to be looked up from the triangle
    // number. They are needed for the weights below, so a failed lookup ends the query.
    if (!g || !g->getPointArray() || (v[0] < 0 && !eGeoSet_triVertices(g, unsigned(ground.tri), v)))
        return nullptr;
    const e3fXArray* points = g->getPointArray();
    // An index outside the point array ends the query without a plant instead of reading past the
    // array.
    for (int i = 0; i < 3; ++i)
        if (v[i] < 0 || v[i] >= points->count)
            return nullptr;
    // The weights of the three vertices at the hit, adding up to 1 inside the triangle. The local
    // point is used because the point array is in the mesh's own frame. At the centre of the
    // triangle each weight is a third.
    const ePoint3 w =
        eTexCoordTracer::calculateBarycoord(ground.local, points->items[v[0]], points->items[v[1]], points->items[v[2]]);
    // The maps read below all use the second coordinate set, whatever the kind. findMeshes demands
    // at least two sets for the same reason.
    eTexCoordArray* uvs = g->getNumTexCoordArrays() > 1 ? g->getTexCoordArray(1) : nullptr;
    if (!uvs)
        return nullptr;
    for (int i = 0; i < 3; ++i)
        if (v[i] >= uvs->count)
            return nullptr;
    const ePoint2 uv = eTexCoordTracer::fromBarycoord2f(w, uvs->items[v[0]], uvs->items[v[1]], uvs->items[v[2]]);
    // The vertex colours shade the ground of the kinds without a lightmap.
    ePoint4 vc(1.0f, 1.0f, 1.0f, 1.0f);
    if (const eColorArray* cs = kind != KIND_LIGHTMAP2 ? g->getColorArray() : nullptr)
        if (v[0] < cs->count && v[1] < cs->count && v[2] < cs->count)
        {
            // Blends the three colours with the weights and scales them to 0..1: reds of 0, 0 and
            // 255 with weights 0.25, 0.25 and 0.5 give 0.5. If the colour array is too short for a
            // vertex, vc stays white and changes nothing.
            const eRGBAColor* c[3] = {&cs->items[v[0]], &cs->items[v[1]], &cs->items[v[2]]};
            vc.x = (w.x * c[0]->r + w.y * c[1]->r + w.z * c[2]->r) / 255.0f;
            vc.y = (w.x * c[0]->g + w.y * c[1]->g + w.z * c[2]->g) / 255.0f;
            vc.z = (w.x * c[0]->b + w.y * c[1]->b + w.z * c[2]->b) / 255.0f;
            vc.w = (w.x * c[0]->a + w.y * c[1]->a + w.z * c[2]->a) / 255.0f;
        }

    const GroundFrame* frame = size_t(row) < groundFrames.size() ? &groundFrames[size_t(row)] : nullptr;
    // Reads map i at the hit, through the prepared reader if there is one and otherwise through
    // the bitmap. Both ways give the same texel, and a missing bitmap gives zeros.
    auto texel = [&](int i) {
        if (frame && size_t(i) < frame->maps.size())
            return frame->maps[size_t(i)](uv.x, uv.y);
        eBitmap* b = copy->getMapBitmap(i);
        return b ? b->getPixel(uv.x, uv.y, true, true) : eColor4ub{0, 0, 0, 0};
    };
    // The plant map's colour C names the plant; the colour alone needs
    // only the tint.
    eColor4ub C{0, 0, 0, 0};
    int coverage = 255;
    if (kind == KIND_LIGHTMAP2)
    {
        const eColor4ub L = texel(1);
        if (!colourOnly)
            C = texel(2);
        // Each lightmap byte is spread over the range from m0 to m1 and then held between
        // minShadow and 1. With m0 = 0, m1 = 2 and minShadow = 0.6, a byte of 64 gives about 0.50,
        // raised to 0.6 and stored as 153, while 128 gives just over 1 and is stored as 255.
        const float m0 = shading.minLightmap;
        const float m1 = shading.maxLightmap;
        const unsigned char l[3] = {L.r, L.g, L.b};
        unsigned char t[3];
        for (int i = 0; i < 3; ++i)
            t[i] = (unsigned char)eStoredFloatToInt(
                255.0f * clampf(m0 + (m1 - m0) * float(l[i]) / 255.0f, minShadow, 1.0f), 0, 255);
        tint = eColor4ub{t[0], t[1], t[2], 255};
    }
    else if (kind == KIND_TERRAIN3)
    {
        const eColor4ub S = texel(3);
        if (!colourOnly)
            C = texel(4);
        const eColor4ub K{shading.shadow[0], shading.shadow[1], shading.shadow[2], S.b};
        // Coverage is what red leaves free and green then leaves of that, in integer steps
        // standing in for division by 255. Red 64 leaves a = 191, and green 128 takes 96 of it, so
        // coverage is 95. Red or green at 255 brings it to 0, and both at 0 leave the full 255.
        const int a = 255 - (255 * S.r + 255) / 256;
        coverage = a - (S.g * a + 255) / 256;
        // Blue darkens the ground but never below minShadow: 51 gives 0.8, and 255 would give 0
        // but is raised to the minimum.
        const float f = std::max(1.0f - float(K.a) / 255.0f, minShadow);
        tint = generateTextureSample(f, K, vc);
    }
    else
    {
        if (!colourOnly)
            C = texel(1);
        // No shading map is read for this kind, so with a factor of 1 the vertex colours alone
        // make the tint.
        const float f = std::max(1.0f, minShadow);
        tint = generateTextureSample(f, eColor4ub{25, 25, 76, 0}, vc);
    }
    // Moved before the remaining tests, so a caller that gets null may still find its point
    // changed.
    pt = ground.world;
    // A non-null answer for callers that want only the tint. It does not lie in classes, so an
    // index must not be computed from it; runScatter does compute one and therefore never asks for
    // the colour alone.
    static const eGrassScatterClass marker{};
    if (colourOnly)
        return &marker;
    // Ground that is nearly covered by the other layers carries no plant. This also keeps the
    // factor below from dropping under 0.7.
    if (coverage < 16)
        return nullptr;
    // Thinner coverage gives smaller plants: 16 gives 0.7, 136 about 0.85 and 255 exactly 1.
    scale *= 0.7f + 0.3f * float(coverage - 16) / 239.0f;
    float hue, sat, val;
    eColorConversion::RGBtoHSV(C.r / 255.0f, C.g / 255.0f, C.b / 255.0f, &hue, &sat, &val);
    // Near-black in the plant map means nothing grows there. A brightest channel of 25 is a value
    // of 0.098 and is refused, while 26 gives 0.102 and passes.
    if (val <= 0.1f)
        return nullptr;
    scale *= 0.7f + 0.4f * val;
    return pickClassByColor(ePoint3(hue, sat, val), C, pt, grass);
}

// The ground point alone, for the slope test. Where nothing is hit it returns a point 10000 lower,
// far enough off for runScatter to reject a plant at the edge of the terrain. It must find the
// same floor as findGroundPt, so it uses the same segment and mask.
ePoint3 eGrassScatter::findSimpleGroundPt(const ePoint3& pt, const eArray<eTriMesh*>& list)
{
    ++groundQueries;
    GroundHit ground;
    if (groundUnder(pt, list, ground))
        return ground.surface != -1 ? ground.world : pt + ePoint3(0.0f, 0.0f, -10000.0f);
    eVerticalTrace trace;
    trace.setNoCollideMask(0);
    trace.setPtFromToRef(pt, 10000.0f, -10000.0f, 10000.0f);
    const bool binned = &list == &meshes && groundBins.size() == size_t(list.count);
    for (int i = 0; i < list.count; ++i)
        if (binned)
            trace.traceObjectBinned(list[i], *groundBins[size_t(i)]);
        else
            trace.traceObject(list[i]);
    return trace.floorSurface != -1 ? trace.floorPoint : pt + ePoint3(0.0f, 0.0f, -10000.0f);
}

// Multiplies the brightness by the vertex colour, channel by channel, and holds each result within
// a byte: a factor of 0.8 with a red of 0.5 gives 102. Alpha is always 255.
eColor4ub eGrassScatter::generateTextureSample(float f, eColor4ub, ePoint4& vc)
{
    auto byte = [](float v) { return (unsigned char)eStoredFloatToInt(v, 0, 255); };
    return eColor4ub{byte(255.0f * f * vc.x), byte(255.0f * f * vc.y), byte(255.0f * f * vc.z), 255};
}

// In the grass pass the class is fixed and the colour plays no part in the choice. For flowers the
// hue is looked up among the sorted class hues, so the list must still be in the order loadClasses
// left it. A null result means no plant here.
const eGrassScatterClass* eGrassScatter::pickClassByColor(ePoint3 hsv, eColor4ub, const ePoint3&, bool grass)
{
    ++pickCounter;
    if (grassClassIndex < 0 || grassClassIndex >= classes.count)
        return nullptr;
    if (grass)
        return &classes[grassClassIndex];
    const float H = hsv.x;
    const int n = classes.count;
    for (int i = 0; i < n; ++i)
    {
        const float lo = classes[i].hue;
        // Each class owns the hues from its own up to the next one's. The last runs on to the
        // first hue plus 360, which closes the circle.
        const float hi = i + 1 < n ? classes[i + 1].hue : classes[0].hue + 360.0f;
        if (!(H >= lo && H < hi))
            continue;
        float d1 = hi - H;
        if (d1 >= 360.0f)
            d1 -= 360.0f;
        const float d0 = H - lo;
        // A hue within a tenth of the interval from either end takes that end's class without a
        // draw. With classes at 40 and 140 the tenth is 10, so 45 always gives the first and 135
        // the second; between 50 and 130 one random number is used. Adding or dropping a draw here
        // would change every later placement.
        const float t = 0.1f * (d0 + d1);
        const int upper = i + 1 < n ? i + 1 : 0;
        int taken;
        if (d1 < t)
            taken = upper;
        else if (d0 < t)
            taken = i;
        else
            taken = eRnd::ranf() * (d0 + d1) <= d0 ? i : upper;
        // The grass class takes part with its hue but yields no flower, so areas painted in its
        // colour stay free of flowers.
        return taken == grassClassIndex ? nullptr : &classes[taken];
    }
    return nullptr;
}

// The axes are the first three rows and the position is the last, the layout xformed reads. The
// scale reaches the axes only, not the position. makeRecord calls this with the same arguments as
// runScatter to obtain the same instance.
eMatrix4 eGrassScatter::buildMatrix(const ePoint3& X, const ePoint3& Y, const ePoint3& Z, float s, const ePoint3& P)
{
    return eMatrix4(X.x * s, X.y * s, X.z * s, 0.0f, Y.x * s, Y.y * s, Y.z * s, 0.0f, Z.x * s, Z.y * s, Z.z * s, 0.0f,
                    P.x, P.y, P.z, 1.0f);
}

// ---------------------------------------------------------------------------
// Placing

void eGrassScatter::runScatter(bool grass, int count, const ePoint2& min, const ePoint2& max)
{
    char text[32];
    dprintf("%s: ", grass ? "<grass>" : "<flowers>");
    percentText(text, sizeof text, 0);
    dprintf("%s", text);
    int printed = 0;
    // Comes before any placing: it creates the groups that the instances are written to and sets
    // their counts back to zero.
    createMultiTransforms(grass, count);
    pickCounter = 0;
    // Spacing is kept within one pass only. Starting with an empty grid lets flowers stand among
    // the grass placed before them.
    freeObjects();
    grid = new Grid();
    // The grid covers the upright box around the rectangle, which is larger than the rectangle
    // itself when the gadget is turned.
    grid->minX = min.x;
    grid->minY = min.y;
    grid->sizeX = max.x - min.x;
    grid->sizeY = max.y - min.y;

    const int giveUp = grass ? GRASS_GIVE_UP : FLOWERS_GIVE_UP;
    // The value just above one half, as the scale's spread.
    float half;
    const uint32_t halfBits = 0x3F000001u;
    std::memcpy(&half, &halfBits, sizeof half);
    const ePoint3 O(frameO.x, frameO.y, frameO.z), A(frameA.x, frameA.y, frameA.z), B(frameB.x, frameB.y, frameB.z);
    int placed = 0, failures = 0;
    // Tries random points until the wanted number stands or more than giveUp attempts in a row
    // have failed. Each success sets the failures back to zero, so a crowded or bare area ends the
    // pass early with fewer plants instead of looping forever.
    while (placed < count && failures <= giveUp)
    {
        // Separate declarations fix the order of the three draws, which function arguments would
        // not. They are made for every attempt, also the failed ones.
        const float rA = eRnd::ranf(), rB = eRnd::ranf(), rC = eRnd::ranf();
        // A and B are the sides of the rectangle as vectors from corner O, so 0.5 and 0.5 give its
        // centre.
        ePoint3 point = O + A * rA + B * rB;
        float scale = 0.7f + half * rC;
        eColor4ub tint;
        const eGrassScatterClass* cls = findGroundPt(point, scale, tint, meshes, grass, false);
        bool ok = cls != nullptr;
        if (ok)
        {
            // Drawn only once a class is found, so the number of draws per attempt depends on the
            // ground. Moving this line would change where all later plants go.
            const float yaw = 2.0f * 3.14159265f * eRnd::ranf();
            const ePoint3 X(std::cos(yaw), std::sin(yaw), 0.0f), Y(-std::sin(yaw), std::cos(yaw), 0.0f);
            // The distance at which the ground is probed on four sides: a radius of 50 at scale 1
            // gives about 70.7, the corner of the square around the plant's circle.
            const float d = std::sqrt(2.0f) * scale * cls->radius;
            const float r = cls->radius * scale;
            // A candidate must clear its neighbours and stand on ground flat
            // enough; neither test draws a number or changes anything, so
            // the cheap spacing goes first and the four slope queries run
            // only for candidates it keeps.
            const int x0 = grid->index(point.x - r, grid->minX, grid->sizeX),
                      x1 = grid->index(point.x + r, grid->minX, grid->sizeX);
            const int y0 = grid->index(point.y - r, grid->minY, grid->sizeY),
                      y1 = grid->index(point.y + r, grid->minY, grid->sizeY);
            // Looking in the cells under the candidate's own square is enough, because each plant
            // is listed in every cell its own square touches. If the two are too close, the centre
            // of one lies in the other's square, so they share a cell.
            for (int y = y0; y <= y1 && ok; ++y)
                for (int x = x0; x <= x1 && ok; ++x)
                    for (eGrassScatterObject* o : grid->cells[y * GRID + x].items)
                    {
                        // Plants must be apart by the larger of the two radii, not by their sum,
                        // so their circles may overlap. norm() is the squared length, hence m * m:
                        // radii of 30 and 50 need a squared distance of at least 2500.
                        const float m = std::max(r, o->radius);
                        if ((o->position - point).norm() < m * m)
                        {
                            ok = false;
                            break;
                        }
                    }
            if (ok)
            {
                // These run while the candidate may still fail, and only read the terrain.
                const ePoint3 px = findSimpleGroundPt(point + X * d, meshes),
                              nx = findSimpleGroundPt(point - X * d, meshes);
                const ePoint3 py = findSimpleGroundPt(point + Y * d, meshes),
                              ny = findSimpleGroundPt(point - Y * d, meshes);
                // Compares the middle of two opposite ground points with the plant's own point. An
                // even slope passes: 40 up on one side and 40 down on the other average to 0. A
                // dip with both sides 40 higher is off by 40 and fails the limit of 15. A probe
                // that found no ground is off by about 5000.
                const ePoint3 mx = (px + nx) * 0.5f - point, my = (py + ny) * 0.5f - point;
                if (mx.norm() >= 15.0f * 15.0f || my.norm() >= 15.0f * 15.0f)
                    ok = false;
                if (ok)
                {
                    eGrassScatterObject* o = new eGrassScatterObject();
                    o->radius = r;
                    o->position = point;
                    // One reference for the objects list and one more for each grid cell below.
                    // freeObjects releases exactly these, so the counts have to match.
                    o->addRef();
                    objects.add(o);
                    for (int y = y0; y <= y1; ++y)
                        for (int x = x0; x <= x1; ++x)
                        {
                            o->addRef();
                            grid->cells[y * GRID + x].items.add(o);
                        }
                    // The axes run along the ground between opposite probes, so the plant leans
                    // with the slope, while its third axis stays upright.
                    const ePoint3 T1 = normalisedOrSame(px - nx), T2 = normalisedOrSame(py - ny);
                    // cls points to a const entry of classes, so its index is used to reach the
                    // changeable one. This relies on classes not growing during the pass.
                    eGrassScatterClass& c = classes[int(cls - classes.begin())];
                    // Without an environment group there are no plant groups. The count and the
                    // placement are still kept in that case.
                    if (c.group)
                        c.group->setMatrix(c.count, buildMatrix(T1, T2, ePoint3(0.0f, 0.0f, 1.0f), scale, point));
                    // The count doubles as the index of the next free instance, so it goes up
                    // after the matrix has been stored.
                    ++c.count;
                    ++placed;
                    placements.push_back(Placement{int(cls - classes.begin()), T1, T2, point, scale});
                }
            }
        }
        if (!ok)
        {
            ++failures;
            continue;
        }
        failures = 0;
        showProgress(placed, count, printed);
    }
    freeObjects();
    dprintf("  ");
}

// Releases the references held by the cells and then those of the list, after which the objects
// can go. A repeated call finds no grid and an empty list and does nothing.
void eGrassScatter::freeObjects()
{
    if (grid)
    {
        for (Cell& c : grid->cells)
        {
            for (eGrassScatterObject* o : c.items)
                o->release();
            c.items.empty();
        }
        delete grid;
        grid = nullptr;
    }
    for (eGrassScatterObject* o : objects)
        o->release();
    objects.empty();
}

// ---------------------------------------------------------------------------
// The colour texture

void eGrassScatter::createTexture(float texelSize, eGroup*, float)
{
    // Has to run before the plant groups are made, because their materials take colorTexture as
    // second map. Without a bitmap the run stops here with an error.
    eRef<eBitmap> bitmap = sampleToBitmap(texelSize);
    if (!bitmap)
        errorf("%s: no colour bitmap.", getActor() ? getActor()->getName().c_str() : "eGrassScatter");
    fillBlackBordersByAverageColor(bitmap);
    colorTexture = new eTexture(bitmap);
    // Clamped so that the edge of the rectangle does not pick up colour from the opposite side.
    colorTexture->setWrapU(eTexture::CLAMP);
    colorTexture->setWrapV(eTexture::CLAMP);
}

namespace
{
// The smallest power of two not below extent / texel, at most 128.
int textureSide(float extent, float texel)
{
    // For an extent of 3000 and a texel of 50 the wanted size is 60, which gives 64. A texel of
    // zero or less gives 1. replayRecord computes the sides again with this function and refuses a
    // record whose bitmap has others.
    const float want = texel > 0.0f ? extent / texel : 0.0f;
    int n = 1;
    while (n < eGrassScatter::MAX_TEXTURE && float(n) < want)
        n *= 2;
    return n;
}
} // namespace

// Averages four terrain tints per texel, taken 0.3 of a texel to each side of its centre, so the
// first texel is sampled at 0.2 and 0.8. Texels with no usable sample stay black for
// fillBlackBordersByAverageColor. It draws no random numbers, so it does not shift the plants.
eRef<eBitmap> eGrassScatter::sampleToBitmap(float texelSize)
{
    const ePoint3 O(frameO.x, frameO.y, frameO.z), A(frameA.x, frameA.y, frameA.z), B(frameB.x, frameB.y, frameB.z);
    // norm() is the squared length, so the root gives the side in world units.
    const int w = textureSide(std::sqrt(A.norm()), texelSize), h = textureSide(std::sqrt(B.norm()), texelSize);
    char text[32];
    std::snprintf(text, sizeof text, "bitmap %3ix%-3i", w, h);
    dprintf("%s", text);
    eRef<eBitmap> bitmap = new eBitmap(w, h, eBitmap::RGBX8);
    static const float offsets[4][2] = {{-0.3f, -0.3f}, {0.3f, -0.3f}, {-0.3f, 0.3f}, {0.3f, 0.3f}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            unsigned int sums[3] = {0, 0, 0};
            int n = 0;
            for (const auto& d : offsets)
            {
                // A fresh point for each sample, since findGroundPt moves it onto the ground.
                ePoint3 p = O + A * ((float(x) + 0.5f + d[0]) / float(w)) + B * ((float(y) + 0.5f + d[1]) / float(h));
                float scale = 1.0f;
                eColor4ub tint;
                // Samples that miss the ground or come out black are not counted, so they do not
                // darken the average at the edge of the terrain.
                if (findGroundPt(p, scale, tint, meshes, true, true) && (tint.r || tint.g || tint.b))
                {
                    sums[0] += tint.r;
                    sums[1] += tint.g;
                    sums[2] += tint.b;
                    ++n;
                }
            }
            bitmap->setPixel(x, y, computeAverageOfSuperSampledColor(sums, n));
        }
    return bitmap;
}

// Divides by the samples that counted, not by four, and cuts off the fraction. With none it
// returns black, which also avoids a division by zero.
eColor4ub eGrassScatter::computeAverageOfSuperSampledColor(const unsigned int sums[3], int n)
{
    if (n <= 0)
        return eColor4ub{0, 0, 0, 255};
    return eColor4ub{(unsigned char)(sums[0] / unsigned(n)), (unsigned char)(sums[1] / unsigned(n)),
                     (unsigned char)(sums[2] / unsigned(n)), 255};
}

// Gives black texels the mean of all the coloured ones. The mean is finished in a first pass
// before anything is written, so filled texels do not feed into it. An entirely black bitmap has
// no mean and stays as it is.
void eGrassScatter::fillBlackBordersByAverageColor(eBitmap* bitmap)
{
    const int w = bitmap->getWidth(), h = bitmap->getHeight();
    unsigned long long sum[3] = {0, 0, 0}, n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const eColor4ub c = bitmap->getPixel(x, y, false, false);
            if (c.r || c.g || c.b)
            {
                sum[0] += c.r;
                sum[1] += c.g;
                sum[2] += c.b;
                ++n;
            }
        }
    if (n == 0)
        return;
    const eColor4ub average{(unsigned char)(sum[0] / n), (unsigned char)(sum[1] / n), (unsigned char)(sum[2] / n),
                            255};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const eColor4ub c = bitmap->getPixel(x, y, false, false);
            if (!c.r && !c.g && !c.b)
                bitmap->setPixel(x, y, average);
        }
}

// ---------------------------------------------------------------------------
// The instancing groups

void eGrassScatter::attachTexGenedUVChannelToMesh(eTriMesh* mesh, const eString& name)
{
    eMaterial* m = mesh->getMaterial();
    if (!m)
        errorf("%s: Mesh musi mie\xe6 materia\xb3.", name.c_str());
    // Material and geometry are each left alone if they already have the extra map or coordinate
    // set, so a mesh that is already prepared gets no new copies.
    if (!(m->getNumMaps() == 2 && m->getMap(1) == colorTexture.get()))
    {
        if (m->getNumMaps() != 1)
            errorf("%s: Mesh musi mie\xe6 materia\xb3 z jedn\xb9 tekstur\xb9 (teraz ma %i).", name.c_str(),
                   m->getNumMaps());
        // The map is added to a clone, so other users of the same material keep their single map.
        eCloner cloner;
        eMaterial* copy = static_cast<eMaterial*>(cloner.cloneObject(m));
        copy->addMap(colorTexture);
        copy->flags |= 0x100u;
        mesh->setMaterial(copy);
    }
    eGeoSet* g = mesh->getGeoSet();
    if (!g)
        return;
    if (g->getNumTexCoordArrays() >= 2 && g->getTexCoordArray(1) == g->getTexCoordArray(0))
        return;
    eCloner cloner;
    eGeoSet* copy = static_cast<eGeoSet*>(cloner.cloneObject(g));
    // The second set is the first set's own array, not a copy of its values. That identity is what
    // the test above looks for.
    copy->setTexCoordArray(1, copy->getTexCoordArray(0));
    copy->setNumTexCoordArrays(2);
    mesh->setGeoSet(copy);
}

// Creates one instance group for each class of the pass, the grass class when grass is set and all
// others when it is not. Needs colorTexture and the frame to be set. Without an environment group
// it makes none, and the classes keep a null group.
void eGrassScatter::createMultiTransforms(bool grass, int count)
{
    eGroup* parent = envGroup;
    if (!parent)
        return;
    // The groups go under this child if it exists and is a group, and otherwise directly under the
    // environment.
    if (eNode* ambient = parent->getChild(eString("#master_ambient_env")))
        if (ambient->instanceOf(&eGroup::_TypeInfo))
            parent = static_cast<eGroup*>(ambient);
    for (int i = 0; i < classes.count; ++i)
    {
        eGrassScatterClass& c = classes[i];
        if ((i == grassClassIndex) != grass)
            continue;
        eRef<eMultiTransform> group = new eMultiTransform();
        // The loaded object is cloned because its material, geometry and parent are changed below,
        // and those changes should not reach the object the factory returned.
        eRef<eRefCounter> object = theFactory.get(c.name, &loadObjectProxy);
        eCloner cloner;
        eObject* clone = object ? cloner.cloneObject(object.get()) : nullptr;
        if (!clone || !clone->instanceOf(&eTriMesh::_TypeInfo))
        {
            // A clone of the wrong type has no owner yet; holding it in a reference for a moment
            // releases it before the error is raised.
            if (clone && clone->instanceOf(&eRefCounter::_TypeInfo))
                eRef<eRefCounter> drop(static_cast<eRefCounter*>(clone));
            errorf("%s: Mo\xbf" "e by\xe6 tylko jeden mesh w obiekcie.", c.name.c_str());
        }
        eTriMesh* mesh = static_cast<eTriMesh*>(clone);
        attachTexGenedUVChannelToMesh(mesh, c.name);
        group->setDegradationDist(degradationStart, degradationRange);
        group->attachChild(mesh, -1);
        // Each group gets room for the full count, since it is not known beforehand how a pass
        // divides among the classes. finishGroups cuts it to the number placed.
        group->setMatrixCount(count);
        group->setGrassNumber(i);
        group->setElasticity(c.elasticity);
        group->setName(eString("mx: ") + c.name);
        group->setTexGen(frameO, frameA, frameB);
        parent->attachChild(group, -1);
        c.group = group;
        c.count = 0;
    }
}

// ---------------------------------------------------------------------------
// The run

void eGrassScatter::createALBox(eGroup* group)
{
    // The members hold the helper actor and its box for the length of a run. Both ways out of
    // doWork call destroyALBox to undo this.
    boxOwner = new Actor();
    boxOwner->setName(eString("ALBoxOwner"));
    box = new eALBox(boxOwner.get(), eBox3(ePoint3(-10.0f, -10.0f, -10000.0f), ePoint3(10.0f, 10.0f, 10000.0f)));
    boxOwner->setALBox(box);
    if (group)
        group->attachChild(boxOwner.get(), -1);
}

void eGrassScatter::destroyALBox()
{
    // Detached first, because clearing the member alone would leave the actor as a child of the
    // group.
    if (boxOwner)
        boxOwner->detach();
    boxOwner = nullptr;
    box = nullptr;
}

// Builds the tables the quick ground query depends on, one entry per mesh in the order of meshes.
// Call it after findMeshes, which clears them; until endGroundQueries the meshes must not move or
// change.
void eGrassScatter::prepareGroundQueries()
{
    groundBins.clear();
    for (eTriMesh* mesh : meshes)
        groundBins.push_back(std::make_unique<eTriangleBins>(mesh));
    frameMeshes(meshes, groundFrames);
    readMaps(materials, groundFrames);
}

// After this the queries still work, but through the general trace.
void eGrassScatter::endGroundQueries()
{
    groundBins.clear();
    groundFrames.clear();
}

// ---------------------------------------------------------------------------
// Records

namespace
{
// A 64-bit hash of the run's inputs, eight bytes at a step.
class KeyHash
{
public:
    // Hashes whole eight-byte words and then a last word with the remaining bytes and the length:
    // 11 bytes make one word and a tail of three. The length in the top byte keeps "ab" apart from
    // "ab" followed by a zero byte, whose padded tails would otherwise be equal.
    void bytes(const void* data, size_t n)
    {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        size_t i = 0;
        for (; i + 8 <= n; i += 8)
        {
            uint64_t w;
            std::memcpy(&w, p + i, 8);
            mix(w);
        }
        uint64_t tail = 0;
        if (n > i) // an empty block may come without a buffer
            std::memcpy(&tail, p + i, n - i);
        mix(tail ^ (uint64_t(n) << 56));
    }
    // Hashes the bits of the number, so 0.0 and -0.0 count as different. At worst that gives
    // another key and a fresh scatter. The bytes a shorter type does not fill stay zero.
    template <class T>
    void value(const T& v)
    {
        static_assert(std::is_arithmetic<T>::value, "scalars only: no padding is hashed");
        uint64_t w = 0;
        std::memcpy(&w, &v, sizeof v);
        mix(w);
    }
    void point(const ePoint3& p)
    {
        value(p.x);
        value(p.y);
        value(p.z);
    }
    template <class T>
    void array(const eGeoArray<T>* a)
    {
        // A missing array is hashed as -1, which sets it apart from an empty one with a count of
        // 0. For the others the count goes in before the contents.
        if (!a || !a->items)
        {
            value(-1);
            return;
        }
        value(a->count);
        bytes(a->items, size_t(a->count) * sizeof(T));
    }
    uint64_t get() const { return h ^ (h >> 29); }

private:
    // Each word is multiplied, and the state is then rotated and multiplied again, so the order of
    // the words affects the result as well as their values.
    void mix(uint64_t w)
    {
        h ^= w * 0xFF51AFD7ED558CCDull;
        h = ((h << 31) | (h >> 33)) * 0xC4CEB9FE1A85EC53ull;
    }
    uint64_t h = 0x9E3779B97F4A7C15ull;
};

static_assert(sizeof(ePoint3) == 12 && sizeof(ePoint2) == 8 && sizeof(eRGBAColor) == 4,
              "the geometry arrays are hashed as packed floats and bytes");

// Part of every key as well: a change to what a run places takes a new
// magic, so that no disc's older records are read.
const char kRecordMagic[4] = {'G', 'S', 'R', '3'};
// A placement: its class, its axes, position and scale, and the instance
// record its group stores for it (nine rotation bytes, a spare byte, three
// 16-bit position counts), so that a replay copies what the run stored.
// After the placements, the count of plant groups and each one's class and
// the bound the run worked out for it (the children's sphere it started
// from, the bound, the culling radius), which the group takes again only
// while its instances and children are still those.
const size_t kRecordHead = 32, kPlacementSize = 60, kGroupBoundSize = 40, kRecordTail = 8;
// Where a placement's instance record starts (after its class and ten floats).
const size_t kInstanceAt = 44;


// The maps a query reads of a terrain kind.
bool mapRead(int kind, int map)
{
    // Must name the same maps that findGroundPt reads for each kind. If a map were read there but
    // missing here, a change to it would not alter the key and an outdated record would be
    // replayed.
    switch (kind)
    {
    case eGrassScatter::KIND_LIGHTMAP2:
        return map == 1 || map == 2;
    case eGrassScatter::KIND_TERRAIN3:
        return map == 3 || map == 4;
    default:
        return map == 1;
    }
}

// Copies the value in the machine's own byte order and moves p past it; memcpy allows any
// alignment. It checks no bounds, so the caller sizes the buffer first. The argument's type sets
// the width, hence the explicit casts at the calls.
template <class T>
void put(unsigned char*& p, const T& v)
{
    std::memcpy(p, &v, sizeof v);
    p += sizeof v;
}

// The counterpart of put: the template type must match the one written, and the caller has already
// checked that enough bytes remain.
template <class T>
T take(const unsigned char*& p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
}
} // namespace

// Hashes whatever decides where plants go and how they are shaded, and returns 0 when records must
// not be used. Call it once the frame, classes, meshes and envGroup are set. The starting seed is
// a constant in doWork and is not hashed, so changing it calls for a new magic, as does any other
// change to what a run places.
unsigned long long eGrassScatter::recordKey()
{
    // A derived gadget may shade or pick otherwise; a run without plant
    // groups keeps nothing to replay.
    if (getType() != &eGrassScatter::_TypeInfo || !envGroup || grassClassIndex < 0)
        return 0;
    KeyHash h;
    h.bytes(kRecordMagic, sizeof kRecordMagic);
    for (float v : {width, length, height, frameO.x, frameO.y, frameO.z, frameO.w, frameA.x, frameA.y, frameA.z,
                    frameA.w, frameB.x, frameB.y, frameB.z, frameB.w, degradationStart, degradationRange, minShadow})
        h.value(v);
    for (int v : {numGrasses, numFlowers, grassSelector, grassClassIndex, int(useOnlyScatter), classes.count})
        h.value(v);
    for (const eGrassScatterClass& c : classes)
    {
        h.bytes(c.name.c_str(), std::strlen(c.name.c_str()));
        for (float v : {c.radius, c.hue, c.saturation, c.value, c.elasticity})
            h.value(v);
        for (int v : {int(c.color.r), int(c.color.g), int(c.color.b), int(c.color.a), int(c.isGrass)})
            h.value(v);
    }
    std::vector<GroundFrame> frames;
    // Builds frames of its own, because the key is needed before prepareGroundQueries has run. The
    // maps are left out, since their images are hashed directly below.
    frameMeshes(meshes, frames);
    h.value(meshes.count);
    for (int i = 0; i < meshes.count; ++i)
    {
        const GroundFrame& f = frames[size_t(i)];
        const GroundShading& sh = shadings[i];
        h.value(kinds[i]);
        for (float v : {sh.minLightmap, sh.maxLightmap, f.srp.scale, f.srp.position.x, f.srp.position.y,
                        f.srp.position.z, f.srp.rotation.x, f.srp.rotation.y, f.srp.rotation.z, f.srp.rotation.w})
            h.value(v);
        for (int v : {int(sh.shadow[0]), int(sh.shadow[1]), int(sh.shadow[2]), int(f.traced), f.surface})
            h.value(v);
        const eGeoSet* g = meshes[i]->getGeoSet();
        if (!g)
            h.value(-1);
        else
        {
            for (int v : {int(g->getFlags()), g->getNumVerts(), g->primType(), g->getNumTexCoordArrays()})
                h.value(v);
            h.array(g->getIndexArray());
            h.array(g->getStripLength());
            h.array(g->getPointArray());
            h.array(g->getColorArray());
            for (int k = 0; k < g->getNumTexCoordArrays(); ++k)
                h.array(g->getTexCoordArray(k));
        }
        eMaterial* copy = materials[i];
        h.value(copy->getNumMaps());
        for (int k = 0; k < copy->getNumMaps(); ++k)
        {
            if (!mapRead(kinds[i], k))
                continue;
            const eBitmap* b = copy->getMapBitmap(k);
            if (!b)
            {
                h.value(-1);
                continue;
            }
            // Only maps read in place: the others' texels depend on more
            // than their image.
            const eBitmap::BitmapFormat fm = b->getFormat();
            if ((fm != eBitmap::RGBA8 && fm != eBitmap::RGBX8 && fm != eBitmap::RGB8) || b->getWidth() <= 0 ||
                b->getHeight() <= 0 || !b->getImage())
                return 0;
            for (int v : {int(fm), b->getWidth(), b->getHeight()})
                h.value(v);
            h.bytes(b->getImage(), size_t(b->getImageSize()));
        }
    }
    const uint64_t key = h.get();
    // Zero is reserved for no key, so a hash that happens to be 0 becomes 1.
    return key ? key : 1;
}

// The same hash over the bytes of a record, there to catch a damaged or truncated file. The stored
// sum is not part of what it covers.
unsigned long long eGrassScatter::recordChecksum(const unsigned char* data, size_t n)
{
    KeyHash h;
    h.bytes(data, n);
    return h.get();
}

// The key is written as 16 hex digits, so gadgets with identical inputs share one file.
eString eGrassScatter::recordPath(unsigned long long key)
{
    char name[64];
    std::snprintf(name, sizeof name, "objects/_build/scatter_%016llx.bin", key);
    return eString(name);
}

std::vector<unsigned char> eGrassScatter::makeRecord(unsigned long long key) const
{
    // An empty result means that no record can be made, and writeRecord reports it as a failure.
    // Only the RGBX8 layout is accepted because the pixels are copied raw at four bytes each.
    eBitmap* b = colorTexture ? colorTexture->getBitmap() : nullptr;
    if (!b || b->getFormat() != eBitmap::RGBX8 || !b->getImage())
        return {};
    const int w = b->getWidth(), h = b->getHeight();
    const size_t pixels = size_t(w) * size_t(h) * 4;
    int groups = 0;
    for (const eGrassScatterClass& c : classes)
        groups += c.group ? 1 : 0;
    // The size must match the puts below exactly, as nothing checks them. The head is 4 + 8 + 4 +
    // 4 * 4 = 32 bytes, a placement 4 + 40 + 16 = 60 and a group 4 + 36 = 40. A 128x128 bitmap
    // with 5500 plants in 3 groups takes 32 + 65536 + 330000 + 4 + 120 + 8 = 395700 bytes.
    std::vector<unsigned char> out(kRecordHead + pixels + placements.size() * kPlacementSize + 4 +
                                   size_t(groups) * kGroupBoundSize + kRecordTail);
    unsigned char* p = out.data();
    std::memcpy(p, kRecordMagic, 4);
    p += 4;
    put(p, uint64_t(key));
    // The seed as the run left it, not the starting one, so that a replay hands the generator on
    // in the same state.
    put(p, uint32_t(eRnd::randomSeed));
    put(p, int32_t(w));
    put(p, int32_t(h));
    put(p, int32_t(placedGrasses));
    put(p, int32_t(placements.size()));
    std::memcpy(p, b->getImage(), pixels);
    p += pixels;
    for (const Placement& q : placements)
    {
        put(p, int32_t(q.cls));
        for (float v : {q.x.x, q.x.y, q.x.z, q.y.x, q.y.y, q.y.z, q.at.x, q.at.y, q.at.z, q.scale})
            put(p, v);
        // What the group stored for it (see runScatter).
        eMiniMatrix m;
        // Built again from the stored axes in the way runScatter built it, then written field by
        // field so that no padding gets into the file.
        m.fromMatrix4(buildMatrix(q.x, q.y, ePoint3(0.0f, 0.0f, 1.0f), q.scale, q.at));
        for (int8_t v : m.rot)
            put(p, v);
        put(p, m.spare);
        for (int16_t v : m.pos)
            put(p, v);
    }
    put(p, int32_t(groups));
    for (int i = 0; i < classes.count; ++i)
        if (const eMultiTransform* g = classes[i].group)
        {
            // Taken after finishGroups has processed the groups, which is why doWork writes the
            // record last.
            const eMultiTransform::KeptBound k = g->currentBound();
            put(p, int32_t(i));
            for (float v : {k.children.centre.x, k.children.centre.y, k.children.centre.z, k.children.radius,
                            k.bound.centre.x, k.bound.centre.y, k.bound.centre.z, k.bound.radius, k.cullRadius})
                put(p, v);
        }
    // Has to come last, since it covers all the bytes before it.
    put(p, uint64_t(recordChecksum(out.data(), out.size() - kRecordTail)));
    return out;
}

// Rebuilds a run from its record without any ground query. The first half only reads and checks
// into local variables, so a false result leaves the gadget unchanged and doWork can scatter as
// usual. The second half repeats the visible steps of a run with the stored texture and instances.
bool eGrassScatter::replayRecord(const unsigned char* data, size_t size, unsigned long long key)
{
    // Every part is checked before anything changes.
    if (!data || size < kRecordHead + kRecordTail || std::memcmp(data, kRecordMagic, 4) != 0 ||
        grassClassIndex < 0 || grassClassIndex >= classes.count)
        return false;
    const unsigned char* p = data + 4;
    const uint64_t storedKey = take<uint64_t>(p);
    const uint32_t seed = take<uint32_t>(p);
    const int w = take<int32_t>(p), h = take<int32_t>(p), grasses = take<int32_t>(p), total = take<int32_t>(p);
    const ePoint3 A(frameA.x, frameA.y, frameA.z), B(frameB.x, frameB.y, frameB.z);
    const float texel = classes[grassClassIndex].radius;
    // The bitmap's sides must be those this rectangle would give, and the plant counts must fit
    // what is asked for. That also bounds the numbers before they are multiplied into sizes below.
    if (storedKey != key || w != textureSide(std::sqrt(A.norm()), texel) ||
        h != textureSide(std::sqrt(B.norm()), texel) || grasses < 0 || grasses > numGrasses || total < grasses ||
        total - grasses > numFlowers)
        return false;
    const size_t pixels = size_t(w) * size_t(h) * 4;
    const size_t placed = kRecordHead + pixels + size_t(total) * kPlacementSize;
    // First makes sure that the group count lies within the data; once it is read, the size must
    // fit to the byte.
    if (size < placed + 4 + kRecordTail)
        return false;
    int32_t groups;
    std::memcpy(&groups, data + placed, sizeof groups);
    if (groups < 0 || groups > classes.count ||
        size != placed + 4 + size_t(groups) * kGroupBoundSize + kRecordTail)
        return false;
    uint64_t sum;
    std::memcpy(&sum, data + size - kRecordTail, sizeof sum);
    // Compared before the placements are parsed, so the loops below work on contents known to be
    // as written.
    if (sum != recordChecksum(data, size - kRecordTail))
        return false;
    const unsigned char* image = data + kRecordHead;
    std::vector<Placement> got(static_cast<size_t>(total));
    p = image + pixels;
    for (int i = 0; i < total; ++i)
    {
        Placement& q = got[size_t(i)];
        q.cls = take<int32_t>(p);
        float v[10];
        for (float& f : v)
        {
            f = take<float>(p);
            // One infinite or NaN number makes the whole record unusable.
            if (!std::isfinite(f))
                return false;
        }
        q.x = ePoint3(v[0], v[1], v[2]);
        q.y = ePoint3(v[3], v[4], v[5]);
        q.at = ePoint3(v[6], v[7], v[8]);
        q.scale = v[9];
        p += kPlacementSize - kInstanceAt; // the instance record, read where it is stored below
        // Grass placements come first and flowers after them: with 10 grasses, entry 9 must be of
        // the grass class and entry 10 must not. The second pass below relies on this split.
        if (q.cls < 0 || q.cls >= classes.count || (q.cls == grassClassIndex) != (i < grasses))
            return false;
    }
    p += 4; // the group count, read above
    std::vector<std::pair<int, eMultiTransform::KeptBound>> bounds(static_cast<size_t>(groups));
    for (auto& [cls, k] : bounds)
    {
        cls = take<int32_t>(p);
        if (cls < 0 || cls >= classes.count)
            return false;
        float v[9];
        for (float& f : v)
            f = take<float>(p);
        k.children = eSphere(ePoint3(v[0], v[1], v[2]), v[3]);
        k.bound = eSphere(ePoint3(v[4], v[5], v[6]), v[7]);
        k.cullRadius = v[8];
    }

    char text[32];
    std::snprintf(text, sizeof text, "bitmap %3ix%-3i", w, h);
    dprintf("%s", text);
    eRef<eBitmap> bitmap = new eBitmap(w, h, eBitmap::RGBX8);
    std::memcpy(bitmap->getImage(), image, pixels);
    // Set before the groups are made, as in a real run, because their materials take this texture.
    colorTexture = new eTexture(bitmap);
    colorTexture->setWrapU(eTexture::CLAMP);
    colorTexture->setWrapV(eTexture::CLAMP);
    dprintf("   - scatter at (%6i,%6i,%6i,%i) / [%6i,%6i,%6i,%i]x[%6i,%6i,%6i,%i]: ", int(frameO.x), int(frameO.y),
            int(frameO.z), int(frameO.w), int(frameA.x), int(frameA.y), int(frameA.z), int(frameA.w), int(frameB.x),
            int(frameB.y), int(frameB.z), int(frameB.w));
    // Grass first and flowers second, so the groups are attached in the same order as in
    // runScatter. The room asked for is the wanted number of plants, not the number in the record.
    for (int pass = 0; pass < 2; ++pass)
    {
        const bool grass = pass == 0;
        const int count = grass ? numGrasses : numFlowers;
        dprintf("%s: ", grass ? "<grass>" : "<flowers>");
        percentText(text, sizeof text, 0);
        dprintf("%s", text);
        createMultiTransforms(grass, count);
        pickCounter = 0;
        int printed = 0, placed = 0;
        for (int i = grass ? 0 : grasses; i < (grass ? grasses : total); ++i)
        {
            const Placement& q = got[size_t(i)];
            eGrassScatterClass& c = classes[q.cls];
            if (c.group)
            {
                // Found by index instead of through p, which has already passed the placements.
                // The stored bytes are handed over unchanged, so the instance is not rounded a
                // second time. i runs on across both passes, while c.count gives the place within
                // the group.
                const unsigned char* at = image + pixels + size_t(i) * kPlacementSize + kInstanceAt;
                eMiniMatrix m;
                for (int8_t& r : m.rot)
                    r = take<int8_t>(at);
                m.spare = take<int8_t>(at);
                for (int16_t& t : m.pos)
                    t = take<int16_t>(at);
                c.group->setInstance(c.count, m);
            }
            ++c.count;
            showProgress(++placed, count, printed);
        }
        dprintf("  ");
    }
    // Taken by each group's bound only while it still holds these.
    for (const auto& [cls, k] : bounds)
        if (eMultiTransform* g = classes[cls].group)
            g->offerKeptBound(k);
    placements = std::move(got);
    placedGrasses = grasses;
    // Leaves the generator where the recorded run left it, so whatever draws next gets the same
    // numbers either way.
    eRnd::randomSeed = seed;
    return true;
}

// Runs the steps in the order they depend on one another: frame, seed, classes, meshes,
// environment, then the key made from all of these. With a usable record the ground is not
// queried; otherwise the texture comes before the grass and the grass before the flowers.
void eGrassScatter::doWork()
{
    Actor* a = getActor();
    dprintf("%-30s: ", a ? a->getName().c_str() : "");
    const eQuat R = a ? a->worldSRP.rotation : eQuat(0.0f, 0.0f, 0.0f, 1.0f);
    const ePoint3 P = a ? a->worldSRP.position : ePoint3(0.0f, 0.0f, 0.0f);
    // The rectangle is centred on the actor and turns with it, its second side running towards
    // negative y. For an unturned actor at the origin with width 200 and length 100, A is (200, 0,
    // 0), B is (0, -100, 0) and O is (-100, 50, 0).
    const ePoint3 A = R * ePoint3(width, 0.0f, 0.0f), B = R * ePoint3(0.0f, -length, 0.0f);
    const ePoint3 O = P - A * 0.5f - B * 0.5f;
    setFrame(ePoint4(O.x, O.y, O.z, 1.0f), ePoint4(A.x, A.y, A.z, 0.0f), ePoint4(B.x, B.y, B.z, 0.0f));
    const ePoint3 corners[4] = {O, O + A, O + B, O + A + B};
    // All four corners are needed, since after a rotation any of them can be the outermost. The
    // box serves only to lay out the spacing grid.
    ePoint2 min(corners[0].x, corners[0].y), max = min;
    for (const ePoint3& c : corners)
    {
        min.x = std::min(min.x, c.x);
        min.y = std::min(min.y, c.y);
        max.x = std::max(max.x, c.x);
        max.y = std::max(max.y, c.y);
    }
    // A fixed seed gives the same plants each time for the same inputs, which is what makes a
    // stored record a valid substitute. It has to be set before the first draw.
    eRnd::randomSeed = 77;
    loadClasses();
    findMeshes();
    eNode* env = findGlobalEnvIfPresentOrGetScene();
    envGroup = env && env->instanceOf(&eGroup::_TypeInfo) ? static_cast<eGroup*>(env) : nullptr;
    placements.clear();
    placedGrasses = 0;
    fromRecord = false;
    const unsigned long long key = recordKey();
    createALBox(envGroup);
    // A run that writes records scatters afresh, so a record always holds
    // what the code that wrote the disc places.
    if (key && !_WriteRecords)
    {
        const eString path = recordPath(key);
        if (eFS::fileExists(path.c_str()))
        {
            unsigned int size = 0;
            void* data = eFS::loadFile(path.c_str(), size, 0);
            // replayRecord copies what it keeps, so the buffer can be freed straight after. A
            // refused record costs only a warning and the time of a normal scatter.
            fromRecord = replayRecord(static_cast<const unsigned char*>(data), size, key);
            eFS::freeBuffer(data);
            if (!fromRecord)
                warningf("%s: not a whole record of this level's plants; they are scattered again.\n", path.c_str());
        }
    }
    if (fromRecord)
    {
        finishGroups();
        destroyALBox();
        return;
    }
    prepareGroundQueries();
    // One texel covers about one radius of the grass. The class exists, because loadClasses raises
    // an error without one. The ground tables are already in place, so these samples use the quick
    // query.
    createTexture(classes[grassClassIndex].radius, envGroup, 0.0f);
    dprintf("   - scatter at (%6i,%6i,%6i,%i) / [%6i,%6i,%6i,%i]x[%6i,%6i,%6i,%i]: ", int(frameO.x), int(frameO.y),
            int(frameO.z), int(frameO.w), int(frameA.x), int(frameA.y), int(frameA.z), int(frameA.w), int(frameB.x),
            int(frameB.y), int(frameB.z), int(frameB.w));
    runScatter(true, numGrasses, min, max);
    // Marks where grass ends and flowers begin in placements; makeRecord stores it as the split.
    placedGrasses = int(placements.size());
    runScatter(false, numFlowers, min, max);
    finishGroups();
    endGroundQueries();
    destroyALBox();
    if (key && _WriteRecords)
        writeRecord(key);
}

// Cuts each group from the room it was given to the instances it received, then processes it. The
// order matters: processing first would take in the unused places. Both a fresh run and a replay
// end with this.
void eGrassScatter::finishGroups()
{
    for (eGrassScatterClass& c : classes)
        if (c.group)
        {
            c.group->setMatrixCount(c.count);
            c.group->preProcess();
        }
}

void eGrassScatter::writeRecord(unsigned long long key) const
{
    const std::vector<unsigned char> record = makeRecord(key);
    const eString path = recordPath(key);
    // The record's path within the disc becomes a path on the host, and the folder before its last
    // slash is created if needed.
    const std::string host = std::string(discGetRoot()) + "/" + eFSRaw::discPath(path.c_str()).c_str();
    eFS::makePath(eString(host.substr(0, host.rfind('/')).c_str()));
    // Written only as a plain file of the disc: a link there is not
    // followed out of it.
    const int fd = osOpenPlainFile(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW);
    // A failed open leaves fd negative and out null, so one test covers both calls.
    FILE* out = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!out)
        errorf("%s: cannot write the plants' record (%s).", host.c_str(), osPlainFileError(errno));
    const bool written = !record.empty() && std::fwrite(record.data(), 1, record.size(), out) == record.size();
    // fclose is evaluated first, so the file is closed even after a failed write. Its result
    // counts too, because buffered data may fail to reach the disk only then.
    if (std::fclose(out) != 0 || !written)
        errorf("%s: cannot write the plants' record.", host.c_str());
    dprintf("record '%s' written\n", path.c_str());
}
