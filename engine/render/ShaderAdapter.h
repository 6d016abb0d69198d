// eShaderAdapter: a gadget that puts one named shader on every mesh of its
// actor, whatever the meshes' materials would choose, and publishes the
// shader's parameters as properties of the gadget so that scripts and XML
// descriptions set them for all those meshes at once.
//
// The meshes get copies of their materials (a shared material is never
// changed) that all hold the adapter's one shader data. "EnvRimLighting" also
// gets the rim lookup texture, computed once per level and shared by every
// adapter, appended as the materials' last texture.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/NgTypeExtender.h"
#include "engine/core/Property.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

class eBitmap;
class eShaderData;
class eShaderDesc;
class eTexture;
enum eShaderParamType : int;

class eShaderAdapter : public Gadget
{
    E_HANDLER(eShaderAdapter)
public:
    static eTypeInfo _TypeInfo;
    static eObject* newObject();
    static const eTypeInfo* getClassType() { return &_TypeInfo; }
    // The class record extended by the published parameters.
    const eTypeInfo* getType() const override { return extender.getType(); }

    eShaderAdapter();
    ~eShaderAdapter() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override {}

    // Applies shaderOverride when it is set; an unknown name is reported and
    // changes nothing.
    void maybeOverrideShaders();
    void overrideShaderOnMeshes(eShaderDesc* desc);
    void publishParameters(eShaderDesc* desc);
    static ePropType convertShaderTypeToPropType(eShaderParamType type);

    eShaderData* getShaderData() const { return shaderData.get(); }

    // Builds the shared rim lookup texture anew (once per level).
    static void initClass();
    // 128 x 128 RGBA8: black where the view-space normal faces the viewer,
    // rising smoothly to white at the rim and white outside the circle.
    static eRef<eBitmap> createEnvRimLookupBitmap();

    static eRef<eTexture> _EnvRimLightingLookupTexture;

    eNgTypeExtender extender;
    eString shaderOverride;
    eRef<eShaderData> shaderData;
};

extern unsigned int eShaderAdapter_ClassID;
