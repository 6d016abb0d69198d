/*
 * Flattens a loaded scene tree into a model: a list of transforms (xforms) with parents before
 * children, and a list of meshes with the opaque ones first. load reads the tree and hands it to
 * build, which sorts the meshes, marks the transforms they need, drops the others and renumbers
 * what is left. linkRefs then gives meshes visibility bits by name and carries them up the xform
 * parents. Names, entries and the temporary node lists are matched by position, so their order
 * must stay in step. When a model is drawn, eSkinModelMod takes its bone matrices from the active
 * model cache through the same xform indices.
 */
#include "engine/script/models/Model.h"

#include "engine/anim/CombineCtrl.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Group.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/ScenePasses.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/models/ModelCache.h"
#include "engine/script/classes/Script.h"

#include <cstring>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

E_TYPE_IMPL(eModel, eRefCounter, 0xFFFFFFFF, TYPE_CLASS, &eObject::handler, nullptr, 0)

void (*eModel::_PrepareSndEmiter)(eRef<eNode>& emitter) = nullptr;
E_TYPE_IMPL(eSkinModelMod, ePhyTriMesh, 0x8080, TYPE_CLASS, &eObject::handler, nullptr, 0)

// ---------------------------------------------------------------------------
// The model skin

eMatrix4 eSkinModelMod::bonesTM[ePhyTriMesh::MAX_BONES];

eSkinModelMod::~eSkinModelMod()
{
    xformBones.empty();
}

// The earlier modifier runs first, even when no cache is active, so skinning works on the geometry
// it leaves in g. The bone matrices go into a static array shared by all skins, so they hold only
// until the next evalState.
void eSkinModelMod::evalState(eGeoSet* g)
{
    if (preModifier)
        preModifier->evalState(g);
    eModelCache* cache = eModelCache::_Active;
    // Outside a cache's drawing there are no matrices to skin with.
    if (!cache || !cache->xformMatrices)
        return;
    // bonesTM has MAX_BONES entries, so bones beyond that number are left out.
    const int n = xformBones.length() < MAX_BONES ? xformBones.length() : MAX_BONES;
    for (int i = 0; i < n; ++i)
    {
        const XformBone& b = xformBones[i];
        // An index outside the cache's matrix array falls back to the identity, so the bone is
        // placed by its offset alone.
        const eMatrix4& m = b.xformIndex >= 0 && b.xformIndex < cache->capacity ? cache->xformMatrices[b.xformIndex]
                                                                                 : eMatrix4::identityMatrix;
        bonesTM[i] = m * b.offset;
    }
    skinning(g, bonesTM, n);
}

// ---------------------------------------------------------------------------
// Life cycle

eModel::eModel()
    : opaqueMeshCount(0), translucentMeshCount(0), lightAmbient(0, 0, 0, 0), lightColors{}, lightPositions{},
      shadowMeshIndex(0), shadowVolumeData(nullptr)
{
    // Every byte becomes 0xFF, so a signed entry starts as -1 and not as 0, which is a valid
    // index.
    std::memset(virtualXformSlots, 0xFF, sizeof virtualXformSlots);
}

eModel::~eModel()
{
    // The shadow volume is a raw pointer owned by the model; linkRefs also deletes it and leaves
    // null behind, which is harmless to delete here.
    delete shadowVolumeData;
    tracks.empty();
    xformNames.empty();
    meshNames.empty();
    meshes.empty();
    xforms.empty();
    sndEmiter = nullptr;
}

// ---------------------------------------------------------------------------
// Helpers of the flattening

namespace {

// A walk in traversal order: a node before its children, children in order.
void collectBelow(eNode* node, eArray<eNode*>& out, const eTypeInfo* type)
{
    // The node itself is tested too, so a search from a root of the wanted type puts that root
    // first.
    if (node->instanceOf(type))
        out.add(node);
    if (!node->instanceOf(&eGroup::_TypeInfo))
        return;
    eGroup* g = static_cast<eGroup*>(node);
    for (int i = 0; i < g->numChildren(); ++i)
        collectBelow(g->getIthChild(i), out, type);
}

// The default bit gives way to the first named bit; later bits add up.
void addVisBit(unsigned short& bits, unsigned short bit)
{
    // A mesh still at the default that is given 2 ends with 2, and a later 8 makes it 10. Giving
    // the same bit twice changes nothing.
    bits = bits == eModel::VIS_DEFAULT ? bit : (unsigned short)(bits | bit);
}

// A controller that always gives the transform's local placement.
eCtrl<eSRP>* constantSRP(const eSRP& srp)
{
    eSRPCombineCtrl* c = new eSRPCombineCtrl();
    eFloatLeafCtrl* s = new eFloatLeafCtrl();
    s->defaultValue = srp.scale;
    eRotationLeafCtrl* r = new eRotationLeafCtrl();
    r->defaultValue = srp.rotation;
    ePoint3LeafCtrl* p = new ePoint3LeafCtrl();
    p->defaultValue = srp.position;
    c->scaleCtrl = s;
    c->rotationCtrl = r;
    c->positionCtrl = p;
    return c;
}

eCtrl<float>* constantFloat(float v)
{
    eFloatLeafCtrl* c = new eFloatLeafCtrl();
    c->defaultValue = v;
    return c;
}

// White space of the models grammar: the C locale's, never a byte above 127.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

// The first source found wins and nothing is multiplied: the node's own visibility controller, its
// own alpha if not 1, then the same two from its parent. Null means that none of them applies.
eCtrl<float>* eModel::convertAlphaCtrl(eNode* node)
{
    if (eCtrl<float>* v = node->getVisCtrl())
        return v;
    if (node->getAlpha() != 1.0f)
        return constantFloat(node->getAlpha());
    eGroup* p = node->parent;
    // The type must be exactly eGroup. A parent of a derived type, such as a transform, is not
    // consulted, and the search goes no higher than this one level.
    if (p && p->getType() == &eGroup::_TypeInfo)
    {
        if (eCtrl<float>* v = p->getVisCtrl())
            return v;
        if (p->getAlpha() != 1.0f)
            return constantFloat(p->getAlpha());
    }
    return nullptr;
}

// Gives the position in traversal order. A null or unlisted transform gives 0, the topmost one, so
// callers cannot tell "not found" from the first entry.
int eModel::findTransform(eArray<eTransform*>& list, eTransform* transform)
{
    for (int i = 0; i < list.length(); ++i)
        if (list[i] == transform)
            return i;
    return 0;
}

// A mark equal to its own index means "retained". A transform that is not in the list marks entry
// 0 instead.
int eModel::findAndMarkTransform(int* marks, eArray<eTransform*>& list, eTransform* transform)
{
    const int i = findTransform(list, transform);
    marks[i] = i;
    return i;
}

// Appends to out without clearing it, and does nothing for a null root.
void eModel::collect(eNode* root, eArray<eNode*>& out, const eTypeInfo* type)
{
    if (root)
        collectBelow(root, out, type);
}

// ---------------------------------------------------------------------------
// Loading

void eModel::load(const eString& modelName, Script* script)
{
    eRef<eNode> root = eScene::loadXref(Actor::getActorFilePath(modelName).c_str());
    // Props and actors the model's file places through proxies come in now,
    // so that they are flattened with the rest of the model.
    if (root && root->instanceOf(&eGroup::_TypeInfo))
        eProxy::uploadProxies(static_cast<eGroup*>(root.get()), 0xFFFFFFFFu, true);
    build(modelName, script, root);
}

// Works in a fixed order: take out the emitter, list transforms and meshes, mark the transforms in
// use, retain their ancestors, renumber, then link names to bits. The local reference holds the
// tree throughout, because the temporary lists keep plain node pointers.
void eModel::build(const eString& modelName, Script* script, eNode* rootNode)
{
    eRef<eNode> root = rootNode;
    name = modelName;
    lightAmbient = ePoint4(0.1f, 0.1f, 0.1f, 0.0f);
    lightColors[0] = ePoint4(0.582f, 0.505f, 0.423f, 0.0f);
    lightColors[1] = ePoint4(0.671f, 0.588f, 0.465f, 0.0f);
    lightColors[2] = ePoint4(1.5f, 1.5f, 1.5f, 0.0f);
    lightPositions[0] = ePoint4(-0.402f, -94.0004f, -28.059f, 0.0f);
    lightPositions[1] = ePoint4(63.329f, 58.9264f, 19.145f, 0.0f);
    lightPositions[2] = ePoint4(-51.026f, 0.0f, 27.598f, 0.0f);

    // The sound emitter leaves the tree and belongs to the model.
    static const eTypeInfo* emitterType = eTypeInfo::getTypeInfoByName("eSndEmiter");
    eArray<eNode*> emitters;
    if (emitterType)
        collect(root, emitters, emitterType);
    // Only the first emitter is taken, and not when it is the root itself. The model's reference
    // is set before detach, so the node survives leaving its parent. Detaching before the
    // transforms are listed keeps anything below the emitter out of the model.
    if (emitters.length() > 0 && emitters[0] != root.get())
    {
        sndEmiter = emitters[0];
        emitters[0]->detach();
    }
    // The hook is called even when the model has no emitter, so it must accept an empty reference.
    if (_PrepareSndEmiter)
        _PrepareSndEmiter(sndEmiter);

    // Meshes drawn with one overall colour get it per vertex, as the model
    // cache draws them.
    convertOverallColorToPerVertexColor(root, ePoint4(1.0f, 1.0f, 1.0f, 1.0f));

    eArray<eNode*> found;
    collect(root, found, &eTransform::_TypeInfo);
    eArray<eTransform*> transforms;
    for (int i = 0; i < found.length(); ++i)
        transforms.add(static_cast<eTransform*>(found[i]));
    const int count = transforms.length();
    if (count > MAX_TRANSFORMS)
        errorf("%s: Too many xforms. max: %i, got: %i.", name.c_str(), int(MAX_TRANSFORMS), count);
    if (count == 0)
        errorf("%s: no xforms in model.", name.c_str());
    // One mark for each transform: -1 means dropped, and its own index means retained. The
    // renumbering loop below replaces the latter with the final xform index.
    std::vector<int> marks(size_t(count), -1);

    // empty() removes the entries; without it the transforms would still be in the list and be
    // cast to meshes.
    found.empty();
    collect(root, found, &eTriMesh::_TypeInfo);
    eArray<eTriMesh*> ordered;
    // Opaque meshes go in first, then the others, each group in traversal order. With A
    // translucent and B and C opaque, the result is B, C, A. A mesh without material counts as
    // opaque.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < found.length(); ++i)
        {
            eTriMesh* m = static_cast<eTriMesh*>(found[i]);
            const bool opaque = !m->getMaterial() || m->getMaterial()->getTranspMode() == 0;
            if (opaque == (pass == 0))
                ordered.add(m);
        }
    // The first transform is retained even if no mesh uses it, since parent walks end there and
    // findTransform falls back to it.
    marks[0] = 0;

    // The xform index of each entry before renumbering (the entries' own
    // field is a byte; transforms number up to 512 until pruned).
    std::vector<int> meshXform(size_t(ordered.length()), 0);
    // meshes, meshNames and ordered all use the same k; linkRef later finds a mesh's entry by its
    // place in ordered.
    for (int k = 0; k < ordered.length(); ++k)
    {
        eTriMesh* m = ordered[k];
        eModelMesh e;
        e.geoSet = m->getGeoSet();
        e.material = m->getMaterial();
        e.alphaCtrl = convertAlphaCtrl(m);
        e.visBits = VIS_DEFAULT;
        e.xformIndex = 0;
        eModifier* mod = m->getModifier();
        if (!mod)
        {
            // A plain mesh follows one transform. A skinned one leaves this at 0 and keeps an
            // index for each bone instead.
            meshXform[size_t(k)] = findAndMarkTransform(marks.data(), transforms, m->getParentTransform());
        }
        else if (!mod->instanceOf(&ePhyTriMesh::_TypeInfo))
        {
            errorf("%s: unsupported modifier '%s'.", name.c_str(), mod->getType()->name);
        }
        else
        {
            ePhyTriMesh* phy = static_cast<ePhyTriMesh*>(mod);
            if (phy->getNumBones() > ePhyTriMesh::MAX_BONES)
                errorf("%s: too many matrices %i [max %i]", m->getName().c_str(), phy->getNumBones(),
                       int(ePhyTriMesh::MAX_BONES));
            eSkinModelMod* skin = new eSkinModelMod();
            e.skin = skin;
            skin->preModifier = phy->preModifier;
            skin->xformBones.grow(phy->getNumBones());
            for (int b = 0; b < phy->getNumBones(); ++b)
            {
                eSkinModelMod::XformBone xb;
                xb.xformIndex = findAndMarkTransform(marks.data(), transforms, phy->bones[b].bone);
                xb.offset = phy->bones[b].offset;
                skin->xformBones.add(xb);
            }
        }
        meshes.add(e);
        meshNames.add(m->getName());
    }
    opaqueMeshCount = 0;
    // The test must be the same as in the sorting passes, so that this count is also the index of
    // the first translucent mesh.
    for (int k = 0; k < ordered.length(); ++k)
        if (!ordered[k]->getMaterial() || ordered[k]->getMaterial()->getTranspMode() == 0)
            ++opaqueMeshCount;
    translucentMeshCount = (unsigned short)(ordered.length() - opaqueMeshCount);

    // A retained transform retains its ancestors; a name beginning with '+'
    // forces its transform into the model.
    std::vector<int> parents(size_t(count), 0);
    // Parents have lower indices than their children, so parents[] is already filled for every
    // step of the walk up. Say 1 and 2 hang under 0, 3 hangs under 2, and only 3 is used: the walk
    // from 3 also marks 2, while 1 stays at -1.
    for (int i = 1; i < count; ++i)
    {
        parents[size_t(i)] = findTransform(transforms, transforms[i]->getParentTransform());
        if (marks[size_t(i)] != -1 || transforms[i]->getName().startsWith("+"))
            for (int k = i; k != 0; k = parents[size_t(k)])
                marks[size_t(k)] = k;
    }
    int retained = 0;
    for (int m : marks)
        retained += m != -1;
    // Parent and mesh xform indices are bytes: more would wrap.
    if (retained > MAX_XFORMS)
        errorf("%s: Too many xforms. max: %i, got: %i.", name.c_str(), int(MAX_XFORMS), retained);

    eArray<eTransform*> kept;
    int n = 0;
    // Closes the gaps left by dropped transforms. With 0, 2 and 3 retained, they become 0, 1 and
    // 2.
    for (int i = 0; i < count; ++i)
    {
        if (marks[size_t(i)] == -1)
            continue;
        eTransform* t = transforms[i];
        eModelXform x;
        // A transform without a controller gets a constant one, so the xform has a controller
        // either way.
        x.ctrl = t->getSRPCtrl() ? t->getSRPCtrl() : constantSRP(t->localSRP);
        x.alphaCtrl = convertAlphaCtrl(t);
        x.visBits = VIS_DEFAULT;
        // The parent comes earlier and was retained with its child, so its mark already holds the
        // new number: old 3 under old 2 gets parent 1. Xform 0 is its own parent.
        x.parent = (unsigned char)marks[size_t(parents[size_t(i)])];
        x.opSlot = 0xFF;
        x.billboard = t->getName().findSubString("billboard") >= 0;
        x.independentTime = t->getName().findSubString("independentTime") >= 0;
        xforms.add(x);
        xformNames.add(t->getName());
        kept.add(t);
        marks[size_t(i)] = n++;
    }
    // Mesh and bone indices still hold old numbers and can be translated only once every mark is
    // final. The transforms they name were marked above, so none of them reads -1.
    for (int k = 0; k < meshes.length(); ++k)
    {
        eModelMesh& e = meshes[k];
        if (e.skin)
            for (int b = 0; b < e.skin->xformBones.length(); ++b)
                e.skin->xformBones[b].xformIndex = marks[size_t(e.skin->xformBones[b].xformIndex)];
        else
            e.xformIndex = (unsigned char)marks[size_t(meshXform[size_t(k)])];
    }

    // Only a pivot root brings tracks. They keep the order of its clock, so a track index means
    // the same in both.
    if (root->instanceOf(&ePivot::_TypeInfo))
    {
        eAnimate* clock = static_cast<ePivot*>(root.get())->getAnimate();
        for (int i = 0; i < clock->tracks.length(); ++i)
            tracks.add(clock->tracks[i]);
    }
    linkRefs(script, root, kept, ordered);
}

// ---------------------------------------------------------------------------
// Visibility bits

eModel::Hooks eModel::_Hooks;

// Needs the finished xforms and meshes, and the two node lists in matching order. Mesh bits must
// all be set before they are carried up to the xforms at the end.
void eModel::linkRefs(Script* script, eNode* root, eArray<eTransform*>& kept, eArray<eTriMesh*>& ordered)
{
    delete shadowVolumeData;
    shadowVolumeData = nullptr;
    shadowMeshIndex = -1;
    // Only the first mesh with this name prefix becomes the shadow mesh; the index stays -1 if
    // there is none.
    for (int k = 0; k < meshNames.length(); ++k)
        if (meshNames[k].startsWith("Zun-shadow"))
        {
            shadowMeshIndex = k;
            addVisBit(meshes[k].visBits, VIS_SHADOW);
            break;
        }

    const int refs = script ? script->modelNodeRefs.length() : 0;
    if (refs > MAX_MODEL_NODE_REFS)
        errorf("Too many modelNodeRefs, max: %i, got: %i.", int(MAX_MODEL_NODE_REFS), refs);
    for (int i = 0; i < refs; ++i)
    {
        // Entry 0 gets bit 2, entry 1 gets 4, entry 2 gets 8. All names listed in one entry share
        // its bit.
        const unsigned short bit = (unsigned short)(2 << i);
        const char* p = script->modelNodeRefs[i].text.c_str();
        // Splits the text at commas and trims blanks, so "arm , leg" gives "arm" and "leg". An
        // empty item, as after a trailing comma, is still passed on as a required pattern.
        for (;;)
        {
            while (isBlank(*p))
                ++p;
            const char* start = p;
            while (*p && *p != ',')
                ++p;
            const char* end = p;
            while (end > start && isBlank(end[-1]))
                --end;
            const std::string item(start, size_t(end - start));
            linkRef(item.c_str(), bit, root, false, kept, ordered);
            if (!*p)
                break;
            ++p;
        }
    }
    // These two are optional, so a model without such names still loads.
    linkRef("*_low / *", VIS_LOW, root, true, kept, ordered);
    linkRef("*_high / *", VIS_HIGH, root, true, kept, ordered);

    // Xform bits are rebuilt from zero as the union of the bits of the meshes that depend on them.
    // An xform above 0 with no such mesh, kept for its '+' name, ends with 0.
    for (int i = 0; i < xforms.length(); ++i)
        xforms[i].visBits = 0;
    for (int k = 0; k < meshes.length(); ++k)
    {
        const eModelMesh& e = meshes[k];
        if (e.skin)
            for (int b = 0; b < e.skin->xformBones.length(); ++b)
                markAndPropagateVisBitUp(e.skin->xformBones[b].xformIndex, e.visBits);
        else
            markAndPropagateVisBitUp(e.xformIndex, e.visBits);
    }
}

// A pattern can match a mesh by name, or an xform, which then passes the bit to every mesh below
// it in the scene tree. Dropped transforms are not in xformNames and cannot match.
void eModel::linkRef(const char* pattern, unsigned short bit, eNode* root, bool optional, eArray<eTransform*>& kept,
                     eArray<eTriMesh*>& ordered)
{
    bool found = false;
    for (int k = 0; k < meshNames.length(); ++k)
        if (strmatch(meshNames[k].c_str(), pattern))
        {
            addVisBit(meshes[k].visBits, bit);
            found = true;
        }
    for (int i = 0; i < xformNames.length() && i < kept.length(); ++i)
    {
        if (!strmatch(xformNames[i].c_str(), pattern))
            continue;
        eArray<eNode*> below;
        collect(kept[i], below, &eTriMesh::_TypeInfo);
        for (int j = 0; j < below.length(); ++j)
            for (int k = 0; k < ordered.length(); ++k)
                if (ordered[k] == below[j])
                {
                    addVisBit(meshes[k].visBits, bit);
                    found = true;
                }
    }
    // The scene goes to the log before the error, so the names that do exist can be looked up
    // there.
    if (!found && !optional)
    {
        if (_Hooks.dumpScene)
            _Hooks.dumpScene(root, logStream());
        else
            root->dump(logStream(), 0);
        errorf("Mesh '%s' not found in model '%s'.", pattern, name.c_str());
    }
}

void eModel::markAndPropagateVisBitUp(int index, unsigned short bits)
{
    // Parents come before their children, so the walk ends at xform 0.
    while (index > 0 && index < xforms.length())
    {
        xforms[index].visBits |= bits;
        // The index must fall at each step, which guarantees an end; a parent that is not lower is
        // treated as 0. With parents 0, 0, 1, a start at 2 visits 2 and 1, and xform 0 is set
        // after the loop.
        index = xforms[index].parent < index ? xforms[index].parent : 0;
    }
    if (xforms.length() > 0)
        xforms[0].visBits |= bits;
}

// For names that must exist: a miss dumps the model to the log and raises the error. No value is
// returned after errorf, so it must not come back.
int eModel::findXformChecked(const eString& xformName)
{
    for (int i = 0; i < xformNames.length(); ++i)
        if (xformNames[i] == xformName)
            return i;
    dump(logStream());
    errorf("no '%s' xform in model '%s'.", xformName.c_str(), name.c_str());
}

// Gives the first track of that name, skipping null entries, or -1 if there is none.
int eModel::getAnimByName(const eString& trackName) const
{
    for (int i = 0; i < tracks.length(); ++i)
        if (tracks[i] && tracks[i]->getName() == trackName)
            return i;
    return -1;
}

// ---------------------------------------------------------------------------
// Dumps

namespace {
const char* const kRuler = "// ----------------------------------------------------------------------------";
}

void eModel::dump(std::ostream& os)
{
    os << kRuler << '\n';
    dumpXforms(os);
    dumpMeshes(os);
    os << kRuler << '\n';
}

void eModel::dumpXforms(std::ostream& os)
{
    os << '\n' << "model '" << name.c_str() << "': " << xforms.length() << " xforms" << "\n\n";
    if (xforms.length() > 0)
        recursiveDumpXforms(os, 0, 0);
}

void eModel::recursiveDumpXforms(std::ostream& os, int index, int depth)
{
    for (int d = 0; d < depth; ++d)
        os << "  ";
    os << xformNames[index].c_str();
    if (xforms[index].alphaCtrl)
        os << ewhite << " alphaCtrl" << enormal;
    os << '\n';
    // Children have higher indices than their parent, so the search starts after index. This also
    // keeps xform 0, its own parent, from recursing into itself.
    for (int j = index + 1; j < xforms.length(); ++j)
        if (xforms[j].parent == index)
            recursiveDumpXforms(os, j, depth + 1);
}

void eModel::dumpMeshes(std::ostream& os)
{
    os << '\n' << "model '" << name.c_str() << "': " << meshes.length() << " meshes" << '\n' << '\n';
    for (int k = 0; k < meshes.length(); ++k)
    {
        os << meshNames[k].c_str();
        if (meshes[k].alphaCtrl)
            os << ewhite << " alphaCtrl" << enormal;
        os << '\n';
    }
}
