// eGeoSet: the vertices and triangles of a triangle mesh, a counted bundle of
// geometry arrays that several meshes may share; eModifier, a counted object
// that changes a geo set's vertices before each draw (skinning, morphing);
// eTriAction, a visitor of a geo set's triangles.
//
// Triangles are a list (three vertices each) or strips (the strip-length
// array gives each strip's vertex count), over the vertices in order or
// through the 16-bit index array.
//
// Packed vertex data. Geo sets exported for the graphics processor may carry
// a copy of their vertices in one of three compact layouts (vertexData):
//   format 1, 18 bytes: position 3 x s16 (positionFracBits fraction bits),
//     normal 3 x s8 (6 bits), one pad byte, texture coordinates 2 x s16
//     (10 bits), colour r, g, b, a bytes;
//   format 2, 18 bytes: as format 1 with a second pair of texture
//     coordinates (2 x s16, 10 bits) in place of the colour;
//   format 3, 8 bytes: texture coordinates 2 x s16 (10 bits), colour bytes;
//     skinData then holds 20 bytes a vertex of skinning input (bind-pose
//     position and normal as 6 x s16, three weights, a pad byte, three bone
//     indices and a run length).
// On the console these 16-bit values sit big-endian in memory for the
// graphics processor to fetch. Here they are kept in the host's byte order
// (archives hold them little-endian, so loading copies them as they stand on
// this machine), and the vertex arrays are declared to the host graphics layer
// as host-order arrays. Every reader of these buffers (drawing, skinning, the
// intersection tracers through dequantizeS16ToFloat) reads host values. Files
// are unchanged.
#pragma once

#include "engine/core/Box.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/scene/GeoArray.h"

#include <cstdint>

class eMaterial;
class eDrawContext;
class eSRP;
class eTriMesh;
class eModifier;
class eTriAction;

// A compiled tri-set (the rendering subsystem's display lists); 0 for none.
typedef intptr_t eTriSetHandle;

class eGeoSet : public eRefCounter
{
public:
    static eTypeInfo _TypeInfo;
    static eObject* newObject();
    static const eTypeInfo* getClassType() { return &_TypeInfo; }
    const eTypeInfo* getType() const override;

    enum : unsigned int
    {
        HAS_POINTS = 0x0001,
        HAS_NORMALS = 0x0002,
        HAS_TEXCOORDS = 0x0004,
        HAS_COLORS = 0x0008,
        WANTS_AB_TREE = 0x0010,
        DOUBLE_BUFFERING = 0x0100,
        MULTI_SHADER = 0x1000,
        COLOR_CLIP_FIX = 0x2000,
        KEEP_INDEXED = 0x4000
    };

    enum
    {
        MAX_TEX_COORD_ARRAYS = 4,
        SKIN_INPUT_STRIDE = 20,
        // Packed vertex strides of the three layouts.
        PACKED_STRIDE_1 = 18,
        PACKED_STRIDE_2 = 18,
        PACKED_STRIDE_3 = 8,
        // Primitive types.
        PRIM_TRIANGLES = 1,
        PRIM_STRIPS = 2,
        PRIM_INDEXED_TRIANGLES = 17,
        PRIM_INDEXED_STRIPS = 18
    };

    static int _InstanceCount;

    eGeoSet();
    eGeoSet(eGeoSet& source, eCloner& cloner);
    ~eGeoSet() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    // The box around all points (the first point sets it).
    virtual eBox3 computeModelBoxBound();

    // --- Fields -------------------------------------------------------------
    int getNumVerts() const { return numVerts; }
    int getNumTexCoordArrays() const { return numTexCoordArrays; }
    eIndexArray* getIndexArray() const { return indexArray; }
    eIndexArray* getStripLength() const { return stripLength; }
    eTexCoordArray* getTexCoordArray(int i) const { return texCoordArray[i]; }
    eColorArray* getColorArray() const { return colorArray; }
    e3fXArray* getPointArray() const { return pointArray; }
    e3fXArray* getNormalArray() const { return normalArray; }
    eGeoArray<ePoint3>* getTangentArray() const { return tangentArray; }
    eGeoArray<ePoint3>* getBinormalArray() const { return binormalArray; }
    e3fXArray* getBindPosePointArray() const { return bindPosePointArray; }
    e3fXArray* getBindPoseNormalArray() const { return bindPoseNormalArray; }
    eGeoArray<ePhyVertex>* getAssignArray() const { return assignArray; }
    eGeoArray<eABB>* getABArray() const { return abArray; }
    eTriSetHandle getListID() const { return listID; }
    unsigned int getFlags() const { return flags; }

    void setIndexArray(eIndexArray* a) { indexArray = a; }
    void setStripLength(eIndexArray* a) { stripLength = a; }
    void setPointArray(e3fXArray* a) { pointArray = a; }
    void setTangentArray(eGeoArray<ePoint3>* a) { tangentArray = a; }
    void setBinormalArray(eGeoArray<ePoint3>* a) { binormalArray = a; }
    void setTexCoordArray(int i, eTexCoordArray* a) { texCoordArray[i] = a; }
    void setAssignArray(eGeoArray<ePhyVertex>* a) { assignArray = a; }
    void setBindPosePointArray(e3fXArray* a) { bindPosePointArray = a; }
    void setBindPoseNormalArray(e3fXArray* a) { bindPoseNormalArray = a; }
    // These two keep their flag bit (0x2, 0x8) in step with the array.
    void setNormalArray(e3fXArray* a);
    void setColorArray(eColorArray* a);
    // Sets flag 0x10 for a tree, clears it for none.
    void setABArray(eGeoArray<eABB>* tree);
    // Releases the sets from n up; raising the count creates nothing.
    void setNumTexCoordArrays(int n);
    void setDoubleBuffering(bool on) { setFlag(DOUBLE_BUFFERING, on); }
    void enableMultiShader() { flags |= MULTI_SHADER; }
    void enableColorClipBugFix() { flags |= COLOR_CLIP_FIX; }
    void setTexGenMode(int set, int mode) { texGenMode[set] = mode; }
    int getTexGenMode(int set) const { return texGenMode[set]; }

    // --- Counts ---------------------------------------------------------------
    // 1 list, 2 strips, +16 when indexed.
    int primType() const { return 1 + (stripLength ? 1 : 0) + (indexArray ? 16 : 0); }
    bool isIndexed() const { return indexArray != nullptr; }
    // The index count, or numVerts without indices: the vertex numbers the
    // triangles run over.
    int numVertexNumbers() const { return indexArray ? indexArray->count : numVerts; }
    int computeNumTris() const;
    // Bytes of the geometry arrays.
    int computeSize() const;
    void getBound(eBox3& box) const;
    void updateBonesCount();

    // --- Triangle walk (drawing side) ------------------------------------------
    // Calls the action once per triangle with its three vertex indices.
    void processTriAction(eTriAction* action);
    // Draws the compiled lists with texture-coordinate set texSet's
    // generation mode (only when there are vertices).
    void draw(eDrawContext* dc, int texSet);
    // Compiles the display lists once (nothing when already compiled).
    void compileDList(eTriMesh* mesh, eModifier* modifier);
    void deleteDList();

    // --- Strips -----------------------------------------------------------------
    void stripify(eMaterial* material);
    void destripify();
    void flip();

    // --- Editing ------------------------------------------------------------------
    void beginEdit(unsigned int editFlags);
    void endEdit();
    void setVertexCount(int n);
    void setTriangleCount(int n);
    void deindex();
    void resetXform(const eSRP& srp);
    bool orthonormalizeTangentsAndBinormals();
    void add(eGeoSet* other);

    // --- Collision ------------------------------------------------------------------
    // Builds the triangle box tree (none below two triangles).
    void buildAB();

    // --- Packed vertex data -----------------------------------------------------------
    unsigned char getVertexDataFormat() const { return vertexDataFormat; }
    unsigned char getVertexDataStride() const { return vertexDataStride; }
    unsigned char getPositionFracBits() const { return positionFracBits; }
    unsigned char* getVertexData() const { return vertexData; }
    unsigned char* getSkinData() const { return skinData; }
    // Replaces the packed data with a copy of the given bytes (null frees it).
    void setPackedVertexData(unsigned char format, unsigned char stride, unsigned char fracBits,
                             const void* data, const void* skin);
    void freeAllVertexDatasAOS();

    // --- State, in the record's order ------------------------------------------------
    unsigned int flags;
    int numVerts;
    int numTexCoordArrays;
    eRef<eIndexArray> stripLength;
    eRef<eIndexArray> indexArray;
    eRef<eGeoArray<ePoint3>> tangentArray;
    eRef<eGeoArray<ePoint3>> binormalArray;
    eRef<e3fXArray> pointArray;
    eRef<e3fXArray> normalArray;
    eRef<eTexCoordArray> texCoordArray[MAX_TEX_COORD_ARRAYS];
    eRef<eColorArray> colorArray;
    int texGenMode[MAX_TEX_COORD_ARRAYS];
    eTriSetHandle listID;
    unsigned char vertexDataFormat;
    unsigned char vertexDataStride;
    unsigned char positionFracBits;
    unsigned char* vertexData;
    unsigned char* skinData;
    eRef<eGeoArray<ePhyVertex>> assignArray;
    eRef<e3fXArray> bindPosePointArray;
    eRef<e3fXArray> bindPoseNormalArray;
    unsigned short bonesCount[3];
    eRef<eGeoArray<eABB>> abArray;

private:
    void setFlag(unsigned int bit, bool on)
    {
        if (on)
            flags |= bit;
        else
            flags &= ~bit;
    }
    void serializeAssign(eArchive& ar);
    void loadPackedData(eArchive& ar);
    void validateLoaded(eArchive& ar);
};

extern unsigned int eGeoSet_ClassID;

// Counted vertex modifier of a mesh. Only derived classes exist.
class eModifier : public eRefCounter
{
public:
    static eTypeInfo _TypeInfo;
    static eObject* newObject();
    static const eTypeInfo* getClassType() { return &_TypeInfo; }
    const eTypeInfo* getType() const override;

    eModifier() = default;
    eModifier(eModifier& source, eCloner& cloner) : eRefCounter(source, cloner) {}

    // Computes this frame's vertices into the geo set.
    virtual void evalState(eGeoSet* g) = 0;
    // Rearranges the modifier's own per-vertex data as the geo set is
    // de-indexed with these indices.
    virtual void deindex(const eIndexArray* indices);
    // True when several meshes may share one geo set under this modifier.
    virtual bool canReuseGeoSet();
    virtual void preGeoSetCompile(eGeoSet* g);
    virtual void postGeoSetCompile(eGeoSet* g);
    virtual void postDraw(eGeoSet* g);

    // Runs the modifier before a draw.
    void updateGeometry(eGeoSet* g, eDrawContext* dc);
};

extern unsigned int eModifier_ClassID;

// A visitor of triangles.
class eTriAction
{
public:
    virtual ~eTriAction() = default;
    virtual void process(eGeoSet* g, int i0, int i1, int i2) = 0;
    virtual void process(eGeoSet* g, const ePoint3& p0, const ePoint3& p1, const ePoint3& p2);
};

// Fixed-point values of the packed layouts back to floats: value x 1/2^bits.
float dequantizeS16ToFloat(short value, unsigned bits);
float dequantizeS8ToFloat(signed char value, unsigned bits);
// Nearest integer, halves away from zero.
int iroundf(float x);
