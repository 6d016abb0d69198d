// Grass and flower scatter over a painted plant map: the class file and
// legend readers with their fatal texts, the flower pick by hue, the
// deterministic scatter on a small field with its spacing, painted-only
// growth and refusal of uneven ground, the give-up counts, the colour
// texture; and the shadow bitmap laid over trees.
#include "engine/core/Matrix.h"
#include "engine/core/Random.h"
#include "engine/core/TextFileReader.h"
#include "game/fx/TexGenSwitcher.h"
#include "platform/disc/disc.h"
#include "engine/core/Factory.h"
#include "engine/core/FS.h"
#include "engine/render/Bitmap.h"
#include "engine/render/ImageLoad.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderFactory.h"
#include "engine/render/Texture.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/MultiTransform.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/support/CompileSupport.h"
#include "support/TestSupport.h"
#include "game/tools/CastShadowMapToTrees.h"
#include "game/tools/GrassScatter.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
const eColor4ub kGreen{0, 200, 0, 255}, kBlue{0, 0, 200, 255}, kYellow{200, 200, 0, 255}, kBlack{0, 0, 0, 255};

eRef<eBitmap> legendOf(const std::vector<eColor4ub>& squares, int height = 10)
{
    eRef<eBitmap> b = new eBitmap(int(squares.size()) * 10, height, eBitmap::RGBA8);
    for (int k = 0; k < int(squares.size()); ++k)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 10; ++x)
                b->setPixel(10 * k + x, y, squares[size_t(k)]);
    return b;
}

// The classes read from a class file over a legend of the given squares.
void load(eGrassScatter& s, const std::string& text, const std::vector<eColor4ub>& squares = {kGreen, kBlue, kYellow})
{
    eRef<eBitmap> legend = legendOf(squares);
    eTextFileReader reader(eString("objects/px_scatter.TXT"), text.data(), unsigned(text.size()), false);
    s.loadClasses(legend, "objects/px_scatter.tga", reader);
}

std::string loadError(const std::string& text, const std::vector<eColor4ub>& squares = {kGreen, kBlue, kYellow})
{
    eRef<eGrassScatter> s = new eGrassScatter();
    return FATAL_TEXT(load(*s, text, squares));
}

eMaterial* materialWith(int maps)
{
    eMaterial* m = new eMaterial();
    for (int i = 0; i < maps; ++i)
        m->addMap(new eTexture(new eBitmap(4, 4, eBitmap::RGBA8)));
    return m;
}

// A plant: one triangle with one map and one texture-coordinate channel.
eTriMesh* plant(eMaterial* material)
{
    eTriMesh* m = new eTriMesh(eString("plant"), nullptr, material, eBox3(ePoint3(-1.0f), ePoint3(1.0f)));
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_TEXCOORDS;
    g->setNumTexCoordArrays(1);
    g->setVertexCount(3);
    if (!g->getTexCoordArray(0))
        g->setTexCoordArray(0, new eTexCoordArray());
    g->getTexCoordArray(0)->resize(3);
    m->setGeoSet(g);
    return m;
}
} // namespace

TEST(GrassClasses, FileAndLegendMakeClassesByHue)
{
    eRef<eGrassScatter> s = new eGrassScatter();
    load(*s, "; plants\n-verbose\n-degradation 100 / 50\n-minShadow 0.4\ngrass:tuft 20 0.5\n"
             "bluebell 30 0.25 // blue\nbuttercup 25 0.75\n$\nignored 1 1\n");
    EXPECT_FLOAT_EQ(s->degradationStart, 100.0f);
    EXPECT_FLOAT_EQ(s->degradationRange, 50.0f);
    EXPECT_FLOAT_EQ(s->minShadow, 0.4f);
    ASSERT_EQ(s->classes.count, 3);
    // By hue: yellow 60, green 120, blue 240.
    const char* names[3] = {"buttercup", "tuft", "bluebell"};
    const float hues[3] = {60.0f, 120.0f, 240.0f};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_STREQ(s->classes[i].name.c_str(), names[i]);
        EXPECT_NEAR(s->classes[i].hue, hues[i], 1e-3f);
        EXPECT_EQ(s->classes[i].isGrass, i == 1);
    }
    EXPECT_EQ(s->grassClassIndex, 1);
    EXPECT_FLOAT_EQ(s->classes[2].radius, 30.0f);
    EXPECT_FLOAT_EQ(s->classes[0].elasticity, 0.75f);
    EXPECT_EQ(s->classes[2].color, kBlue);
}

TEST(GrassClasses, TheFirstGrassLineIsTaken)
{
    eRef<eGrassScatter> s = new eGrassScatter();
    load(*s, "grass:tuft 20 0.5\nGRASS:reed 10 0.5\nbluebell 30 0.2\n");
    ASSERT_EQ(s->classes.count, 2);
    EXPECT_STREQ(s->classes[s->grassClassIndex].name.c_str(), "tuft");
    EXPECT_EQ(s->classes[s->grassClassIndex].color, kGreen);
    // A very long name is read whole, never into a short buffer.
    const std::string name(1000, 'n');
    load(*s, "grass:" + name + " 20 0.5\n");
    EXPECT_EQ(std::string(s->classes[0].name.c_str()), name);
}

TEST(GrassClasses, FatalTexts)
{
    const std::string file = "\nobjects/px_scatter.TXT(";
    struct Case
    {
        const char* what;
        std::string text;
        std::vector<eColor4ub> squares;
        std::string expected;
    } cases[] = {
        {"grass after flowers", "bluebell 30 0.2\ngrass:tuft 20 0.5\n", {kGreen, kBlue},
         file + "2): objects/px_scatter.tga: Instancje trawy musz\xb9 si\xea znajdowa\xe6 przed kwiatkami, "
                "poniewa\xbf wszystkie u\xbfywaj\xb9 jednego pokoju."},
        {"repeated colour", "grass:tuft 20 0.5\nbluebell 30 0.2\nbuttercup 30 0.2\n", {kGreen, kBlue, kBlue},
         file + "3): objects/px_scatter.tga: Kolor o indeksie 2 (licz\xb9" "c od zera) powtarza si\xea. "
                "Pradopodobnie zapomnia\xb3" "e\x9c doda\xe6 tutaj now\xb9 kratk\xea."},
        {"more lines than squares", "grass:tuft 20 0.5\nbluebell 30 0.2\n", {kGreen},
         file + "2): Wpis\xf3w jest wi\xea" "cej ni\xbf zdefiniowanych kolor\xf3w w pliku 'objects/px_scatter.tga'."},
        {"minShadow without a value", "-minShadow\n", {kGreen},
         file + "1): parse error. '-minShadow 0.6' or similar required."},
        {"degradation with one number", "-degradation 1\n", {kGreen},
         file + "1): parse error. '-degradation <degradationStart> / <degradationRange>' required."},
        {"class line without numbers", "grass:tuft\n", {kGreen}, file + "1): parse error. 'object_name radius' expected."},
        {"no grass line", "bluebell 30 0.2\n", {kBlue},
         "objects/px_scatter.TXT: Potrzebna jest jedna klasa ro\x9clin w nazwie posiadaj\xb9" "ca 'grass', kt\xf3ra "
         "b\xea" "dzie rozrzucana wsz\xea" "dzie."},
        {"a line too long", "grass:" + std::string(1100, 'x') + " 1 1\n", {kGreen}, ""},
    };
    for (const Case& c : cases)
    {
        const std::string got = loadError(c.text, c.squares);
        if (c.expected.empty())
            EXPECT_NE(got, "<no fatal error>") << c.what;
        else
            EXPECT_EQ(got, c.expected) << c.what;
    }
    // The legend's shape.
    eRef<eGrassScatter> s = new eGrassScatter();
    eRef<eBitmap> wide = new eBitmap(25, 10, eBitmap::RGBA8);
    eTextFileReader reader(eString("objects/px_scatter.TXT"), "", 0, false);
    EXPECT_FATAL(s->loadClasses(wide, "objects/px_scatter.tga", reader),
                 "objects/px_scatter.tga: kolory powinny by\xe6 roz\xb3o\xbf" "one w kratkach 10x10 obok siebie. "
                 "Teraz wielo\x9c\xe6 bitamy to 25x10.");
    eRef<eBitmap> tall = legendOf({kGreen}, 11);
    EXPECT_NE(FATAL_TEXT(s->loadClasses(tall, "objects/px_scatter.tga", reader)), "<no fatal error>");
}

TEST(GrassPick, FlowerByHue)
{
    eRef<eGrassScatter> s = new eGrassScatter();
    load(*s, "grass:tuft 20 0.5\nbluebell 30 0.2\nbuttercup 25 0.75\n"); // hues 60, 120 (grass), 240
    struct Case
    {
        float hue;
        const char* expected; // null: none
        bool draws;
    } cases[] = {
        {60.0f, "buttercup", false}, // the lowest hue belongs to its span
        {59.9f, nullptr, false},     // below the lowest: none
        {10.0f, nullptr, false},
        {64.0f, "buttercup", false}, // in the lower edge band
        {116.0f, nullptr, false},    // the upper band takes the grass: none
        {245.0f, "bluebell", false},
        {415.0f, "buttercup", false}, // the last span wraps to the first class
        {330.0f, nullptr, true},      // middle of the last span: a draw decides
    };
    for (const Case& c : cases)
    {
        eRnd::randomSeed = 5;
        const eGrassScatterClass* got = s->pickClassByColor(ePoint3(c.hue, 1.0f, 1.0f), kBlack, ePoint3(0.0f), false);
        EXPECT_EQ(eRnd::randomSeed != 5u, c.draws) << c.hue;
        if (c.draws)
            EXPECT_TRUE(got && (got->name == eString("bluebell") || got->name == eString("buttercup"))) << c.hue;
        else if (!c.expected)
            EXPECT_EQ(got, nullptr) << c.hue;
        else
            EXPECT_TRUE(got && got->name == eString(c.expected)) << c.hue;
    }
    // The grass pass takes the grass class whatever the hue.
    EXPECT_EQ(s->pickClassByColor(ePoint3(300.0f, 1.0f, 1.0f), kBlack, ePoint3(0.0f), true),
              &s->classes[s->grassClassIndex]);
}

namespace
{
struct Rect
{
    float x0, y0, x1, y1, z;
};

// The plant field: a disc folder with the legend, the class file and the
// terrain's maps written by the project's TGA writer, and a scene holding a
// "Lightmap2+s" terrain made of rectangles whose texture coordinates span
// the square of half size `half`.
struct Field : ::testing::Test
{
    std::string root;
    std::string savedRoot = discGetRoot() ? discGetRoot() : "";
    eScene* before = eScene::current();
    eRef<eScene> scene;
    // The maps are read as the plain files the test writes.
    eBitmapLoadHooks savedHooks = eBitmapLoad_Hooks;

    void SetUp() override
    {
        if (!theShaderFactory)
            installShaderFactory();
        root = makeTempDir("grass");
        discSetRoot(root.c_str());
        eFS::shutdown();
        eBitmapLoad_Hooks = eBitmapLoadHooks();
        save("objects/px_scatter.tga", legendOf({kGreen, kBlue, kYellow}));
        ASSERT_TRUE(writeTestFile(root + "/media/objects/px_scatter.txt",
                                  "-degradation 1000 / 500\ngrass:tuft 20 0.5\nbluebell 30 0.2\nbuttercup 30 0.2\n"));
        for (const char* name : {"tuft", "bluebell", "buttercup"})
            theFactory.addExternal(eString(name), plant(materialWith(1)), &loadObjectProxy);
        scene = new eScene();
        scene->setAsCurrent();
    }
    void TearDown() override
    {
        eScene::currentScene = before;
        discSetRoot(savedRoot.c_str());
        eFS::shutdown();
        eBitmapLoad_Hooks = savedHooks;
    }
    void save(const std::string& name, eBitmap* b)
    {
        makeFolders(root + "/media/" + name.substr(0, name.rfind('/')));
        ASSERT_TRUE(tgaSave((root + "/media/" + name).c_str(), b));
    }
    // A 16 x 16 map, painted by f(x, y).
    template <class F>
    eRef<eBitmap> paint(const std::string& name, F f)
    {
        eRef<eBitmap> b = new eBitmap(16, 16, eBitmap::RGBA8);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                b->setPixel(x, y, f(x, y));
        save(name, b);
        b->setName(eString(name.c_str()));
        return b;
    }
    // The terrain material: base, lightmap and plant map.
    eMaterial* terrainMaterial(eBitmap* lightmap, eBitmap* map, const std::string& tag)
    {
        eRef<eBitmap> base = paint(tag + "/base.tga", [](int, int) { return kGreen; });
        eMaterial* m = new eMaterial();
        for (eBitmap* b : {base.get(), lightmap, map})
            m->addMap(new eTexture(b));
        eShaderDesc* d = theShaderFactory->getShaderByName(eString("Lightmap2+s"));
        eShaderData* data = new eShaderData(d);
        data->setFloat(d->findParamByNameAndType(eString("g_minLightmapVal"), SPT_FLOAT)->offset / 4, 0.25f);
        data->setFloat(d->findParamByNameAndType(eString("g_maxLightmapVal"), SPT_FLOAT)->offset / 4, 0.5f);
        m->setShaderData(data);
        return m;
    }
    // A "Terrain3+s_RGB" material: its shadow texture is map 3, the plant
    // map map 4.
    eMaterial* shadowedMaterial(eBitmap* shadow, eBitmap* map)
    {
        eMaterial* m = new eMaterial();
        for (eBitmap* b : {map, map, map, shadow, map})
            m->addMap(new eTexture(b));
        m->setShaderData(new eShaderData(theShaderFactory->getShaderByName(eString("Terrain3+s_RGB"))));
        return m;
    }
    void terrain(eMaterial* material, const std::vector<Rect>& rects, float half, int channels = 3)
    {
        for (const Rect& r : rects)
        {
            eGeoSet* g = new eGeoSet();
            g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_TEXCOORDS;
            g->setNumTexCoordArrays(channels);
            g->setVertexCount(6);
            const ePoint3 p[6] = {{r.x0, r.y0, r.z}, {r.x1, r.y0, r.z}, {r.x1, r.y1, r.z},
                                  {r.x0, r.y0, r.z}, {r.x1, r.y1, r.z}, {r.x0, r.y1, r.z}};
            for (int i = 0; i < 6; ++i)
            {
                g->getPointArray()->items[i] = p[i];
                for (int c = 0; c < channels; ++c)
                    g->getTexCoordArray(c)->items[i] =
                        ePoint2((p[i].x + half) / (2.0f * half), (p[i].y + half) / (2.0f * half));
            }
            eTriMesh* mesh = new eTriMesh(eString("ground"), scene.get(), material,
                                          eBox3(ePoint3(r.x0, r.y0, r.z - 1.0f), ePoint3(r.x1, r.y1, r.z + 1.0f)));
            mesh->setGeoSet(g);
        }
    }
    eRef<eGrassScatter> scatter(float size, int grasses, int flowers)
    {
        eRef<eGrassScatter> s = new eGrassScatter();
        s->width = s->length = size;
        s->numGrasses = grasses;
        s->numFlowers = flowers;
        s->doWork();
        return s;
    }
};

// Position and scale of every instance of a class.
struct Instance
{
    ePoint3 at;
    float scale;
};
std::vector<Instance> instancesOf(const eGrassScatterClass& c)
{
    std::vector<Instance> out;
    for (int i = 0; c.group && i < c.group->getMatrixCount(); ++i)
    {
        const eMatrix4 m = c.group->getInstance(i).toMatrix4();
        out.push_back({ePoint3(m[12], m[13], m[14]), std::sqrt(m[8] * m[8] + m[9] * m[9] + m[10] * m[10])});
    }
    return out;
}
} // namespace

TEST_F(Field, PlantsGrowWherePaintedSpacedAndTheSameEveryRun)
{
    // Left half painted: a grass band, then blue and yellow patches; the
    // right half black. The lightmap shades the leftmost quarter.
    eRef<eBitmap> map = paint("flat/map.tga", [](int x, int y) {
        return x >= 8 ? kBlack : y < 8 ? kGreen : x < 4 ? kBlue : kYellow;
    });
    eRef<eBitmap> lightmap = paint("flat/lm.tga", [](int x, int) {
        return x < 4 ? eColor4ub{0, 0, 0, 255} : eColor4ub{255, 255, 255, 255};
    });
    terrain(terrainMaterial(lightmap, map, "flat"), {{-1000, -1000, 1000, 1000, 0}}, 1000.0f);

    testing::internal::CaptureStderr();
    eRef<eGrassScatter> first = scatter(2000.0f, 300, 40);
    const std::string out = testing::internal::GetCapturedStderr();
    eRef<eGrassScatter> second = scatter(2000.0f, 300, 40);

    EXPECT_NE(out.find("bitmap 128x128"), std::string::npos) << out;
    EXPECT_NE(out.find("<grass>:   0%"), std::string::npos) << out;
    EXPECT_NE(out.find("100%  <flowers>:   0%"), std::string::npos) << out;

    ASSERT_EQ(first->classes.count, 3);
    for (int k = 0; k < 3; ++k)
    {
        const eGrassScatterClass& a = first->classes[k];
        const eGrassScatterClass& b = second->classes[k];
        ASSERT_NE(a.group, nullptr);
        EXPECT_EQ(a.count, k == first->grassClassIndex ? 300 : a.count);
        EXPECT_GT(a.count, 0) << a.name.c_str();
        EXPECT_EQ(a.group->getMatrixCount(), a.count);
        EXPECT_STREQ(a.group->getName().c_str(), (std::string("mx: ") + a.name.c_str()).c_str());
        EXPECT_FLOAT_EQ(a.group->nearDistance, 1000.0f);
        // Two runs seeded alike place identical instances.
        ASSERT_EQ(a.count, b.count);
        for (int i = 0; i < a.count; ++i)
            EXPECT_EQ(std::memcmp(&a.group->getInstance(i), &b.group->getInstance(i), sizeof(eMiniMatrix)), 0);
        // Only the painted half grows plants.
        for (const Instance& p : instancesOf(a))
            EXPECT_LT(p.at.x, 2.0f) << a.name.c_str();
    }
    EXPECT_EQ(first->classes[0].count + first->classes[2].count, 40);

    // No two grasses closer than the larger of their radii (positions are
    // stored to 2 units, scales to 1/64).
    const std::vector<Instance> grass = instancesOf(first->classes[first->grassClassIndex]);
    for (size_t i = 0; i < grass.size(); ++i)
        for (size_t j = i + 1; j < grass.size(); ++j)
        {
            const float r = 20.0f * std::max(grass[i].scale, grass[j].scale);
            EXPECT_GE(std::sqrt((grass[i].at - grass[j].at).norm()), r - 3.0f) << i << " " << j;
        }

    // The colour texture: the shaded quarter darker (clamped at the minimum
    // shadow), the lit ground at full strength, the black half filled.
    eBitmap* colour = first->colorTexture->getBitmap();
    ASSERT_EQ(colour->getWidth(), 128);
    ASSERT_EQ(colour->getHeight(), 128);
    EXPECT_EQ(first->colorTexture->getWrapU(), eTexture::CLAMP);
    EXPECT_EQ(colour->getPixel(10, 64, false, false).r, 153); // 255 x 0.6
    EXPECT_EQ(colour->getPixel(50, 64, false, false).r, 255);
    // Plants carry it as their second map, on shared coordinates.
    eTriMesh* tuft = static_cast<eTriMesh*>(first->classes[first->grassClassIndex].group->getIthChild(0));
    ASSERT_EQ(tuft->getMaterial()->getNumMaps(), 2);
    EXPECT_EQ(tuft->getMaterial()->getMap(1), first->colorTexture.get());
    EXPECT_EQ(tuft->getGeoSet()->getTexCoordArray(1), tuft->getGeoSet()->getTexCoordArray(0));
}

TEST_F(Field, UnevenGroundIsRefused)
{
    // A trench 20 deep and 10 wide across the middle of a green field.
    eRef<eBitmap> map = paint("trench/map.tga", [](int, int) { return kGreen; });
    eRef<eBitmap> lightmap = paint("trench/lm.tga", [](int, int) { return eColor4ub{255, 255, 255, 255}; });
    terrain(terrainMaterial(lightmap, map, "trench"),
            {{-500, -500, -5, 500, 20}, {-5, -500, 5, 500, 0}, {5, -500, 500, 500, 20}}, 500.0f);
    eRef<eGrassScatter> s = scatter(1000.0f, 400, 0);
    const std::vector<Instance> grass = instancesOf(s->classes[s->grassClassIndex]);
    ASSERT_EQ(grass.size(), 400u);
    for (const Instance& p : grass)
        EXPECT_GT(p.at.z, 10.0f) << p.at.x;
}

// The run's ground queries read the bins, frames and maps prepared once;
// every answer is the one the tree walk gives, bit for bit: on stacked and
// tied ground, on the quads' edges and diagonals, under two terrain kinds,
// off the terrain and at a point that is not a number.
TEST_F(Field, PreparedGroundQueriesAnswerAsTheTreeWalk)
{
    eRef<eBitmap> map = paint("stack/map.tga", [](int x, int y) {
        return (x + y) % 3 == 0 ? kGreen : (x + 2 * y) % 3 == 1 ? kBlue : x < 3 ? kBlack : kYellow;
    });
    eRef<eBitmap> lightmap = paint("stack/lm.tga", [](int x, int y) {
        const unsigned char v = (unsigned char)(16 * x + y);
        return eColor4ub{v, (unsigned char)(255 - v), 128, 255};
    });
    eRef<eBitmap> shadow = paint("stack/shadow.tga", [](int x, int y) {
        return eColor4ub{(unsigned char)(9 * y), (unsigned char)(60 + 11 * x), (unsigned char)(15 * x), 255};
    });
    terrain(terrainMaterial(lightmap, map, "stack"),
            {{-500, -500, 500, 500, 0}, {-200, -150, 250, 300, 40}, {-200, -150, 250, 300, 40}, {100, -400, 450, 0, -30}},
            500.0f);
    terrain(shadowedMaterial(shadow, map), {{-350, 100, 50, 450, 25}, {300, 200, 500, 500, 0}}, 500.0f, 2);

    std::vector<ePoint3> points;
    const float edges[] = {-500, -350, -200, -150, 0, 50, 100, 200, 250, 300, 450, 500};
    for (float x : edges)
        for (float y : edges)
            points.push_back(ePoint3(x, y, 10.0f));
    for (int i = -60; i <= 60; ++i) // along the quads' diagonals and beyond the terrain
        points.push_back(ePoint3(10.0f * i, 10.0f * i + 50.0f * float(i % 2), float(i % 7)));
    eRnd::randomSeed = 3;
    for (int i = 0; i < 300; ++i)
        points.push_back(ePoint3(1200.0f * eRnd::ranf() - 600.0f, 1200.0f * eRnd::ranf() - 600.0f, 0.0f));
    points.push_back(ePoint3(std::nanf(""), 0.0f, 0.0f));

    struct Answer
    {
        const eGrassScatterClass* cls;
        ePoint3 pt, simple;
        float scale;
        eColor4ub tint;
        unsigned int seed;
    };
    eRef<eGrassScatter> s = new eGrassScatter();
    s->loadClasses();
    s->findMeshes();
    ASSERT_EQ(s->meshes.count, 6);
    auto ask = [&]() {
        std::vector<Answer> out;
        for (const ePoint3& p : points)
            for (int mode = 0; mode < 3; ++mode)
            {
                Answer a{};
                a.pt = p;
                a.scale = 1.25f;
                eRnd::randomSeed = 11;
                a.cls = s->findGroundPt(a.pt, a.scale, a.tint, s->meshes, mode == 1, mode == 2);
                a.seed = eRnd::randomSeed;
                a.simple = s->findSimpleGroundPt(p, s->meshes);
                out.push_back(a);
            }
        return out;
    };
    const std::vector<Answer> walked = ask();
    s->prepareGroundQueries();
    const std::vector<Answer> prepared = ask();
    s->endGroundQueries();
    ASSERT_EQ(walked.size(), prepared.size());
    int found = 0;
    for (size_t i = 0; i < walked.size(); ++i)
    {
        const Answer &a = walked[i], &b = prepared[i];
        EXPECT_EQ(a.cls == nullptr, b.cls == nullptr) << i;
        if (a.cls && a.cls->name.c_str()[0])
        {
            EXPECT_EQ(a.cls, b.cls) << i;
        }
        EXPECT_EQ(std::memcmp(&a.pt, &b.pt, sizeof a.pt), 0) << i;
        EXPECT_EQ(std::memcmp(&a.simple, &b.simple, sizeof a.simple), 0) << i;
        EXPECT_EQ(std::memcmp(&a.scale, &b.scale, sizeof a.scale), 0) << i;
        EXPECT_EQ(std::memcmp(&a.tint, &b.tint, sizeof a.tint), 0) << i;
        EXPECT_EQ(a.seed, b.seed) << i;
        found += a.cls != nullptr;
    }
    // The table reaches ground of every sort and misses it too.
    EXPECT_GT(found, int(walked.size()) / 3);
    EXPECT_LT(found, int(walked.size()));
}

TEST_F(Field, APassThatCannotPlaceGivesUp)
{
    // No terrain at all: every candidate fails after its three draws.
    for (bool grass : {true, false})
    {
        eRef<eGrassScatter> s = new eGrassScatter();
        s->loadClasses();
        s->setFrame(ePoint4(0, 0, 0, 1), ePoint4(100, 0, 0, 0), ePoint4(0, 100, 0, 0));
        eRnd::randomSeed = 77;
        uint32_t expected = 77;
        const int failures = grass ? 1001 : 10001;
        for (int i = 0; i < 3 * failures; ++i)
            expected = expected * 214013u + 2531011u;
        testing::internal::CaptureStderr();
        s->runScatter(grass, 10, ePoint2(0, 0), ePoint2(100, 100));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(grass ? "<grass>" : "<flowers>") + ":   0%  ");
        EXPECT_EQ(eRnd::randomSeed, expected) << grass;
    }
    // A small field fills up: the pass ends short with the last percentage.
    eRef<eBitmap> map = paint("small/map.tga", [](int, int) { return kGreen; });
    eRef<eBitmap> lightmap = paint("small/lm.tga", [](int, int) { return eColor4ub{255, 255, 255, 255}; });
    terrain(terrainMaterial(lightmap, map, "small"), {{-100, -100, 100, 100, 0}}, 100.0f);
    testing::internal::CaptureStderr();
    eRef<eGrassScatter> s = scatter(200.0f, 1000, 0);
    const std::string out = testing::internal::GetCapturedStderr();
    const int placed = s->classes[s->grassClassIndex].count;
    EXPECT_GT(placed, 10);
    EXPECT_LT(placed, 1000);
    char last[16];
    std::snprintf(last, sizeof last, "%3i%%  <flowers>", int(std::ceil(100.0 * placed / 1000)));
    EXPECT_NE(out.find(last), std::string::npos) << out;
}

TEST_F(Field, ColourTextureSizeAndMisses)
{
    eRef<eGrassScatter> s = new eGrassScatter();
    s->setFrame(ePoint4(0, 0, 0, 1), ePoint4(100000, 0, 0, 0), ePoint4(0, 30, 0, 0));
    // Wider than 128 texels: 128; 30 units at 10 a texel: 4.
    s->createTexture(10.0f, nullptr, 0.0f);
    eBitmap* b = s->colorTexture->getBitmap();
    ASSERT_EQ(b->getWidth(), 128);
    ASSERT_EQ(b->getHeight(), 4);
    // Nothing to sample: it stays black.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 128; ++x)
            ASSERT_EQ(b->getPixel(x, y, false, false), kBlack);
    // Black texels take the average of the others.
    eRef<eBitmap> few = new eBitmap(2, 2, eBitmap::RGBX8);
    few->clear(0, 0, 0, 255);
    few->setPixel(0, 0, eColor4ub{10, 20, 30, 255});
    few->setPixel(1, 0, eColor4ub{21, 40, 60, 255});
    s->fillBlackBordersByAverageColor(few);
    EXPECT_EQ(few->getPixel(1, 1, false, false), (eColor4ub{15, 30, 45, 255}));
    EXPECT_EQ(few->getPixel(1, 0, false, false), (eColor4ub{21, 40, 60, 255}));
}

TEST_F(Field, TerrainAndPlantFatalTexts)
{
    eRef<eBitmap> map = paint("bad/map.tga", [](int, int) { return kGreen; });
    eRef<eGrassScatter> s = new eGrassScatter();
    // Too few maps, then too few texture-coordinate channels.
    {
        eMaterial* m = terrainMaterial(map, map, "bad");
        m->setNumMaps(2);
        terrain(m, {{-10, -10, 10, 10, 0}}, 10.0f);
        EXPECT_FATAL(s->findMeshes(), "ground: Nie wiem dlaczego, ale materia\xb3 'Lightmap2+s' ma 2 tekstur.\n"
                                      "Powinien mie\xe6 conajmniej 3.");
        scene->detachChild(scene->getIthChild(0));
    }
    terrain(terrainMaterial(map, map, "bad"), {{-10, -10, 10, 10, 0}}, 10.0f, 2);
    EXPECT_FATAL(s->findMeshes(), "ground: Nie wiem dlaczego, ale mesh ma tylko 2 kana\xb3\xf3w mapowainia.\n"
                                  "Powinien mie\xe6 conajmniej 3.");
    // Plants: one mesh with one map.
    s->colorTexture = new eTexture(new eBitmap(4, 4, eBitmap::RGBX8));
    eRef<eTriMesh> bare = plant(nullptr);
    EXPECT_FATAL(s->attachTexGenedUVChannelToMesh(bare, eString("tuft")), "tuft: Mesh musi mie\xe6 materia\xb3.");
    eRef<eTriMesh> two = plant(materialWith(2));
    EXPECT_FATAL(s->attachTexGenedUVChannelToMesh(two, eString("tuft")),
                 "tuft: Mesh musi mie\xe6 materia\xb3 z jedn\xb9 tekstur\xb9 (teraz ma 2).");
    eRef<eGroup> notAMesh = new eGroup(eString("bush"), nullptr);
    theFactory.addExternal(eString("bush"), notAMesh, &loadObjectProxy);
    eGrassScatterClass c;
    c.name = eString("bush");
    c.isGrass = true;
    s->classes.empty();
    s->classes.add(c);
    s->grassClassIndex = 0;
    s->envGroup = scene;
    EXPECT_FATAL(s->createMultiTransforms(true, 1), "bush: Mo\xbf" "e by\xe6 tylko jeden mesh w obiekcie.");
}

TEST_F(Field, ShadowBitmapOverTrees)
{
    // The bitmap: one black texel among grey ones.
    eRef<eBitmap> shadow = paint("trees/shadow.tga", [](int x, int y) {
        return x == 3 && y == 3 ? kBlack : eColor4ub{100, 110, 120, 255};
    });
    eRef<Actor> actor = new Actor();
    scene->attachChild(actor.get(), -1);
    eMaterial* leaves = materialWith(1);
    eTriMesh* a = plant(leaves);
    eTriMesh* b = plant(leaves);
    b->setGeoSet(a->getGeoSet());
    actor->attachChild(a, -1);
    actor->attachChild(b, -1);
    eRef<eCastShadowMapToTrees> g = new eCastShadowMapToTrees();
    g->bitmapName = eString("trees/shadow.tga");
    g->width = 400.0f;
    g->height = 300.0f;
    g->begin(actor.get(), nullptr);

    ASSERT_EQ(actor->numChildren(), 1);
    ASSERT_TRUE(actor->getIthChild(0)->instanceOf(&eTexGenSwitcher::_TypeInfo));
    eTexGenSwitcher* sw = static_cast<eTexGenSwitcher*>(actor->getIthChild(0));
    EXPECT_EQ(sw->numChildren(), 2);
    EXPECT_EQ(sw->texGen0.x, -200.0f);
    EXPECT_EQ(sw->texGen0.z, 150.0f);
    EXPECT_EQ(sw->texGen1.x, 400.0f);
    EXPECT_EQ(sw->texGen2.z, -300.0f);
    // One converted material and one converted geo set for both.
    EXPECT_NE(a->getMaterial(), leaves);
    EXPECT_EQ(a->getMaterial(), b->getMaterial());
    EXPECT_EQ(a->getGeoSet(), b->getGeoSet());
    EXPECT_EQ(a->getMaterial()->getNumMaps(), 2);
    EXPECT_EQ(a->getGeoSet()->getNumTexCoordArrays(), 2);
    EXPECT_EQ(a->getGeoSet()->getTexCoordArray(1), a->getGeoSet()->getTexCoordArray(0));
    // The black texel shows the others' average.
    EXPECT_EQ(g->colorTexture->getBitmap()->getPixel(3, 3, false, false), (eColor4ub{100, 110, 120, 255}));

    // A material with two maps stops with its count.
    eRef<Actor> other = new Actor();
    eTriMesh* c = plant(materialWith(2));
    other->setName(eString("tree"));
    other->attachChild(c, -1);
    eRef<eCastShadowMapToTrees> h = new eCastShadowMapToTrees();
    h->bitmapName = eString("trees/shadow.tga");
    const std::string text = FATAL_TEXT(h->begin(other.get(), nullptr));
    EXPECT_NE(text.find(": Mesh musi mie\xe6 materia\xb3 z jedn\xb9 tekstur\xb9 (teraz ma 2)."), std::string::npos)
        << text;
}

TEST_F(Field, CoverageBelowSixteenGrowsNothing)
{
    // The shadow texture's green takes the coverage to 15 on the left half,
    // 16 on the right.
    eRef<eBitmap> map = paint("cover/map.tga", [](int, int) { return kGreen; });
    eRef<eBitmap> shadow = paint("cover/shadow.tga", [](int x, int) {
        return eColor4ub{0, (unsigned char)(x < 8 ? 240 : 239), 0, 255};
    });
    terrain(shadowedMaterial(shadow, map), {{-500, -500, 500, 500, 0}}, 500.0f, 2);
    eRef<eGrassScatter> s = scatter(1000.0f, 100, 0);
    const std::vector<Instance> grass = instancesOf(s->classes[s->grassClassIndex]);
    ASSERT_EQ(grass.size(), 100u);
    for (const Instance& p : grass)
        EXPECT_GT(p.at.x, -2.0f);
}

// A level script declares the gadgets on an actor and sets their
// properties; they do their work as the actor begins.
TEST_F(Field, ALevelScriptScattersAndShadesAsItBegins)
{
    ScriptActorWorld w;
    scene = w.scene;
    eRef<eBitmap> map = paint("script/map.tga", [](int, int) { return kGreen; });
    eRef<eBitmap> lightmap = paint("script/lm.tga", [](int, int) { return eColor4ub{255, 255, 255, 255}; });
    paint("script/shadow.tga", [](int, int) { return eColor4ub{90, 90, 90, 255}; });
    terrain(terrainMaterial(lightmap, map, "script"), {{-500, -500, 500, 500, 0}}, 500.0f);
    ASSERT_TRUE(w.compileActor("actor Orchard {\n"
                               "  gadget eGrassScatter plants\n"
                               "  prop plants.width = 800.0\n"
                               "  prop plants.length = 600.0\n"
                               "  prop plants.numGrasses = 60\n"
                               "  prop plants.numFlowers = 0\n"
                               "  gadget eCastShadowMapToTrees shade\n"
                               "  prop shade.bitmapName = \"script/shadow.tga\"\n"
                               "  prop shade.height = 500.0\n"
                               "  default state Idle {\n"
                               "  }\n"
                               "}\n"));
    testing::internal::CaptureStderr();
    w.begin();
    const std::string out = testing::internal::GetCapturedStderr();
    // The first gadget is the scatter (the shade is one too, by class).
    eGrassScatter* plants = w.gadget<eGrassScatter>();
    eCastShadowMapToTrees* shade = w.gadget<eCastShadowMapToTrees>();
    ASSERT_TRUE(plants && shade && plants != shade);
    EXPECT_EQ(plants->width, 800.0f);
    EXPECT_EQ(plants->numGrasses, 60);
    EXPECT_EQ(plants->classes[plants->grassClassIndex].count, 60);
    for (const Instance& p : instancesOf(plants->classes[plants->grassClassIndex]))
    {
        EXPECT_LE(std::fabs(p.at.x), 402.0f);
        EXPECT_LE(std::fabs(p.at.y), 302.0f);
    }
    EXPECT_EQ(shade->width, 10000.0f);
    EXPECT_EQ(shade->height, 500.0f);
    EXPECT_EQ(shade->colorTexture->getBitmap()->getPixel(0, 0, false, false), (eColor4ub{90, 90, 90, 255}));
    EXPECT_TRUE(w.actor->getIthChild(w.actor->numChildren() - 1)->instanceOf(&eTexGenSwitcher::_TypeInfo));
    // Each run says how long it took.
    size_t times = 0;
    for (size_t at = out.find("time:"); at != std::string::npos; at = out.find("time:", at + 1))
        ++times;
    EXPECT_EQ(times, 2u) << out;
}

namespace
{
// What a run leaves: every instance's stored matrix, the colour texture's
// texels and the generator's state.
std::string resultOf(const eGrassScatter& s)
{
    std::string out;
    for (const eGrassScatterClass& c : s.classes)
    {
        out += std::string(c.name.c_str()) + ":" + std::to_string(c.count) + ";";
        for (int i = 0; c.group && i < c.group->getMatrixCount(); ++i)
            out.append(reinterpret_cast<const char*>(&c.group->getInstance(i)), sizeof(eMiniMatrix));
        // The group's bound, worked out or taken from the record.
        if (c.group)
        {
            const eMultiTransform::KeptBound k = c.group->currentBound();
            for (float v : {k.children.centre.x, k.children.centre.y, k.children.centre.z, k.children.radius,
                            k.bound.centre.x, k.bound.centre.y, k.bound.centre.z, k.bound.radius, k.cullRadius})
                out.append(reinterpret_cast<const char*>(&v), sizeof v);
        }
    }
    const eBitmap* b = s.colorTexture->getBitmap();
    out.append(reinterpret_cast<const char*>(b->getImage()), size_t(b->getImageSize()));
    return out + std::to_string(eRnd::randomSeed);
}

std::string readHostFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

// A run's record replays it exactly; a record that is short, long or
// damaged anywhere is ignored and the plants are scattered as before, and a
// changed level (settings, geometry, a map's texel) looks for another record.
TEST_F(Field, ARecordReplaysTheRunAndADamagedOrStaleOneScattersAgain)
{
    eRef<eBitmap> map = paint("rec/map.tga", [](int x, int y) {
        return x >= 8 ? kBlack : y < 8 ? kGreen : x < 4 ? kBlue : kYellow;
    });
    eRef<eBitmap> lightmap = paint("rec/lm.tga", [](int x, int) {
        return x < 4 ? eColor4ub{0, 0, 0, 255} : eColor4ub{255, 255, 255, 255};
    });
    terrain(terrainMaterial(lightmap, map, "rec"), {{-1000, -1000, 1000, 1000, 0}}, 1000.0f);

    eGrassScatter::_WriteRecords = true;
    testing::internal::CaptureStderr();
    eRef<eGrassScatter> first = scatter(2000.0f, 300, 40);
    const std::string scattered = testing::internal::GetCapturedStderr();
    eGrassScatter::_WriteRecords = false;
    const std::string expected = resultOf(*first);
    const unsigned long long key = first->recordKey();
    ASSERT_NE(key, 0u);
    EXPECT_FALSE(first->fromRecord);
    const std::string path = root + "/media/" + eGrassScatter::recordPath(key).c_str();
    const std::string record = readHostFile(path);
    ASSERT_GT(record.size(), 128u * 128u * 4u);

    testing::internal::CaptureStderr();
    eRef<eGrassScatter> replayed = scatter(2000.0f, 300, 40);
    const std::string replayedText = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(replayed->fromRecord);
    EXPECT_EQ(resultOf(*replayed), expected);
    // The same progress text, up to the record's line.
    EXPECT_EQ(replayedText.substr(0, replayedText.find("time:")),
              scattered.substr(0, scattered.find("record '")));

    struct Damage
    {
        const char* what;
        std::string bytes;
    };
    std::string flipped[3] = {record, record, record};
    flipped[0][5] ^= 1; // the key
    flipped[1][40 + 128 * 64] ^= 1; // a texel
    flipped[2][record.size() - 20] ^= 0x40; // a placement
    const Damage damages[] = {{"empty", ""},
                              {"head only", record.substr(0, 20)},
                              {"short", record.substr(0, record.size() - 1)},
                              {"long", record + "x"},
                              {"key", flipped[0]},
                              {"texel", flipped[1]},
                              {"placement", flipped[2]}};
    for (const Damage& d : damages)
    {
        ASSERT_TRUE(writeTestFile(path, d.bytes.data(), d.bytes.size()));
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        eRef<eGrassScatter> s = scatter(2000.0f, 300, 40);
        const std::string text = testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();
        EXPECT_FALSE(s->fromRecord) << d.what;
        EXPECT_EQ(resultOf(*s), expected) << d.what;
        EXPECT_NE(text.find("not a whole record"), std::string::npos) << d.what;
    }
    // Writing records never reads one: the damaged record is made whole.
    eGrassScatter::_WriteRecords = true;
    testing::internal::CaptureStderr();
    eRef<eGrassScatter> rewritten = scatter(2000.0f, 300, 40);
    testing::internal::GetCapturedStderr();
    eGrassScatter::_WriteRecords = false;
    EXPECT_FALSE(rewritten->fromRecord);
    EXPECT_EQ(readHostFile(path), record);

    // Other settings, a moved vertex: other keys, no record, a fresh run.
    eRef<eGrassScatter> more = scatter(2000.0f, 301, 40);
    EXPECT_FALSE(more->fromRecord);
    EXPECT_NE(more->recordKey(), key);
    eTriMesh* ground = first->meshes[0];
    ground->getGeoSet()->getPointArray()->items[0].z += 1.0f;
    eRef<eGrassScatter> moved = scatter(2000.0f, 300, 40);
    EXPECT_FALSE(moved->fromRecord);
    EXPECT_NE(moved->recordKey(), key);
    ground->getGeoSet()->getPointArray()->items[0].z -= 1.0f;
    // A texel of the plant map as the scatter reads it.
    eBitmap* read = first->materials[0]->getMapBitmap(2);
    ASSERT_TRUE(read && read->getImage());
    read->getImage()[0] ^= 1;
    eRef<eGrassScatter> repainted = scatter(2000.0f, 300, 40);
    EXPECT_FALSE(repainted->fromRecord);
    read->getImage()[0] ^= 1;
    EXPECT_TRUE(scatter(2000.0f, 300, 40)->fromRecord);
}
