// Image lists read from the disc: repeat counts, folders, comments, nested
// and empty lists, the frame at a draw-context time, and per-frame materials.
#include "engine/render/ImageFixtures.h"

#include "engine/app/GlobalSettings.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ImageList.h"
#include "support/TestSupport.h"

#include <string>
#include <vector>

namespace
{
Bytes text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

struct ImageListTest : ImageDiscTest
{
    void putFrames()
    {
        theGlobalSettings.archivedBitmaps = false; // the frames are image files
        theGlobalSettings.wiiSim = true;
        for (const char* n : {"fx/a.tga", "fx/b.tga", "fx/c.tga"})
            put(n, tgaTrueColour(testPicture(4, 4), 32, 8, 0));
    }
};
} // namespace

TEST_F(ImageListTest, FramesRepeatsAndTimes)
{
    putFrames();
    put("fx/water.ifl", text("a.tga 3   ; three of a\r\nb.tga\n# a comment line\nc.tga 0\n\nnested.ifl\n"));
    eRef<eBitmap> list = eBitmap::load("fx/water.ifl");
    ASSERT_TRUE(list && list->instanceOf(&eIflBitmap::_TypeInfo));
    auto* ifl = static_cast<eIflBitmap*>(list.get());
    ASSERT_EQ(ifl->frames.count, 4);
    EXPECT_EQ(ifl->frames[0]->getName(), eString("fx/a.tga"));
    EXPECT_EQ(ifl->frames[2].get(), ifl->frames[0].get()); // one shared bitmap
    EXPECT_EQ(ifl->frames[3]->getName(), eString("fx/b.tga"));
    EXPECT_TRUE(ifl->isValid());

    eDrawContext dc;
    eDrawContext* saved = eDrawContext::_Current;
    eDrawContext::_Current = &dc;
    dc.texAnimTime = 10.0f;
    ifl->restart();
    const char* expected[] = {"fx/a.tga", "fx/a.tga", "fx/a.tga", "fx/b.tga", "fx/a.tga", "fx/a.tga"};
    for (int t = 0; t < 6; ++t)
    {
        dc.texAnimTime = 10.0f + float(t);
        EXPECT_EQ(ifl->getSubBitmap(&dc)->getName(), eString(expected[t])) << t;
    }
    // Backwards from a negative start still lands inside the list.
    ifl->setSpeed(-1);
    ifl->setStartFrame(-2);
    dc.texAnimTime = 11.0f;
    EXPECT_EQ(ifl->getSubBitmap(&dc)->getName(), eString("fx/a.tga")); // -3 -> 1
    dc.texAnimTime = 1e30f;
    EXPECT_NE(ifl->getSubBitmap(&dc), nullptr);
    eDrawContext::_Current = saved;
}

TEST_F(ImageListTest, EmptyAndNestedOnlyListsAreFatal)
{
    putFrames();
    put("fx/zero.ifl", text("c.tga 0\n"));
    put("fx/nested.ifl", text("water.ifl\n"));
    put("fx/blank.ifl", text("; nothing\n"));
    for (const char* n : {"fx/zero.ifl", "fx/nested.ifl", "fx/blank.ifl"})
        EXPECT_FATAL(eBitmap::load(n), std::string(n) + ": list is empty.");
    // Repeats that would overflow the shared frame's reference count.
    put("fx/huge.ifl", text("a.tga 1000\nb.tga 99999999999999999999\n"));
    EXPECT_FATAL(eBitmap::load("fx/huge.ifl"), "fx/huge.ifl: too many frames (max 1024).");
    EXPECT_EQ(extractPath(eString("a\\b/c.ifl")), eString("a\\b/"));
    // A list bitmap read back from an archive has no frames: it draws itself.
    eRef<eIflBitmap> bare = new eIflBitmap();
    EXPECT_EQ(bare->getSubBitmap(nullptr), bare.get());
    EXPECT_EQ(extractPath(eString("c.ifl")), eString(""));
}

// Seventeen lists repeating one image a thousand times would hold more
// references than its 14-bit count has room for: the list that would wrap it
// is refused, and releasing the others frees nothing still in use.
TEST_F(ImageListTest, SharedFrameCountIsNeverWrapped)
{
    putFrames();
    std::vector<eRef<eBitmap>> lists;
    std::string refused;
    for (int i = 0; i < 17 && refused.empty(); ++i)
    {
        const std::string name = "fx/l" + std::to_string(i) + ".ifl";
        put(name, text("a.tga 1000\n"));
        refused = FATAL_TEXT(lists.push_back(eBitmap::load(name.c_str())));
        if (refused == "<no fatal error>")
            refused.clear();
    }
    EXPECT_EQ(lists.size(), 16u);
    EXPECT_EQ(refused, "fx/l16.ifl: fx/a.tga is used too often (max 16383 references).");
    eRef<eBitmap> a = static_cast<eIflBitmap*>(lists[0].get())->frames[0];
    lists.clear();
    EXPECT_GE(a->getRefCount(), 1);
    EXPECT_EQ(a->getName(), eString("fx/a.tga"));
    EXPECT_EQ(a->getWidth(), 4);
}

TEST_F(ImageListTest, MaterialsPerFrame)
{
    putFrames();
    put("fx/abc.ifl", text("a.tga\nb.tga\nc.tga\n"));
    eRef<eIfl> ifl = new eIfl();
    eDrawContext* saved = eDrawContext::_Current;
    eDrawContext::_Current = nullptr;
    ifl->upload("fx/abc.ifl", eMaterial::TranspMode(1), true, nullptr, eTexture::CLAMP, eTexture::REPEAT, false);
    EXPECT_EQ(ifl->materials.count, 0); // nothing before there is a draw context
    EXPECT_EQ(ifl->getMaterialByTime(3.0f), nullptr);
    eDrawContext dc;
    eDrawContext::_Current = &dc;
    ifl->upload("fx/abc.ifl", eMaterial::TranspMode(1), true, nullptr, eTexture::CLAMP, eTexture::REPEAT, false);
    ASSERT_EQ(ifl->materials.count, 3);
    eMaterial* m = ifl->getMaterialByTime(7.9f);
    EXPECT_EQ(m, ifl->materials[1].get());
    EXPECT_EQ(m->getTranspMode(), eMaterial::TranspMode(1));
    EXPECT_TRUE(m->flags & eMaterial::TWO_SIDED);
    EXPECT_TRUE(m->flags & eMaterial::ALPHA_TEST);
    eDrawContext::_Current = saved;
}
