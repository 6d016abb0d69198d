// UI nodes laid out by alignment, pivot, scale and maximum space; containers
// with floating cells; image nodes drawing their picture as one sprite whose
// corners and texture window the immediate-mode trace sees.
#include "engine/app/Startup.h"
#include "engine/core/Matrix.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ImageLoad.h"
#include "engine/render/ImmediateMode.h"
#include "engine/render/Ortho.h"
#include "engine/render/Sprite2D.h"
#include "engine/render/Texture.h"
#include "support/TestSupport.h"
#include "engine/core/EditorOptions.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIImage.h"

#include <cmath>
#include <vector>

namespace
{

// One traced primitive: its corners and texture coordinates.
struct Sprite
{
    float xy[4][2];
    float st[4][2];
};
std::vector<Sprite> g_sprites;

void trace(int prim, int n, const float (*xyz)[3], const float (*st)[2], const gfxColor*)
{
    if (prim != GFX_TRIANGLESTRIP || n != 4)
        return;
    Sprite s;
    for (int i = 0; i < 4; ++i)
    {
        s.xy[i][0] = xyz[i][0];
        s.xy[i][1] = xyz[i][1];
        s.st[i][0] = st[i][0];
        s.st[i][1] = st[i][1];
    }
    g_sprites.push_back(s);
}

// A 64 x 32 picture as the project's TGA writer stores it and its reader
// reads it back.
eRef<eBitmap> picture64x32()
{
    eRef<eBitmap> source = new eCheckerboard(64, 32, 8, 8, eBitmap::RGBA8, 0xFF2080E0u, 0xFFF0F0F0u);
    std::vector<unsigned char> bytes = tgaEncode(source);
    eRef<eBitmap> read = tgaParse("ui/test64x32.tga", bytes.data(), unsigned(bytes.size()));
    return read;
}

eUIImage* imageOf(float w, float h)
{
    eUIImage* image = new eUIImage();
    image->setSize(ePoint2(w, h), true);
    return image;
}

struct UINodeTest : ::testing::Test
{
    eImmediateTrace previousTrace = nullptr;
    eRef<eDrawContext> dc;
    eDrawContext* previous = nullptr;

    void SetUp() override
    {
        previous = eDrawContext::_Current;
        dc = new eDrawContext();
        g_sprites.clear();
        previousTrace = setImmediateTrace(&trace);
    }
    void TearDown() override
    {
        setImmediateTrace(previousTrace);
        dc = nullptr;
        eDrawContext::_Current = previous;
        setAspectRatio(4, 3);
    }
    // The image node of the 64 x 32 picture, loaded as a layout loads it.
    eRef<eUIImage> loadedImage()
    {
        eRef<eUIImage> image = new eUIImage();
        image->setBitmap(picture64x32());
        image->postEdit();
        return image;
    }
    void drawTop(eUINode* n, float blend = 1.0f)
    {
        n->draw(dc, ePoint4(0.0f, 0.0f, ORTHO_W, ORTHO_H), blend);
    }
};

void expectPoint(const ePoint2& p, float x, float y)
{
    EXPECT_NEAR(p.x, x, 1e-3f);
    EXPECT_NEAR(p.y, y, 1e-3f);
}

} // namespace

TEST_F(UINodeTest, MaximumSpaceInheritsEachNegativeComponent)
{
    eRef<eUIArrayArea> parent = new eUIArrayArea();
    parent->setMaxSpace(ePoint2(400.0f, 300.0f));
    eUIImage* child = imageOf(10.0f, 10.0f);
    child->setMaxSpace(ePoint2(-1.0f, 120.0f));
    parent->addCell(child);
    expectPoint(child->getMaxSpace(), 400.0f, 120.0f);

    eRef<eUIImage> top = imageOf(10.0f, 10.0f);
    top->setMaxSpace(ePoint2(-1.0f, 120.0f));
    setAspectRatio(4, 3);
    EXPECT_NEAR(top->getMaxSpace().x, 597.333f, 1e-3f);
    EXPECT_EQ(top->getMaxSpace().y, 120.0f);
    // Read afresh: a change of aspect ratio shows at the next query.
    setAspectRatio(16, 9);
    EXPECT_NEAR(top->getMaxSpace().x, 796.444f, 1e-3f);
}

TEST_F(UINodeTest, AlignmentAndPivotPlaceTheNode)
{
    eRef<eUIArrayArea> parent = new eUIArrayArea();
    parent->setMaxSpace(ePoint2(400.0f, 300.0f));
    eUIImage* child = imageOf(40.0f, 20.0f);
    child->setAlignment(eUINode::RIGHT_BOTTOM);
    parent->addCell(child);
    // The default pivot is the alignment's point: the corners meet.
    expectPoint(child->getLeftTop(), 360.0f, 280.0f);
    child->setPivot(eUINode::LEFT_TOP);
    expectPoint(child->getLeftTop(), 400.0f, 300.0f);

    // CENTER with the default pivot centres the needed space; a running
    // resize keeps it centred on screen while the base position stays.
    child->setAlignment(eUINode::CENTER);
    child->setPivot(eUINode::PIVOT_FROM_ALIGNMENT);
    expectPoint(child->getLeftTop(), 180.0f, 140.0f);
    child->setScaleMod(ePoint2(2.0f, 2.0f));
    expectPoint(child->getLeftTop(), 160.0f, 130.0f);
    expectPoint(child->getLeftTopBase(), 180.0f, 140.0f);
    // Offsets and modifiers scale with the parent.
    parent->setScale(ePoint2(2.0f, 2.0f));
    child->setLeftTopMod(ePoint2(5.0f, 0.0f));
    expectPoint(child->getLeftTop(), 330.0f, 260.0f);
    expectPoint(child->getLeftTopMod(), 10.0f, 0.0f);
    expectPoint(child->getLeftTopBasePlusMod(), 370.0f, 280.0f);
}

TEST_F(UINodeTest, OpacityAndActivityFollowTheChain)
{
    eRef<eUIArrayArea> parent = new eUIArrayArea();
    eUIImage* child = imageOf(10.0f, 10.0f);
    parent->addCell(child);
    parent->setBlendMod(0.25f);
    child->setBlend(0.5f);
    EXPECT_FLOAT_EQ(child->getBlend(), 0.125f);
    // A blend master replaces the fading parent in the chain.
    eRef<eUIImage> master = imageOf(10.0f, 10.0f);
    child->setBlendMaster(master);
    EXPECT_FLOAT_EQ(child->getBlend(), 0.5f);

    parent->_active = false;
    EXPECT_FALSE(child->isActive());

    // A node that starts invisible does so after loading and every restart.
    child->setStartInvisible(true);
    child->postEdit();
    EXPECT_EQ(child->getBlendMod(), 0.0f);
    child->setBlendMod(1.0f);
    child->restart();
    EXPECT_EQ(child->getBlendMod(), 0.0f);
}

TEST_F(UINodeTest, DisjointAreasIntersectToZeroExtent)
{
    struct Case
    {
        ePoint4 a, b, expected;
    } cases[] = {
        {{0, 0, 10, 10}, {20, 0, 30, 10}, {10, 0, 10, 10}},
        {{0, 0, 10, 10}, {0, 20, 10, 30}, {0, 10, 10, 10}},
        {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}},
    };
    for (const Case& c : cases)
    {
        const ePoint4 r = eUINode::areasIntersection(c.a, c.b);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.z, c.expected.z);
        EXPECT_EQ(r.w, c.expected.w);
    }
}

TEST_F(UINodeTest, SetMaxSpaceReachesTheDecorations)
{
    eRef<eUIImage> node = imageOf(1.0f, 1.0f);
    eUIImage* background = imageOf(1.0f, 1.0f);
    eUIImage* decoration = imageOf(1.0f, 1.0f);
    background->setForeground(decoration);
    node->setBackground(background);
    node->setMaxSpace(ePoint2(50.0f, 60.0f));
    expectPoint(decoration->_maxSpace, 50.0f, 60.0f);
    expectPoint(background->_maxSpace, 50.0f, 60.0f);
    EXPECT_EQ(background->getParent(), node.get());
}

namespace
{
// Notes the modelview in force while its content draws.
class Probe : public eUIImage
{
public:
    eMatrix4 seen;
    void drawContent(eDrawContext* dc, const ePoint4&, float) override { seen = dc->modelview.getTop(); }
};
} // namespace

TEST_F(UINodeTest, RotationTurnsAboutTheCentreOfTheMaximumSpace)
{
    eRef<Probe> node = new Probe();
    node->setSize(ePoint2(10.0f, 10.0f), true);
    node->setMaxSpace(ePoint2(100.0f, 40.0f));
    node->setLocalPosition(ePoint2(20.0f, 30.0f));
    node->setRotationDegrees(90.0f);
    const eMatrix4 before = dc->modelview.getTop();
    drawTop(node);
    // The centre of the space (70, 50) stays; a point right of it turns a
    // quarter, and the stack is back where it was.
    ePoint3 c, p;
    node->seen.xform43(c, ePoint3(70.0f, 50.0f, 0.0f));
    node->seen.xform43(p, ePoint3(80.0f, 50.0f, 0.0f));
    EXPECT_NEAR(c.x, 70.0f, 1e-3f);
    EXPECT_NEAR(c.y, 50.0f, 1e-3f);
    EXPECT_NEAR(p.x, 70.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(p.y - 50.0f), 10.0f, 1e-3f);
    const eMatrix4 after = dc->modelview.getTop();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(after.m[i], before.m[i]);
}

TEST_F(UINodeTest, FloatingCellsAreSharesOrUnits)
{
    eRef<eUIArrayArea> area = new eUIArrayArea();
    area->setMaxSpace(ePoint2(200.0f, 100.0f));
    eUIImage* relative = imageOf(1.0f, 1.0f);
    eUIImage* absolute = imageOf(1.0f, 1.0f);
    eUIImage* inherit = imageOf(1.0f, 1.0f);
    area->addFloatingCell(relative, ePoint2(2.0f, -2.0f), ePoint2(1.0f, 0.25f), eUINode::CENTER);
    area->addFloatingCell(absolute, ePoint2(2.01f, 0.0f), ePoint2(120.0f, 40.0f), eUINode::CENTER);
    area->addFloatingCell(inherit, ePoint2(0.0f, 0.0f), ePoint2(-1.0f, -1.0f), eUINode::CENTER);
    expectPoint(relative->getLocalPosition(), 400.0f, -200.0f);
    expectPoint(relative->getMaxSpace(), 200.0f, 25.0f);
    expectPoint(absolute->getLocalPosition(), 2.01f, 0.0f);
    expectPoint(absolute->getMaxSpace(), 120.0f, 40.0f);
    // (-1, -1) becomes (-200, -100), which inherits again.
    expectPoint(inherit->getMaxSpace(), 200.0f, 100.0f);
    EXPECT_EQ(relative->_alignment, int(eUINode::LEFT_TOP)); // the alignment argument is not applied
    // Only (-1, -1) exactly selects the maximum space.
    area->setSpaceNeeded(ePoint2(-1.0f, 5.0f));
    expectPoint(area->getSpaceNeeded(), -1.0f, 5.0f);
    area->empty();
    EXPECT_EQ(area->getNumCells(), 0);
}

TEST_F(UINodeTest, AnAreaAtOpacityZeroSkipsAllCells)
{
    eRef<eUIArrayArea> area = new eUIArrayArea();
    eRef<eUIImage> image = loadedImage();
    area->addCell(image);
    drawTop(area);
    EXPECT_EQ(g_sprites.size(), 1u);
    g_sprites.clear();
    area->setBlend(0.0f);
    image->setBlend(5.0f);
    drawTop(area);
    EXPECT_TRUE(g_sprites.empty());
}

TEST_F(UINodeTest, AnImageTakesItsBitmapsSize)
{
    eRef<eUIImage> image = new eUIImage();
    image->setBitmap(picture64x32());
    image->_size = ePoint2(-1.0f, 20.0f);
    image->postEdit();
    expectPoint(image->getSize(), 64.0f, 32.0f);
    ASSERT_NE(image->getImage(), nullptr);
    // setSize ends fitting to the maximum space.
    image->setFitToMaxSpace(true);
    image->setMaxSpace(ePoint2(300.0f, 200.0f));
    expectPoint(image->getSpaceNeeded(), 300.0f, 200.0f);
    image->setSize(ePoint2(100.0f, 50.0f), false);
    expectPoint(image->getSpaceNeeded(), 100.0f, 50.0f);
    // Without a bitmap a post-edit clears the picture.
    image->setBitmap(nullptr);
    image->postEdit();
    EXPECT_EQ(image->getImage(), nullptr);
}

namespace
{
struct SpriteCase
{
    const char* what;
    ePoint4 crop;
    bool uvCrop;
    int flip;
    ePoint4 clip;
    // Expected corners in strip order and the texture coordinates of the
    // first and last corner.
    float xy[4][2];
    float s0, t0, s3, t3;
};
} // namespace

TEST_F(UINodeTest, ImagesDrawTheirCropClipAndFlipAsOneSprite)
{
    const ePoint4 screen(0.0f, 0.0f, ORTHO_W, ORTHO_H);
    const SpriteCase cases[] = {
        {"plain", {0, 0, 0, 0}, false, eUIImage::NONE, screen, {{10, 20}, {74, 20}, {10, 52}, {74, 52}}, 0, 0, 1, 1},
        {"right half cut away", {0, 0.5f, 0, 0}, false, eUIImage::NONE, screen,
         {{10, 20}, {42, 20}, {10, 52}, {42, 52}}, 0, 0, 0.5f, 1},
        {"left half stretched", {0, 0.5f, 0, 0}, true, eUIImage::NONE, screen,
         {{10, 20}, {74, 20}, {10, 52}, {74, 52}}, 0, 0, 0.5f, 1},
        {"a quarter from the left", {0.25f, 0, 0, 0}, false, eUIImage::NONE, screen,
         {{10, 20}, {58, 20}, {10, 52}, {58, 52}}, 0.25f, 0, 1, 1},
        {"clipped at half", {0, 0, 0, 0}, false, eUIImage::NONE, {0, 0, 42, ORTHO_H},
         {{10, 20}, {42, 20}, {10, 52}, {42, 52}}, 0, 0, 0.5f, 1},
        {"turned", {0, 0, 0, 0}, false, eUIImage::BOTH, screen, {{74, 52}, {10, 52}, {74, 20}, {10, 20}}, 0, 0, 1, 1},
        {"turned and cropped", {0, 0.5f, 0, 0}, false, eUIImage::BOTH, screen,
         {{42, 52}, {10, 52}, {42, 20}, {10, 20}}, 0, 0, 0.5f, 1},
    };
    for (const SpriteCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        eRef<eUIImage> image = loadedImage();
        image->setLocalPosition(ePoint2(10.0f, 20.0f));
        image->setCrop(c.crop);
        image->setUvCrop(c.uvCrop);
        image->setFlip(c.flip);
        g_sprites.clear();
        image->draw(dc, c.clip, 1.0f);
        ASSERT_EQ(g_sprites.size(), 1u);
        const Sprite& s = g_sprites[0];
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(s.xy[i][0], c.xy[i][0], 1e-3f) << i;
            EXPECT_NEAR(s.xy[i][1], c.xy[i][1], 1e-3f) << i;
        }
        EXPECT_NEAR(s.st[0][0], c.s0, 1e-5f);
        EXPECT_NEAR(s.st[0][1], c.t0, 1e-5f);
        EXPECT_NEAR(s.st[3][0], c.s3, 1e-5f);
        EXPECT_NEAR(s.st[3][1], c.t3, 1e-5f);
    }
}

TEST_F(UINodeTest, CropModifiersAddAndRestartClearsThem)
{
    eRef<eUIImage> image = loadedImage();
    image->setCrop(ePoint4(0.0f, 0.25f, 0.0f, 0.0f));
    image->setCropMod(ePoint4(0.0f, 0.25f, 0.0f, 0.0f));
    drawTop(image);
    ASSERT_EQ(g_sprites.size(), 1u);
    EXPECT_NEAR(g_sprites[0].xy[1][0], 32.0f, 1e-3f);
    image->restart();
    g_sprites.clear();
    drawTop(image);
    ASSERT_EQ(g_sprites.size(), 1u);
    EXPECT_NEAR(g_sprites[0].xy[1][0], 48.0f, 1e-3f);
    // Nothing at opacity 0, nor for a flip outside the table.
    g_sprites.clear();
    drawTop(image, 0.0f);
    image->setFlip(7);
    drawTop(image);
    EXPECT_TRUE(g_sprites.empty());
}

namespace
{
int g_lineStrips = 0;
void countLineStrips(int prim, int n, const float (*)[3], const float (*)[2], const gfxColor*)
{
    if (prim == GFX_LINESTRIP && n == 5)
        ++g_lineStrips;
}
} // namespace

TEST_F(UINodeTest, RestartDrivesTheSelectEffectAndTheEditorShowsSelectAreas)
{
    eRef<eUIImage> node = imageOf(20.0f, 10.0f);
    eRef<eUIBlendEffect> glow = new eUIBlendEffect(nullptr, node, 1.0f, 0.0f, 0.5f);
    node->_onSelect = glow;
    node->restart();
    EXPECT_EQ(glow->getTime(), 0.0f);
    // A looping select effect is advanced past its end once at restart.
    node->_processingType = eUINode::LOOP_WHILE_ACTIVE;
    node->restart();
    EXPECT_EQ(glow->getTime(), 30.0f);
    EXPECT_FLOAT_EQ(node->getBlendMod(), 0.5f);

    // Pressable nodes show their select area while the editor asks for it.
    eImmediateTrace previous = setImmediateTrace(&countLineStrips);
    node->_pressedAction = "go";
    drawTop(node);
    EXPECT_EQ(g_lineStrips, 0);
    const bool showing = theEditorOptions._showingSelectArea;
    eUINode::_EditorSwitch = true;
    theEditorOptions._showingSelectArea = true;
    drawTop(node);
    eUINode::_EditorSwitch = false;
    theEditorOptions._showingSelectArea = showing;
    setImmediateTrace(previous);
    EXPECT_EQ(g_lineStrips, 1);
}
