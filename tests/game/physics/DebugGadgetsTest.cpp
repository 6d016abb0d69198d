// The tuning gadgets: the bug finder's node lookup and its reports (every
// change while its limits are 0, none below a limit), and the material
// converter's surface names and painting.
#include "ControllerWorld.h"

#include "game/physics/BugFinder.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Texture.h"

#include <cmath>

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string finder(const char* name)
{
    return std::string("actor Watcher {\n  gadget eBugFinder bf\n  prop bf.xformName = \"") + name + "\"\n}\n";
}

std::string converter(const char* type)
{
    return std::string("actor Painter {\n  gadget eMtlConverter mc\n  prop mc.type = \"") + type + "\"\n}\n";
}

int lines(const std::string& s, const char* what)
{
    int n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        ++n;
    return n;
}
} // namespace

TEST(DebugGadgets, BugFinderNeedsItsNode)
{
    ControllerWorld w(finder("nothing").c_str(), ePoint3(0.0f), false);
    testing::internal::CaptureStderr();
    const std::string text = FATAL_TEXT(w.begin());
    testing::internal::GetCapturedStderr();
    EXPECT_NE(text.find("no xform."), std::string::npos) << text;
}

// With both limits 0 a change in a float's last bit is reported; with a
// position limit, smaller moves are not and a larger one is.
TEST(DebugGadgets, BugFinderReportsChanges)
{
    ControllerWorld w(finder("watch").c_str(), ePoint3(0.0f), false);
    eTransform* t = new eTransform(eString("watched"), w.actor);
    t->localSRP = eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(1.0f, 2.0f, 3.0f), 1.0f);
    testing::internal::CaptureStderr();
    w.begin();
    eBugFinder* b = w.gadget<eBugFinder>();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->watched.get(), t);
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines(out, "[BF]: restart: P: "), 1) << out;

    testing::internal::CaptureStderr();
    b->postUpdate();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nothing changed";
    testing::internal::CaptureStderr();
    t->localSRP.position.x = std::nextafter(1.0f, 2.0f);
    b->postUpdate();
    b->postUpdate();
    out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines(out, "[BF]: frm #"), 1) << out;

    b->posLimit = 5.0f;
    testing::internal::CaptureStderr();
    t->localSRP.position.x += 4.0f;
    b->postUpdate();
    t->localSRP.position.x += 6.0f;
    b->postUpdate();
    eMsg check{eString("check")};
    EXPECT_EQ(eBugFinder::handler(b, &check), 1);
    out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines(out, "[BF]: frm #"), 1) << out;
    EXPECT_EQ(lines(out, "[BF]: check."), 1) << out;
}

// An unknown surface name falls back to EARWALK with a warning, an empty
// one silently; the EARWALK meshes get the checkerboard and are drawn.
TEST(DebugGadgets, MaterialConverterPaintsASurface)
{
    for (const char* type : {"x", ""})
    {
        ControllerWorld w(converter(type).c_str(), ePoint3(0.0f), false);
        eTriMesh* earwalk = w.floor(ePoint3(0.0f), 100.0f, 3);
        eTriMesh* plain = w.floor(ePoint3(0.0f, 0.0f, -50.0f), 100.0f, 0);
        earwalk->setCollisionOnly(true);
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        w.begin();
        const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_EQ(lines(out, "unknown surface 'x': using EARWALK."), *type ? 1 : 0) << out;
        EXPECT_EQ(lines(out, "node: "), 1) << out;
        ASSERT_GT(earwalk->getMaterial()->getNumMaps(), 0);
        EXPECT_EQ(earwalk->getMaterial()->getMap(0)->getBitmap()->getWidth(), 64);
        EXPECT_FALSE(earwalk->isCollisionOnly());
        EXPECT_EQ(plain->getMaterial()->getNumMaps(), 0);
    }
    eMtlConverter c;
    EXPECT_EQ(c.surfaceOf(eString("EARWALK")), 3u);
}
