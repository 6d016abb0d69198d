/*
 * Lets a mesh's texture scroll by an actor's clock instead of the scene's. The gadget makes one
 * controller when it begins, bound to its actor, and the script then calls installUCtrl or
 * installVCtrl to put it into a texture transform. From then on, evaluating that offset asks the
 * controller, which reads the clock afresh and keeps no time of its own. The begin method has to
 * come before any install.
 */
#include "game/riding/ActorTimeTexTransform.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

E_TYPE_IMPL(eActorTimeTexTransformCtrl, eCtrl<float>, 0x7060617, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eInstallActorTimeTexTransformCtrl, Gadget, 0x7060618, TYPE_CLASS,
            eInstallActorTimeTexTransformCtrl::handler, nullptr, 0)

eActorTimeTexTransformCtrl::eActorTimeTexTransformCtrl() : actor(nullptr) {}

eActorTimeTexTransformCtrl::~eActorTimeTexTransformCtrl() = default;

// The raw clock value is the offset, with no scale or wrap: an outer time of 12 gives 12.
float eActorTimeTexTransformCtrl::getValue(float)
{
    return actor ? actor->getAnimate()->getOuterTime() : 0.0f;
}

eInstallActorTimeTexTransformCtrl::eInstallActorTimeTexTransformCtrl() = default;

eInstallActorTimeTexTransformCtrl::~eInstallActorTimeTexTransformCtrl() = default;

int eInstallActorTimeTexTransformCtrl::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        enumMethod<&eInstallActorTimeTexTransformCtrl::installUCtrl>(e, "installUCtrl", t);
        enumMethod<&eInstallActorTimeTexTransformCtrl::installVCtrl>(e, "installVCtrl", t);
    }
    return Gadget::handler(self, msg);
}

// Each begin makes a new controller; transforms filled earlier are not revisited, so the installs
// have to be repeated to use it.
void eInstallActorTimeTexTransformCtrl::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    eActorTimeTexTransformCtrl* c = new eActorTimeTexTransformCtrl();
    c->actor = a;
    ctrl = c;
}

// The checks build on each other and rely on error not returning, since the next line uses what
// was just tested. The transform belongs to the texture, so other meshes that use the same texture
// object scroll along.
eTexTransform* eInstallActorTimeTexTransformCtrl::transformOf(eNode* node)
{
    if (!node->instanceOf(&eTriMesh::_TypeInfo))
        error("'%s' - need eTriMesh, got %s.", node->getFullName().c_str(), node->getType()->name);
    eTriMesh* mesh = static_cast<eTriMesh*>(node);
    eMaterial* m = mesh->getMaterial();
    if (!m)
        error("No material assigned to eTriMesh '%s'.", node->getFullName().c_str());
    // The count is tested first, so that a material without maps reaches the error below instead
    // of asking for map 0.
    eTexture* tex = m->getNumMaps() > 0 ? m->getMap(0) : nullptr;
    if (!tex)
        error("No diffuse map in material assigned to eTriMesh '%s'.", node->getFullName().c_str());
    eTexTransform* x = tex->getTexTransform();
    if (!x)
        error("Need animated UV Transform (eTexTransform) in material assigned to eTriMesh '%s'.",
              node->getFullName().c_str());
    return x;
}

// Before begin has run, ctrl is empty and this would put null into the offset.
void eInstallActorTimeTexTransformCtrl::installUCtrl(eNode* node)
{
    if (node)
        transformOf(node)->uOffset = ctrl.get();
}

void eInstallActorTimeTexTransformCtrl::installVCtrl(eNode* node)
{
    if (node)
        transformOf(node)->vOffset = ctrl.get();
}
