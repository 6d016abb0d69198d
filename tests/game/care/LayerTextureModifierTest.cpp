// The dirt layer: the brush, the measures, the dirt copy and colours on
// in-memory fixtures, and the layer on a scripted, customised horse.
#include "CareFixture.h"

#include "engine/collision/MeshFixture.h"
#include "engine/scene/GeoSet.h"

#include "engine/render/Material.h"
#include "engine/render/Texture.h"

#include <vector>

namespace
{

struct Layer : ::testing::Test
{
    eRef<eLayerTextureModifier> m = new eLayerTextureModifier();
    void fill(unsigned char alpha)
    {
        m->layerBitmap = rgba(64, 64, 10, 20, 30, alpha);
    }
    unsigned char at(int x, int y) { return alphaAt(m->layerBitmap, x, y); }
};

} // namespace

TEST_F(Layer, BrushFallsOffWithTheSquaredDistance)
{
    fill(200);
    m->modifyTexture(ePoint2(0.5f, 0.5f)); // centre (32, 32), power 6, range 5
    struct Case
    {
        int x, y;
        int alpha;
    };
    const Case cases[] = {
        {32, 32, 193}, // D = 6, less one more
        {34, 32, 194}, // d^2 = 4: D = trunc(6 x 21/25) = 5
        {27, 32, 199}, // d^2 = 25 on the rim: D = 0
        {37, 32, 200}, // the walk stops below cx + r
        {32, 37, 200},
        {36, 36, 200}, // outside the disc
    };
    for (const Case& k : cases)
        EXPECT_EQ(at(k.x, k.y), k.alpha) << k.x << "," << k.y;
    // Small alphas stop at 0.
    fill(3);
    m->modifyTexture(ePoint2(34.0f / 64, 32.0f / 64));
    EXPECT_EQ(at(36, 32), 0);
    EXPECT_EQ(at(34, 32), 0);
}

TEST_F(Layer, BrushClipsToTheBitmapAndAnswersTheAlphaFound)
{
    // At uv (0, 0) only the quarter disc inside is touched; with alpha 16
    // each touched pixel adds 16 x 16 / 256 = 1 to the answer.
    fill(16);
    const float found = m->modifyTexture(ePoint2(0.0f, 0.0f));
    int touched = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (at(x, y) != 16)
            {
                ++touched;
                EXPECT_LE(x * x + y * y, 25) << x << "," << y;
            }
    EXPECT_EQ(touched, 24); // x, y in [0, 5) with x^2 + y^2 <= 25
    EXPECT_FLOAT_EQ(found, 24.0f);
    // A brush of no size or on no bitmap does nothing.
    m->range = 0.0f;
    EXPECT_EQ(m->modifyTexture(ePoint2(0.5f, 0.5f)), 0.0f);
    EXPECT_EQ(at(32, 32), 16);
    m->range = -3.0f;
    EXPECT_EQ(m->modifyTexture(ePoint2(0.5f, 0.5f)), 0.0f);
    m->layerBitmap = nullptr;
    EXPECT_EQ(m->modifyTexture(ePoint2(0.5f, 0.5f)), 0.0f);
    EXPECT_EQ(m->getAlphaPercent(), 0.0f);
}

TEST_F(Layer, AlphaMeasureAndClear)
{
    fill(255);
    EXPECT_FLOAT_EQ(m->getAlphaPercent(), 961.0f);
    m->clearAlpha();
    EXPECT_FLOAT_EQ(m->getAlphaPercent(), 0.0f);
    // Colours stay.
    EXPECT_EQ(m->layerBitmap->getImage()[0], 10);
    // (a / 8) truncated: alpha 7 counts nothing, 8 counts 1.
    fill(7);
    EXPECT_FLOAT_EQ(m->getAlphaPercent(), 0.0f);
    fill(8);
    EXPECT_FLOAT_EQ(m->getAlphaPercent(), 1.0f);
}

TEST_F(Layer, DirtIsCopiedOverThirtyFrames)
{
    fill(255);
    m->dirtColorBitmap = rgba(64, 64, 90, 60, 40, 0);
    // Right after a restart the clock stands at 30: the whole layer at once.
    m->restart();
    m->advanceDirt(0.0f);
    EXPECT_EQ(m->copyPosition, 0);
    for (int y : {0, 31, 63})
        EXPECT_EQ(at(63, y), 0);
    EXPECT_EQ(m->layerBitmap->getImage()[0], 90);
    // Half a pass later, half the pixels (in memory order) are dirt again.
    fill(255);
    m->advanceDirt(1.0f); // 31 frames: a full pass, the clock wraps to 1
    EXPECT_FLOAT_EQ(m->dirtClock, 1.0f);
    EXPECT_NEAR(m->dirtLevel, 0.01f, 1e-6f);
    fill(255);
    m->advanceDirt(14.0f); // 15 frames: pixels 0 to 2047
    EXPECT_EQ(m->copyPosition, 2048);
    EXPECT_EQ(at(63, 31), 0);
    EXPECT_EQ(at(0, 32), 255);
    m->advanceDirt(15.0f); // 30 frames: the rest, and the position restarts
    EXPECT_EQ(at(63, 63), 0);
    EXPECT_EQ(m->copyPosition, 0);
}

TEST(LayerDirtColour, KeepsTheDirtsHueAwayFromTheCoat)
{
    // Checked by hand against the luma and colour-difference maths; the
    // bytes are those of single-precision steps, truncated.
    struct Case
    {
        unsigned char dirt[3], body[3];
        unsigned char want[3];
    };
    const Case cases[] = {
        {{100, 100, 100}, {20, 20, 20}, {100, 100, 100}},    // far enough apart: kept
        {{100, 100, 100}, {120, 120, 120}, {160, 160, 160}}, // dark coat: 60 brighter
        {{100, 100, 100}, {150, 150, 150}, {40, 40, 40}},    // light coat: 60 darker
        {{230, 230, 230}, {240, 240, 240}, {170, 170, 170}},
        {{200, 50, 50}, {0, 0, 0}, {199, 49, 50}},   // hue kept
        {{255, 0, 255}, {255, 255, 255}, {254, 0, 254}}, // green clamped at 0
    };
    for (const Case& k : cases)
    {
        unsigned char d[4] = {k.dirt[0], k.dirt[1], k.dirt[2], 255}, b[4] = {k.body[0], k.body[1], k.body[2], 255};
        unsigned char out[4];
        eLayerTextureModifier::calculateDirtColor(d, b, out);
        EXPECT_EQ(out[0], k.want[0]) << int(k.dirt[0]) << " on " << int(k.body[0]);
        EXPECT_EQ(out[1], k.want[1]) << int(k.dirt[0]) << " on " << int(k.body[0]);
        EXPECT_EQ(out[2], k.want[2]) << int(k.dirt[0]) << " on " << int(k.body[0]);
        EXPECT_EQ(out[3], 0);
    }
}

TEST(LayerOnAHorse, MissingPiecesStopTheProgram)
{
    struct Case
    {
        std::string gadgets;
        std::initializer_list<const char*> meshes;
        const char* text;
    };
    const std::string noCustomiser = "  gadget eLayerTextureModifier dirt\n  prop dirt.textureName = \"care/dirt.tga\"\n";
    const Case cases[] = {
        {noCustomiser, {"Rivuz / new_body"}, "Need eCustomizator..."},
        {dirtyHorseGadgets("Rivuz / old_"), {"Rivuz / new_body"}, "mesh 'Rivuz / old_' not found."},
    };
    for (const Case& k : cases)
    {
        CareHorse h(k.gadgets, k.meshes);
        ASSERT_TRUE(h.actor) << h.compiled->fatal;
        const std::string fatal = h.begin();
        EXPECT_NE(fatal.find(k.text), std::string::npos) << fatal;
    }
    // A first mesh without a material, or with a material of no maps.
    for (bool noMaterial : {true, false})
    {
        CareHorse h(dirtyHorseGadgets("Rivuz / new_"), {});
        ASSERT_TRUE(h.actor);
        eRef<eMaterial> empty = new eMaterial();
        new eTriMesh(eString("Rivuz / new_body"), h.actor, noMaterial ? nullptr : empty.get(),
                     eBox3(ePoint3(-1.0f), ePoint3(1.0f)));
        const std::string fatal = h.begin();
        const char* want = noMaterial ? "no material at mesh 'Rivuz / new_'." :
                                        "material has no maps (at local mesh 'Rivuz / new_').";
        EXPECT_NE(fatal.find(want), std::string::npos) << fatal;
    }
}

TEST(LayerOnAHorse, DirtComesFromTheCurrentCustomisedCoat)
{
    // Two horses customised on the packed (DXT1) path: one first as a bay
    // and then black, the other black at once. The dirt of both black
    // horses is the same and differs from the bay's: it is computed from the
    // merged image of the customisation in progress, never from the packed
    // texture still holding the previous coat.
    std::vector<unsigned char> bayDirt, blackDirt[2];
    for (int horse = 0; horse < 2; ++horse)
    {
        CareHorse h(dirtyHorseGadgets(), {"Rivuz / new_body", "horse_mane", "horse_tail", "horse_eyes"});
        ASSERT_TRUE(h.actor) << h.compiled->fatal;
        // The body's mapping: one set of coordinates.
        eRef<eGeoSet> mapped = triangles({ePoint3(0, 0, 0), ePoint3(1, 0, 0), ePoint3(0, 1, 0)});
        mapped->setNumTexCoordArrays(1);
        mapped->texCoordArray[0] = new eTexCoordArray(3);
        for (int i = 0; i < 3; ++i)
            mapped->texCoordArray[0]->items[i] = ePoint2(0.25f * float(i), 0.5f);
        meshOf(h.actor, "Rivuz / new_body")->setGeoSet(mapped);
        ASSERT_EQ(h.begin(), "<no fatal error>");
        eCustomizator* look = h.gadget<eCustomizator>();
        eLayerTextureModifier* dirt = h.gadget<eLayerTextureModifier>();
        ASSERT_TRUE(look && dirt);
        EXPECT_EQ(look->controller.preUploadCallback, dirt);
        look->controller.useDxt1 = true;
        auto dress = [&](int coat) {
            look->state.selection[0] = coat;
            testing::internal::CaptureStdout();
            look->performCustomization(false, true);
            testing::internal::GetCapturedStdout();
            const unsigned char* p = dirt->dirtColorBitmap->getImage();
            return std::vector<unsigned char>(p, p + 32 * 32 * 4);
        };
        if (horse == 0)
            bayDirt = dress(0);
        blackDirt[horse] = dress(2);
        // The layer hangs on the body material once, after the body's map.
        eMaterial* body = meshOf(h.actor, "Rivuz / new_body")->getMaterial();
        ASSERT_EQ(body->getNumMaps(), 2);
        EXPECT_EQ(body->getMap(1)->getBitmap(), dirt->getModifiedBitmap());
        // The mesh draws a copy of its set with a copy of the body's mapping
        // for the layer; the shared set is left alone.
        eGeoSet* drawn = meshOf(h.actor, "Rivuz / new_body")->getGeoSet();
        ASSERT_NE(drawn, mapped.get());
        ASSERT_EQ(drawn->getNumTexCoordArrays(), 2);
        EXPECT_EQ(mapped->getNumTexCoordArrays(), 1);
        ASSERT_NE(drawn->getTexCoordArray(1), drawn->getTexCoordArray(0));
        EXPECT_FLOAT_EQ(drawn->getTexCoordArray(1)->items[2].x, 0.5f);
        // end takes the layer off the controller.
        h.actor->end();
        EXPECT_EQ(look->controller.preUploadCallback, nullptr);
    }
    EXPECT_EQ(blackDirt[0], blackDirt[1]);
    EXPECT_NE(bayDirt, blackDirt[0]);
}
