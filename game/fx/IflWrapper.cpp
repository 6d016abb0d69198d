/*
 * Plays an image list on an existing scene mesh by exchanging the mesh's material as time passes.
 * begin has to succeed first: it sets the mesh pointer and fills the list that update, getLength
 * and getCurrentFrame use. update chooses the time source on every call, so useLocalTime may
 * change while running, and restart affects only the gadget's own time.
 */
#include "game/fx/IflWrapper.h"

#include "engine/anim/Animate.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Property.h"
#include "engine/render/MaterialState.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"

E_TYPE_IMPL(eIflWrapper, Gadget, 0x4b623778, TYPE_CLASS, &eIflWrapper::handler, nullptr, 0)

eIflWrapper::eIflWrapper() : mesh(nullptr), useLocalSearch(false), useLocalTime(false), localTime(0.0f) {}

eIflWrapper::~eIflWrapper() = default;

void eIflWrapper::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    eNode* root = nullptr;
    // A local search without an actor, or without the actorNode hook, leaves root null and ends in
    // the error below.
    if (useLocalSearch)
        root = a && Gadget::_Hooks.actorNode ? Gadget::_Hooks.actorNode(a) : nullptr;
    else
        root = eScene::current();
    eNode* found = root ? findNodeByNameStartsWith(root, nameBegining, &eTriMesh::_TypeInfo) : nullptr;
    if (!found)
        error("triMesh '%s*' not found", nameBegining.c_str());
    // The error above is fatal, so mesh is not null from here on.
    mesh = static_cast<eTriMesh*>(found);
    eMaterial* m = mesh->getMaterial();
    eTexture* t = m && m->getNumMaps() > 0 ? m->getMap(0) : nullptr;
    eBitmap* b = t ? t->getBitmap() : nullptr;
    if (!b)
        error("needs .ifl material at '%s'.", mesh->getFullName().c_str());
    // A second begin loads the list afresh.
    ifl.materials.empty();
    // Name, blending, alpha test and wrapping come from the mesh's present material, so they are
    // read before setMaterialToMesh replaces it.
    ifl.upload(b->getName().c_str(), m->getTranspMode(), (m->flags & eMaterial::ALPHA_TEST) != 0,
               m->getMaterialState(), t->getWrapU(), t->getWrapV(), false);
    // Puts the image of time 0 on the mesh at once, without waiting for an update.
    ifl.setMaterialToMesh(mesh, 0.0f);
}

void eIflWrapper::update(eAnimate* clock)
{
    float t;
    if (useLocalTime)
    {
        localTime += clock ? clock->getDelta() : 0.0f;
        t = localTime;
    }
    else
    {
        eScene* scene = eScene::current();
        t = scene ? scene->getAnimate()->getOuterTime() : 0.0f;
    }
    ifl.setMaterialToMesh(mesh, t);
}

void eIflWrapper::restart()
{
    localTime = 0.0f;
}

int eIflWrapper::getCurrentFrame()
{
    const int n = ifl.materials.count;
    if (n == 0)
        return 0;
    // Wraps by the list length: a localTime of 7 with 5 images gives 2. localTime advances only
    // under useLocalTime.
    return eFloatToInt(localTime) % n;
}

int eIflWrapper::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoSProp3("nameBegining", E_OFFSETOF(eIflWrapper, nameBegining), "<unspecified .nameBegining>");
        e->enumAutoBProp3("useLocalSearch", E_OFFSETOF(eIflWrapper, useLocalSearch), true);
        e->enumAutoBProp3("useLocalTime", E_OFFSETOF(eIflWrapper, useLocalTime), true);
        enumMethod<&eIflWrapper::restartTime>(e, "restartTime", &_TypeInfo);
        enumMethod<&eIflWrapper::getLength>(e, "getLength", &_TypeInfo);
        enumMethod<&eIflWrapper::getCurrentFrame>(e, "getCurrentFrame", &_TypeInfo);
    }
    return eObject::handler(self, msg);
}
