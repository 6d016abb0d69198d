/*
 * On begin, loads the named texture through the factory and wraps it in a material that is
 * uploaded at once. The end method does not release the material, so getBitmap and getMaterial
 * still answer afterwards. The handler adds its own entries to an enum message, then passes every
 * message on to Gadget.
 */
#include "engine/render/TextureStorage.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Factory.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/render/Bitmap.h"
#include "engine/render/ImageLoad.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

#include <cstddef>

E_TYPE_IMPL(eTextureStorage, Gadget, 0x7b6bb694, TYPE_CLASS, &eTextureStorage::handler, nullptr, 0)

eTextureStorage::eTextureStorage() : textureName("undefined") {}

eTextureStorage::~eTextureStorage() = default;

int eTextureStorage::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoSProp3("textureName", E_OFFSETOF(eTextureStorage, textureName), "undefined");
        enumMethod<&eTextureStorage::getBitmap>(e, "getBitmap", &_TypeInfo);
    }
    return Gadget::handler(self, msg);
}

void eTextureStorage::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    if (textureName == eString("undefined"))
        error("Please define name of texture !");
    eRef<eRefCounter> loaded = theFactory.get(textureName, &theFactory_loadBitmap);
    // The cast relies on the loader callback producing an eBitmap. The local reference holds the
    // bitmap while the material is being built.
    eRef<eMaterial> m(new eMaterial(static_cast<eBitmap*>(loaded.get())));
    m->setTranspMode(eMaterial::TM_BLEND);
    m->flags |= eMaterial::TWO_SIDED;
    material = m;
    material->upload();
}

void eTextureStorage::end(Actor* a, State* s)
{
    Gadget::end(a, s);
}

eBitmap* eTextureStorage::getBitmap()
{
    eTexture* t = material ? material->getMap(0) : nullptr;
    return t ? t->getBitmap() : nullptr;
}
