#include "game/combat/smashing/IsectGadgets.h"

#include "engine/collision/ALBox.h"
#include "engine/collision/CylinderIsect.h"
#include "engine/collision/SphereIsect.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/render/Material.h"
#include "engine/scene/CylNode.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <cmath>

E_TYPE_IMPL(eCylinderIsectGadget, Gadget, 0x2DC4FFFF, TYPE_CLASS, &eCylinderIsectGadget::handler, nullptr, 0)
E_TYPE_IMPL(eSphereIsectGadget, Gadget, 0x2DC4FFFE, TYPE_CLASS, &eSphereIsectGadget::handler, nullptr, 0)

namespace
{
const char* const kNoName = "<none>";

// The mark sits in the surface word of the material's physical property,
// which level files store whole (the material's own flag word keeps only
// 16 bits on disc).
bool destroyable(eGeometry* g)
{
    eMaterial* m = g ? g->getMaterial() : nullptr;
    return m && (m->physicProp.surface & kDestroyableMaterial) != 0;
}

void sendDestroy(eNode* notifier, eNode* node)
{
    if (!notifier)
        return;
    eMsg m(eString("destroy"));
    notifier->send(node, &m);
}

// The shape node's placement: its nearest transform above, whose world
// scale counts by its size (a mirrored parent has a negative one).
struct ShapePlacement
{
    ePoint3 position;
    float scale;
};
ShapePlacement placementOf(eNode* node)
{
    eTransform* p = node->getParentTransform();
    if (!p)
        return {ePoint3(0.0f), 1.0f};
    return {p->worldSRP.position, std::fabs(p->worldSRP.scale)};
}

// The cylinder's query: only destroyable meshes are tested at all.
//
// Both queries read the hit flag as the base keeps it, once per collider:
// iterateColliders clears it before each collider, and one collider may
// group several meshes. From the first node of a group that is hit, every
// node of the group tested after it is smashed too, as the water bullet
// breaks them; the nodes tested before that hit are spared.
class eCylinderSmashIA : public eCylinderIsectAction
{
public:
    eCylinderSmashIA(float r, float h, const ePoint3& c) : eCylinderIsectAction(r, h, c) {}

    int isectMesh(eTriMesh* mesh) override
    {
        if (!destroyable(mesh))
            return FINISHED;
        const int r = eCylinderIsectAction::isectMesh(mesh);
        if (contact)
            sendDestroy(notifier, mesh);
        return r;
    }
    int isectCylNode(eCylNode* node) override
    {
        const int r = eCylinderIsectAction::isectCylNode(node);
        if (contact && destroyable(node))
            sendDestroy(notifier, node);
        return r;
    }
};

// The sphere's query; with onlyDestroyable clear every mesh it hits is told.
class eSphereSmashIA : public eSphereIsectAction
{
public:
    eSphereSmashIA(float r, const ePoint3& c, bool onlyDestroyable)
        : eSphereIsectAction(r, c), onlyDestroyable(onlyDestroyable)
    {
    }

    int isectMesh(eTriMesh* mesh) override
    {
        if (onlyDestroyable && !destroyable(mesh))
            return FINISHED;
        const int r = eSphereIsectAction::isectMesh(mesh);
        if (contact)
            sendDestroy(notifier, mesh);
        return r;
    }
    int isectCylNode(eCylNode* node) override
    {
        const int r = eSphereIsectAction::isectCylNode(node);
        if (contact && destroyable(node))
            sendDestroy(notifier, node);
        return r;
    }

    bool onlyDestroyable;
};

template <class G>
G* gadgetOf(eObject* self)
{
    return static_cast<G*>(static_cast<Gadget*>(self));
}

// The node of a "setCylinder"/"setSphere" message, or null.
template <class N>
N* nodeOf(eMsg* msg)
{
    if (!msg->instanceOf(&eRefMsg::_TypeInfo))
        return nullptr;
    eRefCounter* v = static_cast<eRefMsg*>(msg)->getParam();
    return v && v->instanceOf(&N::_TypeInfo) ? static_cast<N*>(v) : nullptr;
}
} // namespace

// ---------------------------------------------------------------------------
// Cylinder

eCylinderIsectGadget::eCylinderIsectGadget() : _cylinder(nullptr), cylinderName(kNoName) {}

int eCylinderIsectGadget::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumAutoSProp3("cylinderName", E_OFFSETOF(eCylinderIsectGadget, cylinderName), kNoName);
            e->enumMsg("isectAll", nullptr);
            e->enumMsg("setCylinder", &eCylNode::_TypeInfo);
        }
        return Gadget::handler(self, msg);
    }
    if (self && msg->equals("isectAll"))
    {
        gadgetOf<eCylinderIsectGadget>(self)->isectAll();
        return 1;
    }
    if (self && msg->equals("setCylinder"))
    {
        gadgetOf<eCylinderIsectGadget>(self)->_cylinder = nodeOf<eCylNode>(msg);
        return 1;
    }
    return Gadget::handler(self, msg);
}

void eCylinderIsectGadget::begin(Actor* a, State* state)
{
    Gadget::begin(a, state);
    _cylinder = static_cast<eCylNode*>(findNodeByNameStartsWith(a, cylinderName, &eCylNode::_TypeInfo));
    if (!_cylinder && cylinderName != kNoName)
        error(" cant find eCylNode : %s ", cylinderName.c_str());
    if (!a->getALBox())
        error(" I need interactive albox.");
}

void eCylinderIsectGadget::isectAll()
{
    if (!_cylinder)
    {
        warn(" Node was not set. Use '%s.setCylinder( Ref<eCylNode> )' or 'prop %s.cylinderName'", name.c_str(),
             name.c_str());
        return;
    }
    if (!actor || !actor->getALBox())
        return;
    const ShapePlacement p = placementOf(_cylinder);
    const float r = p.scale * _cylinder->radius;
    const float h = p.scale * _cylinder->height;
    // The node's cylinder stands on its origin; the query's is centred.
    eCylinderSmashIA query(r, h, p.position + ePoint3(0.0f, 0.0f, h * 0.5f));
    query.visitAll = 1;
    query.setNotifier(actor);
    query.iterateColliders(actor->getALBox());
}

// ---------------------------------------------------------------------------
// Sphere

eSphereIsectGadget::eSphereIsectGadget() : _sphere(nullptr), sphereName(kNoName), isectOnlyDestroyable(true) {}

int eSphereIsectGadget::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumAutoSProp3("sphereName", E_OFFSETOF(eSphereIsectGadget, sphereName), kNoName);
            e->enumAutoBProp3("isectOnlyDestroyable", E_OFFSETOF(eSphereIsectGadget, isectOnlyDestroyable), true);
            e->enumMsg("isectAll", nullptr);
            e->enumMsg("setSphere", &eSphNode::_TypeInfo);
        }
        return Gadget::handler(self, msg);
    }
    if (self && msg->equals("isectAll"))
    {
        gadgetOf<eSphereIsectGadget>(self)->isectAll();
        return 1;
    }
    if (self && msg->equals("setSphere"))
    {
        gadgetOf<eSphereIsectGadget>(self)->_sphere = nodeOf<eSphNode>(msg);
        return 1;
    }
    return Gadget::handler(self, msg);
}

void eSphereIsectGadget::begin(Actor* a, State* state)
{
    Gadget::begin(a, state);
    _sphere = static_cast<eSphNode*>(findNodeByNameStartsWith(a, sphereName, &eSphNode::_TypeInfo));
    if (!_sphere && sphereName != kNoName)
        error(" cant find eSphNode : %s ", sphereName.c_str());
    if (!a->getALBox())
        error(" I need interactive albox.");
}

void eSphereIsectGadget::isectAll()
{
    if (!_sphere)
    {
        warn("Node was not set. Use '%s.setSphere( Ref<eSphNode> )' or 'prop %s.sphereName'", name.c_str(),
             name.c_str());
        return;
    }
    if (!actor || !actor->getALBox())
        return;
    const ShapePlacement p = placementOf(_sphere);
    eSphereSmashIA query(p.scale * _sphere->radius, p.position, isectOnlyDestroyable);
    query.visitAll = 1;
    query.setNotifier(actor);
    query.iterateColliders(actor->getALBox());
}
