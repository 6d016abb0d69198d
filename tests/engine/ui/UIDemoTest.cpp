// The demo disc's layouts: each read back and written again gives the bytes
// the builder wrote; the loading screen holds what the game's loading screen
// relies on, and drawn in an overlay at frames 0, 15 and 30 of its "show"
// effect it matches the reference pictures kept beside this test.
#include "engine/app/FileHandlers.h"
#include "engine/core/FS.h"
#include "engine/core/Factory.h"
#include "engine/core/WeakPtrTable.h"
#include "engine/core/XmlSerializer.h"
#include "engine/core/lang.h"
#include "platform/disc/disc.h"
#include "engine/render/Bitmap.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "engine/render/Ortho.h"
#include "support/FrameSupport.h"
#include "support/TestSupport.h"
#include "engine/ui/Ortho2D.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIPackage.h"
#include "engine/ui/UIXrefNode.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace
{

// Loads layouts from the built demo disc and checks them by their text, by the nodes and effects
// they hold, and by pictures. The fixture points the global disc root at that disc for each test
// and puts it back after. Byte comparisons go through readFile, which reads the host's file
// directly, while load goes through the engine. The last test walks the object graph with
// collectObjects and collectXrefs to check that placings of one layout share no object but
// bitmaps.
std::string readFile(const std::string& path)
{
    // Binary mode keeps line ends as written, since the result is compared byte for byte; a file
    // that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Draws an asset over the whole interface screen.
class AssetNode : public eNode
{
public:
    // Not counted: the caller's eRef has to outlive this node.
    eUIAsset* asset;
    explicit AssetNode(eUIAsset* a) : asset(a) { flags |= D1 | D2 | HAS_DRAW_PASS | NO_VFC; }
    void innerDraw(eDrawContext* dc) override { asset->draw(dc, ePoint4(0.0f, 0.0f, ORTHO_W, ORTHO_H), 1.0f); }
};

struct UIDemoTest : ::testing::Test
{
    std::string savedRoot = discGetRoot();
    std::string media = binaryDir() + "/disc/media/";

    void SetUp() override
    {
        registerEngineFileHandlers();
        menuRegistration();
        createTheFont(FONT_BUILT_IN);
        discSetRoot((binaryDir() + "/disc").c_str());
        eFS::shutdown();
        theLang.load();
    }
    // Runs even when an ASSERT ends the test early, so the changed root and the font do not carry
    // over into the next test.
    void TearDown() override
    {
        theFactory.purge();
        eFS::shutdown();
        discSetRoot(savedRoot.c_str());
        deleteTheFont();
    }
    eRef<eUIAsset> load(const char* path)
    {
        return eUIAsset::load(path, &eUIAsset::_TypeInfo);
    }
};

// Every object reachable from root through counted references, root
// included; bitmaps are shared by every layout that names them and are left
// out.
void collectObjects(eRefCounter* root, std::set<const eRefCounter*>& out)
{
    // A refused insert means the object was visited before, which ends cycles: with A holding B
    // and B holding A, the second visit to A returns at once. A set that is already filled
    // therefore cuts the walk short.
    if (!root || root->instanceOf(&eBitmap::_TypeInfo) || !out.insert(root).second)
        return;
    eWeakPtrTable::forEachReference(root, [&](eRefCounter* c, const ePropDesc&, int) { collectObjects(c, out); });
}

void collectXrefs(eRefCounter* root, std::vector<eUIXrefNode*>& out)
{
    std::set<const eRefCounter*> all;
    collectObjects(root, all);
    // The set is ordered by address, so the nodes come out in no layout order; callers should not
    // read a position into it.
    for (const eRefCounter* o : all)
        if (o->instanceOf(&eUIXrefNode::_TypeInfo))
            out.push_back(const_cast<eUIXrefNode*>(static_cast<const eUIXrefNode*>(o)));
}

} // namespace

TEST_F(UIDemoTest, LayoutsRoundTripThroughTheWriterAndTheReader)
{
    for (const char* name : {"ui/loadingScreen.exui", "ui/panel.exui", "ui/menu.exui", "ui/title.exui", "ui/cursor.exui",
                             "ui/tooltip.exui"})
    {
        SCOPED_TRACE(name);
        testing::internal::CaptureStdout();
        eRef<eUIAsset> a = load(name);
        // Loading must print nothing, so a printed warning fails the test even if the asset comes
        // back.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ASSERT_NE(a.get(), nullptr);
        std::string onDisc = name;
        // The disc's files have lower-case names: ui/loadingScreen.exui is compared with
        // ui/loadingscreen.exui. The cast is needed because tolower is undefined for negative char
        // values.
        for (char& c : onDisc)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(eXmlSerializer::toText(a), readFile(media + onDisc));
    }
    // The menu embeds the panel twice, each with a copy of its own.
    eRef<eUIAsset> menu = load("ui/menu.exui");
    eUIArrayArea* area = static_cast<eUIArrayArea*>(menu->getNode(0));
    ASSERT_EQ(area->getNumCells(), 2);
    eUIAsset* first = static_cast<eUIXrefNode*>(area->getCell(0))->getAsset();
    eUIAsset* second = static_cast<eUIXrefNode*>(area->getCell(1))->getAsset();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
}

TEST_F(UIDemoTest, TheLoadingScreenHoldsWhatTheGameUses)
{
    eRef<eUIAsset> a = load("ui/loadingScreen.exui");
    ASSERT_NE(a.get(), nullptr);
    ASSERT_GE(a->getNumNodes(), 1);
    ASSERT_TRUE(a->getNode(0)->instanceOf(&eUIArrayArea::_TypeInfo));
    eUIArrayArea* root = static_cast<eUIArrayArea*>(a->getNode(0));
    // Four cells are needed because the loop below reads cells 1 to 3; the type of cell 0 is left
    // unchecked.
    ASSERT_GE(root->getNumCells(), 4);
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(root->getCell(i)->instanceOf(&eUIImage::_TypeInfo)) << i;
    for (const char* effect : {"loadingEffect", "show_bg", "show_logo", "show", "show_anim", "hide"})
        EXPECT_NE(a->getEffect(effect, false), nullptr) << effect;
    EXPECT_NE(a->getEffect("show", false)->searchEffectByType(&eUIBlendEffect::_TypeInfo), nullptr);
}

TEST_F(UIDemoTest, TheLoadingScreenShowsFrameByFrame)
{
    const int W = 160, H = 120;
    eRef<eUIAsset> a = load("ui/loadingScreen.exui");
    ASSERT_NE(a.get(), nullptr);
    compileAsset(a);
    // As the game's loading screen first shows itself.
    a->playEffectByName("loadingEffect", true, false);
    a->playEffectByName("show_bg", true, false);
    a->playEffectByName("show_logo", true, false);
    // Moves the three opening effects on by 100 before show starts, so the frames below count from
    // the start of show.
    a->update(100.0f);
    a->playEffectByName("show", true, true);
    a->playEffectByName("show_anim", true, true);

    eDrawContext* previous = eDrawContext::_Current;
    gfxInit();
    drawInit();
    eRef<eDrawContext> dc = new eDrawContext();
    eRef<eOrtho2D> overlay = new eOrtho2D();
    overlay->attachChild(new AssetNode(a), -1);
    dc->passMask = eNode::D1;
    int frame = 0;
    for (int at : {0, 15, 30})
    {
        // update takes a step, not a time: the steps are 0, 15 and 15 for frames 0, 15 and 30.
        a->update(float(at - frame));
        frame = at;
        setOrthoFrame(W, H);
        clearFrame(W, H, gfxColor{255, 255, 255, 255});
        dc->beginFrame(nullptr);
        overlay->innerDraw(dc);
        dc->endFrame();
        const std::string name = "loading_show_" + std::to_string(at);
        EXPECT_EQ(compareRgb(grabRgb(W, H), W, H, sourceDir() + "/tests/engine/ui/data/" + name + ".png",
                             binaryDir() + "/ui_actual/" + name + ".png"),
                  "")
            << name;
    }
    // The overlay and its AssetNode are released first, while a still keeps the asset alive; the
    // global context is put back last.
    overlay = nullptr;
    dc = nullptr;
    eDrawContext::_Current = previous;
}

// The customising screen places the item layout nine times: each placing is
// what reading the item on its own gives, in objects of its own, its effects
// driving its own nodes.
TEST_F(UIDemoTest, ALayoutPlacedManyTimesIsTheFileReadAtEachPlacing)
{
    testing::internal::CaptureStdout();
    eRef<eUIAsset> element = load("ui/customizator/element.exui");
    eRef<eUIAsset> alone = load("ui/customizator/item.exui");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_NE(element.get(), nullptr);
    ASSERT_NE(alone.get(), nullptr);
    const std::string expected = eXmlSerializer::toText(alone);
    std::vector<eUIXrefNode*> xrefs;
    collectXrefs(element, xrefs);
    // Kept across the loop, so an object found in two placings fails its second insert. mine
    // starts empty for each placing, or collectObjects would stop at objects already in it.
    std::set<const eRefCounter*> seen;
    int items = 0;
    for (eUIXrefNode* x : xrefs)
    {
        eUIAsset* a = x->getAsset();
        ASSERT_NE(a, nullptr);
        if (a->getFileName() != "ui/customizator/item.exui")
            continue;
        SCOPED_TRACE(items);
        ++items;
        EXPECT_EQ(eXmlSerializer::toText(a), expected);
        EXPECT_EQ(a->getParent(), x);
        EXPECT_EQ(a->getNode(0)->getParent(), x);
        std::set<const eRefCounter*> mine;
        collectObjects(a, mine);
        for (const eRefCounter* o : mine)
            EXPECT_TRUE(seen.insert(o).second) << "an object shared between placings";
        eUISimpleEffect* hide = static_cast<eUISimpleEffect*>(a->getEffect("hide", false));
        ASSERT_NE(hide, nullptr);
        // The count is 1 when the node belongs to this placing; an effect tied to another copy's
        // node would give 0.
        EXPECT_EQ(mine.count(hide->getNode()), 1u);
    }
    // Without this count the test would pass on a layout with no items, the loop having checked
    // nothing.
    EXPECT_EQ(items, 9);
}
