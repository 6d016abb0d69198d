/*
 * Moves the tree of customisation items through an archive and answers lookups over it by uid, by
 * name or by flat index. Each item class serialises its base first and then its own fields in a
 * fixed order, with later additions read only from archives new enough to hold them. Loading
 * starts at the bank, which takes its actor records and then its parts; parts lead to groups, and
 * groups to meshes and choices. Part lookups walk the groups in order, so the order in the data
 * decides which of two equal uids wins.
 */
#include "game/custom/CustomizationBank.h"

#include "engine/core/Archive.h"
#include "engine/core/Log.h"
#include "engine/render/Bitmap.h"
#include "engine/script/actor/Actor.h"

E_TYPE_IMPL(eCustomizationItem, eRefCounter, 0x11030910, TYPE_CLASS, nullptr, nullptr, 0)
E_TYPE_IMPL(eCustomizationPart, eCustomizationItem, 0x10030903, TYPE_CLASS, nullptr, nullptr, 0)
E_TYPE_IMPL(eCustomizationGroup, eCustomizationItem, 0x10030902, TYPE_CLASS, nullptr, nullptr, 0)
E_TYPE_IMPL(eCustomizationMesh, eCustomizationItem, 0x10031903, TYPE_CLASS, nullptr, nullptr, 0)
E_TYPE_IMPL(eCustomizationPredef, eCustomizationItem, 0x10030901, TYPE_CLASS, nullptr, nullptr, 0)
E_TYPE_IMPL(eCustomizationBitmap, eCustomizationItem, 0x11030906, TYPE_CLASS, nullptr, nullptr, 0)
E_TYPE_IMPL(eCustomizationHLS, eCustomizationItem, 0x10030905, TYPE_CLASS, nullptr, nullptr, 0)
E_TYPE_IMPL(eCustomizationBank, eCustomizationItem, 0x23030903, TYPE_CLASS, nullptr, nullptr, 0)

// ---------------------------------------------------------------------------
// Items

eCustomizationItem::eCustomizationItem() : name("undefined"), uid(-1) {}

// The same statements read or write, depending on the archive's direction, so the order of fields
// is the layout of the data. Swapping two of them would misread existing banks.
void eCustomizationItem::serialize(eArchive& ar)
{
    eRefCounter::serialize(ar);
    ar << name << uid;
}

void eCustomizationMesh::serialize(eArchive& ar)
{
    eCustomizationItem::serialize(ar);
}

// A fresh shift changes nothing: 0 degrees are added and both scales stand at 100 percent.
eCustomizationHLS::eCustomizationHLS() : hue(0.0f), lightness(100.0f), saturation(100.0f) {}

void eCustomizationHLS::serialize(eArchive& ar)
{
    eCustomizationItem::serialize(ar);
    ar << hue << lightness << saturation;
}

eCustomizationBitmap::eCustomizationBitmap() : blendMode(0), useMask(false), x(0), y(0), width(0), height(0) {}

eCustomizationBitmap::~eCustomizationBitmap() = default;

void eCustomizationBitmap::serialize(eArchive& ar)
{
    eCustomizationItem::serialize(ar);
    ar << sourceBitmap << x << y;
    // A field missing from an older archive keeps its constructor value. Version 167, for
    // instance, brings the mask but leaves width, height and blendMode at 0.
    if (ar.getVersion() >= 166)
        ar << maskBitmap << useMask;
    if (ar.getVersion() >= 169)
        ar << width << height;
    if (ar.getVersion() >= 170)
        ar << blendMode;
}

void eCustomizationBitmap::loadBitmap(eString, bool, bool)
{
    errorf("eCustomizationBitmap::loadBitmap: implemented only on PC.");
}

eCustomizationPredef::eCustomizationPredef() : isPrivate(false) {}

void eCustomizationPredef::serialize(eArchive& ar)
{
    eCustomizationItem::serialize(ar);
    ar << bitmap << hls;
    // Before version 168 isPrivate stays false, so such a choice is open to random picks.
    if (ar.getVersion() >= 168)
        ar << isPrivate;
}

eCustomizationGroup::eCustomizationGroup() : mapChannel(0) {}

void eCustomizationGroup::serialize(eArchive& ar)
{
    eCustomizationItem::serialize(ar);
    ar << mapChannel << meshes << predefs;
}

// A search for -1 is an ordinary one: it succeeds only if a choice carries uid -1, the value items
// are constructed with.
eCustomizationPredef* eCustomizationGroup::getPredefByUid(int id) const
{
    for (int i = 0; i < predefs.count; ++i)
        if (predefs[i] && predefs[i]->uid == id)
            return predefs[i];
    return nullptr;
}

// ---------------------------------------------------------------------------
// Parts

eCustomizationPart::eCustomizationPart() : hasCamera(true), showsMeshes(true) {}

void eCustomizationPart::serialize(eArchive& ar)
{
    eCustomizationItem::serialize(ar);
    ar << showsMeshes << groups;
    if (ar.getVersion() >= 172)
        ar << hasCamera;
}

// Null choices are counted too. The total has to agree with the positions getGroupPredefPairByIdx
// walks, which also include them.
int eCustomizationPart::getNumValues() const
{
    int n = 0;
    for (int g = 0; g < groups.count; ++g)
        if (groups[g])
            n += groups[g]->predefs.count;
    return n;
}

// Takes whole groups off the index until the rest falls inside one. With groups of 3 and 4
// choices, index 5 becomes 5 - 3 = 2, the third choice of the second group. The group returned is
// not null, but the choice may be.
eCustomizationPart::GroupPredef eCustomizationPart::getGroupPredefPairByIdx(unsigned long i) const
{
    // The walk uses up a copy, so that the error message can still give the index asked for.
    unsigned long k = i;
    for (int g = 0; g < groups.count; ++g)
    {
        eCustomizationGroup* group = groups[g];
        if (!group)
            continue;
        if (k < (unsigned long)group->predefs.count)
            return GroupPredef{group, group->predefs[int(k)]};
        k -= (unsigned long)group->predefs.count;
    }
    errorf("%s: getPredefByIdx(): FAILED for ith=%i", name.c_str(), int(i));
}

// Builds names such as "Dark / Brown (private)". A null choice keeps its position and shows as the
// group name followed by an empty choice name.
eString eCustomizationPart::getIthName(unsigned long i) const
{
    GroupPredef p = getGroupPredefPairByIdx(i);
    eString s = p.group->name + " / " + (p.predef ? p.predef->name : eString(""));
    if (p.predef && p.predef->isPrivate)
        s += " (private)";
    return s;
}

int eCustomizationPart::getIthValue(unsigned long i) const
{
    GroupPredef p = getGroupPredefPairByIdx(i);
    return p.predef ? p.predef->uid : -1;
}

eCustomizationPredef* eCustomizationPart::getPredefByUid(int id) const
{
    for (int g = 0; g < groups.count; ++g)
        if (groups[g])
            if (eCustomizationPredef* p = groups[g]->getPredefByUid(id))
                return p;
    return nullptr;
}

eCustomizationGroup* eCustomizationPart::getGroupByPredefUid(int id) const
{
    for (int g = 0; g < groups.count; ++g)
        if (groups[g] && groups[g]->getPredefByUid(id))
            return groups[g];
    return nullptr;
}

// ---------------------------------------------------------------------------
// Actor records

eCustomizationActor::eCustomizationActor() : bodyScale(100), headScale(100)
{
    // Starts at 0, not -1: these are uids, so 0 means the choice whose uid is 0, not the first
    // choice.
    for (int& v : defaultSelection)
        v = 0;
}

eCustomizationActor::eCustomizationActor(const eCustomizationActor& o) = default;
eCustomizationActor& eCustomizationActor::operator=(const eCustomizationActor& o) = default;
eCustomizationActor::~eCustomizationActor() = default;

void eCustomizationActor::serialize(eArchive& ar)
{
    ar << name << prefix;
    for (int& v : defaultSelection)
        ar << v;
    // Older records keep the constructor's 100 for both scales.
    if (ar.getVersion() >= 176)
        ar << bodyScale << headScale;
}

// ---------------------------------------------------------------------------
// Banks

eCustomizationBank::eCustomizationBank()
{
    // Assigned in the body because uid belongs to the base class, whose constructor has just set
    // it to -1.
    uid = -2;
}

eCustomizationBank::~eCustomizationBank() = default;

void eCustomizationBank::serialize(eArchive& ar)
{
    eCustomizationItem::serialize(ar);
    if (ar.getVersion() >= 175)
    {
        ar << assetName;
        // Holds the count to write when saving; when loading, the archive replaces it with the
        // stored one.
        int n = actors.count;
        ar << n;
        if (ar.isLoading())
        {
            // A record is at least its two string records and 20 values.
            ar.checkCount(n, 8 + 4 * CUSTOMIZATION_SELECTION_SIZE);
            actors.empty();
            actors.grow(n);
            for (int i = 0; i < n; ++i)
            {
                // The array was emptied first, so the record just added sits at index i and is
                // filled in place.
                actors.add(eCustomizationActor());
                actors[i].serialize(ar);
            }
        }
        else
            for (int i = 0; i < n; ++i)
                actors[i].serialize(ar);
    }
    // A selection, the links between parts and the cameras hold 20 parts; a
    // bank with more is refused before any part is read.
    int n = parts.count;
    ar << n;
    if (ar.isLoading())
    {
        if (n > CUSTOMIZATION_SELECTION_SIZE)
            errorf("Customization bank '%s' holds %i parts; at most %i are allowed.", ar.getName(), n,
                   int(CUSTOMIZATION_SELECTION_SIZE));
        ar.checkCount(n, 4);
        parts.empty();
        parts.grow(n);
        for (int i = 0; i < n; ++i)
        {
            // serializeObject works on a plain pointer variable, so the part passes through a
            // local before the array takes a reference. A null part still takes its slot:
            // selections go by position, and dropping it would shift all later parts.
            eCustomizationPart* p = nullptr;
            ar.serializeObject(p);
            parts.add(eRef<eCustomizationPart>(p));
            ar.noteLoadedItem(parts, parts.count - 1);
        }
    }
    else
        for (int i = 0; i < n; ++i)
        {
            ar.noteCounted(parts[i]);
            eCustomizationPart* p = parts[i];
            ar.serializeObject(p);
        }
}

// The result is also the part's slot in a selection.
int eCustomizationBank::getPartIdxByName(const char* partName) const
{
    for (int i = 0; i < parts.count; ++i)
        if (parts[i] && parts[i]->name == partName)
            return i;
    return -1;
}

// Points into the bank's own array of records, so the pointer must not be kept across a reload,
// which empties that array.
eCustomizationActor* eCustomizationBank::getCustomizationActorByName(const eString& actorName)
{
    for (int i = 0; i < actors.count; ++i)
        if (actors[i].name == actorName)
            return &actors[i];
    return nullptr;
}
