// The full-screen glow and its base: the script interface, the colour and
// opacity messages, the hand-over of the opacity to the platform's glow
// filter, and making the glow by class id.
#include "engine/app/FrameGlue.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/FloatPair.h"
#include "engine/core/Msg.h"
#include "engine/core/Ref.h"
#include "game/fx/FSGlowFX.h"
#include "support/TestSupport.h"
#include "engine/ui/UIRoot.h"

#include <cstddef>
#include <string>
#include <vector>

namespace
{

// What the script interface declares, in order.
struct Declared : eEnumMsg
{
    std::vector<std::string> lines;
    void enumMsg(const char* n, const eTypeInfo* arg) override
    {
        lines.push_back(std::string("msg ") + n + (arg ? std::string(" ") + arg->name : std::string()));
    }
    void enumAutoFProp3(const char* n, int offset, float def) override
    {
        lines.push_back(std::string("float ") + n + " @" + std::to_string(offset) + " =" + std::to_string(def));
    }
};

int send(eObject* to, const char* name, eRefCounter* value)
{
    eRefMsg msg(name, value);
    return to->vhandler(&msg);
}

struct GlowTest : ::testing::Test
{
    void TearDown() override { gleSetFSGlowFilterCtrl(nullptr); }
};

} // namespace

TEST_F(GlowTest, DeclaresTheColourAndTheOpacity)
{
    // The class is enumerated without an object as well as through one.
    eRef<eFSGlowFX> glow = new eFSGlowFX();
    Declared byClass, byObject;
    eFSGlowFX::_TypeInfo.handler(nullptr, &byClass);
    glow->vhandler(&byObject);
    EXPECT_EQ(byClass.lines, byObject.lines);

    // The colour message, then the opacity's settings, which lie in the
    // glow's own value, and the opacity itself (0 by default) with its
    // blending messages.
    const int at = int(reinterpret_cast<char*>(&glow->alpha) - reinterpret_cast<char*>(glow.get()));
    auto field = [&](size_t offset) { return " @" + std::to_string(at + int(offset)); };
    const std::vector<std::string> expected = {
        "msg setColor eFloatTriple",
        "float alpha_blendTime" + field(offsetof(eFloatValue, blendTime)) + " =0.000000",
        "float alpha_easeFrom" + field(offsetof(eFloatValue, easeFrom)) + " =25.000000",
        "float alpha_easeTo" + field(offsetof(eFloatValue, easeTo)) + " =25.000000",
    };
    ASSERT_GE(byObject.lines.size(), expected.size() + 2);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(byObject.lines[i], expected[i]);
    EXPECT_EQ(byObject.lines[4].rfind("float alpha @", 0), 0u) << byObject.lines[4];
    EXPECT_NE(byObject.lines[4].find(" =0.000000"), std::string::npos) << byObject.lines[4];
    EXPECT_EQ(byObject.lines[5], "msg alpha_blend eFloatPair");
}

TEST_F(GlowTest, SetColorAndTheOpacityMessages)
{
    eRef<eFSGlowFX> glow = new eFSGlowFX();
    EXPECT_EQ(glow->color.x, 1.0f);
    EXPECT_EQ(glow->color.y, 1.0f);
    EXPECT_EQ(glow->color.z, 1.0f);

    // Scripts send a float triple; the three floats become the colour.
    eObject sender;
    EXPECT_EQ(sender.send3f(glow.get(), "setColor", ePoint3(0.25f, 0.5f, 0.75f)), 1);
    EXPECT_EQ(glow->color.x, 0.25f);
    EXPECT_EQ(glow->color.y, 0.5f);
    EXPECT_EQ(glow->color.z, 0.75f);

    // Any other value is not a colour: left for the object handler, colour
    // kept.
    EXPECT_EQ(send(glow.get(), "setColor", new eFloat(9.0f)), -1);
    EXPECT_EQ(send(glow.get(), "setColor", nullptr), -1);
    eMsg bare("setColor");
    EXPECT_EQ(glow->vhandler(&bare), -1);
    EXPECT_EQ(glow->color.x, 0.25f);

    // The opacity answers its value messages.
    EXPECT_EQ(send(glow.get(), "alpha_set", new eFloat(0.6f)), 1);
    EXPECT_EQ(glow->alpha.computeValue(), 0.6f);
    EXPECT_EQ(send(glow.get(), "alpha_blend", new eFloatPair(0.2f, 0.0f)), 1);
    EXPECT_EQ(glow->alpha.computeValue(), 0.2f);
    eMsg unknown("flash");
    EXPECT_EQ(glow->vhandler(&unknown), -1);
}

TEST_F(GlowTest, BeginAndEndHandTheStrengthToTheFilter)
{
    eRef<eFSGlowFX> glow = new eFSGlowFX();
    glow->alpha.set(0.8f);
    glow->begin(nullptr, nullptr);
    EXPECT_EQ(gleGetFSGlowFilterCtrl(), &glow->alpha);
    EXPECT_EQ(glow->alpha.computeValue(), 0.0f);

    // What scripts set is what the filter reads.
    EXPECT_EQ(send(glow.get(), "alpha_set", new eFloat(0.5f)), 1);
    EXPECT_EQ(gleGetFSGlowFilterCtrl()->computeValue(), 0.5f);

    glow->end(nullptr, nullptr);
    EXPECT_EQ(gleGetFSGlowFilterCtrl(), nullptr);

    // A glow that goes while begun takes its strength back from the filter;
    // one that goes while another is begun leaves the other's.
    eRef<eFSGlowFX> other = new eFSGlowFX();
    glow->begin(nullptr, nullptr);
    other = nullptr;
    EXPECT_EQ(gleGetFSGlowFilterCtrl(), &glow->alpha);
    glow = nullptr;
    EXPECT_EQ(gleGetFSGlowFilterCtrl(), nullptr);
}

TEST_F(GlowTest, MadeByClassIdAndNamedGlow)
{
    eTypeInfo* t = eTypeInfo::getTypeInfoByUID(0x7010313);
    ASSERT_EQ(t, &eFSGlowFX::_TypeInfo);
    EXPECT_STREQ(t->name, "eFSGlowFX");
    EXPECT_EQ(t->parent, &eFSOp::_TypeInfo);
    EXPECT_EQ(t->handler, &eFSOp::handler);

    eObject* made = t->factory();
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->instanceOf(&eFSGlowFX::_TypeInfo));
    eRef<eFSGlowFX> glow(static_cast<eFSGlowFX*>(made));
    EXPECT_EQ(glow->getName(), eString("glow"));
    EXPECT_EQ(theFSGlowFX.getName(), eString("glow"));

    // The base is only ever made as one of its kinds.
    eTypeInfo* base = eTypeInfo::getTypeInfoByUID(int(0xFF777789));
    EXPECT_EQ(base, &eFSOp::_TypeInfo);
    EXPECT_EQ(base->parent, &eUIRoot::_TypeInfo);
    EXPECT_EQ(base->factory(), nullptr);
}
