// Text areas laid out with the built-in text font, and the effects that
// animate nodes: the time model, the curves, the composites and the
// property effects.
#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "engine/render/ImmediateMode.h"
#include "engine/render/Ortho.h"
#include "support/TestSupport.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UITextArea.h"

#include <cmath>
#include <string>

namespace
{

int g_primitives = 0;
void countPrimitives(int, int, const float (*)[3], const float (*)[2], const gfxColor*)
{
    ++g_primitives;
}

eStringW wide(const char* s)
{
    return eStringW(s);
}

std::string narrow(const eStringW& s)
{
    return s.toString().c_str();
}

struct UITextTest : ::testing::Test
{
    void SetUp() override { createTheFont(FONT_BUILT_IN); }
    void TearDown() override { deleteTheFont(); }
};

eRef<eUITextArea> textArea(float width, const char* text)
{
    eRef<eUITextArea> t = new eUITextArea();
    t->setMaxSpace(ePoint2(width, 200.0f));
    t->setText(wide(text));
    return t;
}

} // namespace

TEST_F(UITextTest, LinesBreakAtBarsAndLoseOneTrailingSpace)
{
    eRef<eUITextArea> t = textArea(400.0f, "ab|cd");
    ASSERT_EQ(t->getNumLines(), 2);
    EXPECT_EQ(narrow(t->getLine(0).text), "ab");
    EXPECT_EQ(narrow(t->getLine(1).text), "cd");
    EXPECT_TRUE(t->getLine(0).paragraphEnd);
    EXPECT_TRUE(t->getLine(1).paragraphEnd);
    EXPECT_GT(t->getSpaceNeeded().y, 0.0f);

    // A narrow area breaks after a space, which the line then loses; its
    // width is measured without it.
    eRef<eUITextArea> wrapped = textArea(1.0f, "first second");
    ASSERT_GE(wrapped->getNumLines(), 2);
    EXPECT_EQ(narrow(wrapped->getLine(0).text), "first");
    EXPECT_FLOAT_EQ(wrapped->getLine(0).width, theTextFont->getTextScreenWidth(u"first", 1.0f));

    eRef<eUITextArea> empty = textArea(400.0f, "");
    EXPECT_EQ(empty->getNumLines(), 0);
    EXPECT_EQ(empty->getSpaceNeeded().x, 0.0f);
}

TEST_F(UITextTest, ForceFitShrinksByFivePercentAtMostTwentyTimes)
{
    eRef<eUITextArea> t = new eUITextArea();
    t->setMaxSpace(ePoint2(400.0f, 200.0f));
    t->setForceFitInOneLine(true);
    t->setText(wide("short"));
    EXPECT_EQ(t->getCurrentFontSize(), 1.0f);

    // Two forced lines never fit on one: twenty reductions, then it stops.
    t->setText(wide("a|b"));
    EXPECT_FLOAT_EQ(t->getCurrentFontSize(), std::pow(0.95f, 20.0f));

    // A line a little too wide shrinks until it fits, one step at a time.
    const float width = textArea(ORTHO_W, "fitting text")->getSpaceNeeded().x;
    t->setMaxSpace(ePoint2(width * 0.9f, 200.0f));
    t->setText(wide("fitting text"));
    const float k = t->getCurrentFontSize();
    EXPECT_LT(k, 1.0f);
    EXPECT_LE(t->getSpaceNeeded().x, width * 0.9f);
    EXPECT_GT(t->getSpaceNeeded().x / 0.95f, width * 0.9f * 0.999f);
}

TEST_F(UITextTest, AMissingTagShowsItselfAndWarns)
{
    eRef<eUITextArea> t = new eUITextArea();
    t->setName("title");
    testing::internal::CaptureStdout();
    t->setTag("NO_SUCH_TAG");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("WARNING: eUITextArea: 'title': tag 'NO_SUCH_TAG' not found.\n"), std::string::npos);
    EXPECT_EQ(narrow(t->getText()), "%NO_SUCH_TAG%");
    testing::internal::CaptureStdout();
    t->setTag("");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(t->getText().length(), 0);
}

TEST_F(UITextTest, AnOverlongTextIsCutAndLaidOut)
{
    std::string text;
    while (text.size() < 3000)
        text += "word ";
    testing::internal::CaptureStdout();
    eRef<eUITextArea> t = textArea(300.0f, text.c_str());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("is cut to 2047"), std::string::npos);
    EXPECT_EQ(t->getText().length(), 2047);
    EXPECT_GT(t->getNumLines(), 1);
}

TEST_F(UITextTest, PartTextKeepsTheLayoutOfTheWhole)
{
    eRef<eUITextArea> t = textArea(400.0f, "");
    t->setPartText(wide("abc"), wide("abcde|fgh"));
    ASSERT_EQ(t->getNumLines(), 2);
    EXPECT_EQ(narrow(t->getLine(0).text), "abc");
    EXPECT_EQ(narrow(t->getLine(1).text), "");
    ASSERT_EQ(t->getNumPartLines(), 2);
    EXPECT_EQ(narrow(t->getPartLine(0).text), "abcde");

    // Every alignment draws the visible part, centred text included.
    eRef<eDrawContext> dc = new eDrawContext();
    eImmediateTrace previous = setImmediateTrace(&countPrimitives);
    for (eUITextArea::Align a : {eUITextArea::JUSTIFIED, eUITextArea::LEFT, eUITextArea::CENTER})
    {
        g_primitives = 0;
        t->setTextAlignment(a);
        t->draw(dc, ePoint4(0.0f, 0.0f, ORTHO_W, ORTHO_H), 1.0f);
        EXPECT_GT(g_primitives, 0) << int(a);
    }
    setImmediateTrace(previous);
    // The next text ends the partial display.
    t->setText(wide("xyz"));
    EXPECT_EQ(t->getNumPartLines(), 0);
}

// --- Effects -----------------------------------------------------------------

namespace
{
eRef<eUIImage> target()
{
    eRef<eUIImage> n = new eUIImage();
    n->setSize(ePoint2(10.0f, 10.0f), true);
    return n;
}
} // namespace

TEST(UIEffect, ABlendEffectRunsItsFramesAndReportsTheLeftover)
{
    eRef<eUIImage> node = target();
    eRef<eUIBlendEffect> blend = new eUIBlendEffect(nullptr, node, 1.0f, 0.0f, 1.0f);
    ASSERT_EQ(blend->getDuration(), 30.0f);
    float leftover = 0.0f;
    for (int i = 1; i <= 30; ++i)
    {
        leftover = blend->update(1.0f);
        if (i == 15)
        {
            EXPECT_FLOAT_EQ(node->getBlendMod(), 0.5f);
        }
        ASSERT_EQ(leftover, 0.0f) << i;
    }
    EXPECT_EQ(blend->update(1.0f), 1.0f);
    // Landing exactly on the end is not yet an end; a step of 0 never is.
    blend->restart();
    EXPECT_EQ(blend->update(30.0f), 0.0f);
    EXPECT_EQ(blend->update(0.0f), 0.0f);
    // Backward from the end it returns to the start and ends.
    EXPECT_EQ(blend->update(-30.0f), 0.0f);
    EXPECT_EQ(node->getBlendMod(), 0.0f);
    EXPECT_EQ(blend->update(-2.0f), -2.0f);
}

TEST(UIEffect, CurvesAndTargetlessEffects)
{
    float p = 0.0f;
    EXPECT_TRUE(eUISimpleEffect::interpolate(eUISimpleEffect::EASE, 15.0f, 30.0f, p));
    EXPECT_FLOAT_EQ(p, 0.5f);
    EXPECT_TRUE(eUISimpleEffect::interpolate(eUISimpleEffect::LINEAR_PEAK, 15.0f, 30.0f, p));
    EXPECT_FLOAT_EQ(p, 1.0f);
    EXPECT_TRUE(eUISimpleEffect::interpolate(eUISimpleEffect::LINEAR_PEAK, 30.0f, 30.0f, p));
    EXPECT_FLOAT_EQ(p, 0.0f);
    EXPECT_TRUE(eUISimpleEffect::interpolate(eUISimpleEffect::SINUSOID, 30.0f, 30.0f, p));
    EXPECT_FLOAT_EQ(p, 1.0f);
    EXPECT_FALSE(eUISimpleEffect::interpolate(9, 15.0f, 30.0f, p));

    // Without a target the step comes straight back; a zero duration applies
    // the start value and ends at the first non-zero step.
    eRef<eUIMoveEffect> lost = new eUIMoveEffect();
    EXPECT_EQ(lost->update(3.0f), 3.0f);
    eRef<eUIImage> node = target();
    eRef<eUIMoveEffect> jump = new eUIMoveEffect(nullptr, node, 0.0f, ePoint2(4.0f, 5.0f), ePoint2(9.0f, 9.0f));
    EXPECT_EQ(jump->update(1.0f), 1.0f);
    EXPECT_EQ(node->getLeftTopModWithoutParent().x, 4.0f);
}

TEST(UIEffect, SerialEffectsCarryTheStepOn)
{
    eRef<eUIImage> a = target(), b = target();
    eRef<eUISerialEffect> serial = new eUISerialEffect();
    new eUIBlendEffect(serial, a, 10.0f / 30.0f, 0.0f, 1.0f);
    new eUIBlendEffect(serial, b, 10.0f / 30.0f, 0.0f, 1.0f);
    EXPECT_EQ(serial->update(15.0f), 0.0f);
    EXPECT_FLOAT_EQ(a->getBlendMod(), 1.0f);
    EXPECT_FLOAT_EQ(b->getBlendMod(), 0.5f);
    EXPECT_FLOAT_EQ(serial->update(10.0f), 5.0f);
    // Backward it runs the second child back, then the first.
    EXPECT_EQ(serial->update(-15.0f), 0.0f);
    EXPECT_FLOAT_EQ(b->getBlendMod(), 0.0f);
    EXPECT_FLOAT_EQ(a->getBlendMod(), 0.5f);
    EXPECT_FLOAT_EQ(serial->update(-8.0f), -3.0f);
    // An empty serial effect ends at once.
    eRef<eUISerialEffect> empty = new eUISerialEffect();
    EXPECT_EQ(empty->update(2.0f), 2.0f);
}

TEST(UIEffect, AParallelEffectEndsWithItsLongestChild)
{
    eRef<eUIImage> a = target(), b = target();
    eRef<eUIParallelEffect> both = new eUIParallelEffect();
    new eUIBlendEffect(both, a, 10.0f / 30.0f, 0.0f, 1.0f);
    new eUIBlendEffect(both, b, 20.0f / 30.0f, 0.0f, 1.0f);
    EXPECT_EQ(both->update(15.0f), 0.0f);
    EXPECT_EQ(both->update(5.0f), 0.0f);
    EXPECT_EQ(both->update(2.0f), 2.0f);
    EXPECT_EQ(both->update(-21.0f), -1.0f);
}

TEST(UIEffect, APingPongLoopAskedToFinishReturnsAndEnds)
{
    eRef<eUIImage> node = target(), other = target();
    // Built in code: the directions follow the children as they come.
    eRef<eUILoopEffect> loop = new eUILoopEffect();
    new eUIBlendEffect(loop, node, 10.0f / 30.0f, 0.0f, 1.0f);
    new eUIBlendEffect(loop, other, 10.0f / 30.0f, 0.0f, 1.0f);
    loop->restart();
    EXPECT_EQ(loop->update(15.0f), 0.0f); // bounced at 10, back to 5
    EXPECT_FLOAT_EQ(node->getBlendMod(), 0.5f);
    EXPECT_EQ(loop->update(100.0f), 0.0f); // a forward loop never ends
    loop->restart();
    loop->update(15.0f);
    EXPECT_EQ(loop->update(-3.0f), 0.0f); // asked to finish: still coming back
    EXPECT_FLOAT_EQ(node->getBlendMod(), 0.2f);
    EXPECT_FLOAT_EQ(loop->update(-5.0f), -3.0f);
    EXPECT_EQ(node->getBlendMod(), 0.0f);
    // Forward again, the stopped children set off.
    EXPECT_EQ(loop->update(2.0f), 0.0f);
    EXPECT_FLOAT_EQ(node->getBlendMod(), 0.2f);

    // A plain loop starts its children over and never reports an end.
    eRef<eUILoopEffect> plain = new eUILoopEffect();
    plain->setPingPong(false);
    new eUIBlendEffect(plain, node, 10.0f / 30.0f, 0.0f, 1.0f);
    EXPECT_EQ(plain->update(13.0f), 0.0f);
    EXPECT_FLOAT_EQ(node->getBlendMod(), 0.3f);
    EXPECT_EQ(plain->update(-20.0f), 0.0f);
}

TEST(UIEffect, SearchesNeverAnswerWithAComposite)
{
    eRef<eUISerialEffect> serial = new eUISerialEffect();
    serial->setName("fade");
    eUIBlendEffect* child = new eUIBlendEffect(serial, nullptr, 1.0f, 0.0f, 1.0f);
    child->setName("fade");
    EXPECT_EQ(serial->searchEffectByName("fade"), child);
    EXPECT_EQ(serial->searchEffectByType(&eUIMultiEffect::_TypeInfo), nullptr);
    EXPECT_EQ(serial->searchEffectByType(&eUISimpleEffect::_TypeInfo), child);
}

TEST_F(UITextTest, PropertyEffectsOnTextAreas)
{
    eRef<eUITextArea> text = textArea(400.0f, "abcde");
    text->setFontColor(ePoint4(0.1f, 0.1f, 0.1f, 0.3f));
    eRef<eUIColorEffect> colour = new eUIColorEffect();
    colour->setNode(text);
    colour->_start = ePoint3(1.0f, 0.0f, 0.0f);
    colour->_end = ePoint3(0.0f, 0.0f, 1.0f);
    colour->update(15.0f);
    EXPECT_FLOAT_EQ(text->getFontColor().x, 0.5f);
    EXPECT_FLOAT_EQ(text->getFontColor().z, 0.5f);
    EXPECT_EQ(text->getFontColor().w, 1.0f);

    // A spell of 2 frames a letter over five letters.
    eRef<eUISpellEffect> spell = new eUISpellEffect();
    spell->_node = text;
    spell->_timePerLetter = 2.0f;
    spell->_workOnTag = false;
    spell->postEdit();
    EXPECT_EQ(spell->getDuration(), 10.0f);
    spell->restart();
    EXPECT_EQ(text->getText().length(), 0);
    EXPECT_EQ(spell->update(5.0f), 0.0f);
    EXPECT_EQ(narrow(text->getText()), "ab");
    EXPECT_EQ(spell->update(6.0f), 1.0f);
    EXPECT_EQ(narrow(text->getText()), "abcde");

    // The crop effect drives images only, and says so at load.
    eRef<eUICropEffect> crop = new eUICropEffect();
    crop->setNode(text);
    crop->setName("wipe");
    text->setName("caption");
    testing::internal::CaptureStdout();
    crop->postEdit();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "eUICropEffect 'wipe' can be used only with [eUIImage].\nGot [eUITextArea] 'caption'\n");
    crop->update(3.0f);

    // The font-size effect lays the text out again at each step.
    eRef<eUIFontSizeEffect> grow = new eUIFontSizeEffect(nullptr, text, 1.0f, 1.0f, 3.0f);
    text->setText(wide("abcde"));
    const float before = text->getSpaceNeeded().y;
    grow->update(30.0f);
    EXPECT_FLOAT_EQ(text->getFontSizeMod(), 3.0f);
    EXPECT_FLOAT_EQ(text->getSpaceNeeded().y, 3.0f * before);
    text->restart();
    EXPECT_EQ(text->getFontSizeMod(), 1.0f);
}

// A one-line area shrinks a word too wide for it quietly, to the size the
// step-by-step fit gives, on every layout.
TEST_F(UITextTest, ForceFitShrinksAWideWordWithoutComplaint)
{
    const float width = textArea(ORTHO_W, "Multiplayer")->getSpaceNeeded().x;
    eRef<eUITextArea> t = new eUITextArea();
    t->setMaxSpace(ePoint2(width * 0.8f, 200.0f));
    t->setForceFitInOneLine(true);
    testing::internal::CaptureStdout();
    t->setText(wide("Multiplayer"));
    t->setText(wide("Multiplayer"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(t->getNumLines(), 1);
    EXPECT_LE(t->getSpaceNeeded().x, width * 0.8f);
    EXPECT_GT(t->getSpaceNeeded().x / 0.95f, width * 0.8f * 0.999f);
}
