/*
 * Checks sprites, text fields, the ortho draw proxy and two-pass model drawing, either by
 * recording what is handed to immediate mode or by rendering a frame and reading its pixels. The
 * pixel tests pass a plain function through a proxy target, close the scene's draw context and
 * then index the grabbed RGB bytes. Callbacks capture nothing, so they share data with the tests
 * through file-level globals. Screen size, trace, font and draw hooks are process-wide, so guards
 * or the tests themselves put them back.
 */
#include "engine/render/FontFixture.h"
#include "engine/render/ImageFixtures.h"
#include "engine/render/RenderSupport.h"

#include "engine/app/GlobalSettings.h"
#include "engine/render/DrawContext.h"
#include "engine/render/DrawProxy.h"
#include "engine/render/ImmediateMode.h"
#include "engine/render/MaterialState.h"
#include "engine/render/Ortho.h"
#include "engine/render/Sprite2D.h"
#include "engine/render/TextField.h"
#include "engine/render/Bitmap.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/TriMesh.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
struct Vertex
{
    float x, y, z, s, t;
};
struct Prim
{
    int type;
    std::vector<Vertex> v;
};
std::vector<Prim> g_prims;

// Appends one Prim per call to g_prims. Both xyz and st are read for all n vertices, so each must
// hold n entries; the colours are ignored.
void record(int prim, int n, const float (*xyz)[3], const float (*st)[2], const gfxColor*)
{
    Prim p{prim, {}};
    for (int i = 0; i < n; ++i)
        p.v.push_back({xyz[i][0], xyz[i][1], xyz[i][2], st[i][0], st[i][1]});
    g_prims.push_back(p);
}

// Swaps the recorder in for one scope and empties g_prims, so indices count from the first
// primitive drawn under it. The destructor reinstates the earlier callback, also when a failed
// ASSERT leaves the test early.
struct Trace
{
    eImmediateTrace previous;
    Trace() : previous(setImmediateTrace(&record)) { g_prims.clear(); }
    ~Trace() { setImmediateTrace(previous); }
};

// The member initialisers read the screen size at construction, so the guard has to be declared
// before ORTHO_W and ORTHO_H are assigned; declared later, it would restore the test's own values.
struct OrthoGuard
{
    float w = ORTHO_W, h = ORTHO_H;
    ~OrthoGuard()
    {
        ORTHO_W = w;
        ORTHO_H = h;
    }
};

void expectVertex(const Vertex& v, float x, float y, float z, float s, float t)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
    EXPECT_FLOAT_EQ(v.s, s);
    EXPECT_FLOAT_EQ(v.t, t);
}
} // namespace

TEST(Sprite2D, InsetsDepthAndSafetyFrames)
{
    // Untextured: the textures of earlier tests are gone.
    beginMaterialScene();
    eDrawContext* previous = nullptr;
    eRef<eDrawContext> dc = beginSceneDrawContext(previous);
    dc->setSimpleMaterial(0);
    Trace trace;
    const ePoint2 p0(0, 0), p1(10, 0), p2(0, 5), p3(10, 5);
    drawSprite2D(p0, p1, p2, p3, ePoint4(0, 0, 0, 0));
    setSpriteZ(-0.5f);
    // The insets pull the texture range in from its edges: s runs from 0.25 to 1 - 0.25 = 0.75,
    // and t from 0 to 1 - 0.5 = 0.5. The corner positions stay as given.
    drawSprite2D(p0, p1, p2, p3, ePoint4(0.25f, 0.25f, 0.0f, 0.5f));
    drawSprite2D(1.0f, 2.0f, 3.0f, 4.0f); // the x, y, w, h form stays at depth 0
    setSpriteZ(0.0f);
    ASSERT_EQ(g_prims.size(), 3u);
    EXPECT_EQ(g_prims[0].type, GFX_TRIANGLESTRIP);
    expectVertex(g_prims[0].v[0], 0, 0, 0, 0, 0);
    expectVertex(g_prims[0].v[1], 10, 0, 0, 1, 0);
    expectVertex(g_prims[0].v[2], 0, 5, 0, 0, 1);
    expectVertex(g_prims[0].v[3], 10, 5, 0, 1, 1);
    expectVertex(g_prims[1].v[0], 0, 0, -0.5f, 0.25f, 0);
    expectVertex(g_prims[1].v[1], 10, 0, -0.5f, 0.75f, 0);
    expectVertex(g_prims[1].v[2], 0, 5, -0.5f, 0.25f, 0.5f);
    expectVertex(g_prims[1].v[3], 10, 5, -0.5f, 0.75f, 0.5f);
    expectVertex(g_prims[2].v[3], 4, 6, 0, 1, 1);

    OrthoGuard ortho;
    ORTHO_W = 640.0f;
    ORTHO_H = 448.0f;
    g_prims.clear();
    drawSafetyFrames(dc.get(), 0, 0);
    endSceneDrawContext(dc, previous);
    ASSERT_EQ(g_prims.size(), 1u);
    EXPECT_EQ(g_prims[0].type, GFX_LINESTRIP);
    // The margin is 7.5% of each dimension: 640 x 0.075 = 48 and 448 x 0.075 = 33.6, which puts
    // the far edges at 592 and 414.4. A line strip does not close itself, so the first corner
    // comes again as the fifth.
    const float corners[5][2] = {{48, 33.6f}, {592, 33.6f}, {592, 414.4f}, {48, 414.4f}, {48, 33.6f}};
    ASSERT_EQ(g_prims[0].v.size(), 5u);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(g_prims[0].v[i].x, corners[i][0], 1e-3f);
        EXPECT_NEAR(g_prims[0].v[i].y, corners[i][1], 1e-3f);
    }
}

TEST(Sprite2D, GeoSetsMeshesAndMaterials)
{
    // The third argument places the first corner and the size is added to it: x runs from -1 to -1
    // + 2 = 1, y from -0.5 to -0.5 + 1 = 0.5. Corners come in strip order, so index 1 differs from
    // index 0 in x only.
    eRef<eGeoSet> g = createGeoSet(2.0f, 1.0f, ePoint4(-1.0f, -0.5f, 0.0f, 0.0f), false);
    ASSERT_EQ(g->numVerts, 4);
    const float expected[4][2] = {{-1, -0.5f}, {1, -0.5f}, {-1, 0.5f}, {1, 0.5f}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(g->pointArray->items[i].x, expected[i][0]);
        EXPECT_FLOAT_EQ(g->pointArray->items[i].y, expected[i][1]);
    }
    EXPECT_FLOAT_EQ(g->texCoordArray[0]->items[1].x, 1.0f);
    EXPECT_EQ(g->colorArray.get(), nullptr);
    ASSERT_TRUE(g->getStripLength());
    EXPECT_EQ(g->getStripLength()->items[0], 4);

    eRef<eGeoSet> coloured = createGeoSet(1.0f, 1.0f, ePoint4(0, 0, 0, 0), true);
    ASSERT_TRUE(coloured->colorArray.get());
    EXPECT_EQ(coloured->colorArray->items[3].a, 255);

    // The cast picks the bitmap overload; createMaterial also takes a name as const char*, so a
    // bare nullptr would be ambiguous.
    eRef<eMaterial> bare = createMaterial(static_cast<eBitmap*>(nullptr), eMaterial::TM_BLEND, eTexture::CLAMP, true);
    EXPECT_EQ(bare->getNumMaps(), 0);
    EXPECT_EQ(bare->getTranspMode(), eMaterial::TM_BLEND);
    EXPECT_TRUE(bare->flags & eMaterial::TWO_SIDED);
    ASSERT_TRUE(bare->getMaterialState());
    EXPECT_FLOAT_EQ(bare->getMaterialState()->emissive.x, 1.0f);

    eRef<eBitmap> b = new eBitmap(4, 4, eBitmap::RGBA8);
    b->setName("pic.tga");
    eRef<eMaterial> repeat = createMaterialFromBitmap(b.get(), eMaterial::TM_ADDITIVE, eTexture::REPEAT, true);
    // createMaterialFromBitmap takes over the bitmap's name, while createMaterial below leaves its
    // material unnamed for the same bitmap.
    EXPECT_EQ(repeat->name, eString("pic.tga"));
    ASSERT_EQ(repeat->getNumMaps(), 1);
    EXPECT_EQ(repeat->getMap(0)->getWrapU(), eTexture::REPEAT);
    eRef<eMaterial> clamped = createMaterial(b.get(), eMaterial::TM_BLEND, eTexture::CLAMP, true);
    EXPECT_EQ(clamped->getMap(0)->getWrapV(), eTexture::CLAMP);
    EXPECT_TRUE(clamped->name.isEmpty());

    eRef<eTriMesh> mesh = createMesh(bare.get(), "quad", g.get());
    EXPECT_EQ(mesh->getName(), eString("quad"));
    EXPECT_EQ(mesh->getGeoSet(), g.get());
    EXPECT_EQ(mesh->getMaterial(), bare.get());
    EXPECT_TRUE(mesh->isVisible() && mesh->isEnabled());
}

namespace
{
struct SquareTarget : eDrawProxyTarget
{
    void draw(eDrawContext* dc) override
    {
        dc->setSimpleMaterial(0);
        glColor4f(1, 1, 1, 1);
        drawSprite2D(0.0f, 0.0f, 32.0f, 32.0f);
    }
};
} // namespace

TEST(Sprite2D, OrthoDrawProxyDrawsInTheScreen)
{
    OrthoGuard ortho;
    ORTHO_W = float(kSceneW);
    ORTHO_H = float(kSceneH);
    SquareTarget target;
    // Locals are destroyed in reverse order, so this reference is released while the target it was
    // built on still exists.
    eRef<eDrawProxy> proxy = new eDrawProxy(&target, false, true);
    EXPECT_EQ(target.proxy, proxy.get());
    beginMaterialScene();
    eDrawContext* previous = nullptr;
    eRef<eDrawContext> dc = beginSceneDrawContext(previous);
    EXPECT_EQ(proxy->vfCull(dc.get()), CULL_INSIDE);
    proxy->innerDraw(dc.get());
    endSceneDrawContext(dc, previous);
    // The top-left quarter of the 2-D screen, whatever the projection before.
    const std::vector<unsigned char> rgb = grabScene();
    // Three bytes per pixel, row by row: this reads red at (8, 8), inside the 32 x 32 square, and
    // the next line reads (48, 48), outside it.
    EXPECT_EQ(rgb[(8 * kSceneW + 8) * 3], 255);
    EXPECT_EQ(rgb[(48 * kSceneW + 48) * 3], 0);
}

namespace
{
// fn starts out null and is called as it is, so it must be set before the proxy draws. As a plain
// function pointer it accepts only lambdas without captures.
struct CallTarget : eDrawProxyTarget
{
    void (*fn)(eDrawContext*) = nullptr;
    void draw(eDrawContext* dc) override { fn(dc); }
};

// Draws fn in the 2-D screen of the scene's size and answers the frame.
std::vector<unsigned char> drawnInOrtho(void (*fn)(eDrawContext*))
{
    OrthoGuard ortho;
    ORTHO_W = float(kSceneW);
    ORTHO_H = float(kSceneH);
    CallTarget target;
    target.fn = fn;
    eRef<eDrawProxy> proxy = new eDrawProxy(&target, false, true);
    beginMaterialScene();
    eDrawContext* previous = nullptr;
    eRef<eDrawContext> dc = beginSceneDrawContext(previous);
    proxy->innerDraw(dc.get());
    endSceneDrawContext(dc, previous);
    return grabScene();
}

// Points at the red byte, with green and blue at [1] and [2]. The pointer refers into the caller's
// vector and is valid only as long as that storage; x and y must lie within the scene.
const unsigned char* pixel(const std::vector<unsigned char>& rgb, int x, int y)
{
    return &rgb[size_t((y * kSceneW + x) * 3)];
}

gfxColor g_lastColour;
// Keeps the first vertex's colour only, and each primitive overwrites the last, so read it
// directly after the draw under test.
void recordColour(int, int, const float (*)[3], const float (*)[2], const gfxColor* rgba)
{
    g_lastColour = rgba[0];
}
} // namespace

// The two-layer sprite covers its corners with the current colour; the
// alpha rectangle sets the colour, which stays current after it.
TEST(Sprite2D, DoubleLayerSpriteAndAlphaRect)
{
    const std::vector<unsigned char> rgb = drawnInOrtho([](eDrawContext* dc) {
        dc->setSimpleMaterial(0);
        glColor4f(1, 1, 1, 1);
        drawDoubleLayerSprite2D(ePoint2(0, 0), ePoint2(16, 0), ePoint2(0, 16), ePoint2(16, 16), ePoint4(0, 0, 0, 0),
                                ePoint4(0.5f, 0, 0, 0));
        // Covers x from 32 to 48, which leaves a gap after the sprite's edge at 16; the sample at
        // x = 24 falls into it.
        drawTexturedAlphaRect(32.0f, 0.0f, 16.0f, 16.0f, ePoint3(0, 1, 0), 1.0f);
    });
    EXPECT_EQ(pixel(rgb, 8, 8)[0], 255);
    EXPECT_EQ(pixel(rgb, 8, 8)[1], 255);
    EXPECT_EQ(pixel(rgb, 40, 8)[0], 0);
    EXPECT_EQ(pixel(rgb, 40, 8)[1], 255);
    EXPECT_EQ(pixel(rgb, 24, 8)[1], 0); // between the two
    EXPECT_EQ(pixel(rgb, 8, 24)[0], 0); // below the sprite

    drawnInOrtho([](eDrawContext* dc) {
        dc->setSimpleMaterial(0);
        eImmediateTrace saved = setImmediateTrace(&recordColour);
        drawTexturedAlphaRect(0, 0, 1, 1, ePoint3(1, 0, 0), 0.5f);
        EXPECT_EQ(g_lastColour.r, 255);
        EXPECT_EQ(g_lastColour.g, 0);
        // 0.5 x 255 = 127.5, and the fraction is dropped.
        EXPECT_EQ(g_lastColour.a, 127);
        // Cleared so that the checks below pass only if the next draw reports the colour itself.
        g_lastColour = gfxColor{0, 0, 0, 0};
        drawSprite2D(0.0f, 0.0f, 1.0f, 1.0f); // the colour stays current
        EXPECT_EQ(g_lastColour.r, 255);
        EXPECT_EQ(g_lastColour.a, 127);
        setImmediateTrace(saved);
    });
}

// Icon meshes and materials by bitmap name, through the resource cache.
struct NamedSprites : ImageDiscTest
{
};

TEST_F(NamedSprites, MeshesAndMaterialsByName)
{
    theGlobalSettings.archivedBitmaps = false;
    theGlobalSettings.wiiSim = true;
    put("ui/sprite_badge.tga", tgaTrueColour(testPicture(4, 4), 32, 8, 0));
    // Without a mesh name the mesh is called "icon". The quad is centred on the origin: 4 x 2
    // gives x from -2 to 2 and y from -1 to 1.
    eRef<eTriMesh> icon = createMeshWH("ui/sprite_badge.tga", 4.0f, 2.0f, nullptr);
    EXPECT_EQ(icon->getName(), eString("icon"));
    eGeoSet* g = icon->getGeoSet();
    ASSERT_EQ(g->numVerts, 4);
    EXPECT_FLOAT_EQ(g->pointArray->items[0].x, -2.0f);
    EXPECT_FLOAT_EQ(g->pointArray->items[0].y, -1.0f);
    EXPECT_FLOAT_EQ(g->pointArray->items[3].x, 2.0f);
    EXPECT_FLOAT_EQ(g->pointArray->items[3].y, 1.0f);
    ASSERT_TRUE(g->colorArray.get());
    eMaterial* m = icon->getMaterial();
    EXPECT_EQ(m->getTranspMode(), eMaterial::TM_BLEND);
    EXPECT_TRUE(m->flags & eMaterial::TWO_SIDED);
    ASSERT_EQ(m->getNumMaps(), 1);
    eTexture* t = m->getMap(0);
    EXPECT_EQ(t->getWrapU(), eTexture::CLAMP);
    EXPECT_EQ(t->getWrapV(), eTexture::CLAMP);
    EXPECT_TRUE(t->flags & eTexture::NO_MIPMAP);
    ASSERT_TRUE(t->getBitmap());
    EXPECT_EQ(t->getBitmap()->getName(), eString("ui/sprite_badge.tga"));
    EXPECT_EQ(t->getBitmap()->getWidth(), 4);

    // A second user of the name shares the loaded bitmap.
    eRef<eTriMesh> badge = createMeshWH("ui/sprite_badge.tga", 1.0f, 1.0f, "badge");
    EXPECT_EQ(badge->getName(), eString("badge"));
    EXPECT_EQ(badge->getMaterial()->getMap(0)->getBitmap(), t->getBitmap());
    // The wrap mode belongs to the texture, not the bitmap, so a REPEAT material can share the
    // bitmap that the CLAMP meshes use.
    eRef<eMaterial> tiled = createMaterial("ui/sprite_badge.tga", eMaterial::TM_ADDITIVE, eTexture::REPEAT, true);
    EXPECT_EQ(tiled->getTranspMode(), eMaterial::TM_ADDITIVE);
    ASSERT_EQ(tiled->getNumMaps(), 1);
    EXPECT_EQ(tiled->getMap(0)->getWrapU(), eTexture::REPEAT);
    EXPECT_EQ(tiled->getMap(0)->getBitmap(), t->getBitmap());
    // No name: a material without a map.
    eRef<eMaterial> none = createMaterial(static_cast<const char*>(nullptr), eMaterial::TM_BLEND, eTexture::CLAMP, true);
    EXPECT_EQ(none->getNumMaps(), 0);
}

TEST(TextField, LettersStayWithinTheirCapacity)
{
    eRef<eFont> saved = theTextFont;
    // Must come before the field is built, because the field takes up the current theTextFont when
    // it is constructed.
    theTextFont = loadTestFont();
    {
        eRef<eTextField> field = new eTextField(40);
        EXPECT_EQ(field->font.get(), theTextFont.get());
        const ePoint4 red(1, 0, 0, 1), blue(0, 0, 1, 1);
        field->setColor(red, -1); // every slot, beyond the text too
        // Each letter has four colours, one per quad corner: 40 letters give 160 entries, of which
        // 159 is the last.
        EXPECT_FLOAT_EQ(field->colors[4 * 40 - 1].x, 1.0f);

        std::u16string fifty(50, u'a');
        field->originX = 3.0f;
        field->size = 2.0f;
        field->setText(fifty.c_str(), false);
        EXPECT_EQ(field->letterCount, 40);
        // The last letter's first corner lies 39 advances of 10 past originX: 3 + 390 = 393.
        EXPECT_FLOAT_EQ(field->positions[4 * 39].x, 3.0f + 39 * 10.0f);

        field->setLetterColor(40, blue); // beyond the count: nothing
        // Entry 156 starts the last letter, index 39. It still has no blue, so the out-of-range
        // index was not clamped onto it.
        EXPECT_FLOAT_EQ(field->colors[4 * 39].z, 0.0f);
        field->setLetterColor(39, blue);
        EXPECT_FLOAT_EQ(field->colors[4 * 39 + 3].z, 1.0f);

        // The second of two texts is what the quads hold; colours stay.
        field->setText(u"ab", false);
        field->setText("xyz", true);
        EXPECT_EQ(field->letterCount, 3);
        EXPECT_EQ(field->text, eStringW(u"xyz"));
        // The slant moves the first corner 2 units to the right of originX, to 5; upright text
        // starts at 3.
        EXPECT_FLOAT_EQ(field->positions[0].x, 3.0f + 2.0f); // slanted
        EXPECT_FLOAT_EQ(field->colors[0].x, 1.0f);

        field->setText(u"", false);
        EXPECT_EQ(field->letterCount, 0);
        EXPECT_FLOAT_EQ(field->colors[0].x, 1.0f);
    }
    theTextFont = saved;
}

namespace
{
// Carries the field to the capture-free draw lambda. It owns nothing, so it is set only while the
// test's eRef holds the field and is cleared before that reference goes.
eTextField* g_field = nullptr;
// Counts the pixels with a non-zero channel and stores the rightmost lit column in maxX, or -1 for
// a black frame. Lit pixels at x = 3 and x = 7 give 2, with maxX 7.
int litPixels(const std::vector<unsigned char>& rgb, int* maxX)
{
    int n = 0;
    *maxX = -1;
    for (int y = 0; y < kSceneH; ++y)
        for (int x = 0; x < kSceneW; ++x)
            if (pixel(rgb, x, y)[0] || pixel(rgb, x, y)[1] || pixel(rgb, x, y)[2])
            {
                ++n;
                *maxX = x > *maxX ? x : *maxX;
            }
    return n;
}
} // namespace

// A text field draws its letters' quads with the font, in the letters'
// colours and within their places; without letters it draws nothing.
TEST(TextField, DrawsItsLettersInTheirColours)
{
    eRef<eFont> saved = theTextFont;
    theTextFont = loadTestFont();
    eRef<eTextField> field = new eTextField(8);
    field->size = 1.0f;
    field->setColor(ePoint4(0, 1, 0, 1), -1);
    field->setText(u"HH", false);
    ASSERT_EQ(field->letterCount, 2);
    // Two letters of four corners make eight positions; the loop's 8 is that product, not the
    // field's capacity, which happens to be equal.
    float right = 0.0f;
    for (int i = 0; i < 8; ++i)
        right = field->positions[i].x > right ? field->positions[i].x : right;
    g_field = field.get();
    const auto draw = [](eDrawContext* dc) { g_field->innerDraw(dc); };
    int maxX = 0;
    const std::vector<unsigned char> rgb = drawnInOrtho(draw);
    const int lit = litPixels(rgb, &maxX);
    EXPECT_GT(lit, 0);
    EXPECT_LE(float(maxX), right);
    for (int y = 0; y < kSceneH; ++y)
        for (int x = 0; x < kSceneW; ++x)
            EXPECT_EQ(pixel(rgb, x, y)[0], 0) << x << "," << y; // green letters only

    field->setText(u"", false);
    EXPECT_EQ(litPixels(drawnInOrtho(draw), &maxX), 0);
    EXPECT_EQ(field->font.get(), theTextFont.get());
    g_field = nullptr;
    theTextFont = saved;
}

#include "engine/render/DrawModel.h"
#include "engine/scene/Node.h"

namespace
{
// One log shared by the hooks and PassNode, so a single comparison checks the order of calls
// across both as well as their arguments.
std::vector<std::string> g_model;

struct PassNode : eNode
{
    void outerDraw(eDrawContext* dc) override
    {
        char text[64];
        std::snprintf(text, sizeof text, "draw %08x", dc->passMask);
        g_model.push_back(text);
    }
};
} // namespace

TEST(DrawModel, TwoPassesAndTheStateComesBack)
{
    beginMaterialScene();
    eDrawContext* previous = nullptr;
    eRef<eDrawContext> dc = beginSceneDrawContext(previous);
    const eDrawModelHooks saved = _DrawModelHooks;
    g_model.clear();
    _DrawModelHooks.perspective = [](float fov, float aspect, float, float) {
        // The values are cut to integers to keep the text exact: an aspect of 1.5 is logged as
        // 150. The last two arguments are not logged.
        g_model.push_back("perspective " + std::to_string(int(fov)) + " " + std::to_string(int(aspect * 100)));
    };
    _DrawModelHooks.windowAspect = [] { return 1.5f; };
    _DrawModelHooks.clearDepthBuffer = [] { g_model.push_back("clear depth"); };
    // Answers 7 as the previous depth function, which differs from the 3 that drawModel sets, so
    // the closing "depth 7" shows that the answer was kept and handed back.
    _DrawModelHooks.getSetDepthFunc = [](unsigned int f) {
        g_model.push_back("depth " + std::to_string(f));
        return 7u;
    };
    const eMatrix4 view = dc->modelview.getView().matrix;
    const int depth = dc->modelview.getDepth();
    dc->cullState = 128;
    eRef<PassNode> node = new PassNode();
    drawModel(dc.get(), node.get(), 40.0f, ePoint3(0, -5, 1), ePoint3(0, 0, 1), 0.1f, 100.0f, true);
    _DrawModelHooks = saved;
    // Depth is cleared once, ahead of both passes, and not between them. The two pass masks share
    // the low digit 9 and differ in the top digit, 1 and then 2.
    const std::vector<std::string> expected = {"depth 3", "perspective 40 150", "clear depth", "draw 10000009",
                                               "draw 20000009", "depth 7"};
    EXPECT_EQ(g_model, expected);
    EXPECT_EQ(dc->cullState, 128);
    EXPECT_EQ(dc->modelview.getDepth(), depth);
    // Compares the bytes without tolerance, so a view that came back with a rounding error would
    // fail.
    EXPECT_EQ(std::memcmp(&dc->modelview.getView().matrix, &view, sizeof view), 0);
    // Unlike the cull state and the view, the pass mask is not put back: the context keeps the
    // second pass's value.
    EXPECT_EQ(dc->passMask, 0x20000009u);
    endSceneDrawContext(dc, previous);
}
