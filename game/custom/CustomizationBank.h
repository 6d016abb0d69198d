// The customisation item tree: what one family of customisable characters
// (the girl rider, the boy rider, the horse) may change. A bank lists its
// parts (coat, mane, outfit pieces); a part groups its predefined choices;
// a group names the mesh nodes its choices show and stacks their texture
// layers by map channel; a choice brings one palettised layer image and its
// colour shift. Actor records name the customisable characters scripts ask
// for, with their default selection and bone scales.
//
// A selection is exactly 20 signed 32-bit values, one per part in bank
// order: the uid of the chosen predef or -1. A bank is an object archive
// (versions 139 to 177) read from the game disc, so it is outside data: the
// archive checks every reference and count, and a bank of more than 20
// parts is refused while it loads, naming the file. Nothing else here
// trusts the tree: groups, meshes and choices may be null in a file and
// every lookup skips them.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/NgEnumDesc.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

class Actor;
class eBitmap;

enum
{
    CUSTOMIZATION_SELECTION_SIZE = 20 // values of a selection; parts of a bank at most
};

class eCustomizationItem : public eRefCounter
{
    E_TYPE(eCustomizationItem)
public:
    eCustomizationItem();
    void serialize(eArchive& ar) override;
    const eString& getName() const { return name; }

    eString name;
    int uid;
};

// A mesh node of the actor, by name.
class eCustomizationMesh : public eCustomizationItem
{
    E_TYPE(eCustomizationMesh)
public:
    void serialize(eArchive& ar) override;
};

// A colour shift: hue in degrees added, lightness and saturation in percent
// (0 to 200) scaling the layer's value and saturation.
class eCustomizationHLS : public eCustomizationItem
{
    E_TYPE(eCustomizationHLS)
public:
    eCustomizationHLS();
    void serialize(eArchive& ar) override;

    float hue;
    float lightness;
    float saturation;
};

// One texture layer: its palettised image (palette entries hold hue,
// saturation, value and alpha), its place in the final texture, the final
// texture's size when it is a mesh's first layer, how it blends and an
// optional mask that cuts the final alpha.
class eCustomizationBitmap : public eCustomizationItem
{
    E_TYPE(eCustomizationBitmap)
public:
    eCustomizationBitmap();
    ~eCustomizationBitmap() override;
    void serialize(eArchive& ar) override;

    // Layer images come with the bank; loading one from its file is not
    // available here and stops the program.
    [[noreturn]] static void loadBitmap(eString path, bool withMask, bool useMask);

    int blendMode;
    bool useMask;
    int x, y;
    int width, height;
    eRef<eBitmap> sourceBitmap;
    eRef<eBitmap> maskBitmap;
};

class eCustomizationPredef : public eCustomizationItem
{
    E_TYPE(eCustomizationPredef)
public:
    eCustomizationPredef();
    void serialize(eArchive& ar) override;

    eRef<eCustomizationBitmap> bitmap;
    eRef<eCustomizationHLS> hls;
    bool isPrivate;
};

class eCustomizationGroup : public eCustomizationItem
{
    E_TYPE(eCustomizationGroup)
public:
    eCustomizationGroup();
    void serialize(eArchive& ar) override;

    // The first choice with this uid, or null.
    eCustomizationPredef* getPredefByUid(int uid) const;
    int countPredefs() const { return predefs.count; }

    int mapChannel;
    eArray<eRef<eCustomizationMesh>> meshes;
    eArray<eRef<eCustomizationPredef>> predefs;
};

// A part is also an enumeration over its choices: value i is the uid of the
// i-th choice, counting the first group's choices, then the second's.
class eCustomizationPart : public eCustomizationItem, public eINgEnumDesc
{
    E_TYPE(eCustomizationPart)
public:
    eCustomizationPart();
    void serialize(eArchive& ar) override;

    eString getLongName() const override { return name; }
    int getNumValues() const override;
    eString getIthName(unsigned long i) const override;
    int getIthValue(unsigned long i) const override;

    struct GroupPredef
    {
        eCustomizationGroup* group;
        eCustomizationPredef* predef;
    };
    // The i-th choice and its group; fatal past the last choice.
    GroupPredef getGroupPredefPairByIdx(unsigned long i) const;
    // The first choice over the groups in order with this uid, or null.
    eCustomizationPredef* getPredefByUid(int uid) const;
    // The group holding the first choice with this uid, or null.
    eCustomizationGroup* getGroupByPredefUid(int uid) const;

    bool hasCamera;
    bool showsMeshes;
    eArray<eRef<eCustomizationGroup>> groups;
};

// One customisable character of a bank (a plain record, held by value).
struct eCustomizationActor
{
    // Out of line, where the actor's class is known.
    eCustomizationActor();
    eCustomizationActor(const eCustomizationActor& o);
    eCustomizationActor& operator=(const eCustomizationActor& o);
    ~eCustomizationActor();
    void serialize(eArchive& ar);

    int defaultSelection[CUSTOMIZATION_SELECTION_SIZE];
    int bodyScale;
    int headScale;
    eString name;
    eString prefix;
    // The live actor playing this record; run-time only. Counted, so that a
    // record never points at a freed actor; the customiser that registered
    // it clears it at its end.
    eRef<Actor> registeredActor;
};

template <>
struct eIsRelocatable<eCustomizationActor> : std::true_type
{
};

class eCustomizationBank : public eCustomizationItem
{
    E_TYPE(eCustomizationBank)
public:
    eCustomizationBank();
    ~eCustomizationBank() override;
    void serialize(eArchive& ar) override;

    // The first part of exactly this name (letter case counts), or -1.
    int getPartIdxByName(const char* name) const;
    // The first record of exactly this name, or null.
    eCustomizationActor* getCustomizationActorByName(const eString& name);
    eCustomizationPart* getPart(int i) const { return i >= 0 && i < parts.count ? parts[i].get() : nullptr; }

    eString assetName;
    eArray<eCustomizationActor> actors;
    eArray<eRef<eCustomizationPart>> parts;
};

// Archive versions of banks.
enum
{
    CUSTOMIZATION_BANK_MIN_VERSION = 139,
    CUSTOMIZATION_BANK_VERSION = 177
};

extern unsigned int eCustomizationItem_ClassID;
extern unsigned int eCustomizationMesh_ClassID;
extern unsigned int eCustomizationHLS_ClassID;
extern unsigned int eCustomizationBitmap_ClassID;
extern unsigned int eCustomizationPredef_ClassID;
extern unsigned int eCustomizationGroup_ClassID;
extern unsigned int eCustomizationPart_ClassID;
extern unsigned int eCustomizationBank_ClassID;
