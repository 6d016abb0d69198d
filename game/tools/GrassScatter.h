// eGrassScatter: a one-shot gadget that plants grass and flowers over the
// terrain when a level loads. The artist paints where plants grow into a
// colour-coded plant map, one of the terrain material's textures; a legend
// bitmap ("objects\px_scatter.tga", one 10 x 10 square per plant kind) and a
// class file ("objects/px_scatter.TXT": name, spacing radius, elasticity)
// name the kinds. Inside a rectangle centred on the actor the gadget drops
// candidates at random (the engine generator seeded with 77, so every run
// places the same plants), keeps those on flat enough ground whose map colour
// names a kind, spaces them by radius, and leaves one instancing group
// (eMultiTransform) per kind. The ground's shading is sampled into a small
// colour texture that the plants get as a second texture through generated
// coordinates. Everything happens as the gadget begins.
//
// The legend, the class file and the terrain textures are outside data:
// every problem with them is a fatal error naming the file.
//
// A run's result (the colour texture, every plant placed and the random
// generator's state after it) can be kept in a record on the disc, named by
// a key of everything the run reads: the gadget's settings and frame, the
// classes, the terrain's geometry, frames, shading and maps. A later run
// whose key finds a whole record takes the result from it instead of
// scattering; a changed level has another key, and a missing, short or
// damaged record is ignored, so such a level scatters as it loads. The disc
// build writes the records ("-scatterrecords").
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/render/Bitmap.h"

#include <memory>
#include <vector>

class eALBox;
class eBitmap;
class eGroup;
class eMaterial;
class eMsg;
class eMatrix4;
class eMultiTransform;
class eNode;
class eTextFileReader;
class eTexture;
class eTriangleBins;
class eTriMesh;

// One plant kind: a line of the class file with its legend colour.
struct eGrassScatterClass
{
    float radius = 0.0f; // spacing at scale 1
    eString name;
    eColor4ub color{0, 0, 0, 0};
    float hue = 0.0f, saturation = 0.0f, value = 0.0f; // hue in degrees
    int count = 0; // instances placed
    float elasticity = 0.0f;
    eMultiTransform* group = nullptr; // held by the scene once made
    bool isGrass = false;

    static bool lessByHue(const eGrassScatterClass& a, const eGrassScatterClass& b) { return a.hue < b.hue; }
};

// One placed instance, as the spacing test sees it.
class eGrassScatterObject : public eRefCounter
{
public:
    float radius = 0.0f;
    ePoint3 position{0.0f, 0.0f, 0.0f};
};

class eGrassScatter : public Gadget
{
    E_TYPE(eGrassScatter)
    E_HANDLER(eGrassScatter)
public:
    enum
    {
        GRID = 100, // spacing cells per side
        MAX_LINE = 1024, // characters of a class-file line
        GRASS_GIVE_UP = 1000, // consecutive failures ending a pass
        FLOWERS_GIVE_UP = 10000,
        MAX_TEXTURE = 128
    };
    // Terrain kinds, by the shader of the terrain material.
    enum TerrainKind
    {
        KIND_GRASS1 = 0,
        KIND_TERRAIN3 = 1,
        KIND_LIGHTMAP2 = 2
    };

    static const char* const LegendName; // "objects\px_scatter.tga"
    static const char* const ClassFileName; // "objects/px_scatter.TXT"

    eGrassScatter();
    ~eGrassScatter() override;

    void begin(Actor* actor, State* state) override;

    // --- Operations a derived gadget may replace ---
    virtual bool isColorMapVisible() { return true; }
    virtual void doWork();
    virtual eRef<eBitmap> sampleToBitmap(float texelSize);
    virtual eColor4ub computeAverageOfSuperSampledColor(const unsigned int sums[3], int n);
    virtual eColor4ub generateTextureSample(float factor, eColor4ub base, ePoint4& vertexColour);

    // --- Steps ---
    // Reads the legend and the class file from the disc.
    void loadClasses();
    // The same from a legend already loaded and a reader over the class
    // file; legendName is named in the messages.
    void loadClasses(eBitmap* legend, const char* legendName, eTextFileReader& reader);
    void findMeshes();
    void createALBox(eGroup* group);
    void destroyALBox();
    void createTexture(float texelSize, eGroup* group, float unused);
    void fillBlackBordersByAverageColor(eBitmap* bitmap);
    void runScatter(bool grass, int count, const ePoint2& min, const ePoint2& max);
    void createMultiTransforms(bool grass, int count);
    void attachTexGenedUVChannelToMesh(eTriMesh* mesh, const eString& name);
    // The class for a candidate (moved onto the ground), its scale and the
    // ground's tint; null for none. In colour-only mode any ground answers
    // with a non-null marker.
    const eGrassScatterClass* findGroundPt(ePoint3& pt, float& scale, eColor4ub& tint,
                                           const eArray<eTriMesh*>& meshes, bool grass, bool colourOnly);
    ePoint3 findSimpleGroundPt(const ePoint3& pt, const eArray<eTriMesh*>& meshes);
    const eGrassScatterClass* pickClassByColor(ePoint3 hsv, eColor4ub color, const ePoint3& pt, bool grass);
    static eMatrix4 buildMatrix(const ePoint3& X, const ePoint3& Y, const ePoint3& Z, float scale,
                                const ePoint3& P);
    void freeObjects();
    // Every ground query between these two is vertical and the terrain
    // stays still meanwhile: its triangles are binned, its frames and maps
    // read once.
    void prepareGroundQueries();
    void endGroundQueries();
    // The key of the run's inputs, once the classes and the terrain are
    // read; 0 when the run cannot be kept (a derived gadget, no plant
    // groups, a map not read in place).
    unsigned long long recordKey();
    // The record of the run just made under that key.
    std::vector<unsigned char> makeRecord(unsigned long long key) const;
    // Takes the run's result from a record; false, and nothing changed,
    // when the record is not a whole one of that key for these classes.
    bool replayRecord(const unsigned char* data, size_t size, unsigned long long key);
    // The checksum a record ends with, of its first n bytes.
    static unsigned long long recordChecksum(const unsigned char* data, size_t n);
    // Writes the record of the run just made to the disc's folder.
    void writeRecord(unsigned long long key) const;
    // Sizes the plant groups to what was placed and readies them to draw.
    void finishGroups();
    // Where the record of a key lies on the disc.
    static eString recordPath(unsigned long long key);
    // Set by "-scatterrecords": every run that scatters writes its record.
    static bool _WriteRecords;
    // Takes the command line's "-scatterrecords".
    static bool takeRecordsOption(eMsg* msg);
    // Sets the scatter frame (origin, first and second axis).
    void setFrame(const ePoint4& origin, const ePoint4& a, const ePoint4& b)
    {
        frameO = origin;
        frameA = a;
        frameB = b;
    }

    // --- State ---
    struct Cell
    {
        eArray<eGrassScatterObject*> items;
    };
    struct Grid
    {
        Cell cells[GRID * GRID];
        float minX = 0.0f, minY = 0.0f, sizeX = 1.0f, sizeY = 1.0f;
        int index(float c, float min, float size) const;
    };

    Grid* grid = nullptr; // during a pass
    eArray<eGrassScatterObject*> objects; // placed in the current pass
    eArray<eGrassScatterClass> classes; // by hue
    int pickCounter = 0;
    // Ground queries run so far (full and simple), for the figures.
    long long groundQueries = 0;
    // The run took its result from a record.
    bool fromRecord = false;
    // Every plant placed, in order, kept for the record.
    struct Placement
    {
        int cls = 0;
        ePoint3 x{0.0f, 0.0f, 0.0f}, y{0.0f, 0.0f, 0.0f}, at{0.0f, 0.0f, 0.0f};
        float scale = 0.0f;
    };
    std::vector<Placement> placements;
    int placedGrasses = 0;
    int grassClassIndex = -1;
    float degradationStart = 0.0f, degradationRange = 0.0f;
    float minShadow = 0.6f;
    eArray<eTriMesh*> meshes; // the terrain
    eArray<eRef<eMaterial>> materials; // readable copies, one per mesh
    eArray<int> kinds; // one per mesh
    // The shader values the ground's tint reads, one per mesh, read once
    // from the materials.
    struct GroundShading
    {
        float minLightmap = 0.0f, maxLightmap = 0.0f; // doubled
        unsigned char shadow[3] = {0, 0, 0};
    };
    eArray<GroundShading> shadings;
    // The terrain's triangles binned for the ground queries of one run, one
    // per mesh; empty outside prepareGroundQueries and endGroundQueries.
    std::vector<std::unique_ptr<eTriangleBins>> groundBins;
    // What every ground query of a run reads of a mesh, one per mesh beside
    // the bins.
    struct GroundFrame;
    std::vector<GroundFrame> groundFrames;
    // The highest ground under a point as the binned trace finds it, read
    // straight from the bins; false when the run's frames cannot answer (the
    // trace answers then).
    struct GroundHit
    {
        int surface = -1; // -1: no ground
        int tri = -1;
        int held = -1; // the mesh of the ground, by its place in the list
        int v[3] = {-1, -1, -1}; // the ground triangle's vertices, where known
        ePoint3 world{0.0f, 0.0f, 0.0f}, local{0.0f, 0.0f, 0.0f};
    };
    bool groundUnder(const ePoint3& pt, const eArray<eTriMesh*>& list, GroundHit& out) const;
    eRef<Actor> boxOwner;
    eRef<eALBox> box;
    float width = 10000.0f, length = 10000.0f, height = 1000.0f;
    bool useOnlyScatter = false;
    int numGrasses = 5000, numFlowers = 500;
    // Which grass line of the class file is taken, counting from 1: the
    // first unless changed.
    int grassSelector = 1;
    eRef<eTexture> colorTexture;
    ePoint4 frameO{0.0f, 0.0f, 0.0f, 1.0f}, frameA{0.0f, 0.0f, 0.0f, 0.0f}, frameB{0.0f, 0.0f, 0.0f, 0.0f};
    // The environment group the plants hang under (set by doWork).
    eGroup* envGroup = nullptr;
};

extern unsigned int eGrassScatter_ClassID;
