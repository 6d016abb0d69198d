// Materials, material states and shader data: their archive records at the
// version gates, text forms, maps and cloning.
#include "engine/render/PhysicProp.h"
#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialState.h"
#include "engine/render/ShaderFactory.h"
#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"

#include <vector>

namespace
{
typedef std::vector<unsigned char> Bytes;

// Loads the bytes as a root object of type T and returns it in a counted reference. The versions
// saved by the tests that call this lie within the 100 to 177 passed here.
template <class T>
eRef<T> load(const Bytes& b)
{
    return loadRootAs<T>(b, 100, 177, "m.ar");
}

// A root object written by hand: the serialize of the class under test runs
// with whatever fields the test writes.
struct Factory
{
    // Installs the shader factory only if none exists yet, so tests can run alone or in any order.
    // A test must create this object before it looks up a shader by name or loads shader data.
    Factory()
    {
        if (!theShaderFactory)
            installShaderFactory();
    }
};

// The shininess, emissive colour and lighting switch differ from both the constructor's values and
// those expected from archives too old to hold them, so a field that was not read shows up. The
// caller takes the raw pointer into a counted reference.
eMaterialState* richState()
{
    eMaterialState* s = new eMaterialState;
    s->diffuse = ePoint4(0.1f, 0.2f, 0.3f, 0.4f);
    s->ambient = ePoint4(0.5f, 0.6f, 0.7f, 0.8f);
    s->emissive = ePoint4(1, 0, 1, 0);
    s->specular = ePoint4(0.25f, 0.25f, 0.25f, 1);
    s->shininess = 7.0f;
    s->a3dEnabled = false;
    return s;
}
} // namespace

// Saves one rich state at several versions and checks which fields come back. Fields an old
// archive lacks do not keep the constructor's values: at 112 the shininess loads as 0 and emissive
// alpha as 0, though a new state has 1 for both.
TEST(MaterialState, RecordsAtTheirVersionGates)
{
    struct Case
    {
        int version;
        ePoint4 diffuse, emissive;
        // The value expected below version 114; from 114 on the check uses 7 directly.
        float shininess;
        bool lit;
    };
    const ePoint4 grey(0.5f, 0.5f, 0.5f, 1.0f), zero(0, 0, 0, 0), pink(1, 0, 1, 0);
    const Case cases[] = {
        {112, grey, zero, 0.0f, true},  // no emissive, specular or shininess
        {113, grey, pink, 0.0f, true},
        {115, grey, pink, 7.0f, true},  // diffuse and ambient read, then replaced
        {116, ePoint4(0.1f, 0.2f, 0.3f, 0.4f), pink, 7.0f, true},
        {118, ePoint4(0.1f, 0.2f, 0.3f, 0.4f), pink, 7.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        eRef<eMaterialState> s = richState();
        eRef<eMaterialState> back = load<eMaterialState>(saveRoot(s, c.version));
        EXPECT_EQ(back->diffuse.x, c.diffuse.x);
        EXPECT_EQ(back->diffuse.w, c.diffuse.w);
        EXPECT_EQ(back->ambient.x, c.version >= 116 ? 0.5f : grey.x);
        EXPECT_EQ(back->emissive.x, c.emissive.x);
        EXPECT_EQ(back->emissive.w, c.emissive.w);
        EXPECT_EQ(back->specular.w, c.version >= 113 ? 1.0f : 0.0f);
        EXPECT_EQ(back->shininess, c.version >= 114 ? 7.0f : c.shininess);
        // The state is saved with lighting off. Up to 116 the record does not bring that back and
        // the state loads lit; at 118 the false survives.
        EXPECT_EQ(back->a3dEnabled, c.lit);
    }
}

TEST(MaterialState, TextAndCloneCount)
{
    eRef<eMaterialState> s = new eMaterialState;
    const std::string text = s->toString().c_str();
    // The text starts with "MS: ", whose own colon is at index 2. Searching from index 4 skips it
    // and finds the colon that ends the address, which changes from run to run and so cannot be
    // compared.
    const size_t colon = text.find(": ", 4); // after the address
    ASSERT_NE(colon, std::string::npos);
    EXPECT_EQ(text.substr(0, 6), "MS: 0x");
    // These are the values of a newly constructed state. The shininess after the slash is padded
    // to six characters, hence the two spaces before 1.00.
    EXPECT_EQ(text.substr(colon + 2), "[A3D]E:[0.00,0.00,0.00,1.00] A:[0.50,0.50,0.50,1.00] D:[0.50,0.50,0.50,1.00] "
                                      "S:[0.00,0.00,0.00,1.00]/  1.00.");
    s->setA3DEnabled(false);
    EXPECT_NE(std::string(s->toString().c_str()).find("[---]E:"), std::string::npos);

    // Counted while the original is alive. The inner block destroys both the copy and the cloner
    // before the second reading, so an equal count shows that neither left a state behind.
    const int before = eMaterialState::_InstanceCount;
    {
        eCloner cloner;
        eRef<eMaterialState> copy = static_cast<eMaterialState*>(cloner.cloneObject(s));
        EXPECT_NE(copy.get(), s.get());
        EXPECT_FALSE(copy->a3dEnabled);
        EXPECT_EQ(copy->ambient.x, 0.5f);
    }
    EXPECT_EQ(eMaterialState::_InstanceCount, before);
}

// One material is saved at four versions around two gates: shader data is stored from 163, and
// flags above the low byte from 167. The other fields must come back the same at all four.
TEST(Material, RecordsAtTheirVersionGates)
{
    Factory f;
    struct Case
    {
        int version;
        unsigned int flags;
        bool shader;
    };
    // 0x10000 (normal map) never survives; before 167 only the low byte does.
    const Case cases[] = {
        {162, 0x8B, false},
        {163, 0x8B, true},
        {166, 0x8B, true},
        {167, 0x18B, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        eRef<eMaterial> m = new eMaterial;
        // 0x1018B is 0x10000 + 0x100 + 0x8B. Keeping only the low byte leaves 0x8B; from 167 only
        // 0x10000 is lost, which leaves 0x18B.
        m->flags = 0x1018B;
        m->setMaterialState(richState());
        m->physicProp.surface = 0x20000006;
        m->physicProp.sound = 0x2000;
        m->physicProp.flags = 0x40;
        m->name = "rock";
        m->transpLayer = 2.5f;
        m->alphaRef = 0.25f;
        m->setShaderData(new eShaderData(theShaderFactory->getShaderByName("Lightmap2")));
        // Parameter 1 of Lightmap2 is g_maxLightmapVal. The record stores parameters by name and
        // type, so this value returns only if the description was found and the parameter matched.
        m->getShaderData()->setFloat(1, 0.75f);
        eRef<eMaterial> back = load<eMaterial>(saveRoot(m, c.version));
        EXPECT_EQ(back->flags, c.flags);
        ASSERT_TRUE(back->getMaterialState());
        EXPECT_EQ(back->getMaterialState()->shininess, 7.0f);
        EXPECT_EQ(back->physicProp.surface, 0x20000006u);
        EXPECT_EQ(back->physicProp.sound, 0x2000);
        EXPECT_EQ(back->physicProp.flags, 0x40);
        EXPECT_STREQ(back->name.c_str(), "rock");
        EXPECT_EQ(back->transpLayer, 2.5f);
        EXPECT_EQ(back->alphaRef, 0.25f);
        EXPECT_EQ(back->getNumMaps(), 0);
        if (c.shader)
        {
            ASSERT_TRUE(back->getShaderData());
            EXPECT_STREQ(back->getShaderData()->desc->name.c_str(), "Lightmap2");
            EXPECT_EQ(back->getShaderData()->getFloat(1), 0.75f);
        }
        else
            EXPECT_FALSE(back->getShaderData());
    }
}

TEST(Material, FlagsMapsAndText)
{
    eRef<eMaterial> m = new eMaterial;
    m->flags = 0x0B;
    m->setTranspMode(eMaterial::TM_ADDITIVE);
    // Only the transparency bits change: 0x0B is 8 + 2 + 1, the 2 is cleared and the additive 4 is
    // set, giving 8 + 4 + 1 = 0x0D. The two-sided and alpha test bits stay.
    EXPECT_EQ(m->flags, 0x0Du);
    EXPECT_EQ(m->getTranspMode(), eMaterial::TM_ADDITIVE);

    m->setNumMaps(3);
    EXPECT_EQ(m->getNumMaps(), 3);
    // Growing the map count adds empty slots, so code that walks the maps has to expect null
    // entries.
    EXPECT_EQ(m->getMap(2), nullptr);
    m->setNumMaps(0);
    EXPECT_EQ(m->getNumMaps(), 0);

    m->flags = eMaterial::TWO_SIDED;
    m->physicProp.surface = 0x20000006;
    m->physicProp.sound = 0x1000;
    EXPECT_STREQ(m->toString().c_str(), "2sided no texture<HURT_GROUND><WOOD>");

    EXPECT_FATAL(m->apply(nullptr, 0), "removed");
}

// The surface name comes from the low index bits, so 0x1000000a is named by its index 10. Sound 0
// has a name of its own, while 0x3000, which sets two bits at once, matches none and adds no tag.
TEST(PhysicProp, NamesAndOldRecords)
{
    struct Name
    {
        unsigned int surface;
        unsigned short sound;
        const char* text;
    } names[] = {
        {0x0, 1, "<NORMAL><SAND>"},
        {0x0, 0x3000, "<NORMAL>"},
        {0x80000000, 0, "<NORMAL><GRASS>"}, // its index bits are 0
        {0x1000000a, 0x8000, "<GIRAFFE_WATER><SNOW>"},
    };
    for (const Name& n : names)
    {
        ePhysicProp p;
        p.surface = n.surface;
        p.sound = n.sound;
        EXPECT_STREQ(p.toName().c_str(), n.text);
    }

    // Archives before 108 packed the property into one word.
    struct Old
    {
        unsigned int word, surface;
        unsigned short sound, flags;
    } olds[] = {{0x2100000a, 0x1000000a, 0x2000, 0x40}, {0x00000006, 0x20000006, 0, 0}, {0x02000001, 1, 0, 0x10}};
    for (const Old& o : olds)
    {
        eArchive w;
        // 107 is below the gate at 108, so reading the property back takes the packed path and
        // consumes exactly the one word written here.
        w.saveBegin(107, false);
        unsigned int word = o.word;
        w << word;
        w.saveClose();
        eArchive r;
        r.loadFromMemory(w.data(), w.length(), "p.ar");
        r.loadBegin(100, 177, false);
        ePhysicProp p;
        r << p;
        EXPECT_EQ(p.surface, o.surface);
        EXPECT_EQ(p.sound, o.sound);
        EXPECT_EQ(p.flags, o.flags);
        r.loadClose();
    }
}

// ---------------------------------------------------------------------------
// Shader data

namespace
{
// Writes a shader-data record by hand: name, count, then (name, type, value
// bytes) per parameter.
struct RecordParam
{
    const char* name;
    int type;
    // Raw 32-bit values in file order. Floats must go through floatBits first, or the integer
    // value would be written instead of the float's bits.
    std::vector<int> words; // one byte written for type 0
};

Bytes shaderRecord(const char* shader, const std::vector<RecordParam>& params, int version = 177)
{
    // Deriving from eShaderData replaces only the writing side. Loading the bytes as eShaderData
    // then runs the real serialize over fields that its own saving would not produce, such as a
    // wrong type or an unknown shader.
    struct Writer : eShaderData
    {
        const char* shader;
        const std::vector<RecordParam>* params;
        void serialize(eArchive& ar) override
        {
            eString n = shader;
            int count = int(params->size());
            ar << n << count;
            for (const RecordParam& p : *params)
            {
                eString pn = p.name;
                int type = p.type;
                ar << pn << type;
                // The reader takes one byte for a boolean and whole words for the other types.
                // Writing a word here would shift everything after it by three bytes.
                if (type == SPT_BOOL)
                {
                    unsigned char b = (unsigned char)p.words[0];
                    ar << b;
                }
                else
                    for (int w : p.words)
                        ar << w;
            }
        }
    };
    eRef<Writer> w = new Writer;
    w->shader = shader;
    // Only the address of the caller's list is kept. That is enough because saveRoot finishes
    // writing before this function returns.
    w->params = &params;
    return saveRoot(w, version);
}

int floatBits(float f)
{
    int i;
    // Copies the bit pattern without converting the value: 0.5f gives 0x3F000000, where a cast to
    // int would give 0.
    std::memcpy(&i, &f, 4);
    return i;
}
} // namespace

TEST(ShaderData, NamesTypesAndSkippedParameters)
{
    Factory f;
    // Letter case does not matter; a same-named parameter of another type is
    // skipped with its bytes, so the next one still reads.
    eRef<eShaderData> d = load<eShaderData>(shaderRecord(
        "lightmap2", {{"g_minLightmapVal", SPT_COLOR4F, {1, 2, 3, 4}}, {"g_maxLightmapVal", SPT_FLOAT, {floatBits(0.5f)}}}));
    ASSERT_TRUE(d->desc);
    EXPECT_STREQ(d->desc->name.c_str(), "Lightmap2");
    ASSERT_EQ(d->values.count, 2);
    // The four colour words were dropped, so parameter 0 keeps its default. Reading them as a
    // float would have left the stream in the middle of the colour.
    EXPECT_EQ(d->getFloat(0), 0.0f);
    EXPECT_EQ(d->getFloat(1), 0.5f);

    // No parameters: a value block of the description's size, its defaults.
    d = load<eShaderData>(shaderRecord("EnvRimLighting", {}));
    ASSERT_EQ(d->values.count, 5);
    EXPECT_EQ(d->getFloat(0), 0.85f);
    EXPECT_EQ(d->getFloat(4), 0.3f);

    EXPECT_EQ(theShaderFactory->getShaderByName("shadergrassfx"), wiiShaderArray()[SHADER_GRASS_FX]);
    EXPECT_EQ(theShaderFactory->getShaderByName("shaderGrassFX"), wiiShaderArray()[SHADER_GRASS_FX]);
    // Lookup ignores case but compares whole names, so a part of "shaderGrassFX" finds nothing.
    EXPECT_EQ(theShaderFactory->getShaderByName("Grass"), nullptr);
}

TEST(ShaderData, UnknownShaderAndBadType)
{
    Factory f;
    // Capture has to start before the load, since the warning is printed while the record is read.
    testing::internal::CaptureStdout();
    eRef<eShaderData> d =
        load<eShaderData>(shaderRecord("x", {{"flag", SPT_BOOL, {1}}, {"g", SPT_FLOAT4, {1, 2, 3, 4}}}));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("WARNING: Shader 'x' not found.\n"), std::string::npos);
    EXPECT_EQ(d->desc.get(), theShaderFactory->getDefaultShader());
    // The default shader takes neither parameter. Both are still read past by their types, and the
    // value block stays empty.
    EXPECT_EQ(d->values.count, 0);

    // An unknown type gives no byte size to skip, so loading stops with a fatal error instead of
    // going on from a wrong position.
    EXPECT_FATAL(load<eShaderData>(shaderRecord("Base1", {{"p", 7, {0}}})), "p: unknown eShaderParamType [7]");
}

TEST(ShaderData, BooleansTakeOneByteAndOneWord)
{
    eRef<eShaderDesc> desc = new eShaderDesc("test");
    const bool on = true;
    desc->addParam("b", SPT_BOOL, &on);
    desc->addParamFloat("f", 2.0f);
    desc->addParamColor4f("c", ePoint4(1, 0.5f, 0.25f, 1));
    // The size counts words and the offsets count bytes. The boolean fills a whole word in memory,
    // so 1 + 1 + 4 = 6 words, with the float at byte 4 and the colour at byte 8.
    EXPECT_EQ(desc->size, 6);
    EXPECT_EQ(desc->findParamByNameAndType("f", SPT_FLOAT)->offset, 4);
    EXPECT_EQ(desc->findParamByNameAndType("c", SPT_COLOR4F)->offset, 8);
    // The type must match exactly, even though both types are four words long.
    EXPECT_EQ(desc->findParamByNameAndType("c", SPT_FLOAT4), nullptr);
    EXPECT_EQ(desc->defaults[0], 1); // the byte, the rest of the word zero

    eRef<eShaderData> d = new eShaderData(desc);
    EXPECT_TRUE(d->getBool(0));

    // A boolean in a record takes one byte: the float after it still reads.
    Factory f;
    d = load<eShaderData>(
        shaderRecord("Lightmap2", {{"flag", SPT_BOOL, {1}}, {"g_maxLightmapVal", SPT_FLOAT, {floatBits(0.5f)}}}));
    EXPECT_EQ(d->getFloat(1), 0.5f);
}

// ---------------------------------------------------------------------------
// Materials with textures

#include "engine/render/Bitmap.h"
#include "engine/render/Texture.h"

namespace
{
eTexture* namedTexture(const char* name)
{
    eBitmap* b = new eBitmap(4, 4, eBitmap::RGBA8);
    b->clear(10, 20, 30, 255);
    b->setName(name);
    return new eTexture(b);
}
} // namespace

// The test never sets the luminance flag itself; after loading it follows from the bitmap's name.
// In these cases "_lm", in either case, counts only directly before the dot of the extension:
// "_LM" without one and "_LMx" do not.
TEST(Material, LightMapNames)
{
    struct Case
    {
        const char* name;
        bool luminance;
    } cases[] = {{"grass_lm.tga", true}, {"GRASS_LM.BMP", true}, {"grass_LMx.tga", false},
                 {"grass.tga", false},   {"_LM", false},         {"a_lm.tga", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        eRef<eMaterial> m = new eMaterial(namedTexture(c.name));
        eRef<eMaterial> back = load<eMaterial>(saveRoot(m, 177));
        ASSERT_EQ(back->getNumMaps(), 1);
        EXPECT_STREQ(back->getMapBitmap(0)->getName().c_str(), c.name);
        EXPECT_EQ((back->flags & eMaterial::HAS_LUMINANCE_MAP) != 0, c.luminance);
    }
}

// A map without a transform is shared with the clone. A map with one gets its own texture, so its
// transform can change separately, but both textures keep using the same bitmap. The material
// state is shared too, so editing it affects both materials.
TEST(Material, CloneSharesMapsWithoutTransforms)
{
    eRef<eMaterial> m = new eMaterial(namedTexture("a.tga"));
    m->addMap(namedTexture("b.tga"));
    m->getMap(1)->setTexTransform(new eTexTransform);
    m->normalMap = namedTexture("n.tga");
    m->normalMap->setTexTransform(new eTexTransform);
    m->setMaterialState(new eMaterialState);
    m->flags = 0x41;
    EXPECT_TRUE(hasAnyTexTransform(m));

    const int before = eMaterial::_InstanceCount;
    eCloner cloner;
    eRef<eMaterial> copy = static_cast<eMaterial*>(cloner.cloneObject(m));
    EXPECT_EQ(eMaterial::_InstanceCount, before + 1);
    EXPECT_EQ(copy->getMap(0), m->getMap(0));
    EXPECT_NE(copy->getMap(1), m->getMap(1));
    ASSERT_TRUE(copy->getMap(1));
    EXPECT_EQ(copy->getMap(1)->getBitmap(), m->getMap(1)->getBitmap());
    EXPECT_EQ(copy->normalMap.get(), m->normalMap.get()); // never cloned
    EXPECT_EQ(copy->getMaterialState(), m->getMaterialState());
    EXPECT_EQ(copy->flags, 0x41u);
    const std::string text = copy->toString().c_str();
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. Flags 0x41 give the two words: 0x1 is "2sided" and 0x40 is "onTop".
    EXPECT_EQ(text.rfind("2sided onTop ", 0), 0u);
    EXPECT_NE(text.find("a.tga"), std::string::npos); // the first map's text
}

TEST(Material, UploadAndUnload)
{
    // A normal map without maps stays loaded: unload does nothing at all.
    eRef<eMaterial> m = new eMaterial;
    m->normalMap = namedTexture("n.tga");
    m->upload();
    EXPECT_TRUE(m->normalMap->getBitmap()->isUploaded());
    m->unload();
    EXPECT_TRUE(m->normalMap->getBitmap()->isUploaded());

    m->addMap(namedTexture("a.tga"));
    // An empty slot must be passed over by both upload and unload.
    m->addMap(nullptr);
    m->upload();
    EXPECT_TRUE(m->getMapBitmap(0)->isUploaded());
    m->unload();
    EXPECT_FALSE(m->getMapBitmap(0)->isUploaded());
    // With at least one map present, the same unload call now releases the normal map as well.
    EXPECT_FALSE(m->normalMap->getBitmap()->isUploaded());
}
