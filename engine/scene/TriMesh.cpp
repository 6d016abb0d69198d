/*
 * Ties a geo set, which several meshes may share, to a material and an optional modifier that
 * rewrites its vertices. Drawing culls the box, lets the modifier update the geometry, then sets
 * the material and draws. Because of the sharing, copying and resetXform decide first whether this
 * mesh needs its own geo set. A mesh may also have none, so the methods that use it test for null
 * first.
 */
#include "engine/scene/TriMesh.h"

#include "engine/collision/IsectAction.h"
#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/render/Bitmap.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Material.h"
#include "engine/scene/GeoSetDraw.h"
#include "engine/scene/MeshDump.h"
#include "engine/scene/SRP.h"
#include "engine/scene/Transform.h"

#include <cstring>
#include <iostream>
#include <ostream>

E_TYPE_IMPL(eTriMesh, eGeometry, 0x3005, TYPE_CLASS, &eTriMesh::handler, nullptr, 0)

int eTriMesh::_InstanceCount = 0;

namespace {

const eTypeInfo* skinningType()
{
    // Kept after the first lookup, even if null; in that case isSkinned reports false for every
    // mesh.
    static const eTypeInfo* t = eTypeInfo::getTypeInfoByName("ePhyTriMesh");
    return t;
}

} // namespace

// ---------------------------------------------------------------------------
// Life cycle

eTriMesh::eTriMesh()
{
    ++_InstanceCount;
    noCollisionFlags = COLLIDE_ALL;
}

eTriMesh::eTriMesh(const eString& n, eGroup* p, eMaterial* m, const eBox3& box) : eGeometry(n, p, m)
{
    ++_InstanceCount;
    noCollisionFlags = COLLIDE_ALL;
    alBox = new eALBox(this, box);
}

eTriMesh::eTriMesh(eTriMesh& source, eCloner& cloner) : eGeometry(source, cloner)
{
    ++_InstanceCount;
    // The modifier is copied first because the copy's answer decides whether the geo set can be
    // shared.
    modifier = cloner.clone(source.modifier);
    if (modifier && !modifier->canReuseGeoSet() && source.geoSet)
    {
        // The modifier writes this copy's vertices: it needs its own.
        source.geoSet->setDoubleBuffering(true);
        geoSet = cloner.clone(source.geoSet);
    }
    else
    {
        geoSet = source.geoSet;
    }
}

eObject* eTriMesh::clone(eCloner& cloner)
{
    return new eTriMesh(*this, cloner);
}

eTriMesh::~eTriMesh()
{
    --_InstanceCount;
    deleteDList();
    modifier = nullptr;
    geoSet = nullptr;
    shaderVariant = nullptr;
}

// ---------------------------------------------------------------------------
// Small operations

void eTriMesh::setModifier(eModifier* m)
{
    modifier = m;
    // Only the geo set held at this moment is switched, so the geometry should be in place before
    // the modifier is set. Passing null turns double buffering off again.
    if (geoSet)
        geoSet->setDoubleBuffering(m != nullptr);
}

bool eTriMesh::isSkinned() const
{
    return modifier && skinningType() && modifier->instanceOf(skinningType());
}

int eTriMesh::computeSize()
{
    return geoSet ? geoSet->computeSize() : 0;
}

bool eTriMesh::isValid()
{
    return true;
}

void eTriMesh::discard()
{
    geoSet = nullptr;
}

void eTriMesh::stripify()
{
    if (geoSet)
        geoSet->stripify(material);
}

void eTriMesh::deindex()
{
    // Geometry stays indexed if it is flagged so or if the mesh name begins with "shadow".
    if (!geoSet || !geoSet->indexArray || (geoSet->flags & eGeoSet::KEEP_INDEXED) || name.startsWith("shadow"))
        return;
    // The modifier gets the index array before the geo set is deindexed, while the old vertex
    // order can still be looked up.
    if (modifier)
        modifier->deindex(geoSet->indexArray);
    geoSet->deindex();
}

void eTriMesh::resetXform()
{
    if (!geoSet)
        return;
    eRef<eGeoSet> g = geoSet;
    // Other owners keep the geometry as it was.
    if (g->getRefCount() > 2)
    {
        eCloner cloner;
        g = cloner.clone(g);
    }
    eSRP world(eCtorIDENTITY);
    eTransform* t = getParentTransform();
    // A mesh with no transform above it is reset with the identity.
    if (t)
        world = t->worldSRP;
    g->resetXform(world);
    if (g->abArray)
        g->buildAB();
    geoSet = g;
    // The vertices have changed, so the cached box no longer fits them.
    dirtyBoxBound();
    flags |= WORLD_MOVED;
}

void eTriMesh::recomputeBoxBound()
{
    // Without points the box keeps its earlier value.
    if (geoSet && geoSet->pointArray)
        geoSet->getBound(boxBound);
}

void eTriMesh::recomputeSphBound()
{
    refreshBoxBound();
    // A box with min above max is empty and gives radius -1, the mark for no bounds. Otherwise the
    // sphere is centred in the box and reaches its corner: min (0,0,0) and max (2,4,4) give centre
    // (1,2,2) and radius 3.
    if (boxBound.min.x <= boxBound.max.x)
    {
        ePoint3 c = (boxBound.min + boxBound.max) * 0.5f;
        sphBound = eSphere(c, (boxBound.max - c).length());
    }
    else
    {
        sphBound.radius = -1.0f;
    }
}

int eTriMesh::getNumPasses() const
{
    // Without texture coordinates no map can be applied, so a single pass remains whatever the
    // material holds.
    if (material && geoSet && geoSet->numTexCoordArrays != 0)
        return material->getNumMaps();
    return 1;
}

int eTriMesh::isect(eIsectAction& action)
{
    return action.isectMesh(this);
}

void eTriMesh::innerDebugDraw(eDrawContext*) {}

// ---------------------------------------------------------------------------
// Drawing

void eTriMesh::innerDraw(eDrawContext* dc)
{
    // An enclosing volume was already found to be fully in view, so this mesh needs no box test of
    // its own.
    if (dc->cullState == CULL_INSIDE)
    {
        dc->stats[STAT_MESHES] += 1;
        drawGeoSets(dc, modifier);
        return;
    }
    refreshBoxBound();
    int code = dc->vfBoxCull(boxBound);
    if (code == CULL_OUTSIDE)
        return;
    // The narrower result holds for this mesh only; the old state is put back so that the next
    // sibling is tested against its parent's result.
    int saved = dc->cullState;
    dc->cullState = code;
    dc->stats[STAT_MESHES] += 1;
    drawGeoSets(dc, modifier);
    dc->cullState = saved;
}

void eTriMesh::drawGeoSets(eDrawContext* dc, eModifier*)
{
    // Done even when there is no geometry to draw.
    dc->syncTransform();
    if (!geoSet)
        return;
    // The modifier has to run before the draw call, which would otherwise show the previous shape.
    // The member is used here; the modifier argument is ignored.
    if (modifier)
        modifier->updateGeometry(geoSet, dc);
    dc->setMaterial(material, 0);
    dc->stats[STAT_TRIANGLES] += geoSet->computeNumTris();
    if (geoSet->indexArray)
        dc->stats[STAT_INDICES] += geoSet->indexArray->count;
    dc->stats[STAT_VERTICES] += geoSet->numVerts;
    if (geoSet->numVerts != 0)
        drawGeoSet(dc, geoSet, 0);
}

void eTriMesh::compileDList()
{
    if (geoSet)
        geoSet->compileDList(this, modifier);
}

// Display lists belong to the geo set, which other meshes may share.
void eTriMesh::deleteDList() {}

// ---------------------------------------------------------------------------
// Archive form

void eTriMesh::serialize(eArchive& ar)
{
    eGeometry::serialize(ar);
    int count = 1; // one geo set, always
    // The count keeps its place in the archive, but the value read is not used: exactly one geo
    // set follows in either direction.
    ar << count;
    ar << geoSet;
    // Archives before version 158 hold no modifier, and reading one would take the bytes of
    // whatever comes next.
    if (ar.getVersion() >= 158)
        ar << modifier;
    if (!ar.isLoading())
        return;

    // Collision-only meshes are marked by their texture's name.
    if (material && material->getNumMaps() > 0)
    {
        eBitmap* first = material->getMapBitmap(0);
        // The word may stand anywhere in the first map's name, but only in lower case.
        if (first && std::strstr(first->getName().c_str(), "invisible"))
        {
            setCollisionOnly(true);
            setVisible(false);
        }
    }
    // Old exports wrote no meaningful vertex alpha.
    if (ar.getVersion() < 161 && !(flags & KEEP_VERTEX_ALPHA) && geoSet && geoSet->colorArray)
    {
        eColorArray* c = geoSet->colorArray;
        for (int i = 0; i < c->count; ++i)
            c->items[i].a = 255;
    }
    // Chosen last because isSkinned depends on the modifier, which has only just been loaded.
    if (material)
        shaderVariant = material->getShaderVariant(isSkinned());
}

// ---------------------------------------------------------------------------
// Text forms and messages

eString eTriMesh::toString()
{
    return eNode::toString();
}

void eTriMesh::dump(std::ostream& os, int indent)
{
    os << eString(' ', indent) << "+ TriMesh" << toString();
    if (modifier)
        os << " mod: " << modifier->getType()->name;
    os << '\n';
}

void eTriMesh::dumpContentToLog()
{
    dumpTriMesh(logStream(), this);
    // Flushes after the dump so that the whole listing is in the log when the call returns.
    eLogf_Sync();
}

int eTriMesh::handler(eObject* self, eMsg* msg)
{
    // The name alone does not prove the message's class, so the type is checked before the cast.
    // The message then goes on to the base, which can add its own methods.
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
        enumMethod<&eTriMesh::dumpContentToLog>(static_cast<eEnumMsg*>(msg), "dumpContentToLog", &_TypeInfo);
    return eGeometry::handler(self, msg);
}
