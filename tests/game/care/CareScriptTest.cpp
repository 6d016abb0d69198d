// The care gadgets as scripts call them: two- and four-float vectors in and
// out of native members, through a compiled script.
#include "CareFixture.h"

#include "game/care/TextCordTracer.h"
#include "game/care/UIGroomingActivities.h"

// Calls one script method that passes vectors both ways: return values land in script fields, and
// arguments land in native members.
TEST(CareScript, VectorsCrossTheScriptInterface)
{
    CompiledScript c("actor Care {\n"
                     "  gadget eLayerTextureModifier dirt\n"
                     "  gadget eTextCordTracer tr\n"
                     "  gadget eUIGroomingActivities screen\n"
                     "  vec2f _uv\n"
                     "  vec4f _q\n"
                     "  float _found\n"
                     "  void go() {\n"
                     "    _uv = tr.getTextCord()\n"
                     "    _found = dirt.modifyTexture(vec2f(0.5, 0.5))\n"
                     "    _q = tr.calcRotationFromNormal()\n"
                     "    screen.setUpCurves(7.0, 9.0, vec2f(1, 2), vec2f(3, 4), vec2f(5, 6), vec2f(7, 8))\n"
                     "  }\n"
                     "}\n");
    ASSERT_TRUE(c.ok()) << c.fatal << c.output;
    auto* dirt = static_cast<eLayerTextureModifier*>(c.actor->findGadget(&eLayerTextureModifier::_TypeInfo));
    auto* tr = static_cast<eTextCordTracer*>(c.actor->findGadget(&eTextCordTracer::_TypeInfo));
    auto* screen = static_cast<eUIGroomingActivities*>(c.actor->findGadget(&eUIGroomingActivities::_TypeInfo));
    ASSERT_TRUE(dirt && tr && screen);
    // The native inputs are set by hand before the script runs, because go() reads them. The
    // gadgets are not begun here.
    dirt->layerBitmap = rgba(64, 64, 0, 0, 0, 200);
    tr->texCoord = ePoint2(0.25f, 0.75f);
    tr->normal = ePoint3(0, 0, 1);
    EXPECT_EQ(c.run("go"), EXEC_DONE);
    const int uv = c.field("_uv"), q = c.field("_q");
    EXPECT_EQ(c.actor->fields[uv].f, 0.25f);
    // A vector takes up consecutive fields of the actor, so y follows x at the next index.
    EXPECT_EQ(c.actor->fields[uv + 1].f, 0.75f);
    // The coordinate (0.5, 0.5) on a 64 x 64 bitmap is pixel (32, 32), whose alpha falls from 200
    // to 193.
    EXPECT_EQ(alphaAt(dirt->layerBitmap, 32, 32), 193);
    EXPECT_GT(c.floatField("_found"), 0.0f);
    // A quarter turn: sin 45° and cos 45° are both 0.7071, found in the first and fourth
    // components.
    EXPECT_NEAR(c.actor->fields[q].f, 0.70710678f, 1e-5f);
    EXPECT_NEAR(c.actor->fields[q + 3].f, 0.70710678f, 1e-5f);
    EXPECT_EQ(screen->heartSpeedBase, 7.0f);
    EXPECT_EQ(screen->heartSpread, 9.0f);
    // The last of the four vectors is checked, so a wrong size or order among the arguments before
    // it would show here.
    EXPECT_EQ(screen->curve[3].x, 7.0f);
    EXPECT_EQ(screen->curve[3].y, 8.0f);
}
