// The shader adapter on a scripted actor with two meshes: the override, the
// rim lookup, the published parameters and the unknown-shader warning.
#include "engine/core/XmlDeserializer.h"
#include "engine/core/XmlDocument.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderAdapter.h"
#include "engine/render/ShaderFactory.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Property.h"
#include "engine/script/classes/Script.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace
{

// An actor of the script "horse" with two meshes and an adapter begun on
// it: "body" with a textured material that a mesh outside the actor shares,
// "mane" with a material without textures.
struct RimActor
{
    eRef<eScene> scene = new eScene;
    eRef<Script> script = new Script();
    eRef<Actor> actor = new Actor();
    eRef<eShaderAdapter> adapter = new eShaderAdapter();
    eRef<eMaterial> textured = new eMaterial(new eBitmap(8, 8, eBitmap::RGBA8));
    eRef<eMaterial> plain = new eMaterial();
    eRef<eTriMesh> body, mane, stranger;

    explicit RimActor(const char* shader)
    {
        if (!theShaderFactory)
            installShaderFactory();
        eShaderAdapter::initClass();
        script->name = "horse";
        actor->setName("horse01");
        actor->setScript(script);
        scene->attachChild(actor, -1);
        body = new eTriMesh(eString("body"), actor, textured, eBox3(ePoint3(-1.0f), ePoint3(1.0f)));
        mane = new eTriMesh(eString("mane"), actor, plain, eBox3(ePoint3(-1.0f), ePoint3(1.0f)));
        stranger = new eTriMesh(eString("other"), scene, textured, eBox3(ePoint3(-1.0f), ePoint3(1.0f)));
        adapter->shaderOverride = shader;
        adapter->begin(actor, nullptr);
    }
};

eColor4ub rimTexel(int x, int y)
{
    return eShaderAdapter::_EnvRimLightingLookupTexture->getBitmap()->getPixel(x, y, false, false);
}

} // namespace

TEST(ShaderAdapter, EnvRimLightingClonesEachMaterialAndAppendsTheLookup)
{
    RimActor r("EnvRimLighting");
    eMaterial* b = r.body->getMaterial();
    eMaterial* m = r.mane->getMaterial();
    eShaderData* data = r.adapter->getShaderData();
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(data->desc->name.c_str(), "EnvRimLighting");

    // Own copies with the one shader data; the shared original is untouched.
    EXPECT_NE(b, r.textured.get());
    EXPECT_NE(m, r.plain.get());
    EXPECT_EQ(r.stranger->getMaterial(), r.textured.get());
    EXPECT_EQ(r.textured->getShaderData(), nullptr);
    EXPECT_EQ(r.textured->getNumMaps(), 1);
    EXPECT_EQ(b->getShaderData(), data);
    EXPECT_EQ(m->getShaderData(), data);

    // The lookup comes last; only a material with textures of its own takes
    // the flag.
    eTexture* lookup = eShaderAdapter::_EnvRimLightingLookupTexture.get();
    ASSERT_EQ(b->getNumMaps(), 2);
    EXPECT_EQ(b->getMap(0), r.textured->getMap(0));
    EXPECT_EQ(b->getMap(1), lookup);
    EXPECT_TRUE(b->flags & eMaterial::HAS_LUMINANCE_MAP);
    ASSERT_EQ(m->getNumMaps(), 1);
    EXPECT_EQ(m->getMap(0), lookup);
    EXPECT_FALSE(m->flags & eMaterial::HAS_LUMINANCE_MAP);
    EXPECT_EQ(lookup->flags & (eTexture::CLAMP_U | eTexture::CLAMP_V), eTexture::CLAMP_U | eTexture::CLAMP_V);

    // Ending the gadget does not undo the override.
    r.adapter->end(r.actor.get(), nullptr);
    EXPECT_EQ(r.body->getMaterial(), b);
}

TEST(ShaderAdapter, PublishedParametersEditEveryOverriddenMesh)
{
    RimActor r("EnvRimLighting");
    eShaderAdapter* a = r.adapter;
    const eTypeInfo* t = a->getType();
    EXPECT_EQ(t->parent, &eShaderAdapter::_TypeInfo);
    EXPECT_TRUE(a->instanceOf(&Gadget::_TypeInfo));
    ASSERT_EQ(t->propertyCount, 2);
    EXPECT_STREQ(t->properties[0].name.c_str(), "g_rimColor");
    EXPECT_EQ(t->properties[0].type, PT_COLOR3F);
    EXPECT_STREQ(t->properties[1].name.c_str(), "g_rimMultiplier");
    EXPECT_EQ(t->properties[1].type, PT_FLOAT);
    float k;
    std::memcpy(&k, ePropDesc::getFieldByName(a, "g_rimMultiplier")->addressIn(a), 4);
    EXPECT_EQ(k, 0.3f);

    // An object description sets them through the gadget's type record.
    eRef<eXmlDocument> doc = new eXmlDocument();
    const char* text = "<o><property name=\"g_rimMultiplier\" type=\"float\" value=\"0.75\"/>"
                       "<property name=\"g_rimColor\" type=\"color3f\" value=\"0.5,0.25,1\"/></o>";
    doc->load("rim.xml", text, std::strlen(text), "windows-1250");
    ASSERT_TRUE(eXmlDeserializer::loadContentFromXmlNode(a, doc->getRoot()));
    for (eTriMesh* mesh : {r.body.get(), r.mane.get()})
    {
        eShaderData* d = mesh->getMaterial()->getShaderData();
        EXPECT_EQ(d->getFloat(0), 0.5f);
        EXPECT_EQ(d->getFloat(1), 0.25f);
        EXPECT_EQ(d->getFloat(2), 1.0f);
        EXPECT_EQ(d->getFloat(3), 1.0f); // the colour's alpha is not published
        EXPECT_EQ(d->getFloat(4), 0.75f);
    }
}

TEST(ShaderAdapter, ParameterTypesBecomePropertyTypes)
{
    const struct
    {
        int shader;
        ePropType prop;
    } cases[] = {{SPT_BOOL, PT_BOOL},     {SPT_INT, PT_INT},         {SPT_FLOAT, PT_FLOAT},
                 {SPT_FLOAT4, PT_FLOAT4}, {SPT_COLOR4F, PT_COLOR3F}, {5, PT_VOID},
                 {-1, PT_VOID}};
    for (const auto& c : cases)
        EXPECT_EQ(eShaderAdapter::convertShaderTypeToPropType(eShaderParamType(c.shader)), c.prop) << c.shader;
}

TEST(ShaderAdapter, NameCaseAndUnknownNames)
{
    {
        // The factory ignores case, the lookup's test does not.
        RimActor r("envrimlighting");
        EXPECT_STREQ(r.body->getMaterial()->getShaderData()->desc->name.c_str(), "EnvRimLighting");
        EXPECT_EQ(r.body->getMaterial()->getNumMaps(), 1);
        EXPECT_EQ(r.mane->getMaterial()->getNumMaps(), 0);
        EXPECT_EQ(r.adapter->getType()->propertyCount, 2);
    }
    {
        testing::internal::CaptureStdout();
        RimActor r("Chrome");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Shader 'Chrome' not found in actor 'horse'.\n");
        EXPECT_EQ(r.body->getMaterial(), r.textured.get());
        EXPECT_EQ(r.adapter->getShaderData(), nullptr);
        EXPECT_EQ(r.adapter->getType()->propertyCount, 0);
    }
    {
        RimActor r("");
        EXPECT_EQ(r.body->getMaterial(), r.textured.get());
        EXPECT_EQ(r.mane->getMaterial(), r.plain.get());
    }
}

TEST(ShaderAdapter, RimLookupTexels)
{
    eRef<eBitmap> b = eShaderAdapter::createEnvRimLookupBitmap();
    ASSERT_EQ(b->getWidth(), 128);
    ASSERT_EQ(b->getHeight(), 128);
    EXPECT_EQ(b->getFormat(), eBitmap::RGBA8);
    const eColor4ub black{0, 0, 0, 255}, white{255, 255, 255, 255};
    EXPECT_EQ(b->getPixel(64, 64, false, false), black); // facing the viewer
    EXPECT_EQ(b->getPixel(0, 64, false, false), white);  // on the rim
    EXPECT_EQ(b->getPixel(0, 0, false, false), white);   // outside the circle
    EXPECT_EQ(b->getPixel(127, 127, false, false), white);
    // Along the middle row the rim value only rises towards the edge, and the
    // ramp starts where 1 - nz passes 0.3 (|nx| = 0.714, x = 18 or 110).
    for (int x = 64; x < 127; ++x)
        EXPECT_LE(b->getPixel(x, 64, false, false).r, b->getPixel(x + 1, 64, false, false).r) << x;
    EXPECT_EQ(b->getPixel(109, 64, false, false), black);
    EXPECT_GT(b->getPixel(114, 64, false, false).r, 0);
    EXPECT_EQ(b->getPixel(20, 64, false, false), b->getPixel(108, 64, false, false)); // symmetric about 64
    // initClass builds a new shared texture; the old one lives on in its holders.
    eShaderAdapter::initClass();
    eRef<eTexture> before = eShaderAdapter::_EnvRimLightingLookupTexture;
    eShaderAdapter::initClass();
    EXPECT_NE(eShaderAdapter::_EnvRimLightingLookupTexture.get(), before.get());
    EXPECT_EQ(before->getRefCount(), 1);
    EXPECT_EQ(rimTexel(64, 64), black);
}

// Declared by a script with its name as a property: the actor's begin sets the
// declared defaults, then the script's value, and the gadget begins with it.
TEST(ShaderAdapter, DeclaredByAScriptOverridesWhenTheActorBegins)
{
    if (!theShaderFactory)
        installShaderFactory();
    eShaderAdapter::initClass();
    eRef<eScene> scene = new eScene;
    eRef<Script> script = new Script();
    eRef<Actor> actor = new Actor();
    script->name = "lamp";
    script->gadgets.add(GadgetDesc(eString("rim"), &eShaderAdapter::_TypeInfo, 0));
    script->gadgetCount = 1;
    Property* p = new Property(short(Script::addString("shaderOverride")));
    p->setStringValue(Script::addString("EnvRimLighting"));
    p->setGadgetIdx(0);
    p->memberOffset = int(offsetof(eShaderAdapter, shaderOverride));
    script->addProp(p);
    actor->setScript(script);
    scene->attachChild(actor, -1);
    eRef<eMaterial> glass = new eMaterial(new eBitmap(8, 8, eBitmap::RGBA8));
    eRef<eTriMesh> shade = new eTriMesh(eString("shade"), actor, glass, eBox3(ePoint3(-1.0f), ePoint3(1.0f)));
    actor->begin();
    actor->launch();
    eMaterial* m = shade->getMaterial();
    EXPECT_NE(m, glass.get());
    ASSERT_NE(m->getShaderData(), nullptr);
    EXPECT_STREQ(m->getShaderData()->desc->name.c_str(), "EnvRimLighting");
    EXPECT_EQ(m->getMap(m->getNumMaps() - 1), eShaderAdapter::_EnvRimLightingLookupTexture.get());
    actor->end();
}
