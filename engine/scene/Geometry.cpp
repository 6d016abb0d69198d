/*
 * Common base of drawable scene nodes, with a variant whose geometry is an array of edge points.
 * The local box is computed lazily: dirtyBoxBound sets a bit, and refreshBoxBound calls
 * recomputeBoxBound, which a derived class supplies, when that bit is set. Code here that reads
 * the box for culling or collision refreshes it first. Update and restart carry the box into world
 * space for the collision box, if the node has one. The material also picks the draw pass when it
 * is set through setMaterial.
 */
#include "engine/scene/Geometry.h"

#include "engine/core/KeyToggles.h"
#include "engine/collision/IsectAction.h"
#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Matrix.h"
#include "engine/render/Material.h"
#include "engine/scene/SRP.h"
#include "engine/scene/Transform.h"

#include <ostream>
#include <sstream>

// Only derived classes are made: the factory yields nothing.
eTypeInfo eGeometry::_TypeInfo("eGeometry", 0x034567FD, &eNode::_TypeInfo, &eGeometry::newObject,
                               &eGeometry::handler, TYPE_CLASS, nullptr, 0);
const eTypeInfo* eGeometry::getType() const
{
    return &_TypeInfo;
}
eObject* eGeometry::newObject()
{
    return nullptr;
}
unsigned int eGeometry_ClassID = eTypeInfo::registerTypeInfo(&eGeometry::_TypeInfo);

int eGeometry::_InstanceCount = 0;

namespace {

// Empty is encoded as min.x above max.x, here 1 against 0, and isValidBox looks at x alone. A flat
// box with min.x equal to max.x still counts as valid.
const eBox3 kEmptyBox(ePoint3(1.0f, 0.0f, 0.0f), ePoint3(0.0f));

bool isValidBox(const eBox3& b)
{
    return b.min.x <= b.max.x;
}

} // namespace

// ---------------------------------------------------------------------------
// Life cycle

eGeometry::eGeometry() : boxBound(kEmptyBox)
{
    ++_InstanceCount;
}

eGeometry::eGeometry(const eString& name, eGroup* parent, eMaterial* m) : eNode(name, parent), boxBound(kEmptyBox)
{
    ++_InstanceCount;
    setMaterial(m);
}

eGeometry::eGeometry(eGeometry& source, eCloner& cloner) : eNode(source, cloner), boxBound(source.boxBound)
{
    ++_InstanceCount;
    // Animated texture transforms run separately in every copy.
    if (source.material && hasAnyTexTransform(source.material))
        material = static_cast<eMaterial*>(cloner.cloneObject(source.material));
    else
        material = source.material;
}

eGeometry::~eGeometry()
{
    --_InstanceCount;
    material = nullptr;
}

// ---------------------------------------------------------------------------
// Material, box and draw pass

eMaterial* eGeometry::getMaterial() const
{
    return material;
}

void eGeometry::setMaterial(eMaterial* m)
{
    // With MANUAL_DRAW_PASS set, the call changes nothing, neither the pass nor the material.
    if (flags & MANUAL_DRAW_PASS)
        return;
    // Either bit is enough: flags of 0x5 contain 0x4 and give D2, while flags of 0x1 or a null
    // material give D1.
    bool transparent = m && (m->flags & (0x2 | 0x4));
    material = m;
    setDrawPassMask(transparent ? D2 : D1);
}

// Clearing the dirty bit keeps the next refresh from replacing the given box. A later
// dirtyBoxBound still leads to a recompute, unless BOX_STATIC is set.
void eGeometry::setBoxBound(const eBox3& box)
{
    boxBound = box;
    flags &= ~unsigned(BOX_DIRTY);
}

void eGeometry::dirtyBoxBound()
{
    // A static box is never marked here, and one already dirty returns early, so the sphere bound
    // is dirtied only when the box goes from clean to dirty.
    if (flags & (BOX_STATIC | BOX_DIRTY))
        return;
    flags |= BOX_DIRTY;
    dirtySphBound();
}

void eGeometry::refreshBoxBound()
{
    if (flags & BOX_DIRTY)
    {
        recomputeBoxBound();
        flags &= ~unsigned(BOX_DIRTY);
    }
}

void eGeometry::recomputeBoxBound()
{
    boxBound = kEmptyBox;
}

void eGeometry::extendParentBoxBound(eBox3& box)
{
    refreshBoxBound();
    box.extendBy(boxBound);
}

void eGeometry::drawElement(eDrawContext*, int) {}
void eGeometry::compileDList() {}
void eGeometry::deleteDList() {}
void eGeometry::innerDebugDraw(eDrawContext*) {}

// The node picks the action's method for its kind; eGeoEdge overrides this to be tested as edges.
int eGeometry::isect(eIsectAction& action)
{
    return action.isectGeo(this);
}

// ---------------------------------------------------------------------------
// Update and restart

void eGeometry::refitCollisionBox(const eSRP& world)
{
    // The caller must have checked alBox. The box is rebuilt from the local bound each time, so
    // repeated moves do not make it grow.
    eMatrix4 m = world.toMatrix4();
    refreshBoxBound();
    eBox3 b;
    m.xform43(b, boxBound);
    alBox->set(b);
}

namespace {

// The caller's parent world wins, then the world stored in the parent transform, then identity for
// a node with no transform above it.
eSRP worldAbove(eGeometry* g, const eSRP* parentWorld)
{
    if (parentWorld)
        return *parentWorld;
    eTransform* t = g->getParentTransform();
    if (t)
        return t->worldSRP;
    return eSRP(eCtorIDENTITY);
}

} // namespace

void eGeometry::update(eAnimate* clock, float dt, float time, const eSRP* parentWorld, bool parentMoved)
{
    eNode::update(clock, dt, time, parentWorld, parentMoved);
    // parentMoved speaks for this update only, so the bit remembers it. If the parent moves in one
    // update while the node does not collide, and collision is on in the next, the box is refitted
    // then, with the world of that later update.
    if (parentMoved)
        flags |= WORLD_MOVED;
    // A node that does not collide keeps the bit until it does.
    if (isCollide() && (flags & WORLD_MOVED))
    {
        flags &= ~unsigned(WORLD_MOVED);
        if (alBox)
            refitCollisionBox(worldAbove(this, parentWorld));
    }
}

void eGeometry::restart(eAnimate* clock)
{
    eNode::restart(clock);
    // Refits whatever WORLD_MOVED and isCollide say. With no parent world passed, the one stored
    // in the parent transform is used.
    if (alBox)
        refitCollisionBox(worldAbove(this, nullptr));
    if (material)
        restartMaterialBitmaps(material);
}

// ---------------------------------------------------------------------------
// Archive form

void eGeometry::serialize(eArchive& ar)
{
    eNode::serialize(ar);
    // Goes straight to the field, not through setMaterial, so loading a material does not choose a
    // draw pass here.
    ar << material;
    if (ar.getVersion() >= 130)
    {
        // Any invalid box is replaced by one fixed empty form before writing; it still has min.x 1
        // above max.x 0, so it reads back as empty.
        if (!ar.isLoading() && !isValidBox(boxBound))
            boxBound = eBox3(ePoint3(1.0f), ePoint3(0.0f));
        ar << boxBound.min.x << boxBound.min.y << boxBound.min.z;
        ar << boxBound.max.x << boxBound.max.y << boxBound.max.z;
    }
    else
    {
        // Older archives hold a reference here that nothing uses.
        eObject* unused = nullptr;
        // The reference must still pass through the archive, or the fields a derived class
        // serializes next would start at the wrong place.
        ar.serializeObject(unused);
    }
}

// ---------------------------------------------------------------------------
// Text forms and messages

eString eGeometry::toString()
{
    eString s = eNode::toString();
    // A box that is dirty but not static adds "BD/__".
    s += (flags & BOX_DIRTY) ? "BD/" : "__/";
    s += (flags & BOX_STATIC) ? "BS" : "__";
    return s;
}

void eGeometry::dump(std::ostream& os, int indent)
{
    if (eisKeyToggled('"'))
    {
        os << eString(' ', indent) << "& Geometry" << toString() << '\n';
        os << "         - boxBound: " << ((flags & BOX_DIRTY) ? "D" : "_") << ((flags & BOX_STATIC) ? "S" : "_")
           << "   " << boxBound << '\n';
    }
    eNode::dump(os, indent);
}

void eGeometry::showMaterialInfo()
{
    std::ostringstream os;
    if (material)
        material->dump(os, 0);
    else
        os << "" << " NULL material " << '\n';
    informationf("%s", os.str().c_str());
}

int eGeometry::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        // The type test guards the cast: a message merely named "enum" skips the listing. Both go
        // on to the eNode handler.
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* em = static_cast<eEnumMsg*>(msg);
            enumMethod<&eGeometry::setMaterial>(em, "setMaterial", &_TypeInfo);
            enumMethod<&eGeometry::getMaterial>(em, "getMaterial", &_TypeInfo);
            em->enumMsg("showMaterialInfo", nullptr);
        }
        return eNode::handler(self, msg);
    }
    if (self && msg->equals("showMaterialInfo"))
    {
        static_cast<eGeometry*>(self)->showMaterialInfo();
        return 1;
    }
    return eNode::handler(self, msg);
}

// ---------------------------------------------------------------------------
// eGeoEdge

E_TYPE_IMPL(eGeoEdge, eGeometry, 0x034567FE, TYPE_CLASS, &eGeometry::handler, nullptr, 0)

eGeoEdge::eGeoEdge()
{
    flags |= D3;
}

// The copy shares the edge array with its source, so a change made inside the array shows in both.
eGeoEdge::eGeoEdge(eGeoEdge& source, eCloner& cloner) : eGeometry(source, cloner), edges(source.edges) {}

eGeoEdge::~eGeoEdge()
{
    edges = nullptr;
}

eObject* eGeoEdge::clone(eCloner& cloner)
{
    return new eGeoEdge(*this, cloner);
}

void eGeoEdge::innerDebugDraw(eDrawContext*) {}

int eGeoEdge::isect(eIsectAction& action)
{
    return action.isectGeoEdges(this);
}

void eGeoEdge::recomputeBoxBound()
{
    boxBound = kEmptyBox;
    if (!edges)
        return;
    for (int i = 0; i < edges->count; ++i)
    {
        // Only x, y and z bound the edges; the fourth component is ignored.
        const ePoint4& p = edges->items[i];
        boxBound.extendBy(ePoint3(p.x, p.y, p.z));
    }
}

void eGeoEdge::recomputeSphBound()
{
    refreshBoxBound();
    if (isValidBox(boxBound))
    {
        // The sphere is centred on the box and reaches its corners: from (0,0,0) to (2,4,4) the
        // centre is (1,2,2) and the radius 3. An empty box gives radius -1 and leaves the centre
        // as it was.
        ePoint3 c = (boxBound.min + boxBound.max) * 0.5f;
        sphBound = eSphere(c, (boxBound.max - c).length());
    }
    else
    {
        sphBound.radius = -1.0f;
    }
}

void eGeoEdge::serialize(eArchive& ar)
{
    eGeometry::serialize(ar);
    if (ar.getVersion() >= 106)
    {
        ar << edges;
        return;
    }
    // Old archives hold the array's body in place.
    if (ar.isLoading())
        edges = new eGeoArray<ePoint4>();
    // Loading has just created the array, so the other branch runs only when writing without
    // edges, where a zero count stands in for the array.
    if (edges)
        edges->serialize(ar);
    else
    {
        int n = 0;
        ar << n;
    }
}
