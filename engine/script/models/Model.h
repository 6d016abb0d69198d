// eModel: the shared, flattened form of one character model, built once from
// the actor archive of its name. The transforms of the loaded tree become an
// indexed array of controllers ("xforms", parents before children), the
// triangle meshes become entries that share their geo sets and materials,
// and the animation tracks are shared. No node of the archive survives in the
// model: any number of actors draw it through their model caches, each with
// its own animation clock.
//
// Visibility bits say which meshes a cache shows (and so which xforms it
// evaluates): 0x0001 the default, 0x0002 << i the script's model node
// reference i, 0x2000 the low and 0x4000 the high level of detail, 0x8000 the
// shadow mesh.
//
// eSkinModelMod: the skinning modifier of a model's skinned mesh. Its bones
// are xform indices; each evaluation reads the matrices that the drawing
// actor's model cache has just built, which already hold the view and the
// actor's placement, so its palette maps bind-pose vertices to the view.
#pragma once

#include "engine/anim/Ctrl.h"
#include "engine/core/Array.h"
#include "engine/core/Matrix.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/scene/PhyTriMesh.h"

#include <iosfwd>

class Actor;
class Script;
class eGeoSet;
class eMaterial;
class eNode;
class eTrack;
class eTransform;
class eTriMesh;
struct eTypeInfo;

class eSkinModelMod : public ePhyTriMesh
{
    E_TYPE(eSkinModelMod)
public:
    struct XformBone
    {
        int xformIndex;
        eMatrix4 offset;
    };

    eSkinModelMod() = default;
    ~eSkinModelMod() override;

    // Palette entry i = the active cache's matrix of bone i's xform x its
    // offset; then the vertices are skinned.
    void evalState(eGeoSet* g) override;

    eArray<XformBone> xformBones;
    // The palette of the last evaluation; shared by every model skin.
    static eMatrix4 bonesTM[MAX_BONES];
};

struct eModelXform
{
    eRef<eCtrl<eSRP>> ctrl;
    eRef<eCtrl<float>> alphaCtrl; // null: opaque
    unsigned short visBits;
    unsigned char parent; // 0 for the root itself
    unsigned char opSlot; // 0xFF: none
    bool billboard;
    bool independentTime;
};

struct eModelMesh
{
    eRef<eGeoSet> geoSet;
    eRef<eMaterial> material;
    eRef<eCtrl<float>> alphaCtrl;
    eRef<eSkinModelMod> skin; // null for a rigid mesh
    unsigned short visBits;
    unsigned char xformIndex; // the carrying xform of a rigid mesh; 0 for a skinned one
};

// What the shadow volumes keep of a model's shadow mesh, built once by the
// first caster that needs it and freed with the model.
struct eModelShadowData
{
    virtual ~eModelShadowData() = default;
};

class eModel : public eRefCounter
{
    E_TYPE(eModel)
public:
    enum
    {
        MAX_TRANSFORMS = 512,        // transforms of a loaded tree, before pruning
        MAX_XFORMS = 256,            // retained xforms: their indices are bytes
        MAX_MODEL_NODE_REFS = 12,
        NUM_VIRTUAL_XFORM_SLOTS = 20
    };
    enum : unsigned short
    {
        VIS_DEFAULT = 0x0001,
        VIS_LOW = 0x2000,
        VIS_HIGH = 0x4000,
        VIS_SHADOW = 0x8000
    };

    eModel();
    ~eModel() override;

    // What the model loader needs of the tools above it: the text dump of
    // the requesting actor's tree, written before a missing mesh stops the
    // program. Unset, the tree's own short dump is written.
    struct Hooks
    {
        void (*dumpScene)(eNode* root, std::ostream& os) = nullptr;
    };
    static Hooks _Hooks;

    // Loads the actor archive of that name and flattens it (once per model).
    void load(const eString& name, Script* script);
    // The flattening of a loaded tree (load's work after the archive read).
    void build(const eString& name, Script* script, eNode* root);

    // A node's opacity controller: its visibility controller, a constant of
    // its alpha when that is not 1, or the same taken from a parent that is
    // exactly a group; null otherwise.
    static eCtrl<float>* convertAlphaCtrl(eNode* node);
    // The index of the transform in the list; 0 when it is absent.
    static int findTransform(eArray<eTransform*>& list, eTransform* transform);
    // The same index i, stored into marks[i].
    static int findAndMarkTransform(int* marks, eArray<eTransform*>& list, eTransform* transform);
    // Every node of the subtree (root included, in traversal order) that is
    // an instance of type.
    static void collect(eNode* root, eArray<eNode*>& out, const eTypeInfo* type);
    // Installed by the sound module: makes the emitter found in a loaded
    // model (detached from its tree) the model's own, not positional, or
    // gives a model without one an emitter of its own.
    static void (*_PrepareSndEmiter)(eRef<eNode>& emitter);

    void linkRefs(Script* script, eNode* root, eArray<eTransform*>& keptTransforms,
                  eArray<eTriMesh*>& orderedMeshes);
    void linkRef(const char* pattern, unsigned short bit, eNode* root, bool optional,
                 eArray<eTransform*>& keptTransforms, eArray<eTriMesh*>& orderedMeshes);
    void markAndPropagateVisBitUp(int index, unsigned short bits);
    // The xform of that name; fatal (after a dump of the model) when none.
    int findXformChecked(const eString& xformName);
    // The first track of that name, or -1.
    int getAnimByName(const eString& trackName) const;

    void dump(std::ostream& os);
    void dumpXforms(std::ostream& os);
    void dumpMeshes(std::ostream& os);
    void recursiveDumpXforms(std::ostream& os, int index, int depth);

    int numXforms() const { return xforms.length(); }

    eString name;
    eArray<eModelXform> xforms;
    eArray<eString> xformNames;
    eArray<eModelMesh> meshes; // the opaque ones first, then the translucent ones
    unsigned short opaqueMeshCount;
    unsigned short translucentMeshCount;
    eArray<eString> meshNames;
    ePoint4 lightAmbient;
    ePoint4 lightColors[3];
    ePoint4 lightPositions[3];
    eRef<eNode> sndEmiter; // the model's sound emitter, detached from its tree
    eArray<eRef<eTrack>> tracks;
    int shadowMeshIndex;
    eModelShadowData* shadowVolumeData; // owned; null until a shadow caster builds it
    unsigned char virtualXformSlots[NUM_VIRTUAL_XFORM_SLOTS];
};

extern unsigned int eModel_ClassID;
extern unsigned int eSkinModelMod_ClassID;
