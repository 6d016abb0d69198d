// eTextureStorage: a script names a texture file once; the gadget loads it
// (shared with every other user of the name through the resource factory)
// into a blended, two-sided material that other gadgets and the UI draw.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

class eBitmap;
class eMaterial;

class eTextureStorage : public Gadget
{
    E_TYPE(eTextureStorage)
    E_HANDLER(eTextureStorage)
public:
    eTextureStorage();
    ~eTextureStorage() override;

    // Fatal while textureName is still "undefined".
    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate*) override {}
    void restart() override {}

    // The bitmap of the material's first texture; null before begin.
    eBitmap* getBitmap();
    eMaterial* getMaterial() const { return material.get(); }

    eRef<eMaterial> material;
    eString textureName;
};

extern unsigned int eTextureStorage_ClassID;
