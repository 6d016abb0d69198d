// Layout documents read from a disc folder into assets: a menu holding an
// area with an image, a text area and a cross-reference to a panel layout,
// with the effects "show" (a blend and a move in parallel) and "hide"; the
// playing list, lookups, copies, the upload walk, the package registration,
// and layouts that refer to themselves, nest too deep or are cut short.
#include "engine/app/FileHandlers.h"
#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/FS.h"
#include "engine/core/Factory.h"
#include "engine/core/NgCustomFileMgr.h"
#include "platform/disc/disc.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "engine/render/ImageLoad.h"
#include "engine/render/ImmediateMode.h"
#include "engine/render/Ortho.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "support/TestSupport.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIPackage.h"
#include "engine/ui/UITextArea.h"
#include "engine/ui/UIXrefNode.h"

#include <string>
#include <vector>

namespace
{

// One image and one effect that points at it by path. EachPlacingOfALayoutHasItsOwnCopy swaps the
// path "$._nodes[0]" for a wrong one, so the path must stay in this text in that spelling.
const char* const kPanel = R"(<?xml version="1.0" encoding="windows-1250"?>
<object type="eUIAsset">
  <property name="_nodes" type="objectRef[]">
    <item value="eUIImage">
      <property name="_name" type="string" value="panelImage"/>
      <property name="_bitmap" type="objectRef" value="ui/pic.tga"/>
    </item>
  </property>
  <property name="_effects" type="objectRef[]">
    <item value="eUIBlendEffect">
      <property name="_name" type="string" value="pulse"/>
      <property name="_node" type="weakPtr" value="$._nodes[0]"/>
    </item>
  </property>
</object>
)";

const char* const kMenu = R"(<?xml version="1.0" encoding="windows-1250"?>
<object type="eUIAsset">
  <property name="_nodes" type="objectRef[]">
    <item value="eUIArrayArea">
      <property name="_name" type="string" value="area"/>
      <property name="_maxSpace" type="float2" value="300,200"/>
      <property name="_alignment" type="enum" value="CENTER"/>
      <property name="_nodes" type="objectRef[]">
        <item value="eUIImage">
          <property name="_name" type="string" value="picture"/>
          <property name="_bitmap" type="objectRef" value="ui/pic.tga"/>
          <property name="_flip" type="enum" value="BOTH"/>
        </item>
        <item value="eUITextArea">
          <property name="_name" type="string" value="caption"/>
          <property name="_align" type="enum" value="CENTER"/>
          <property name="_pivot" type="enum" value="4"/>
        </item>
        <item value="eUIXrefNode">
          <property name="_name" type="string" value="panel"/>
          <property name="_asset" type="objectRef" value="ui/panel.exui"/>
        </item>
      </property>
    </item>
  </property>
  <property name="_effects" type="objectRef[]">
    <item value="eUIParallelEffect">
      <property name="_name" type="string" value="show"/>
      <property name="_effects" type="objectRef[]">
        <item value="eUIBlendEffect">
          <property name="_name" type="string" value="fadeIn"/>
          <property name="_node" type="weakPtr" value="$._nodes[0]"/>
          <property name="_duration" type="float" value="30"/>
          <property name="_interpolationType" type="enum" value="LINEAR"/>
          <property name="_start" type="float" value="0"/>
          <property name="_end" type="float" value="1"/>
        </item>
        <item value="eUIMoveEffect">
          <property name="_name" type="string" value="slide"/>
          <property name="_node" type="weakPtr" value="$._nodes[0]._nodes[1]"/>
          <property name="_duration" type="float" value="20"/>
          <property name="_start" type="float2" value="0,-50"/>
          <property name="_end" type="float2" value="0,0"/>
        </item>
      </property>
    </item>
    <item value="eUIBlendEffect">
      <property name="_name" type="string" value="hide"/>
      <property name="_node" type="weakPtr" value="$._nodes[0]"/>
      <property name="_start" type="float" value="1"/>
      <property name="_end" type="float" value="0"/>
    </item>
  </property>
</object>
)";

// A layout whose only node refers to the layout `target`.
std::string referring(const std::string& target)
{
    // The target is pasted in as it stands, so a backslash in it reaches the loader unchanged; the
    // test of circular layouts uses this.
    return R"(<object type="eUIAsset"><property name="_nodes" type="objectRef[]"><item value="eUIXrefNode">)"
           R"(<property name="_asset" type="objectRef" value=")" +
           target + R"("/></item></property></object>)";
}

// The trace hook is a plain function, so its results live in globals. A test must zero g_sprites
// before it counts, while g_spriteWidth holds the width of the last sprite seen.
int g_sprites = 0;
float g_spriteWidth = 0.0f;
void countSprites(int prim, int n, const float (*xyz)[3], const float (*)[2], const gfxColor*)
{
    // A sprite arrives as a strip of four vertices; other primitives are passed over.
    if (prim == GFX_TRIANGLESTRIP && n == 4)
    {
        ++g_sprites;
        // The first two vertices may run left to right or right to left, so the larger x decides
        // the order of the subtraction.
        g_spriteWidth = xyz[1][0] > xyz[0][0] ? xyz[1][0] - xyz[0][0] : xyz[0][0] - xyz[1][0];
    }
}

// Writes the picture as the disc holds it: the TGA and its archived form,
// which the game reads by default.
void writePicture(const std::string& media, const char* name, int w, int h)
{
    eRef<eBitmap> source = new eCheckerboard(w, h, 8, 8, eBitmap::RGBA8, 0xFF2080E0u, 0xFFF0F0F0u);
    std::vector<unsigned char> tga = tgaEncode(source);
    ASSERT_TRUE(writeTestFile(media + "/" + name + ".tga", tga.data(), tga.size()));
    // The archive is made from the TGA read back, not from the source bitmap, so both files on the
    // disc hold what the TGA reader produces.
    eRef<eBitmap> read = tgaParse((std::string(name) + ".tga").c_str(), tga.data(), unsigned(tga.size()));
    // The mode is static and shared by all bitmaps. It is put back before the next ASSERT, which
    // could leave the function early and let the changed mode leak into later tests.
    const unsigned char mode = eBitmap::_ImageSerializationMode;
    eBitmap::_ImageSerializationMode = 1;
    eArchive ar;
    ar.saveBegin(eScene::AR_VERSION_CURRENT, false);
    eObject* root = read.get();
    ar.serializeObject(root);
    // The archive is closed before its data and length are taken for the file.
    ar.saveClose();
    eBitmap::_ImageSerializationMode = mode;
    ASSERT_TRUE(writeTestFile(media + "/" + name + ".ebt", ar.data(), size_t(ar.length())));
}

struct UIAssetTest : ::testing::Test
{
    // Initialised when the fixture is constructed, before SetUp changes the root, so TearDown can
    // put the former one back.
    std::string savedRoot = discGetRoot();
    std::string media;

    void SetUp() override
    {
        registerEngineFileHandlers();
        menuRegistration();
        createTheFont(FONT_BUILT_IN);
        const std::string disc = makeTempDir("uiasset");
        media = disc + "/media";
        writePicture(media, "ui/pic", 64, 32);
        ASSERT_TRUE(writeTestFile(media + "/ui/panel.exui", kPanel));
        ASSERT_TRUE(writeTestFile(media + "/ui/menu.exui", kMenu));
        // The root moves only once the files are written. Shutting eFS down afterwards makes the
        // loads start from a fresh file system on this root.
        discSetRoot(disc.c_str());
        eFS::shutdown();
    }
    void TearDown() override
    {
        // The test body has ended by now, so its local references are already released when the
        // factory is purged.
        theFactory.purge();
        eFS::shutdown();
        discSetRoot(savedRoot.c_str());
        deleteTheFont();
    }
    eRef<eUIAsset> load(const char* path)
    {
        // The reference is null when the file cannot be read at all. Errors inside a layout are
        // printed instead, and the layout is still returned.
        return eUIAsset::load(path, &eUIAsset::_TypeInfo);
    }
};

eUIArrayArea* areaOf(eUIAsset* a)
{
    // The cast is unchecked: it holds for kMenu and its copies, whose first node is an
    // eUIArrayArea. The asset keeps ownership, so the pointer is good only as long as the asset
    // lives.
    return static_cast<eUIArrayArea*>(a->getNode(0));
}

} // namespace

TEST_F(UIAssetTest, ALayoutLoadsWithItsNamesReferencesAndEmbeddedPanel)
{
    eRef<eUIAsset> menu = load("ui/menu.exui");
    ASSERT_NE(menu.get(), nullptr);
    EXPECT_EQ(menu->getFileName(), "ui/menu.exui");
    EXPECT_TRUE(menu->instanceOf(&eUIAsset::_TypeInfo));
    ASSERT_EQ(menu->getNumNodes(), 1);
    ASSERT_EQ(menu->getNumEffects(), 2);
    eUIArrayArea* area = areaOf(menu);
    ASSERT_EQ(area->getNumCells(), 3);
    EXPECT_EQ(area->_alignment, int(eUINode::CENTER));
    eUIImage* picture = static_cast<eUIImage*>(area->getCell(0));
    EXPECT_EQ(picture->_flip, int(eUIImage::BOTH));
    // The layout gives no size; 64 is the width of the picture written in SetUp.
    EXPECT_EQ(picture->getSize().x, 64.0f);
    EXPECT_EQ(picture->getParent(), area);
    EXPECT_EQ(static_cast<eUITextArea*>(area->getCell(1))->_align, int(eUITextArea::CENTER));
    // The pivot is given in the layout as the number 4, whereas the flip and the alignments are
    // given by name; an enum property takes both.
    EXPECT_EQ(area->getCell(1)->_pivot, 4);
    eUIXrefNode* panel = static_cast<eUIXrefNode*>(area->getCell(2));
    ASSERT_NE(panel->getAsset(), nullptr);
    EXPECT_EQ(panel->getAsset()->getFileName(), "ui/panel.exui");
    // The embedded layout's top node has the cross-reference as its parent, which ties the two
    // trees together across the files.
    EXPECT_EQ(panel->getAsset()->getNode(0)->getParent(), panel);

    // The panel scaled by 2 draws its picture twice as large.
    eRef<eDrawContext> dc = new eDrawContext();
    // The hook is global, so the previous one is kept and put back once the drawing is measured.
    eImmediateTrace previous = setImmediateTrace(&countSprites);
    g_sprites = 0;
    panel->draw(dc, ePoint4(0.0f, 0.0f, ORTHO_W, ORTHO_H), 1.0f);
    EXPECT_EQ(g_sprites, 1);
    EXPECT_FLOAT_EQ(g_spriteWidth, 64.0f);
    panel->setScale(ePoint2(2.0f, 2.0f));
    panel->draw(dc, ePoint4(0.0f, 0.0f, ORTHO_W, ORTHO_H), 1.0f);
    // The counter runs on from the first draw, so 2 means one more sprite.
    EXPECT_EQ(g_sprites, 2);
    EXPECT_FLOAT_EQ(g_spriteWidth, 128.0f);
    setImmediateTrace(previous);
}

TEST_F(UIAssetTest, EffectsPlayRestartAndRunBack)
{
    eRef<eUIAsset> menu = load("ui/menu.exui");
    ASSERT_NE(menu.get(), nullptr);
    eUIArrayArea* area = areaOf(menu);
    eUINode* caption = area->getCell(1);
    // The first flag asks for forward play, the second for a restart.
    menu->playEffectByName("show", true, true);
    EXPECT_TRUE(menu->isPlayingEffect("show"));
    EXPECT_EQ(area->getBlendMod(), 0.0f); // applied at once
    EXPECT_EQ(caption->getLeftTopModWithoutParent().y, -50.0f);
    menu->update(15.0f);
    // "fadeIn" runs linearly from 0 to 1 over 30, so time 15 gives 0.5.
    EXPECT_FLOAT_EQ(area->getBlendMod(), 0.5f);
    // Playing it again without restart keeps its time; breaking reverses it.
    menu->playEffectByName("show", true, false);
    // The effect already stands in the playing list and is not entered a second time.
    EXPECT_EQ(menu->getNumPlaying(), 1);
    menu->breakEffect("show");
    menu->update(10.0f);
    // Breaking at time 15 turns the direction round: 10 later the time is 5, hence 5/30.
    EXPECT_FLOAT_EQ(area->getBlendMod(), 5.0f / 30.0f);
    menu->update(10.0f);
    // The second step of 10 runs past time 0, which ends the effect and takes it off the list.
    EXPECT_FALSE(menu->isPlayingEffect("show"));

    // A backward restart jumps to the end and runs back from there.
    menu->playEffectByName("show", false, true);
    // The jump to the end is applied before any update: blend 1 and the caption at its final
    // offset 0.
    EXPECT_EQ(area->getBlendMod(), 1.0f);
    EXPECT_EQ(caption->getLeftTopModWithoutParent().y, 0.0f);
    menu->update(10.0f);
    // Running back 10 from 30 leaves 20, hence 20/30.
    EXPECT_FLOAT_EQ(area->getBlendMod(), 20.0f / 30.0f);
    menu->playEffectByName("hide", true, true);
    // Both effects drive the blend of the same area, yet starting one does not remove the other.
    EXPECT_EQ(menu->getNumPlaying(), 2);
    menu->restart();
    // Restarting the asset empties the playing list and also takes back what the effects did:
    // "show" had left the blend at 20/30, and now it is 1 again with the caption's offset at 0.
    EXPECT_EQ(menu->getNumPlaying(), 0);
    EXPECT_EQ(area->getBlendMod(), 1.0f);
    EXPECT_EQ(caption->getLeftTopModWithoutParent().y, 0.0f);
    // An effect that is not playing does not move.
    menu->update(5.0f);
    EXPECT_EQ(area->getBlendMod(), 1.0f);
}

TEST_F(UIAssetTest, LookupsByNameAndType)
{
    eRef<eUIAsset> menu = load("ui/menu.exui");
    ASSERT_NE(menu.get(), nullptr);
    testing::internal::CaptureStdout();
    // A name that is not found answers the number of effects, one past the last index: 2 here.
    // Check the result against getNumEffects() before using it as an index.
    EXPECT_EQ(menu->findEffect("nope"), 2);
    menu->playEffectByName("nope", true, true);
    // One line comes from findEffect and one from playEffectByName, which reports the missing name
    // and plays nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "UIEffect nope not found!\nUIEffect nope not found!\n");
    EXPECT_EQ(menu->getNumPlaying(), 0);
    EXPECT_EQ(menu->findEffect("hide"), 1);
    // The composite is found only among the top-level effects.
    EXPECT_EQ(menu->findAnyLevelEffectByName("show"), nullptr);
    EXPECT_NE(menu->getEffect("show", false), nullptr);
    EXPECT_EQ(menu->findAnyLevelEffectByName("slide")->getType(), &eUIMoveEffect::_TypeInfo);
    // The search goes into a composite when it meets one, so "fadeIn" inside "show" is found
    // before "hide", which has the same type but comes later in the list.
    EXPECT_EQ(menu->findAnyLevelEffectByType(&eUIBlendEffect::_TypeInfo)->getName(), "fadeIn");
    EXPECT_EQ(menu->getEffect("nope", false), nullptr);
    // The second argument decides what a missing name means: null when false, a fatal error when
    // true.
    EXPECT_FATAL(menu->getEffect("nope", true), "UIEffect nope not found!");
}

TEST_F(UIAssetTest, ACopyHasItsOwnTreesAndReferences)
{
    eRef<eUIAsset> menu = load("ui/menu.exui");
    ASSERT_NE(menu.get(), nullptr);
    eCloner cloner;
    eRef<eUIAsset> copy = cloner.clone(menu);
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_EQ(copy->getFileName(), "ui/menu.exui");
    EXPECT_NE(copy->getNode(0), menu->getNode(0));
    eUISimpleEffect* slide = static_cast<eUISimpleEffect*>(copy->findAnyLevelEffectByName("slide"));
    // The weak reference was moved over to the copy's own caption. If it still led to the
    // original, playing an effect on the copy would move the original's nodes.
    EXPECT_EQ(slide->getNode(), areaOf(copy)->getCell(1));
    eUIXrefNode* panel = static_cast<eUIXrefNode*>(areaOf(copy)->getCell(2));
    ASSERT_NE(panel->getAsset(), nullptr);
    // The embedded panel is copied as well, not shared between the two menus.
    EXPECT_NE(panel->getAsset(), static_cast<eUIXrefNode*>(areaOf(menu)->getCell(2))->getAsset());
    EXPECT_EQ(panel->getAsset()->getNode(0)->getParent(), panel);
    copy->playEffectByName("show", true, true);
    EXPECT_EQ(areaOf(copy)->getBlendMod(), 0.0f);
    // Playing on the copy blends only the copy's area; the original keeps its 1.
    EXPECT_EQ(areaOf(menu)->getBlendMod(), 1.0f);
}

namespace
{
// A bitmap that counts its uploads.
class CountingBitmap : public eBitmap
{
public:
    int uploads = 0;
    CountingBitmap() : eBitmap(8, 8, eBitmap::RGBA8) {}
    // Only counts and leaves out the base class's upload, so the number shows how often the walk
    // came by.
    void upload() override { ++uploads; }
};
} // namespace

TEST_F(UIAssetTest, CompileUploadsEachBitmapOncePerReference)
{
    eRef<CountingBitmap> bitmap = new CountingBitmap();
    // Each call makes a separate image that holds its own reference to the one bitmap.
    auto imageOf = [&]() {
        eUIImage* i = new eUIImage();
        i->setBitmap(eRef<eBitmap>(bitmap.get()));
        return i;
    };
    eRef<eUIAsset> inner = new eUIAsset();
    inner->addNode(imageOf());
    eRef<eUIAsset> outer = new eUIAsset();
    eUIArrayArea* area = new eUIArrayArea();
    area->addCell(imageOf());
    area->addCell(imageOf());
    eUIXrefNode* x = new eUIXrefNode();
    x->setAsset(inner);
    area->addCell(x);
    outer->addNode(area);
    compileAsset(outer);
    // Two cells of the area and one image behind the cross-reference make three. The walk does not
    // remember bitmaps it has met, so a shared one is uploaded again.
    EXPECT_EQ(bitmap->uploads, 3);
    // A null asset is accepted and does nothing.
    compileAsset(nullptr);

    // A loaded layout's pictures are all uploaded, the panel's included.
    eRef<eUIAsset> menu = load("ui/menu.exui");
    ASSERT_NE(menu.get(), nullptr);
    compileAsset(menu);
    eUIXrefNode* panel = static_cast<eUIXrefNode*>(areaOf(menu)->getCell(2));
    EXPECT_TRUE(static_cast<eUIImage*>(areaOf(menu)->getCell(0))->getBitmap()->isUploaded());
    EXPECT_TRUE(static_cast<eUIImage*>(panel->getAsset()->getNode(0))->getBitmap()->isUploaded());
}

TEST_F(UIAssetTest, ThePackageRegistersOnce)
{
    const eNgCustomFileHandler* h = theNgCustomFileMgr.findHandler(&eUIAsset::_TypeInfo);
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(h->description, "Interface Desiger File");
    EXPECT_STREQ(h->mask, "*.exui");
    // The particle assets layouts name come right after, once.
    const int at = int(h - theNgCustomFileMgr.handlers.items);
    ASSERT_LT(at + 1, theNgCustomFileMgr.handlers.count);
    EXPECT_STREQ(theNgCustomFileMgr.handlers[at + 1].description, "Particle Asset File");
    EXPECT_STREQ(theNgCustomFileMgr.handlers[at + 1].mask, "*.ar");
    int particles = 0;
    for (int i = 0; i < theNgCustomFileMgr.handlers.count; ++i)
        particles += std::string(theNgCustomFileMgr.handlers[i].mask) == "*.ar";
    EXPECT_EQ(particles, 1);
    const int handlers = theNgCustomFileMgr.handlers.count;
    // SetUp has already registered the package, so this further call answers 0 and must leave the
    // list as long as it was.
    EXPECT_EQ(menuRegistration(), 0);
    EXPECT_EQ(theNgCustomFileMgr.handlers.count, handlers);
}

// A layout placed many times: what one placing sets on its copy stays with
// it, and a layout that reported errors reports them at every placing.
TEST_F(UIAssetTest, EachPlacingOfALayoutHasItsOwnCopy)
{
    std::string badPanel = kPanel;
    // The path is 11 characters long. The panel has a single node, so index 7 leads nowhere, and
    // the effect loads with an empty reference and a reported error.
    badPanel.replace(badPanel.find("$._nodes[0]"), 11, "$._nodes[7]");
    ASSERT_TRUE(writeTestFile(media + "/ui/badpanel.exui", badPanel));
    const std::string place = R"(<item value="eUIXrefNode"><property name="_asset" type="objectRef" value="ui/panel.exui"/></item>)";
    const std::string placeBad =
        R"(<item value="eUIXrefNode"><property name="_asset" type="objectRef" value="ui/badpanel.exui"/></item>)";
    // This placing overrides the effects of its panel with an empty list, after the panel has been
    // assigned.
    const std::string emptied = R"(<item value="eUIXrefNode"><property name="_asset" type="objectRef" value="ui/panel.exui">)"
                                R"(<property name="_effects" type="objectRef[]"/></property></item>)";
    ASSERT_TRUE(writeTestFile(media + "/ui/many.exui", R"(<object type="eUIAsset"><property name="_nodes" type="objectRef[]">)" +
                                                           place + emptied + place + placeBad + placeBad +
                                                           "</property></object>"));
    testing::internal::CaptureStdout();
    eRef<eUIAsset> many = load("ui/many.exui");
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(many.get(), nullptr);
    ASSERT_EQ(many->getNumNodes(), 5);
    // The second placing empties its list and the third still has its effect. If the placings
    // shared one asset, the third would show 0 too.
    const int effects[] = {1, 0, 1, 1, 1};
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        eUIXrefNode* x = static_cast<eUIXrefNode*>(many->getNode(i));
        eUIAsset* a = x->getAsset();
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->getNumEffects(), effects[i]);
        EXPECT_EQ(a->getNode(0)->getParent(), x);
        if (effects[i])
        {
            // Placings 0 to 2 use the good panel, and each effect points at the node of its own
            // copy. Placings 3 and 4 use the bad one, whose reference stays null.
            EXPECT_EQ(static_cast<eUISimpleEffect*>(a->getEffect("pulse", true))->getNode(),
                      i < 3 ? a->getNode(0) : nullptr);
        }
    }
    const std::string reported = "eUIAsset::load: 'ui/badpanel.exui' was loaded with the errors above.";
    const size_t first = out.find(reported);
    ASSERT_NE(first, std::string::npos) << out;
    // A second match past the first shows that the later placing of the bad panel reports again,
    // even though the same file was loaded just before.
    EXPECT_NE(out.find(reported, first + 1), std::string::npos) << out;
}

TEST_F(UIAssetTest, HostileLayoutsAreClearErrorsNamingTheFile)
{
    ASSERT_TRUE(writeTestFile(media + "/ui/a.exui", referring("ui/b.exui")));
    // The way back to the first file is spelt with capitals and a backslash. The loader must see
    // that it is the same file, or the circle would go unnoticed.
    ASSERT_TRUE(writeTestFile(media + "/ui/b.exui", referring("UI\\A.exui")));
    ASSERT_TRUE(writeTestFile(media + "/ui/self.exui", referring("ui/self.exui")));
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(writeTestFile(media + "/ui/deep" + std::to_string(i) + ".exui",
                                  referring("ui/deep" + std::to_string(i + 1) + ".exui")));
    // The chain ends in a real panel, so nothing but its depth is wrong. Files deep0 to deep7 fill
    // the eight levels allowed, and deep8 is the first one refused.
    ASSERT_TRUE(writeTestFile(media + "/ui/deep12.exui", kPanel));
    std::string wrong = kMenu;
    // A replaced length of 0 makes this an insertion in front of the picture's name. The path
    // itself leads to an existing node, the area, but the reference is still refused.
    wrong.replace(wrong.find("<property name=\"_name\" type=\"string\" value=\"picture\"/>"), 0,
                  "<property name=\"_onSelect\" type=\"weakPtr\" value=\"$._nodes[0]\"/>");
    ASSERT_TRUE(writeTestFile(media + "/ui/wrong.exui", wrong));
    // With a character pointer, the second argument is a count, so this keeps the first half of
    // the text.
    const std::string cut(kMenu, std::string(kMenu).size() / 2);
    ASSERT_TRUE(writeTestFile(media + "/ui/cut.exui", cut));

    struct Case
    {
        const char* file;
        // Whether a reference comes back at all. A fault inside a layout or below it still gives
        // an asset; only the missing file gives null.
        bool loads;
        const char* message;
    } cases[] = {
        {"ui/a.exui", true, "eUIAsset::load: 'UI\\A.exui' refers to itself (through 'ui/b.exui')."},
        {"ui/self.exui", true, "eUIAsset::load: 'ui/self.exui' refers to itself (through 'ui/self.exui')."},
        {"ui/deep0.exui", true, "eUIAsset::load: 'ui/deep8.exui': layouts nested deeper than 8 files."},
        {"ui/wrong.exui", true, "eUIAsset::load: 'ui/wrong.exui' was loaded with the errors above."},
        // What the reader makes of a document cut short is loaded, reported.
        {"ui/cut.exui", true, "ui/cut.exui: XML error at line 28: unclosed token."},
        {"ui/none.exui", false, "eUIAsset::load: 'ui/none.exui' could not be loaded."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        testing::internal::CaptureStdout();
        // FATAL_TEXT returns the message and not the asset, so the file is loaded a second time
        // below to see whether a reference comes back.
        std::string fatal = FATAL_TEXT(load(c.file));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(fatal, "<no fatal error>");
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        testing::internal::CaptureStdout();
        eRef<eUIAsset> a = load(c.file);
        // The second load prints its errors again; they are taken here and dropped.
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(a.get() != nullptr, c.loads);
    }
    // The wrong reference was left empty.
    testing::internal::CaptureStdout();
    eRef<eUIAsset> w = load("ui/wrong.exui");
    testing::internal::GetCapturedStdout();
    ASSERT_NE(w.get(), nullptr);
    EXPECT_EQ(areaOf(w)->getCell(0)->_onSelect, nullptr);
}
